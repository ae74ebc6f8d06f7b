#!/usr/bin/env python3
"""The collection at its edges through the harness, on real files: what it must never destroy,
wait on for ever, report wrongly or create elsewhere.

Run one class or test by name (python3 edges_test.py FileEdges.test_...)."""
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from collection_test import (  # noqa: E402
    CORRECTED, INVOKE, REPORT_STAMP, STANDINS, Sandbox, fingerprint, tree_of, write)

INVALID_ARGUMENT = "Invalid argument (os error 22)"
# Far longer than any collection takes: a run still going then waits for ever.
STUCK_AFTER = 40


def content(path):
    with open(path, "rb") as source:
        return source.read()


class Outcome:
    """One harness run that is ended if it gets stuck: its lines, its exit code (None when it
    had to be ended) and its standard error."""

    def __init__(self, command, env, cwd, on_answer=None, preexec_fn=None):
        self.lines = []
        with subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, encoding="utf-8",
                              errors="replace", preexec_fn=preexec_fn) as process:
            timer = threading.Timer(STUCK_AFTER, process.kill)
            timer.start()
            errors = []
            reader = threading.Thread(target=lambda: errors.append(process.stderr.read()))
            reader.start()
            for line in process.stdout:
                self.lines.append(line.rstrip("\n"))
                if on_answer and line.startswith(("resolve ", "reject ")):
                    on_answer()
            code = process.wait()
            stuck = not timer.is_alive()
            timer.cancel()
            reader.join()
            self.stderr = errors[0] if errors else ""
            self.returncode = None if stuck else code

    def events(self):
        return [json.loads(line.split(" ", 2)[2]) for line in self.lines
                if line.startswith("event ")]

    def answer(self):
        answers = [line for line in self.lines if line.startswith(("resolve ", "reject "))]
        return answers[0] if len(answers) == 1 else self.lines


class Edges(unittest.TestCase):
    def setUp(self):
        self.sandbox = Sandbox()

    def tearDown(self):
        self.sandbox.remove()

    def collect(self, installation=None, target=None, on_answer=None, preexec_fn=None,
                sandbox=None, **env):
        sandbox = sandbox or self.sandbox
        args = json.dumps({"installation": installation or sandbox.installation(),
                           "targetPath": sandbox.target if target is None else target})
        return Outcome([INVOKE, "collect_data_and_launch_app", args], dict(sandbox.env, **env),
                       sandbox.cwd, on_answer, preexec_fn)

    def assert_answered(self, outcome):
        self.assertIsNotNone(outcome.returncode, f"stuck: {outcome.lines}")
        self.assertEqual(outcome.returncode, 0, outcome.lines)
        self.assertTrue(outcome.answer().startswith("resolve "), outcome.lines)


