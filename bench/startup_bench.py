#!/usr/bin/env python3
"""Start-up time and settled memory of the program next to a bare WebKitGTK window, in one
interleaved run:

  xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/startup_bench.py BUILD_DIR [RUNS]

Measured for each start, from the process's start:
  - bare:     a bare WebKitGTK window; its page's one bridge call arrives (bench/startup); at
              WebKit's own rendering choice;
  - bare-off: the same bare window with hardware acceleration off, the setting the program
              makes where the display's GL renders in software (as under Xvfb);
  - shell:    the program's start-up (context thread, plug-ins, window, bridge) around a page
              that makes the same one call; the call arrives at the command handler. The same
              event as the bare window's; the time until the shipped program's list is on screen
              is bench/list_shown_bench.py's;
  - program:  the shipped program on the demo sandbox: from the start until its scan's first
              output (after the page's event listen), and its memory.
Memory is that of the whole process tree (the program and its web view processes), once it has
settled: read every quarter second from one second after the event on, until three readings in
a row lie within 1 % of each other (at most ten seconds). The private memory (private
pages of every process), its dirty part and the PSS (shared pages divided among their users)
are summed; the private memory is also given for the web process alone and for the rest (the
window process and the network process).
The kinds take turns within each round, in an order reversed every other round. Prints the
median and the spread (lowest–highest) of each and the ratios of the medians against both bare
windows, and the machine's load."""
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


def spread(values):
    """The lowest and the highest value, as text."""
    return f"{min(values):.1f}–{max(values):.1f}"


def tree_memory_kib(pid):
    """KiB over the process and its descendants: "private" (clean and dirty), "dirty" (private
    and dirty: unlike a clean page of a library, which counts as private only while no other
    process on the machine maps it, it does not change with what else runs), "PSS"; and both
    private figures of the web view's web process alone ("web private", "web dirty")."""
    totals = dict.fromkeys(("private", "dirty", "PSS", "web private", "web dirty"), 0)
    for member in descendants(pid):
        values = {}
        try:
            with open(f"/proc/{member}/comm") as comm:
                web = comm.read().strip() == "WebKitWebProces"  # cut to 15 characters
            with open(f"/proc/{member}/smaps_rollup") as rollup:
                for line in rollup:
                    name, value = line.split(":", 1)
                    if name in ("Private_Clean", "Private_Dirty", "Pss"):
                        values[name] = int(value.split()[0])
        except (FileNotFoundError, ProcessLookupError, ValueError):
            continue
        if len(values) < 3:
            continue  # gone while being read
        for prefix in ("", "web ") if web else ("",):
            totals[f"{prefix}private"] += values["Private_Clean"] + values["Private_Dirty"]
            totals[f"{prefix}dirty"] += values["Private_Dirty"]
        totals["PSS"] += values["Pss"]
    return totals


def settled_memory_kib(pid):
    time.sleep(1)
    readings = [tree_memory_kib(pid)]
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        time.sleep(0.25)
        readings.append(tree_memory_kib(pid))
        last = [reading["private"] for reading in readings[-3:]]
        if len(last) == 3 and max(last) <= min(last) * 1.01:
            break
    return readings[-1]


def interleaved(kinds, run_one):
    """Runs each of `kinds` (name -> how) RUNS times with run_one(name, how), the order reversed
    every other round so that a change in the machine's load falls on every kind alike. Gives
    the results by name and the load average before and after."""
    load_before = os.getloadavg()[0]
    results = {name: [] for name in kinds}
    for round_number in range(RUNS):
        order = list(kinds.items())
        if round_number % 2:
            order.reverse()
        for name, how in order:
            results[name].append(run_one(name, how))
    return results, load_before, os.getloadavg()[0]


def start_once(command, marker, env):
    """Milliseconds from spawning to the first stdout line that starts with `marker`, and the
    tree's settled memory in MiB."""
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
        memory = settled_memory_kib(process.pid)
        for pid in reversed(descendants(process.pid)):
            subprocess.run(["kill", "-9", str(pid)], stderr=subprocess.DEVNULL)
        process.wait()
    if seen is None:
        raise SystemExit(f"{command[0]} never reached its first command")
    memory["rest private"] = memory["private"] - memory["web private"]
    return {"event (ms)": seen * 1000,
            **{f"{name} (MiB)": kib / 1024 for name, kib in memory.items()}}


def main():
    sandbox = subprocess.run(["bash", os.path.join(SOURCE, "scripts", "make-demo-sandbox.sh"),
                              tempfile.mkdtemp(prefix="caseloom-bench-")], check=True,
                             capture_output=True, text=True).stdout.strip()
    env = dict(os.environ)
    with open(os.path.join(sandbox, "env.sh")) as script:
        for line in script:
            name, value = line.removeprefix("export ").rstrip("\n").split("=", 1)
            env[name] = value.strip('"').replace("$PATH", os.environ["PATH"])
    bare = os.path.join(BUILD, "bench", "startup", "bare_webview")
    kinds = {
        "bare": ([bare], "answered"),
        "bare-off": ([bare, "--acceleration-off"], "answered"),
        "shell": ([os.path.join(BUILD, "bench", "startup", "caseloom_startup_program")], "report "),
        "program": ([os.path.join(BUILD, "caseloom")], "[Debug]"),
    }
    for command, marker in kinds.values():
        start_once(command, marker, env)  # warm the caches and create the profiles
    results, load_before, load_after = interleaved(
        kinds, lambda kind, command_and_marker: start_once(*command_and_marker, env))
    print(f"{RUNS} interleaved runs; load average {load_before:.2f} before, {load_after:.2f} after")
    print(f"{'':8} {'measure':18} {'median':>8} {'spread':>15} {'÷ bare':>7} {'÷ bare-off':>10}")
    for kind, runs in results.items():
        for measure in runs[0]:
            values = [run[measure] for run in runs]
            median = statistics.median(values)
            ratios = "".join(
                f" {median / statistics.median(run[measure] for run in results[anchor]):{width}.2f}"
                for anchor, width in (("bare", 7), ("bare-off", 10)))
            if kind == "program" and measure.startswith("event"):
                measure, ratios = "scan (ms)", ""  # a later event than the others'
            print(f"{kind:8} {measure:18} {median:8.1f} {spread(values):>15}{ratios}")


if __name__ == "__main__":
    main()
