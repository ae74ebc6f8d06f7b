#!/usr/bin/env python3
"""The collection at its edges through the harness, on real files: what it must never destroy,
wait on for ever, report wrongly or create elsewhere.

Run one class or test by name (python3 edges_test.py FileEdges.test_...)."""
import ctypes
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
    CORRECTED, INVOKE, OTHER_REPORT_STAMP, OTHER_REPORT_TIME, REPORT_STAMP, REPORT_TIME, STANDINS,
    Sandbox, fingerprint, tree_of, write)

INVALID_ARGUMENT = "Invalid argument (os error 22)"
CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, PR_CAPBSET_DROP = 1, 2, 24
# Far longer than any collection takes: a run still going then waits for ever.
STUCK_AFTER = 40


def content(path):
    with open(path, "rb") as source:
        return source.read()


def as_a_user():
    """For a run whose folders' modes must count as they do for any user: as root, the harness
    runs without root's right to read, write and search past a mode."""
    if os.geteuid() != 0:
        return None
    libc = ctypes.CDLL(None, use_errno=True)

    def drop_override():
        for capability in (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH):
            if libc.prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0:
                os._exit(125)
    return drop_override


def wait_for_file(path, seconds=4):
    deadline = time.monotonic() + seconds
    while not os.path.exists(path) and time.monotonic() < deadline:
        time.sleep(0.02)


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

    def test_a_copy_that_cannot_be_written_whole_fails_and_leaves_no_other_file(self):
        self.assert_answered(self.collect(ZANTREL_STANDIN_PREFS=self.sandbox.prefs))
        write(os.path.join(self.sandbox.prefs, "_bugreports", "_BugReport.txt"), "n" * 200_000)

        def small_files():
            # Files of this run may not grow beyond 64 KiB; writing beyond fails.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (65536, 65536))

        outcome = self.collect(preexec_fn=small_files, ZANTREL_STANDIN_PREFS=self.sandbox.prefs)
        self.assert_answered(outcome)
        self.assertIn("Failed to copy initial _BugReport.txt.", outcome.events())
        # Written in place as the system's copy writes it, as far as it could be.
        self.assertEqual(content(os.path.join(self.sandbox.target, "_BugReport.txt")),
                         b"n" * 65536)
        self.assertFalse([n for n in os.listdir(self.sandbox.target) if n.startswith(".")])

    def test_a_support_folder_that_is_read_only_still_gets_its_files_replaced(self):
        self.assert_answered(self.collect(ZANTREL_STANDIN_PREFS=self.sandbox.prefs))
        write(os.path.join(self.sandbox.prefs, "_bugreports", "_BugReport.txt"), "newer report\n")
        os.utime(os.path.join(self.sandbox.prefs, "_bugreports", "_BugReport.txt"),
                 (REPORT_TIME, REPORT_TIME))
        before = sorted(os.listdir(self.sandbox.target))
        # The folder may not be written to, its files may.
        os.chmod(self.sandbox.target, 0o555)
        try:
            outcome = self.collect(preexec_fn=as_a_user(), ZANTREL_STANDIN_PREFS=self.sandbox.prefs)
        finally:
            os.chmod(self.sandbox.target, 0o755)
        self.assert_answered(outcome)
        events = outcome.events()
        self.assertIn("Initial _BugReport.txt copied.", events)
        self.assertIn("Initial timestamped bug report copied.", events)
        for name in ("_BugReport.txt", REPORT_STAMP):
            self.assertEqual(content(os.path.join(self.sandbox.target, name)), b"newer report\n")
        self.assertEqual(sorted(os.listdir(self.sandbox.target)), before)

    def test_a_support_folder_that_cannot_be_listed_is_accepted(self):
        os.makedirs(self.sandbox.target)
        os.chmod(self.sandbox.target, 0o333)
        try:
            outcome = self.collect(preexec_fn=as_a_user(), ZANTREL_STANDIN_LOG="none")
        finally:
            os.chmod(self.sandbox.target, 0o755)
        self.assert_answered(outcome)
        events = outcome.events()
        self.assertEqual(events[0], "Using target directory: " + self.sandbox.target)
        self.assertIn("Initial built-in Lumatrace logs copied.", events)
        self.assertIn("Initial _BugReport.txt copied.", events)
        self.assertEqual(content(os.path.join(self.sandbox.target, "_BugReport.txt")),
                         b"initial report\n")

    def test_links_to_folders_in_the_support_folder_are_followed_by_both_copies(self):
        elsewhere = os.path.join(self.sandbox.root, "elsewhere")
        os.makedirs(os.path.join(elsewhere, "logs", "crash"))
        os.makedirs(os.path.join(elsewhere, "machine"))
        os.makedirs(self.sandbox.target)
        os.symlink(os.path.join(elsewhere, "logs"),
                   os.path.join(self.sandbox.target, "ZTL 2025 Built In Lumatrace Log"))
        os.symlink(os.path.join(elsewhere, "machine"),
                   os.path.join(self.sandbox.target, "Lumatrace Log"))
        outcome = self.collect(ZANTREL_STANDIN_LOG="none")
        self.assert_answered(outcome)
        events = outcome.events()
        self.assertIn("Initial built-in Lumatrace logs copied.", events)
        self.assertFalse([e for e in events if e.startswith("Failed to copy global")], events)
        logs = tree_of(os.path.join(self.sandbox.prefs, "lumatrace", "log"))
        self.assertEqual(tree_of(os.path.join(elsewhere, "logs")), logs)
        self.assertEqual(tree_of(os.path.join(elsewhere, "machine")),
                         tree_of(self.sandbox.machine_log))

        # A link to a folder at a sub-folder's name inside the copy is followed too.
        shutil.rmtree(os.path.join(elsewhere, "logs", "crash"))
        os.makedirs(os.path.join(elsewhere, "crash elsewhere"))
        os.symlink(os.path.join(elsewhere, "crash elsewhere"),
                   os.path.join(elsewhere, "logs", "crash"))
        outcome = self.collect(ZANTREL_STANDIN_LOG="none")
        self.assert_answered(outcome)
        self.assertIn("Initial built-in Lumatrace logs copied.", outcome.events())
        self.assertEqual(content(os.path.join(elsewhere, "crash elsewhere", "dump.bin")),
                         logs["crash/dump.bin"])

    def test_a_log_tree_deeper_than_the_open_file_limit_is_copied_and_removed_whole(self):
        # Made a level at a time: a path this deep is beyond the recursion of os.makedirs.
        folder = os.open(os.path.join(self.sandbox.prefs, "lumatrace", "log"), os.O_RDONLY)
        for _ in range(1100):
            os.mkdir("d", dir_fd=folder)
            inner = os.open("d", os.O_RDONLY, dir_fd=folder)
            os.close(folder)
            folder = inner
        bottom = os.open("bottom.log", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=folder)
        os.write(bottom, b"the bottom\n")
        os.close(bottom)
        os.close(folder)
        real = self.sandbox.make_prefs("Velmora Zantrel 2025_real", "real", OTHER_REPORT_TIME)

        def common_limit():
            resource.setrlimit(resource.RLIMIT_NOFILE, (1024, 1024))

        copy = os.path.join(self.sandbox.target, "ZTL 2025 Built In Lumatrace Log")
        seen = {}
        try:
            outcome = self.collect(preexec_fn=common_limit, ZANTREL_STANDIN_PREFS=real,
                                   on_answer=lambda: seen.update(bottom=content(os.path.join(
                                       copy, *(["d"] * 1100), "bottom.log"))))
        finally:
            # Deeper than shutil.rmtree can go.
            subprocess.run(["rm", "-rf", os.path.join(self.sandbox.prefs, "lumatrace", "log", "d"),
                            os.path.join(copy, "d")], check=True)
        self.assert_answered(outcome)
        events = outcome.events()
        self.assertIn("Initial built-in Lumatrace logs copied.", events)
        self.assertEqual(seen["bottom"], b"the bottom\n")
        # The check removes the deep copy whole and copies the reported folder's logs.
        self.assertEqual(events[-len(CORRECTED):], CORRECTED)
        self.assertEqual(tree_of(copy), tree_of(os.path.join(real, "lumatrace", "log")))

    def test_an_empty_target_path_is_the_working_folder(self):
        outcome = self.collect(target="", ZANTREL_STANDIN_LOG="none")
        self.assert_answered(outcome)
        events = outcome.events()
        self.assertEqual(events[0], "Using target directory: ")
        self.assertIn("Initial built-in Lumatrace logs copied.", events)
        self.assertEqual(json.loads(outcome.answer().split(" ", 1)[1])["folder_name"], "")
        self.assertEqual(content(os.path.join(self.sandbox.cwd, "_BugReport.txt")),
                         b"initial report\n")
        self.assertTrue(os.path.isdir(os.path.join(self.sandbox.cwd, "Lumatrace Log")))

    def test_with_sigchld_ignored_both_programs_start(self):
        def ignore_sigchld():
            signal.signal(signal.SIGCHLD, signal.SIG_IGN)

        outcome = self.collect(preexec_fn=ignore_sigchld, ZANTREL_STANDIN_LOG="none")
        self.assert_answered(outcome)
        self.assertTrue(self.sandbox.msinfo32_arguments())
        wait_for_file(self.sandbox.app_args)
        self.assertEqual(len(self.sandbox.app_arguments()), 1)
        # A program that cannot be started is still told apart.
        installation = self.sandbox.installation()
        installation["executable_path"] = os.path.join(self.sandbox.root, "missing.exe")
        outcome = self.collect(installation=installation, preexec_fn=ignore_sigchld)
        self.assertEqual(outcome.answer(), 'reject "Failed to launch Zantrel: '
                                           'No such file or directory (os error 2)"')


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
        for version in ("x/../../../ESCAPED", "../x", "/", "2025\u0000"):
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

    def test_versions_the_scan_lists_are_collected_as_scanned(self):
        program_files = os.path.join(self.sandbox.root, "Program Files")
        for version in (".", "..", "a\\b"):
            folder = os.path.join(program_files, "Velmora Zantrel " + version)
            os.makedirs(folder)
            os.symlink(os.path.join(STANDINS, "zantrel_app"), os.path.join(folder, "Zantrel.exe"))
        scan = subprocess.run([INVOKE, "scan_ztl_installations"],
                              env=dict(self.sandbox.env, ProgramFiles=program_files),
                              capture_output=True, text=True, timeout=60)
        answer = [line for line in scan.stdout.splitlines() if line.startswith("resolve ")]
        records = {r["version"]: r for r in json.loads(answer[0].split(" ", 1)[1])}
        for version in (".", "..", "a\\b"):
            with self.subTest(version=version):
                outcome = self.collect(installation=records[version])
                self.assert_answered(outcome)
                log = os.path.join(self.sandbox.target, f"ZTL {version} Console Log.txt")
                wait_for_file(log)
                self.assertTrue(os.path.isfile(log), os.listdir(self.sandbox.target))