class FileEdges(Edges):
    def test_a_target_in_the_bug_report_folder_leaves_the_report_whole(self):
        reports = os.path.join(self.sandbox.prefs, "_bugreports")
        report = os.path.join(reports, "_BugReport.txt")
        before = content(report), os.stat(report).st_mtime_ns
        outcome = self.collect(target=reports, ZANTREL_STANDIN_PREFS=self.sandbox.prefs)
        self.assert_answered(outcome)
        events = outcome.events()
        self.assertIn("Failed to copy initial _BugReport.txt.", events)
        self.assertNotIn("Initial _BugReport.txt copied.", events)
        self.assertIn("Initial timestamped bug report copied.", events)
        self.assertEqual((content(report), os.stat(report).st_mtime_ns), before)
        self.assertEqual(content(os.path.join(reports, REPORT_STAMP)),
                         b"initial report\n")

    def test_a_link_planted_at_the_destination_is_replaced_not_written_through(self):
        outside = write(os.path.join(self.sandbox.root, "outside", "precious.txt"), "precious\n")
        os.makedirs(self.sandbox.target)
        os.symlink(outside, os.path.join(self.sandbox.target, "_BugReport.txt"))
        outcome = self.collect(ZANTREL_STANDIN_PREFS=self.sandbox.prefs)
        self.assert_answered(outcome)
        self.assertIn("Initial _BugReport.txt copied.", outcome.events())
        copy = os.path.join(self.sandbox.target, "_BugReport.txt")
        self.assertFalse(os.path.islink(copy))
        self.assertEqual(content(copy), b"initial report\n")
        self.assertEqual(content(outside), b"precious\n")

    def test_a_target_inside_the_log_folder_is_not_copied_into_itself(self):
        log = os.path.join(self.sandbox.prefs, "lumatrace", "log")
        before = tree_of(log)
        outcome = self.collect(target=log, ZANTREL_STANDIN_PREFS=self.sandbox.prefs)
        self.assert_answered(outcome)
        self.assertIn("Initial built-in Lumatrace logs copied.", outcome.events())
        copy = os.path.join(log, "ZTL 2025 Built In Lumatrace Log")
        self.assertEqual(tree_of(copy), before)
        # The log folder's own files are as they were; the copy sits beside them once.
        after = tree_of(log)
        self.assertEqual({k: v for k, v in after.items() if k in before}, before)
        self.assertFalse(any(k.count("Built In Lumatrace Log") > 1 for k in after), after.keys())

    def test_fifos_fail_their_step_instead_of_waiting_for_ever(self):
        os.mkfifo(os.path.join(self.sandbox.prefs, "lumatrace", "log", "a pipe"))
        os.makedirs(self.sandbox.target)
        os.mkfifo(os.path.join(self.sandbox.target, "_BugReport.txt"))
        os.mkfifo(os.path.join(self.sandbox.target, "ZTL 2025 Console Log.txt"))
        outcome = self.collect(ZANTREL_STANDIN_LOG="none")
        self.assert_answered(outcome)
        events = outcome.events()
        self.assertIn("Initial Lumatrace log copy failed: " + INVALID_ARGUMENT, events)
        self.assertIn("Failed to copy initial _BugReport.txt.", events)
        self.assertIn("Initial timestamped bug report copied.", events)
        self.assertEqual(events[-1], "Failed to read console log file after 5s: " +
                         INVALID_ARGUMENT)

    def test_far_report_times_give_their_own_names(self):
        cases = [(10427905500, "_BugReport (June 13th 2300 - 0825).txt"),
                 (-10095408060, "_BugReport (February 1st 1650 - 2359).txt")]
        for seconds, name in cases:
            with self.subTest(name=name):
                sandbox = Sandbox()
                try:
                    # The in-memory file system keeps times that a disk cannot.
                    sandbox.appdata = "/dev/shm/" + os.path.basename(sandbox.root)
                    sandbox.prefs = sandbox.make_prefs("Velmora Zantrel 2025_far", "far", seconds)
                    report = os.path.join(sandbox.prefs, "_bugreports", "_BugReport.txt")
                    if os.stat(report).st_mtime != seconds:
                        self.skipTest("no file system here keeps that time")
                    outcome = self.collect(sandbox=sandbox, TZ="UTC",
                                           ZANTREL_STANDIN_PREFS=sandbox.prefs)
                    self.assert_answered(outcome)
                    self.assertIn("Initial timestamped bug report copied.", outcome.events())
                    self.assertEqual(content(os.path.join(sandbox.target, name)),
                                     b"far report\n")
                finally:
                    shutil.rmtree(sandbox.appdata, ignore_errors=True)
                    sandbox.remove()

    def test_a_copy_that_cannot_be_written_keeps_the_earlier_one_whole(self):
        self.assert_answered(self.collect(ZANTREL_STANDIN_PREFS=self.sandbox.prefs))
        write(os.path.join(self.sandbox.prefs, "_bugreports", "_BugReport.txt"), "n" * 200_000)

        def small_files():
            # Files of this run may not grow beyond 64 KiB; writing beyond fails.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (65536, 65536))

        outcome = self.collect(preexec_fn=small_files, ZANTREL_STANDIN_PREFS=self.sandbox.prefs)
        self.assert_answered(outcome)
        self.assertIn("Failed to copy initial _BugReport.txt.", outcome.events())
        self.assertEqual(content(os.path.join(self.sandbox.target, "_BugReport.txt")),
                         b"initial report\n")
        self.assertFalse([n for n in os.listdir(self.sandbox.target) if n.startswith(".")])


