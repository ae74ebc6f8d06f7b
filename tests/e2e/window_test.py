#!/usr/bin/env python3
"""The whole program in a real window under Xvfb (run inside xvfb-run): the window's title,
size, limits and icon, the shipped page drawn, a page calling commands through the bridge and
receiving answers and events, refused calls, closing the window, and starting without a display.

The bridge checks run the test build (caseloom_e2e_program): the same start-up around a test
page and one reporting command."""
import json
import os
import resource
import shutil
import subprocess
import tempfile
import unittest

from e2e_support import (STANDINS, Running, add_open_recorder, make_demo_sandbox, screen_size,
                         screenshot, visible_window, wait_for, window_facts)

PROGRAM = os.environ["CASELOOM_PROGRAM"]
E2E_PROGRAM = os.environ["CASELOOM_E2E_PROGRAM"]


def make_sandbox(root):
    """The demo sandbox, plus a default application that records what it is asked to open and a
    System Information stand-in that waits until the test lets it go (ROOT/program-ended; at
    most a minute, or until ROOT is gone), so that it is still running when the program ends."""
    env = make_demo_sandbox(root)
    slow_bin = os.path.join(root, "slow-bin")
    os.makedirs(slow_bin)
    with open(os.path.join(slow_bin, "msinfo32"), "w") as tool:
        tool.write(f"#!/bin/sh\ni=0\n"
                   f"while [ -d '{root}' ] && [ ! -e '{root}/program-ended' ] && [ $i -lt 600 ]\n"
                   f"do sleep 0.1; i=$((i + 1)); done\n"
                   f"echo alive > '{root}/msinfo32-outlived'\n"
                   f"exec '{STANDINS}/msinfo32' \"$@\"\n")
    os.chmod(os.path.join(slow_bin, "msinfo32"), 0o755)
    env["PATH"] = slow_bin + ":" + env["PATH"]
    add_open_recorder(root, env)
    return env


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

        code, _ = self.running.close_and_wait(window)
        self.assertEqual(code, 0, self.running.stderr())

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

        # The report can come before the first paint: the page counts as drawn once its text
        # shows (a window not yet drawn has a single colour).
        facts = window_facts(window)
        wait_for(lambda: screenshot("test-page", facts)[1] > 2, 30, "the test page to be drawn")

        # The delayed check is still waiting: closing ends the process at once, and the System
        # Information tool that the collection started lives on.
        code, seconds = self.running.close_and_wait(window)
        self.assertEqual(code, 0, self.running.stderr())
        self.assertLess(seconds, 4, "closing waited for the delayed check")
        self.assertFalse(os.path.exists(os.path.join(self.root, "msinfo32-outlived")))
        open(os.path.join(self.root, "program-ended"), "w").close()
        wait_for(lambda: os.path.exists(os.path.join(self.root, "msinfo32-outlived")), 10,
                 "the System Information tool to outlive the program")

    @unittest.skipUnless(os.geteuid() == 0, "binding over /etc/os-release takes root")
    def test_system_facts_that_are_not_text_reach_the_page_replaced(self):
        """An /etc/os-release whose version is not valid UTF-8, bound over the system's in a
        mount namespace of the program's own: the program starts, and the page's facts hold
        U+FFFD in its place."""
        os_release = os.path.join(self.root, "os-release")
        with open(os_release, "wb") as out:
            out.write(b'NAME="Test"\nVERSION_ID="12\xff"\n')
        self.running = Running(E2E_PROGRAM, self.env, self.root, wrapper=[
            "unshare", "-m", "sh", "-c", 'mount --bind "$0" /etc/os-release && exec "$@"',
            os_release])
        window = wait_for(visible_window, 30, "the window")
        line = wait_for(lambda: next((l for l in self.running.stdout().splitlines()
                                      if l.startswith("report ")), None), 30, "the page's report")
        self.assertEqual(json.loads(line.removeprefix("report "))["os"]["version"], "12\ufffd")
        code, _ = self.running.close_and_wait(window)
        self.assertEqual(code, 0, self.running.stderr())

    def test_without_a_display_start_up_fails_with_101(self):
        env = {k: v for k, v in self.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        done = subprocess.run([PROGRAM], env=env, cwd=self.root, capture_output=True, text=True,
                              timeout=30)
        self.assertEqual(done.returncode, 101)
        self.assertIn("Failed to setup app: ", done.stderr)

    def test_worker_threads_that_cannot_start_end_start_up_with_101(self):
        """Under a limit on its address space the program can load and build its context, yet
        not start all of the runtime's threads. Where that limit lies depends on the machine
        (one stack per processor), so it is searched for: with no display, a start that gets
        past the threads stops at the window instead."""
        env = {k: v for k, v in self.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}

        def start_under(limit):
            def limit_address_space():
                resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
            return subprocess.run([PROGRAM], env=env, cwd=self.root, capture_output=True,
                                  text=True, timeout=30, preexec_fn=limit_address_space)

        low, high = 64 << 20, 8 << 30
        seen = []
        while high - low > 256 << 10:
            middle = (low + high) // 2
            done = start_under(middle)
            seen.append((middle >> 20, done.returncode, done.stderr[-200:]))
            if "failed to start the worker threads" in done.stderr:
                self.assertEqual(done.returncode, 101)
                self.assertRegex(done.stderr, r"^thread 'main' panicked: error while running the "
                                 r"application: failed to start the worker threads: \S")
                return
            if "Failed to setup app: " in done.stderr:
                high = middle
            else:
                low = middle
        self.fail(f"no limit stops the worker threads alone: {seen}")

    def read(self, name):
        try:
            with open(os.path.join(self.root, name)) as source:
                return source.read()
        except FileNotFoundError:
            return ""


if __name__ == "__main__":
    unittest.main()
