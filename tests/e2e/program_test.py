#!/usr/bin/env python3
"""The shipped program with its own page on the demo sandbox (run inside xvfb-run), used as a
person would: the screen is read with OCR, entries are chosen with the keyboard, links and
section headers are clicked where the screen shows them. Checks the listed installations, a
collection from a key press (busy, the support folder, the stand-ins' arguments, the closing
message and its Desktop link) and the scan error when nothing is installed."""
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from urllib.parse import unquote, urlparse

from e2e_support import (Running, add_open_recorder, as_text, find_words, make_demo_sandbox,
                         count_pixels, read_words, visible_window, wait_for, window_facts)

PROGRAM = os.environ["CASELOOM_PROGRAM"]

# Generous: under a full parallel test run a start or an OCR pass can take many seconds.
START_TIMEOUT = 60
SCREEN_TIMEOUT = 90

FOLDER_NAME = "Velmora Support Log Files (demo)"
PROMPT = "Select an application above to start gathering logs."
CLOSING_MESSAGE = (f"Zantrel launch initiated. Zip the {FOLDER_NAME} folder on your Desktop when "
                   "complete and send it back to Velmora Support.")


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="caseloom-program-")
        self.env = make_demo_sandbox(self.root)
        add_open_recorder(self.root, self.env)
        self.env["ZANTREL_STANDIN_ARGS_FILE"] = os.path.join(self.root, "zantrel-args.jsonl")
        self.env["MSINFO32_ARGS_FILE"] = os.path.join(self.root, "msinfo32-args.txt")
        # No file manager to be had: the reveal falls back to opening the folder that holds the
        # support folder, with the recorder.
        self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.root, "no-bus")
        self.home = self.env["HOME"]
        self.prefs = os.path.join(self.env["APPDATA"], "Velmora", "Velmora Zantrel 2025_d4e5f6")
        self.target = os.path.join(self.home, "Desktop", FOLDER_NAME)
        self.running = None

    def tearDown(self):
        if self.running:
            self.running.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def start(self):
        self.running = Running(PROGRAM, self.env, self.root)
        self.window = wait_for(visible_window, START_TIMEOUT, "the window")
        self.facts = window_facts(self.window)

    def screen_reads(self, name, *phrases, without=(), faint=False, also=lambda lines: True):
        """Reads the window until it shows every phrase and none of `without`, and `also` holds
        for what it read; the last reading is kept as SCREENS/<name>.png. Returns the lines."""
        seen = {}

        def shown():
            seen["lines"] = read_words(name, self.facts, faint)
            text = as_text(seen["lines"])
            return (all(phrase in text for phrase in phrases)
                    and not any(phrase in text for phrase in without) and also(seen["lines"])
                    and seen["lines"])

        try:
            return wait_for(shown, SCREEN_TIMEOUT, f"the screen to read {phrases}")
        except AssertionError as error:
            raise AssertionError(f"{error}; it read: {as_text(seen.get('lines', []))!r}; "
                                 f"stderr: {self.running.stderr()}") from None

    def assert_in_order(self, lines, *phrases):
        text = as_text(lines)
        places = [text.find(phrase) for phrase in phrases]
        self.assertEqual(places, sorted(places), text)

    def click(self, lines, phrase):
        point = find_words(lines, phrase)
        self.assertIsNotNone(point, f"{phrase!r} not on the screen: {as_text(lines)!r}")
        subprocess.run(["xdotool", "mousemove", "--sync", str(point[0]), str(point[1]),
                        "click", "1"], check=True)

    def close(self):
        code, _ = self.running.close_and_wait(self.window)
        self.assertEqual(code, 0, self.running.stderr())

    def test_sections_list_the_installations_newest_first(self):
        self.start()
        lines = self.screen_reads("program-list", "Launch Zantrel R26", PROMPT,
                                  "Choose Crewfarm Client Version:")
        # Zantrel open at start, the two Crewfarm sections closed beneath it.
        self.assert_in_order(lines, "Caseloom", "Choose Zantrel Version:", "Launch Zantrel 2025",
                             "Launch Zantrel 2024", "Launch Zantrel R26",
                             "Choose Crewfarm Server Version:", "Choose Crewfarm Client Version:",
                             PROMPT)
        self.assertNotIn("Launch CF", as_text(lines))

        # Opening one section closes the other.
        self.click(lines, "Choose Crewfarm Server Version:")
        lines = self.screen_reads("program-server-section", "Launch CF Server 2025",
                                  without=["Launch Zantrel"])
        self.assertNotIn("Launch CF Client", as_text(lines))
        self.click(lines, "Choose Crewfarm Client Version:")
        lines = self.screen_reads("program-client-section", "Launch CF Client R26",
                                  without=["Launch CF Server"])
        self.assert_in_order(lines, "Choose Crewfarm Client Version:", "Launch CF Client 2025",
                             "Launch CF Client R26", PROMPT)
        self.close()

    def test_a_key_press_collects_into_the_support_folder_and_ends_with_the_message(self):
        # A log whose opening waits until the test lets it go holds the collection in its copy,
        # so the busy screen stays up as long as the test needs it.
        with open(os.path.join(self.prefs, "lumatrace", "log", "hold.log"), "w") as log:
            log.write("held\n")
        release = os.path.join(self.root, "release-hold")
        self.env["LD_PRELOAD"] = os.environ["CASELOOM_HOLD_OPEN"]
        self.env["CASELOOM_HOLD_NAME"] = "hold.log"
        self.env["CASELOOM_HOLD_RELEASE"] = release
        self.start()
        self.screen_reads("program-before-launch", "Launch Zantrel 2025", PROMPT)

        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=True)
        subprocess.run(["xdotool", "key", "--delay", "100", "Tab", "Tab", "Return"], check=True)
        copied_logs = os.path.join(self.target, "ZTL 2025 Built In Lumatrace Log")
        wait_for(lambda: os.path.isdir(copied_logs), SCREEN_TIMEOUT,
                 "the collection to start copying the logs")

        # Busy: a spinner above the status line, which stays as it was; the window still answers
        # clicks while the collection works, and the entries of another section show greyed out.
        lines = self.screen_reads(
            "program-busy", PROMPT,
            also=lambda lines: self.spinner_above(lines, PROMPT, "program-busy"))
        self.click(lines, "Choose Crewfarm Server Version:")
        self.screen_reads("program-busy-server-section", "Launch CF Server 2025", PROMPT,
                          without=["Launch Zantrel"], faint=True)
        self.assertEqual(sorted(os.listdir(self.target)), ["ZTL 2025 Built In Lumatrace Log"])
        open(release, "w").close()

        lines = self.screen_reads("program-closing-message", CLOSING_MESSAGE, without=[PROMPT])

        # The System Information tool and the application run on their own: wait for their files.
        system_report = os.path.join(self.target, "SystemInfo.nfo")
        console_log = os.path.join(self.target, "ZTL 2025 Console Log.txt")
        wait_for(lambda: os.path.exists(system_report) and os.path.exists(console_log),
                 SCREEN_TIMEOUT, "the system report and the console log")
        self.assertEqual(sorted(os.listdir(self.target)),
                         ["SystemInfo.nfo", "ZTL 2025 Built In Lumatrace Log",
                          "ZTL 2025 Console Log.txt", "_BugReport (March 21st 2025 - 0907).txt",
                          "_BugReport.txt"])
        for name in ["lumatrace.log", os.path.join("sessions", "session-1.log")]:
            self.assertEqual(self.read(os.path.join(copied_logs, name)),
                             self.read(os.path.join(self.prefs, "lumatrace", "log", name)))
        bug_report = self.read(os.path.join(self.prefs, "_bugreports", "_BugReport.txt"))
        self.assertEqual(self.read(os.path.join(self.target, "_BugReport.txt")), bug_report)
        self.assertEqual(self.read(os.path.join(self.target,
                                                "_BugReport (March 21st 2025 - 0907).txt")),
                         bug_report)
        self.assertTrue(self.read(system_report).startswith("System Information report"))
        self.assertEqual(self.read(self.env["MSINFO32_ARGS_FILE"]).splitlines(),
                         ["/nfo", system_report])
        wait_for(lambda: "Ready." in self.read(console_log), SCREEN_TIMEOUT,
                 "the console log to be written")
        self.assertIn("Prefs path             : file:///" + self.prefs, self.read(console_log))
        # The key press launched the first entry, once, with the five options in order.
        launches = [json.loads(line) for line in
                    self.read(self.env["ZANTREL_STANDIN_ARGS_FILE"]).splitlines()]
        self.assertEqual(launches, [["g_console=true", "g_licenseDiagnostic=true",
                                     "g_proxyDebugging=true", "g_warning=true",
                                     "g_logfile=" + console_log]])

        # The word "Desktop" shows the support folder: with no file manager, the Desktop opens.
        self.click(lines, "Desktop")
        opened = wait_for(lambda: self.read(os.path.join(self.root, "opened.txt")),
                          SCREEN_TIMEOUT, "the Desktop folder to be opened").split("\n")[0]
        self.assertEqual(unquote(urlparse(opened).path), os.path.join(self.home, "Desktop"))
        self.screen_reads("program-after-reveal", CLOSING_MESSAGE)
        self.close()

    def test_with_nothing_installed_the_scan_error_shows(self):
        program_files = self.env["ProgramFiles"]
        shutil.rmtree(program_files)
        os.mkdir(program_files)
        self.start()
        lines = self.screen_reads("program-scan-error",
                                  "Error during scan: No Zantrel installations found.",
                                  "Please ensure applications are installed in standard locations.")
        self.assertNotIn("Choose", as_text(lines))
        self.assertNotIn("Scanning", as_text(lines))
        self.close()

    def test_a_double_click_on_an_entry_launches_once(self):
        self.start()
        lines = self.screen_reads("program-before-double-click", "Launch Zantrel 2025", PROMPT)
        point = find_words(lines, "Launch Zantrel 2025")
        self.assertIsNotNone(point, as_text(lines))
        # The clicks further apart than a whole launch takes, well within the double-click time.
        subprocess.run(["xdotool", "mousemove", "--sync", str(point[0]), str(point[1]),
                        "click", "--repeat", "2", "--delay", "150", "1"], check=True)
        self.screen_reads("program-after-double-click", CLOSING_MESSAGE, without=[PROMPT])
        launches = self.env["ZANTREL_STANDIN_ARGS_FILE"]
        wait_for(lambda: self.read(launches), SCREEN_TIMEOUT, "the application to start")
        # A second launch would have followed the second click within a fraction of this.
        time.sleep(2)
        self.assertEqual(len(self.read(launches).splitlines()), 1, self.read(launches))
        self.close()

    def start_and_kill_the_web_process(self):
        """Starts the program, kills its web process once the list shows, and waits until the
        reloaded page has scanned again."""
        self.start()
        self.screen_reads("program-before-web-process-death", "Launch Zantrel R26", PROMPT)
        os.kill(self.web_process(), signal.SIGKILL)
        wait_for(lambda: self.scans() == 2, START_TIMEOUT, "the page to scan again")

    def test_a_killed_web_process_brings_the_page_back_with_its_list(self):
        self.start_and_kill_the_web_process()
        self.assertIn("crashed; reloading the page", self.running.stderr())
        lines = self.screen_reads("program-after-web-process-death", "Launch Zantrel R26",
                                  "Choose Crewfarm Server Version:", PROMPT)
        # A live page, not the last frame of the dead one: a header click opens its section.
        self.click(lines, "Choose Crewfarm Server Version:")
        self.screen_reads("program-after-web-process-death-server", "Launch CF Server 2025",
                          without=["Launch Zantrel"])
        self.close()

    def test_a_web_process_that_dies_again_soon_ends_the_program_with_101(self):
        self.start_and_kill_the_web_process()
        os.kill(self.web_process(), signal.SIGKILL)
        self.assertEqual(self.running.process.wait(timeout=START_TIMEOUT), 101)
        self.assertRegex(self.running.stderr(),
                         r"thread 'main' panicked: the web process of the window \"main\" "
                         r"crashed again soon after a reload; giving up")

    def scans(self):
        """How many scans the program has run (each looks for the preferences of Zantrel R26)."""
        return self.running.stdout().count("Searching for version: 'R26', suffix: ''")

    def web_process(self):
        """The process id of the program's web process (a descendant named WebKitWebProcess),
        or None."""
        parents = {}
        for entry in os.listdir("/proc"):
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                with open(f"/proc/{entry}/comm") as comm:
                    parents[int(entry)] = (int(fields[1]), comm.read().strip(), fields[0])
            except (OSError, ValueError, IndexError):
                continue
        for pid, (parent, name, state) in parents.items():
            if not name.startswith("WebKitWebProces") or state == "Z":
                continue
            while parent > 1:
                if parent == self.running.process.pid:
                    return pid
                parent = parents.get(parent, (0,))[0]
        return None

    def spinner_above(self, lines, phrase, name):
        """Whether the spinner's red arc shows in the band just above `phrase`, centred (the
        page is otherwise grey there)."""
        point = find_words(lines, phrase)
        middle = self.facts["x"] + self.facts["width"] // 2
        return point and count_pixels(name, self.facts, (middle - 40, point[1] - 50, 80, 40),
                                      lambda r, g, b: r - max(g, b) >= 60) >= 5

    @staticmethod
    def read(path):
        try:
            with open(path) as source:
                return source.read()
        except FileNotFoundError:
            return ""


if __name__ == "__main__":
    unittest.main()
