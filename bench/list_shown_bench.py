#!/usr/bin/env python3
"""Time from the process's start until the window shows what a person waits for, and from a
click until the screen answers, in one interleaved run:

  xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/list_shown_bench.py BUILD_DIR [RUNS]

  - bare:        a bare WebKitGTK window (bench/startup) shows its page with the answer of its
                 one bridge call, at WebKit's own rendering choice;
  - bare-off:    the same with hardware acceleration off, as the program sets it where the
                 display's GL renders in software (as under Xvfb);
  - program:     the shipped program on the demo sandbox shows the list of installations (after
                 its event listen and its scan, two calls);
  - composited:  the same program with its rendering policy undone (bench/list_shown's preloaded
                 keep_acceleration): WebKit composites as it chooses by itself. On a machine
                 without a GPU this is the other side of the policy; where a GPU renders, both
                 program kinds run alike.
Like is compared with like: "program" with "bare-off", "composited" with "bare"; every kind's
start is given as a ratio to both bare windows.
For the program kinds, each run then clicks the header of the Crewfarm Server section and times
the first change of the screen and the moment it shows the opened section (settled); then it
clicks that section's first launch entry and times the first change, the moment the closing
message is shown (the answer of a whole collection on the demo sandbox, drawn in the window)
and the moment the whole screen has settled (the entries ease out of their busy look over
0.2 s). The times from a click include starting xdotool; "first change → …" leaves it out.

Each kind's finished screens are taken once from a warm-up start; the timed starts then watch
the window (bench/list_shown/window_match: Damage reports, XShm reads) until it shows that
screen. The kinds take turns within each round, in an order reversed every other round. Prints
the median and the spread (lowest–highest) of each, the ratios of the medians against the bare
windows, the watcher's CPU time and the machine's load."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
os.environ.setdefault("CASELOOM_BUILD_DIR", BUILD)  # where the screens read by OCR are kept
sys.dont_write_bytecode = True  # the helpers come from the source tree
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
from e2e_support import find_words, make_demo_sandbox, read_words  # noqa: E402
from startup_bench import descendants, interleaved, spread  # noqa: E402  (it reads the same BUILD_DIR [RUNS])

RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 7
WATCHER = os.path.join(BUILD, "bench", "list_shown", "window_match")
KEEP_ACCELERATION = os.path.join(BUILD, "bench", "list_shown", "libkeep_acceleration.so")
SETTLE = 3  # seconds a warm-up start is given before its screen is taken as the finished one
HEADER = "Choose Crewfarm Server Version:"  # the header clicked, closed at start
LAUNCH = "Launch CF Server 2025"  # the entry clicked in the opened section


def kill_all(process):
    """Ends the program and its web view processes."""
    for pid in reversed(descendants(process.pid)):
        subprocess.run(["kill", "-9", str(pid)], stderr=subprocess.DEVNULL)
    process.wait()


def watch(title, reference, box=()):
    """Starts a watcher for `reference`, compared only inside `box` (x, y, width, height of the
    window) when one is given."""
    watcher = subprocess.Popen([WATCHER, title, reference, "60", *map(str, box)],
                               stdout=subprocess.PIPE, text=True)
    time.sleep(0.2)  # the watcher is looking before anything happens
    return watcher


def watched(watcher, what):
    """The first change, the moment the reference showed, the watcher's CPU seconds."""
    out = watcher.communicate()[0].split()
    if watcher.returncode != 0:
        raise SystemExit(f"{what} never showed its finished screen")
    return tuple(float(value) for value in out)


def click_at(point):
    subprocess.run(["xdotool", "mousemove", "--sync", str(point[0]), str(point[1]), "click", "1"],
                   check=True)


def window_shown(title):
    """The id of the shown window named `title`, or None."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           capture_output=True, text=True).stdout.split()
    return found[0] if found else None


def window_box(title):
    """The window's screen box, for read_words."""
    window = window_shown(title)
    shape = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                           capture_output=True, text=True, check=True).stdout
    values = dict(line.split("=") for line in shape.split())
    return {"x": int(values["X"]), "y": int(values["Y"]), "width": int(values["WIDTH"]),
            "height": int(values["HEIGHT"])}


