#!/usr/bin/env python3
"""The whole program in a real window under Xvfb (run inside xvfb-run): the window's title,
size, limits and icon, the shipped page drawn, a page calling commands through the bridge and
receiving answers and events, refused calls, closing the window, and starting without a display.

The bridge checks run the test build (caseloom_e2e_program): the same start-up around a test
page and one reporting command."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

PROGRAM = os.environ["CASELOOM_PROGRAM"]
E2E_PROGRAM = os.environ["CASELOOM_E2E_PROGRAM"]
CLOSE_WINDOW = os.environ["CASELOOM_CLOSE_WINDOW"]
SOURCE_DIR = os.environ["CASELOOM_SOURCE_DIR"]
SCREENS = os.path.join(os.environ["CASELOOM_BUILD_DIR"], "e2e-screens")
STANDINS = os.path.join(SOURCE_DIR, "tests", "standins")


def make_sandbox(root):
    """The demo sandbox, plus a default application that records what it is asked to open and a
    System Information stand-in that outlives the program by a moment."""
    subprocess.run(["bash", os.path.join(SOURCE_DIR, "scripts", "make-demo-sandbox.sh"), root],
                   check=True, stdout=subprocess.DEVNULL)
    env = {k: v for k, v in os.environ.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
    with open(os.path.join(root, "env.sh")) as script:
        for line in script:
            name, value = line.removeprefix("export ").rstrip("\n").split("=", 1)
            env[name] = value.strip('"').replace("$PATH", os.environ["PATH"])
    slow_bin = os.path.join(root, "slow-bin")
    os.makedirs(slow_bin)
    with open(os.path.join(slow_bin, "msinfo32"), "w") as tool:
        tool.write(f"#!/bin/sh\nsleep 2\necho alive > '{root}/msinfo32-outlived'\n"
                   f"exec '{STANDINS}/msinfo32' \"$@\"\n")
    os.chmod(os.path.join(slow_bin, "msinfo32"), 0o755)
    env["PATH"] = slow_bin + ":" + env["PATH"]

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
    return env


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


def screenshot(name, facts):
    """A screenshot of the window's area, and how many colours it holds."""
    os.makedirs(SCREENS, exist_ok=True)
    path = os.path.join(SCREENS, name + ".png")
    subprocess.run(["import", "-window", "root", "-crop",
                    f"{facts['width']}x{facts['height']}+{facts['x']}+{facts['y']}", path],
                   check=True)
    colours = subprocess.run(["convert", path, "-format", "%k", "info:"], capture_output=True,
                             text=True, check=True).stdout
    return path, int(colours)


