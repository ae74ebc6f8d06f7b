#!/usr/bin/env bash
# Builds the fuzz targets (clang 16, libFuzzer, ASan + UBSan) and runs each for a bounded time
# (CASELOOM_FUZZ_SECONDS, default 30) on a copy of its seed corpus, as many at once as there
# are cores. Fails when any target finds a crash, a leak or a broken property; the input that
# did it and the report are printed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh run sanitize
seconds=${CASELOOM_FUZZ_SECONDS:-30}
cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"

# Readable stacks in the reports.
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
export UBSAN_OPTIONS=print_stacktrace=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The targets that read JSON text get the JSON dictionary.
json_targets=" bridge_message command_args records shell_services "

run_target() {
    local name=$1 seconds=$2 work=$3 dict=()
    [[ $json_targets == *" $name "* ]] && dict=(-dict=fuzz/json.dict)
    mkdir -p "$work/$name/corpus"
    cp fuzz/corpus/"$name"/* "$work/$name/corpus/"
    if build/fuzz/fuzz/fuzz_"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        "${dict[@]}" -print_final_stats=1 -artifact_prefix="$work/$name/" "$work/$name/corpus" \
        >"$work/$name/log" 2>&1; then
        echo "fuzz $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name/log" |
            grep -o '[0-9]*$') runs, no crash"
    else
        echo "fuzz $name: FAILED" >&2
        tail -n 60 "$work/$name/log" >&2
        for artifact in "$work/$name"/crash-* "$work/$name"/leak-* "$work/$name"/timeout-* \
                        "$work/$name"/oom-*; do
            [ -e "$artifact" ] && { echo "input ($artifact):" >&2; od -c "$artifact" | head -n 20 >&2; }
        done
        return 1
    fi
}
export -f run_target
export json_targets

ls fuzz/corpus | xargs -P "$(nproc)" -I{} bash -c 'run_target "$@"' _ {} "$seconds" "$work"
