"""Helpers for the end-to-end tests under Xvfb: the demo sandbox, waiting, the window's facts,
screenshots, reading the screen as a person would (OCR) and the running program."""
import os
import re
import subprocess
import tempfile
import time

# Given by the tests' CMake entries; the benchmarks use the sandbox alone.
CLOSE_WINDOW = os.environ.get("CASELOOM_CLOSE_WINDOW")
SOURCE_DIR = os.environ.get("CASELOOM_SOURCE_DIR",
                            os.path.dirname(os.path.dirname(os.path.dirname(
                                os.path.abspath(__file__)))))
SCREENS = os.path.join(os.environ.get("CASELOOM_BUILD_DIR", "."), "e2e-screens")
STANDINS = os.path.join(SOURCE_DIR, "tests", "standins")


def make_demo_sandbox(root):
    """The demo sandbox in `root` and the environment its env.sh describes."""
    subprocess.run(["bash", os.path.join(SOURCE_DIR, "scripts", "make-demo-sandbox.sh"), root],
                   check=True, stdout=subprocess.DEVNULL)
    env = {k: v for k, v in os.environ.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
    with open(os.path.join(root, "env.sh")) as script:
        for line in script:
            name, value = line.removeprefix("export ").rstrip("\n").split("=", 1)
            env[name] = value.strip('"').replace("$PATH", os.environ["PATH"])
    return env


def add_open_recorder(root, env):
    """Makes a recorder the default application for web links and folders: what it is asked to
    open is appended to ROOT/opened.txt."""
    recorder = os.path.join(root, "record-open")
    with open(recorder, "w") as out:
        out.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{root}/opened.txt'\n")
    os.chmod(recorder, 0o755)
    apps = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(apps, exist_ok=True)
    with open(os.path.join(apps, "caseloom-recorder.desktop"), "w") as out:
        out.write(f"[Desktop Entry]\nType=Application\nName=Recorder\nExec={recorder} %u\n"
                  "MimeType=x-scheme-handler/https;inode/directory;\n")
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as out:
        out.write("[Default Applications]\nx-scheme-handler/https=caseloom-recorder.desktop\n"
                  "inode/directory=caseloom-recorder.desktop\n")


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}")


def visible_window():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Caseloom$"],
                           capture_output=True, text=True).stdout.split()
    return found[0] if found else None


def window_facts(window):
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
    facts = {key: int(re.search(rf"{label}:\s+(-?\d+)", info).group(1)) for key, label in
             [("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
              ("width", "Width"), ("height", "Height")]}
    facts["props"] = subprocess.run(["xprop", "-id", window, "WM_NAME", "WM_NORMAL_HINTS",
                                     "_NET_WM_ICON"], capture_output=True, text=True).stdout
    return facts


def screen_size():
    info = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout
    return (int(re.search(r"Width: (\d+)", info).group(1)),
            int(re.search(r"Height: (\d+)", info).group(1)))


def screenshot(name, facts, count_colours=True):
    """A screenshot of the window's area, and how many colours it holds (None when not
    counted)."""
    os.makedirs(SCREENS, exist_ok=True)
    path = os.path.join(SCREENS, name + ".png")
    subprocess.run(["import", "-window", "root", "-crop",
                    f"{facts['width']}x{facts['height']}+{facts['x']}+{facts['y']}", path],
                   check=True)
    if not count_colours:
        return path, None
    colours = subprocess.run(["convert", path, "-format", "%k", "info:"], capture_output=True,
                             text=True, check=True).stdout
    return path, int(colours)


# The page is light text on dark cards: grey, inverted and doubled in size, it reads reliably.
OCR_SCALE = 2
OCR_ENV = dict(os.environ, OMP_THREAD_LIMIT="1")  # one thread each: tests run side by side


def read_words(name, facts, faint=False):
    """Takes a screenshot and reads it: a list of lines, each a list of (word, x, y, width,
    height) with the box in screen coordinates. `faint` stretches the dark greys first, so that
    greyed-out text reads too (at some cost to the rest)."""
    path, _ = screenshot(name, facts, count_colours=False)
    stretch = "-level 15%,50%" if faint else ""
    tsv = subprocess.run(
        f"convert '{path}' -colorspace Gray {stretch} -negate -resize {OCR_SCALE * 100}% png:- | "
        "tesseract - - --psm 3 tsv", shell=True, capture_output=True, text=True, env=OCR_ENV,
        check=True).stdout
    lines = {}
    for row in tsv.splitlines()[1:]:
        fields = row.split("\t")
        if len(fields) < 12 or not fields[11].strip():
            continue
        left, top, width, height = (int(value) // OCR_SCALE for value in fields[6:10])
        key = tuple(int(value) for value in fields[1:5])
        lines.setdefault(key, []).append((fields[11], facts["x"] + left, facts["y"] + top,
                                          width, height))
    return list(lines.values())


def count_pixels(name, facts, box, test):
    """How many pixels of the screenshot SCREENS/<name>.png inside `box` (x, y, width, height in
    screen coordinates) pass `test` (r, g, b)."""
    x, y, width, height = box
    path = os.path.join(SCREENS, name + ".png")
    pixels = subprocess.run(["convert", path, "+repage", "-crop",
                             f"{width}x{height}+{x - facts['x']}+{y - facts['y']}", "+repage",
                             "-depth", "8", "txt:-"], capture_output=True, text=True,
                            check=True).stdout
    return sum(bool(test(*bytes.fromhex(colour)))
               for colour in re.findall(r"#([0-9A-Fa-f]{6})", pixels))


def as_text(lines):
    """What the screen reads, one line of words after another, blanks between."""
    return " ".join(word for line in lines for word, *_ in line)


def find_words(lines, phrase):
    """The screen point at the middle of `phrase` (words within one line), or None."""
    wanted = phrase.split()
    for line in lines:
        words = [word for word, *_ in line]
        for start in range(len(words) - len(wanted) + 1):
            if words[start:start + len(wanted)] == wanted:
                first, last = line[start], line[start + len(wanted) - 1]
                return ((first[1] + last[1] + last[3]) // 2, (first[2] + first[2] + first[4]) // 2)
    return None


class Running:
    """The program started in the sandbox, with its output collected in files."""

    def __init__(self, program, env, cwd, wrapper=()):
        """WRAPPER: a command that ends by running its arguments, put before PROGRAM."""
        self.out = tempfile.TemporaryFile("w+")
        self.err = tempfile.TemporaryFile("w+")
        self.process = subprocess.Popen([*wrapper, program], env=env, cwd=cwd, stdout=self.out,
                                        stderr=self.err)

    def stdout(self):
        self.out.seek(0)
        return self.out.read()

    def stderr(self):
        self.err.seek(0)
        return self.err.read()

    def close_and_wait(self, window):
        subprocess.run([CLOSE_WINDOW, window], check=True)
        started = time.monotonic()
        code = self.process.wait(timeout=10)
        return code, time.monotonic() - started

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.out.close()
        self.err.close()