class Running:
    """The program started in the sandbox, with its output collected in files."""

    def __init__(self, program, env, cwd):
        self.out = tempfile.TemporaryFile("w+")
        self.err = tempfile.TemporaryFile("w+")
        self.process = subprocess.Popen([program], env=env, cwd=cwd, stdout=self.out,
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


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="caseloom-e2e-")
        self.env = make_sandbox(self.root)
        self.running = None

    def tearDown(self):
        if self.running:
            self.running.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def start(self, program):
        self.running = Running(program, self.env, self.root)
        return wait_for(visible_window, 30, "the window")

    def test_window_title_size_limits_icon_and_page(self):
        window = self.start(PROGRAM)
        facts = window_facts(window)
        self.assertIn('WM_NAME(STRING) = "Caseloom"', facts["props"])
        self.assertEqual((facts["width"], facts["height"]), (700, 675))
        screen_width, screen_height = screen_size()
        self.assertLessEqual(abs(facts["x"] - (screen_width - 700) // 2), 1)
        self.assertLessEqual(abs(facts["y"] - (screen_height - 675) // 2), 1)
        self.assertIn("program specified minimum size: 500 by 450", facts["props"])
        self.assertNotIn("maximum size", facts["props"])
        self.assertIn("Icon (32 x 32)", facts["props"])
        # The page draws: its heading, emblems and text give the window many colours (a blank
        # or unstyled window has a handful).
        wait_for(lambda: screenshot("shipped-page", facts)[1] > 100, 30, "the page to be drawn")
        self.assertTrue(os.path.isdir(os.path.join(self.env["XDG_DATA_HOME"], "com.caseloom.app")))

        code, seconds = self.running.close_and_wait(window)
        self.assertEqual(code, 0, self.running.stderr())
        self.assertLess(seconds, 2)

    def test_page_calls_commands_gets_answers_and_events(self):
        window = self.start(E2E_PROGRAM)
        line = wait_for(lambda: next((l for l in self.running.stdout().splitlines()
                                      if l.startswith("report ")), None), 30, "the page's report")
        report = json.loads(line.removeprefix("report "))
        self.assertNotIn("error", report)
        self.assertTrue(report["bridge_frozen"])
        self.assertEqual(report["os"]["os_type"], "linux")
        self.assertEqual(report["os"]["eol"], "\n")

        self.assertTrue(report["listen"]["ok"])
        self.assertEqual(report["ordered"], list(range(50)))
        self.assertEqual(report["username"], {"ok": True, "value": "demo"})
        self.assertEqual(report["username_bytes"], report["username"])
        self.assertEqual(report["not_found"],
                         {"ok": False, "value": "Command get_os_username  not found"})
        self.assertEqual(report["refused"],
                         {"ok": False, "value": "Command plugin:dialog|message not allowed by ACL"})
        self.assertEqual(report["confirm"],
                         {"ok": False, "value": "Command plugin:dialog|confirm not allowed by ACL"})
        desktop = os.path.join(self.env["HOME"], "Desktop")
        self.assertEqual(report["desktop"], {"ok": True, "value": desktop})
        self.assertTrue(report["scan"]["ok"], report["scan"])

        # Dropped with a line on standard error; the web view settles the page's promise with
        # nothing once the shell lets go of the message.
        self.assertEqual(report["wrong_key"], {"ok": True})
        self.assertIn("dropped a call without the bridge's key", self.running.stderr())
        # The page never left its origin; the links went to the plug-ins.
        self.assertTrue(report["location"].startswith("caseloom://localhost/"), report["location"])
        opened = wait_for(lambda: self.read("opened.txt").count("\n") >= 2 and self.read("opened.txt"),
                          10, "the opened links")
        self.assertEqual(sorted(opened.split()), ["https://example.org/blank", "https://example.org/ctrl"])

        collect = report["collect"]
        self.assertTrue(collect["ok"], collect)
        self.assertEqual(collect["value"]["folder_name"], "Velmora Support Log Files (demo)")
        payloads = [event["payload"] for event in report["events"]]
        self.assertTrue(payloads, "no status_update reached the page")
        self.assertTrue(all(event["event"] == "status_update" for event in report["events"]))
        self.assertTrue(all(isinstance(payload, str) for payload in payloads))

        facts = window_facts(window)
        path, colours = screenshot("test-page", facts)
        self.assertGreater(colours, 2, path)

        # The delayed check is still waiting: closing ends the process at once, and the System
        # Information tool that the collection started lives on.
        code, seconds = self.running.close_and_wait(window)
        self.assertEqual(code, 0, self.running.stderr())
        self.assertLess(seconds, 2)
        self.assertFalse(os.path.exists(os.path.join(self.root, "msinfo32-outlived")))
        wait_for(lambda: os.path.exists(os.path.join(self.root, "msinfo32-outlived")), 10,
                 "the System Information tool to outlive the program")

    def test_without_a_display_start_up_fails_with_101(self):
        env = {k: v for k, v in self.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        done = subprocess.run([PROGRAM], env=env, cwd=self.root, capture_output=True, text=True,
                              timeout=30)
        self.assertEqual(done.returncode, 101)
        self.assertIn("Failed to setup app: ", done.stderr)

    def read(self, name):
        try:
            with open(os.path.join(self.root, name)) as source:
                return source.read()
        except FileNotFoundError:
            return ""


if __name__ == "__main__":
    unittest.main()
