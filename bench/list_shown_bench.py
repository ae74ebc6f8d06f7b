#!/usr/bin/env python3
"""Time from the process's start until the window shows what a person waits for, in one run:

  xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/list_shown_bench.py BUILD_DIR [RUNS]

  - bare:     a bare WebKitGTK window (bench/startup) shows its page with the answer of its one
              bridge call;
  - program:  the shipped program on the demo sandbox shows the list of installations (after its
              event listen and its scan, two calls).
Each kind's finished screen is taken once from a warm-up start; the timed starts then poll the
window's pixels (bench/list_shown/window_match) until it shows that screen. The first line on
standard output (the bare window's "answered", the program's first scan trace) is timed too: it
is what bench/startup_bench.py measures. Prints the medians and the ratios against the bare
window."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # the helpers come from the source tree
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
from e2e_support import make_demo_sandbox  # noqa: E402
from startup_bench import descendants  # noqa: E402  (it reads the same BUILD_DIR [RUNS])

BUILD = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 7
WATCHER = os.path.join(BUILD, "bench", "list_shown", "window_match")
SETTLE = 3  # seconds a warm-up start is given before its screen is taken as the finished one


def kill_all(process):
    """Ends the program and its web view processes."""
    for pid in reversed(descendants(process.pid)):
        subprocess.run(["kill", "-9", str(pid)], stderr=subprocess.DEVNULL)
    process.wait()


def has_line(out, marker):
    """Whether `out` holds a line that starts with `marker`."""
    out.seek(0)
    return any(line.startswith(marker) for line in out)


def start_once(kind, reference, env):
    """Seconds from spawning until the first marked stdout line and until the finished screen."""
    command, marker, title = kind
    with tempfile.TemporaryFile("w+") as out:
        watcher = subprocess.Popen([WATCHER, title, reference, "60"], stdout=subprocess.PIPE,
                                   text=True)
        time.sleep(0.2)  # the watcher is polling before the program starts
        started = time.monotonic()
        process = subprocess.Popen(command, env=env, stdout=out, stderr=subprocess.DEVNULL)
        line_seen = None
        while watcher.poll() is None and time.monotonic() - started < 60:
            if line_seen is None and has_line(out, marker):
                line_seen = time.monotonic() - started
            time.sleep(0.002)
        shown_at = watcher.stdout.read().strip()
        if line_seen is None and has_line(out, marker):
            line_seen = time.monotonic() - started  # late: the screen won the race by a poll
        kill_all(process)
    if watcher.returncode != 0 or line_seen is None:
        raise SystemExit(f"{command[0]} never showed its finished screen")
    return line_seen, float(shown_at) - started


def take_reference(kind, path, env, must_read):
    """Starts once, waits for the screen to settle, keeps it as the finished screen and checks
    that it reads as expected (so the timed starts wait for the list, not for the spinner)."""
    command, _, title = kind
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    time.sleep(SETTLE)
    subprocess.run([WATCHER, "--save", title, path], check=True)
    kill_all(process)
    text = subprocess.run(f"convert '{path}' -colorspace Gray -negate -resize 200% png:- | "
                          "tesseract - - 2>/dev/null", shell=True, capture_output=True,
                          text=True).stdout
    if must_read not in text:
        raise SystemExit(f"the finished screen of {title} does not read {must_read!r}: {text!r}")


def main():
    sandbox = tempfile.mkdtemp(prefix="caseloom-bench-")
    env = make_demo_sandbox(sandbox)
    kinds = {
        "bare": ([os.path.join(BUILD, "bench", "startup", "bare_webview")], "answered", "bare"),
        "program": ([os.path.join(BUILD, "caseloom")], "[Debug]", "Caseloom"),
    }
    expected = {"bare": '{"ok":true}', "program": "Launch Zantrel 2025"}
    references = {}
    for name, kind in kinds.items():
        references[name] = os.path.join(sandbox, f"{name}-finished.ppm")
        take_reference(kind, references[name], env, expected[name])
    results = {name: [] for name in kinds}
    for _ in range(RUNS):
        for name, kind in kinds.items():
            results[name].append(start_once(kind, references[name], env))
    shutil.rmtree(sandbox, ignore_errors=True)
    bare_line = statistics.median(line for line, _ in results["bare"])
    bare_shown = statistics.median(shown for _, shown in results["bare"])
    print(f"{'':8} {'first stdout line (s)':>22} {'ratio':>6} {'screen shown (s)':>17} "
          f"{'ratio':>6}")
    for name, runs in results.items():
        line = statistics.median(line for line, _ in runs)
        shown = statistics.median(shown for _, shown in runs)
        print(f"{name:8} {line:22.3f} {line / bare_line:6.2f} {shown:17.3f} "
              f"{shown / bare_shown:6.2f}")


if __name__ == "__main__":
    main()