def take_references(name, kind, folder):
    """Starts once, waits for the screen to settle, keeps it as the finished screen and checks
    that it reads as expected (so the timed starts wait for the list, not for the spinner); for
    the program kinds, also the screens after clicking the header and then the launch entry,
    and the places of both."""
    command, title, env, must_read = kind
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    # On a loaded machine a start can take seconds: it is given up to ten settling times to
    # read as expected, then one more to settle.
    text = ""
    for _ in range(10):
        time.sleep(SETTLE)
        if not window_shown(title):
            continue
        text = " ".join(word for line in read_words(f"bench-{name}", window_box(title))
                        for word, *_ in line)
        if must_read in text:
            break
    else:
        raise SystemExit(f"the finished screen of {name} does not read {must_read!r}: {text!r}")
    time.sleep(SETTLE)
    finished = os.path.join(folder, f"{name}-finished.ppm")
    subprocess.run([WATCHER, "--save", title, finished], check=True)
    lines = read_words(f"bench-{name}", window_box(title))
    references = {"finished": finished}
    if title == "Caseloom":
        references["header"] = find_words(lines, HEADER)
        if references["header"] is None:
            raise SystemExit(f"{HEADER!r} is not on the screen of {name}: {text!r}")
        click_at(references["header"])
        time.sleep(SETTLE)
        references["opened"] = os.path.join(folder, f"{name}-opened.ppm")
        subprocess.run([WATCHER, "--save", title, references["opened"]], check=True)
        lines = read_words(f"bench-{name}-opened", window_box(title))
        references["launch"] = find_words(lines, LAUNCH)
        if references["launch"] is None:
            raise SystemExit(f"{LAUNCH!r} is not in the opened section of {name}")
        # As the timed runs click it: a click right after the pointer arrives leaves the entry's
        # tooltip to show later, one after a rest keeps it away.
        rest_on(references["launch"])
        subprocess.run(["xdotool", "click", "1"], check=True)
        time.sleep(SETTLE)
        references["launched"] = os.path.join(folder, f"{name}-launched.ppm")
        subprocess.run([WATCHER, "--save", title, references["launched"]], check=True)
        box = window_box(title)
        message = find_words(read_words(f"bench-{name}-launched", box), "launch initiated.")
        if message is None:
            raise SystemExit(f"the launch of {name} did not end in the closing message")
        # The closing message and everything below it: shown there once the answer is drawn,
        # while the entries above may still be easing out of their busy look.
        top = message[1] - box["y"] - 20
        references["answer box"] = (0, top, box["width"], box["height"] - top)
    kill_all(process)
    return references


def park_pointer():
    """Away from the window, so that no hover differs between runs."""
    subprocess.run(["xdotool", "mousemove", "--sync", "1270", "1010"], check=True)


def rest_on(point):
    """Moves the pointer to `point` and lets its hover settle."""
    subprocess.run(["xdotool", "mousemove", "--sync", *map(str, point)], check=True)
    time.sleep(0.7)


def timed_click(title, point, targets, what):
    """Clicks `point` and times the screen until it shows each of `targets` (reference, box):
    for each, from the click to the first change and to the target, from the first change to the
    target, and the watcher's CPU seconds. The pointer comes to rest on the point first, so its
    hover is no part of it."""
    rest_on(point)
    watchers = [watch(title, reference, box) for reference, box in targets]
    clicked = time.monotonic()
    subprocess.run(["xdotool", "click", "1"], check=True)
    times = []
    for watcher in watchers:
        first_change, shown_at, cpu = watched(watcher, what)
        first_change = first_change or shown_at  # showed at first look
        times.append((first_change - clicked, shown_at - clicked, shown_at - first_change, cpu))
    return times


def run_once(name, kind, references):
    """Seconds from spawning until the finished screen; for the program kinds also from each
    click until the first change and until the screen it leads to; the watchers' CPU seconds."""
    command, title, env, _ = kind
    park_pointer()
    watcher = watch(title, references["finished"])
    started = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, shown_at, cpu = watched(watcher, name)
    result = {"shown": shown_at - started, "watcher cpu": cpu}
    if "opened" in references:
        opened = timed_click(title, references["header"], [(references["opened"], ())],
                             f"{name} after the click")
        launched = timed_click(title, references["launch"],
                               [(references["launched"], references["answer box"]),
                                (references["launched"], ())], f"{name} after the launch")
        for click, shown, (first, at, first_to_at, cpu) in (
                ("click", "settled", opened[0]), ("launch", "answer", launched[0]),
                ("launch", "settled", launched[1])):
            result[f"{click} → first change"] = first  # the same for both of a click's targets
            result[f"{click} → {shown}"] = at
            result[f"{click}: first change → {shown}"] = first_to_at
            result["watcher cpu"] += cpu
    kill_all(process)
    return result


def main():
    sandbox = tempfile.mkdtemp(prefix="caseloom-bench-")
    env = make_demo_sandbox(sandbox)
    program = os.path.join(BUILD, "caseloom")
    bare = os.path.join(BUILD, "bench", "startup", "bare_webview")
    kinds = {
        "bare": ([bare], "bare", env, '{"ok":true}'),
        "bare-off": ([bare, "--acceleration-off"], "bare", env, '{"ok":true}'),
        "program": ([program], "Caseloom", env, "Launch Zantrel 2025"),
        "composited": ([program], "Caseloom", dict(env, LD_PRELOAD=KEEP_ACCELERATION),
                       "Launch Zantrel 2025"),
    }
    references = {name: take_references(name, kind, sandbox) for name, kind in kinds.items()}
    results, load_before, load_after = interleaved(
        kinds, lambda name, kind: run_once(name, kind, references[name]))
    shutil.rmtree(sandbox, ignore_errors=True)

    anchors = {anchor: statistics.median(run["shown"] for run in results[anchor]) * 1000
               for anchor in ("bare", "bare-off")}
    print(f"{RUNS} interleaved runs; load average {load_before:.2f} before, {load_after:.2f} after")
    print(f"{'':11} {'measure':26} {'median (ms)':>11} {'spread (ms)':>15} {'÷ bare':>7} "
          f"{'÷ bare-off':>10}")
    for name, runs in results.items():
        for measure in runs[0]:
            values = [run[measure] * 1000 for run in runs]
            median = statistics.median(values)
            ratios = "".join(f" {median / anchors[anchor]:{width}.2f}"
                             for anchor, width in (("bare", 7), ("bare-off", 10))
                             ) if measure == "shown" else ""
            print(f"{name:11} {measure:26} {median:11.1f} {spread(values):>15}{ratios}")


if __name__ == "__main__":
    main()
