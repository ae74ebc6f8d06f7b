#!/usr/bin/env python3
"""Start-up time and peak memory of the program next to a bare WebKitGTK window, in one run.

  xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/startup_bench.py BUILD_DIR [RUNS]

Measured for each start, from the process's start:
  - bare:     a bare WebKitGTK window; its page's one bridge call arrives (bench/startup);
  - shell:    the program's start-up (context thread, plug-ins, window, bridge) around the same
              one-call page; the call arrives at the command handler;
  - program:  the shipped program on the demo sandbox; its page's first command (the event
              listen) has been answered and the page's scan runs (its first output line).
Peak memory is the sum of VmHWM over the process and its web view processes, read once the
page has answered. Prints the medians and the ratios against the bare window."""
import os
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 7
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def descendants(pid):
    found = [pid]
    for child in subprocess.run(["pgrep", "-P", str(pid)], capture_output=True,
                                text=True).stdout.split():
        found += descendants(int(child))
    return found


def peak_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/status") as status:
                total += next(int(line.split()[1]) for line in status if line.startswith("VmHWM"))
        except (FileNotFoundError, StopIteration, ProcessLookupError):
            pass
    return total


def start_once(command, marker, env):
    """Seconds from spawning to the first stdout line that starts with `marker`, and peak KiB."""
    with tempfile.TemporaryFile("w+") as out:
        started = time.monotonic()
        process = subprocess.Popen(command, env=env, stdout=out, stderr=subprocess.DEVNULL)
        seen = None
        while time.monotonic() - started < 60:
            out.seek(0)
            if any(line.startswith(marker) for line in out):
                seen = time.monotonic() - started
                break
            time.sleep(0.002)
        time.sleep(0.5)  # let the page settle before reading the peaks
        memory = peak_kib(descendants(process.pid))
        for pid in reversed(descendants(process.pid)):
            subprocess.run(["kill", "-9", str(pid)], stderr=subprocess.DEVNULL)
        process.wait()
    if seen is None:
        raise SystemExit(f"{command[0]} never reached its first command")
    return seen, memory


def main():
    sandbox = subprocess.run(["bash", os.path.join(SOURCE, "scripts", "make-demo-sandbox.sh"),
                              tempfile.mkdtemp(prefix="caseloom-bench-")], check=True,
                             capture_output=True, text=True).stdout.strip()
    env = dict(os.environ)
    with open(os.path.join(sandbox, "env.sh")) as script:
        for line in script:
            name, value = line.removeprefix("export ").rstrip("\n").split("=", 1)
            env[name] = value.strip('"').replace("$PATH", os.environ["PATH"])
    kinds = {
        "bare": ([os.path.join(BUILD, "bench", "startup", "bare_webview")], "answered"),
        "shell": ([os.path.join(BUILD, "bench", "startup", "caseloom_startup_program")], "report "),
        "program": ([os.path.join(BUILD, "caseloom")], "[Debug]"),
    }
    results = {kind: [] for kind in kinds}
    for kind, (command, marker) in kinds.items():
        start_once(command, marker, env)  # warm the caches and create the profiles
    for _ in range(RUNS):
        for kind, (command, marker) in kinds.items():
            results[kind].append(start_once(command, marker, env))
    bare_time = statistics.median(t for t, _ in results["bare"])
    bare_memory = statistics.median(m for _, m in results["bare"])
    print(f"{'':8} {'first command (s)':>18} {'ratio':>6} {'peak memory (MiB)':>18} {'ratio':>6}")
    for kind, runs in results.items():
        seconds = statistics.median(t for t, _ in runs)
        memory = statistics.median(m for _, m in runs)
        print(f"{kind:8} {seconds:18.3f} {seconds / bare_time:6.2f} {memory / 1024:18.1f} "
              f"{memory / bare_memory:6.2f}")


if __name__ == "__main__":
    main()
