// Serving an embedded asset, next to decompressing the same stored stream with one call of the
// Brotli library into a buffer of the exact size (and, for the page's asset, with the brotli
// command line tool), in the same run: the repetitions of all of them shuffled together, each
// reported with its median and spread. Two streams: the largest asset of the page, and a large
// picture-like asset of 700 KB that Brotli barely shrinks, as the emblems once were, where the
// per-request work is small next to the decoding.
//   asset_serving_bench [Google Benchmark flags]
#include "shell/core/asset_serving.hpp"
#include "src/context/context_data.hpp"

#include <benchmark/benchmark.h>
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using caseloom::shell::AssetEntry;
using caseloom::shell::AssetTable;

const AssetEntry& largest_page_asset() {
    static const AssetEntry& largest =
        *std::ranges::max_element(caseloom::context::generated::page_asset_table().entries, {},
                                  [](const AssetEntry& entry) { return entry.value.size(); });
    return largest;
}

// A one-entry table of 700 KB of noisy rows, compressed as the build compresses the page.
const AssetTable& large_asset_table() {
    static const std::vector<std::uint8_t> stream = [] {
        std::vector<std::uint8_t> picture(700 * 1024);
        std::mt19937 random(7);
        for (std::size_t i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<std::uint8_t>((i % 4096) / 16 + random() % 24);
        std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(picture.size()));
        std::size_t size = out.size();
        BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                              picture.size(), picture.data(), &size, out.data());
        out.resize(size);
        return out;
    }();
    static const AssetEntry entries[] = {{"/large.png", stream, 700 * 1024}};
    // One slot, one pair: the key hashes to the slot.
    static constexpr caseloom::shell::DisplacementPair pairs[] = {{0, 0}};
    static const AssetTable table{7, pairs, entries, {}};
    return table;
}

struct Case {
    const AssetTable& table;
    const AssetEntry& entry;
};

Case case_of(const benchmark::State& state) {
    if (state.range(0) == 0)
        return {caseloom::context::generated::page_asset_table(), largest_page_asset()};
    return {large_asset_table(), large_asset_table().entries.front()};
}

std::string request_address(std::string_view key) {
    std::string address(caseloom::shell::embedded_origin);
    for (const char c : key) {
        if (c == ' ') {
            address += "%20";
        } else {
            address.push_back(c);
        }
    }
    return address;
}

void finish(benchmark::State& state, const AssetEntry& entry) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * entry.size));
    state.SetLabel(std::string(entry.key) + ", " + std::to_string(entry.value.size()) +
                   " bytes stored, " + std::to_string(entry.size) + " served");
}

void serve_asset(benchmark::State& state) {
    const auto [table, entry] = case_of(state);
    const caseloom::shell::PageAssets assets(table);
    const std::string address = request_address(entry.key);
    for (auto _ : state) {
        auto response = caseloom::shell::serve_asset(assets, address);
        benchmark::DoNotOptimize(response.body.data());
        if (response.status != 200) state.SkipWithError("the asset was not served");
    }
    finish(state, entry);
}

// The table's lookup alone: the stored stream decompressed through the working buffers into a
// buffer of the recorded length, without the request's path handling.
void lookup_asset(benchmark::State& state) {
    const auto [table, entry] = case_of(state);
    for (auto _ : state) {
        auto body = caseloom::shell::lookup_asset(table, entry.key);
        benchmark::DoNotOptimize(body->data());
    }
    finish(state, entry);
}

// The whole stream in one library call into a fresh buffer of the known size, as a response
// would own it: the decoder's own speed.
void brotli_library_one_shot(benchmark::State& state) {
    const auto [table, entry] = case_of(state);
    for (auto _ : state) {
        std::vector<std::uint8_t> out(entry.size);
        std::size_t size = out.size();
        if (BrotliDecoderDecompress(entry.value.size(), entry.value.data(), &size, out.data()) !=
            BROTLI_DECODER_RESULT_SUCCESS) {
            state.SkipWithError("the stream did not decompress");
        }
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, entry);
}

// `brotli -d` of the stored stream, written to a file once, output to /dev/null.
void brotli_command_line(benchmark::State& state) {
    const auto [table, entry] = case_of(state);
    const fs::path file =
        fs::temp_directory_path() / ("caseloom-bench-" + std::to_string(getpid()) + ".br");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(entry.value.data()),
               static_cast<std::streamsize>(entry.value.size()));
    const std::string path = file.string();
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("brotli"), const_cast<char*>("-d"),
                        const_cast<char*>("-c"), const_cast<char*>(path.c_str()), nullptr};
        pid_t child = 0;
        const int spawned = posix_spawnp(&child, "brotli", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("brotli -d failed");
            break;
        }
    }
    fs::remove(file);
    finish(state, entry);
}

double lowest(const std::vector<double>& values) {
    return *std::ranges::min_element(values);
}
double highest(const std::vector<double>& values) {
    return *std::ranges::max_element(values);
}

// Repeated, with median and spread; argument 0 the page's largest asset, 1 the large one.
void settings(benchmark::internal::Benchmark* bench) {
    bench->Unit(benchmark::kMicrosecond)
        ->Repetitions(15)
        ->ComputeStatistics("min", lowest)
        ->ComputeStatistics("max", highest)
        ->ReportAggregatesOnly(true)
        ->ArgName("large");
}

BENCHMARK(serve_asset)->Apply(settings)->Arg(0)->Arg(1);
BENCHMARK(lookup_asset)->Apply(settings)->Arg(0)->Arg(1);
BENCHMARK(brotli_library_one_shot)->Apply(settings)->Arg(0)->Arg(1);
BENCHMARK(brotli_command_line)->Apply(settings)->Arg(0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The repetitions of all benchmarks shuffled together; flags given later still win.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