class ArgumentEdges(Edges):
    def test_nul_in_a_path_names_no_file(self):
        before = fingerprint(self.sandbox.root)
        outcome = self.collect(target=self.sandbox.target + "/Docs\u0000/anything")
        self.assertEqual(outcome.returncode, 1, outcome.lines)
        self.assertEqual(outcome.answer(),
                         'reject "Failed to create target directory: ' + INVALID_ARGUMENT + '"')
        self.assertEqual(fingerprint(self.sandbox.root), before)

        installation = self.sandbox.installation()
        installation["executable_path"] += "\u0000 and more"
        outcome = self.collect(installation=installation)
        self.assertEqual(outcome.answer(),
                         'reject "Failed to launch Zantrel: ' + INVALID_ARGUMENT + '"')
        self.assertFalse(os.path.exists(self.sandbox.app_args))

        appdata_before = fingerprint(self.sandbox.appdata)
        prefs = self.sandbox.prefs + "\u0000/x"
        outcome = self.collect(installation=self.sandbox.installation(app_data_path=prefs))
        self.assert_answered(outcome)
        events = outcome.events()
        self.assertIn(f"Initial built-in Lumatrace log path not found: {prefs}/lumatrace/log",
                      events)
        self.assertIn(f"Initial bug report not found: {prefs}/_bugreports/_BugReport.txt", events)
        self.assertEqual(fingerprint(self.sandbox.appdata), appdata_before)

    def test_a_version_with_a_separator_is_rejected_before_anything_is_made(self):
        before = fingerprint(self.sandbox.root)
        for version in ("x/../../../ESCAPED", "x\\..\\ESCAPED", "..", "2025\u0000"):
            with self.subTest(version=version):
                installation = self.sandbox.installation()
                installation["version"] = version
                outcome = self.collect(installation=installation)
                self.assertEqual(outcome.returncode, 1, outcome.lines)
                self.assertEqual(outcome.lines, [
                    "reject " + json.dumps(
                        "invalid args `installation` for command `collect_data_and_launch_app`: "
                        "invalid value: string " + json.dumps(version) +
                        ", expected a version that can be part of a file name")])
                self.assertEqual(fingerprint(self.sandbox.root), before)


class CheckEdges(Edges):
    def test_the_support_folder_swapped_during_the_wait_is_corrected_where_it_went(self):
        real = self.sandbox.make_prefs("Velmora Zantrel 2025_real", "real", 1740989279)
        moved = self.sandbox.target + " (moved)"
        decoy = os.path.join(self.sandbox.root, "decoy")

        def swap():
            # Once the application has written its log, the folder moves away and a link to
            # another folder, with files of the same names, takes its path.
            log = os.path.join(self.sandbox.target, "ZTL 2025 Console Log.txt")
            deadline = time.monotonic() + 4
            while not os.path.exists(log) and time.monotonic() < deadline:
                time.sleep(0.02)
            os.rename(self.sandbox.target, moved)
            write(os.path.join(decoy, "ZTL 2025 Console Log.txt"),
                  "Prefs path             : file:///" + real + "\n")
            for name in ("_BugReport.txt", REPORT_STAMP, "ZTL 2025 Built In Lumatrace Log/a.log"):
                write(os.path.join(decoy, name), "the decoy's own\n")
            os.symlink(decoy, self.sandbox.target)
            self.decoy_before = fingerprint(decoy)

        outcome = self.collect(on_answer=swap, ZANTREL_STANDIN_PREFS=real)
        self.assert_answered(outcome)
        self.assertEqual(outcome.events()[-len(CORRECTED):], CORRECTED)
        self.assertEqual(fingerprint(decoy), self.decoy_before)
        support = tree_of(moved)
        self.assertEqual(support["_BugReport.txt"], b"real report\n")
        self.assertNotIn(REPORT_STAMP, support)
        self.assertEqual(support["ZTL 2025 Built In Lumatrace Log/real.log"], b"real log\n")


class ImmediateEdges(unittest.TestCase):
    @unittest.skipIf("asan" in os.environ.get("CASELOOM_BUILD_DIR", ""),
                     "the sanitizer's allocator reserves more address space than the limit")
    def test_a_command_that_runs_out_of_memory_on_the_main_thread_is_a_fatal_error(self):
        def small_memory():
            resource.setrlimit(resource.RLIMIT_AS, (400_000_000, 400_000_000))

        env = dict(os.environ, PATH=STANDINS + os.pathsep + os.environ.get("PATH", "/usr/bin"),
                   SYSTEM_PROFILER_BULK_LINES="20000000")
        outcome = Outcome([INVOKE, "generate_system_info_mac"], env, None,
                          preexec_fn=small_memory)
        self.assertEqual(outcome.returncode, 101, outcome.stderr[-500:])
        self.assertEqual(outcome.lines, [])
        self.assertIn("thread 'main' panicked: std::bad_alloc", outcome.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