class CheckEdges(Edges):
    def wait_for_log_then(self, change):
        """Once the application has written its log, `change` happens to the support folder."""
        def after_answer():
            wait_for_file(os.path.join(self.sandbox.target, "ZTL 2025 Console Log.txt"))
            change()
        return after_answer

    def check_with(self, change, real):
        """A collection whose support folder undergoes `change` during the wait, and whose
        application reports `real`: the check's texts from its mismatch on."""
        outcome = self.collect(on_answer=self.wait_for_log_then(change),
                               ZANTREL_STANDIN_PREFS=real)
        self.assert_answered(outcome)
        events = outcome.events()
        return events[events.index(CORRECTED[0]):]

    def failed_removals(self):
        target = self.sandbox.target
        return [
            f"Error removing initial Lumatrace logs at {target}/ZTL 2025 Built In Lumatrace Log",
            f"Error removing initial _BugReport.txt at {target}/_BugReport.txt",
            f"Error removing initial timestamped bug report at {target}/{REPORT_STAMP}"]

    def test_a_support_folder_made_again_during_the_wait_is_the_one_corrected(self):
        real = self.sandbox.make_prefs("Velmora Zantrel 2025_real", "real", OTHER_REPORT_TIME)

        def make_again():
            shutil.rmtree(self.sandbox.target)
            write(os.path.join(self.sandbox.target, "ZTL 2025 Console Log.txt"),
                  "Prefs path             : file:///" + real + "\n")

        self.assertEqual(self.check_with(make_again, real),
                         [CORRECTED[0], *self.failed_removals(), *CORRECTED[-3:]])
        support = tree_of(self.sandbox.target)
        self.assertEqual(support["_BugReport.txt"], b"real report\n")
        self.assertEqual(support[OTHER_REPORT_STAMP], b"real report\n")
        self.assertEqual(support["ZTL 2025 Built In Lumatrace Log/real.log"], b"real log\n")

    def test_a_support_folder_that_became_a_link_is_not_written_through(self):
        real = self.sandbox.make_prefs("Velmora Zantrel 2025_real", "real", OTHER_REPORT_TIME)
        moved = self.sandbox.target + " (moved)"
        decoy = os.path.join(self.sandbox.root, "decoy")

        def swap():
            # The folder moves away and a link to another folder, with files of the same names,
            # takes its path.
            os.rename(self.sandbox.target, moved)
            write(os.path.join(decoy, "ZTL 2025 Console Log.txt"),
                  "Prefs path             : file:///" + real + "\n")
            for name in ("_BugReport.txt", REPORT_STAMP, "ZTL 2025 Built In Lumatrace Log/a.log"):
                write(os.path.join(decoy, name), "the decoy's own\n")
            os.symlink(decoy, self.sandbox.target)
            self.decoy_before = fingerprint(decoy)
            self.moved_before = fingerprint(moved)

        self.assertEqual(self.check_with(swap, real), [
            CORRECTED[0], *self.failed_removals(),
            f"Error re-copying Lumatrace logs from {real}/lumatrace/log",
            f"Error re-copying _BugReport.txt from {real}/_bugreports/_BugReport.txt",
            f"Error re-copying timestamped bug report from {real}/_bugreports/_BugReport.txt"])
        self.assertEqual(fingerprint(decoy), self.decoy_before)
        self.assertEqual(fingerprint(moved), self.moved_before)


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
