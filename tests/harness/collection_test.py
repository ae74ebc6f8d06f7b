#!/usr/bin/env python3
"""The collection end to end through the harness: real files, the stand-ins as real processes,
and the delayed check with its real 5-second wait.

Run one class or test by name (python3 collection_test.py CollectionWithCheck.test_...)."""
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

INVOKE = os.environ["CASELOOM_INVOKE"]
STANDINS = os.environ["CASELOOM_STANDINS_DIR"]
APP_STANDIN = os.path.join(STANDINS, "zantrel_app")
MACHINE_LOG = "C:\\ProgramData\\Lumatrace\\Log"
PREFS_DIR = "Velmora Zantrel 2025_abc"
EXECUTABLES = {"ZTL": "Zantrel.exe", "CFServer": "Zantrel Crewfarm Server.exe",
               "CFClient": "Zantrel Crewfarm Client.exe"}
LABELS = {"ZTL": ("Zantrel", "ZTL"), "CFServer": ("Crewfarm Server", "CF Server"),
          "CFClient": ("Crewfarm Client", "CF Client")}
# 22 October 2024 12:30 UTC, 14:30 in Berlin (summer time); 3 March 2025 08:07:59 UTC, 09:07 there.
REPORT_TIME = 1729600200
REPORT_STAMP = "_BugReport (October 22nd 2024 - 1430).txt"
OTHER_REPORT_TIME = 1740989279
OTHER_REPORT_STAMP = "_BugReport (March 3rd 2025 - 0907).txt"
CHECK_START = "Starting preference path check (5s delay)..."
# The check's texts when every copy was made and the application reports another folder.
CORRECTED = [
    "Preference path mismatch detected! Correcting copied logs...",
    "Removed initially copied Lumatrace logs.",
    "Removed initially copied _BugReport.txt.",
    "Removed initially copied timestamped bug report.",
    "Re-copied Lumatrace logs from correct path.",
    "Re-copied _BugReport.txt from correct path.",
    "Re-copied timestamped bug report from correct path.",
]


def write(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(content if isinstance(content, bytes) else content.encode())
    return path


def tree_of(root):
    """Relative path -> content (b"<dir>" for folders) of everything under root."""
    entries = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs:
            entries[os.path.relpath(os.path.join(folder, name), root)] = b"<dir>"
        for name in files:
            with open(os.path.join(folder, name), "rb") as source:
                entries[os.path.relpath(os.path.join(folder, name), root)] = source.read()
    return entries


def fingerprint(root):
    """Everything that a collection must leave untouched: contents, types and times."""
    result = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            content = b"<dir>" if os.path.isdir(path) else open(path, "rb").read()
            result[os.path.relpath(path, root)] = (content, info.st_mode, info.st_mtime_ns)
    return result


class Sandbox:
    """A machine in a folder: an installation of the stand-in, a preferences folder with logs
    and a bug report, the machine-wide logs (under their fixed name, relative to the working
    folder), a Desktop, and the stand-ins on PATH."""

    def __init__(self, launch_type="ZTL"):
        self.root = tempfile.mkdtemp(prefix="caseloom-collection-")
        self.launch_type = launch_type
        self.install = os.path.join(self.root, "Program Files", "Velmora Zantrel 2025")
        os.makedirs(self.install)
        self.executable = os.path.join(self.install, EXECUTABLES[launch_type])
        os.symlink(APP_STANDIN, self.executable)
        self.appdata = os.path.join(self.root, "AppData")
        self.prefs = self.make_prefs(PREFS_DIR, "initial", REPORT_TIME)
        self.cwd = os.path.join(self.root, "cwd")
        self.machine_log = os.path.join(self.cwd, MACHINE_LOG)
        write(os.path.join(self.machine_log, "lumatrace.log"), "machine-wide\n")
        write(os.path.join(self.machine_log, "2025", "04", "render.log"), "nested\n")
        self.target = os.path.join(self.root, "Desktop") + "/Velmora Support Log Files (tester)"
        self.app_args = os.path.join(self.root, "app-args.jsonl")
        self.msinfo_args = os.path.join(self.root, "msinfo32-args.txt")
        self.env = dict(os.environ, TZ="Europe/Berlin", APPDATA=self.appdata,
                        PATH=STANDINS + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
                        ZANTREL_STANDIN_ARGS_FILE=self.app_args,
                        MSINFO32_ARGS_FILE=self.msinfo_args)

    def make_prefs(self, name, tag, report_time):
        prefs = os.path.join(self.appdata, "Velmora", name)
        write(os.path.join(prefs, "lumatrace", "log", f"{tag}.log"), f"{tag} log\n")
        write(os.path.join(prefs, "lumatrace", "log", "shared.log"), f"shared, {tag}\n")
        write(os.path.join(prefs, "lumatrace", "log", "crash", "dump.bin"), os.urandom(200_000))
        report = write(os.path.join(prefs, "_bugreports", "_BugReport.txt"), f"{tag} report\n")
        os.utime(report, (report_time, report_time))
        write(os.path.join(prefs, "preferences.xml"), "<prefs/>\n")
        return prefs

    def installation(self, app_data_path=None):
        return {"version": "2025", "executable_path": self.executable,
                "app_data_path": self.prefs if app_data_path is None else app_data_path,
                "launch_type": self.launch_type}

    def collect(self, installation=None, target=None, **env):
        args = json.dumps({"installation": installation or self.installation(),
                           "targetPath": self.target if target is None else target})
        return Run([INVOKE, "collect_data_and_launch_app", args], dict(self.env, **env), self.cwd)

    def app_arguments(self):
        with open(self.app_args, encoding="utf-8") as recorded:
            return [json.loads(line) for line in recorded]

    def msinfo32_arguments(self):
        """The System Information stand-in's arguments, once it has written them."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if os.path.exists(self.msinfo_args):
                with open(self.msinfo_args, encoding="utf-8") as recorded:
                    lines = recorded.read().splitlines()
                if len(lines) >= 2:
                    return lines
            time.sleep(0.05)
        return None

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class Run:
    """One harness run: its protocol lines with their arrival times, and its exit code."""

    def __init__(self, command, env, cwd):
        self.lines = []  # (seconds since start, line)
        start = time.monotonic()
        with subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.PIPE, text=True,
                              encoding="utf-8") as process:
            for line in process.stdout:
                self.lines.append((time.monotonic() - start, line.rstrip("\n")))
            self.returncode = process.wait(timeout=60)

    def events(self):
        """The progress texts in the order sent."""
        texts = []
        for _, line in self.lines:
            if line.startswith("event "):
                name, payload = line[len("event "):].split(" ", 1)
                assert name == "status_update", line
                texts.append(json.loads(payload))
        return texts

    def answer(self):
        answers = [line for _, line in self.lines if line.startswith(("resolve ", "reject "))]
        assert len(answers) == 1, self.lines
        return answers[0]

    def time_of(self, text):
        return next(t for t, line in self.lines
                    if line.startswith("event ") and json.loads(line.split(" ", 2)[2]) == text)


def progress_texts(sandbox, prefs_found=True):
    long_label, _ = LABELS[sandbox.launch_type]
    copies = (["Initial built-in Lumatrace logs copied.", "Initial _BugReport.txt copied.",
               "Initial timestamped bug report copied."] if prefs_found else [])
    return [f"Using target directory: {sandbox.target}",
            f"Attempting initial log copy for {long_label} 2025", *copies,
            "Copying global Lumatrace logs", "Generating system info...",
            f"Launching {long_label} 2025..."]


def resolve_line(long_label, folder_name):
    result = {"message_part1": f"{long_label} launch initiated.\n\nZip the ",
              "folder_name": folder_name,
              "message_part2": " folder on your Desktop when complete and send it back to Velmora"
                               " Support."}
    return "resolve " + json.dumps(result, separators=(",", ":"), ensure_ascii=False)


def run_together(*jobs):
    """Runs collections at the same time, so several 5-second checks cost one wait."""
    with concurrent.futures.ThreadPoolExecutor(len(jobs)) as pool:
        return list(pool.map(lambda job: job(), jobs))


class CollectionWithCheck(unittest.TestCase):
    def setUp(self):
        self.sandboxes = []

    def tearDown(self):
        for sandbox in self.sandboxes:
            sandbox.remove()

    def sandbox(self, launch_type="ZTL"):
        sandbox = Sandbox(launch_type)
        self.sandboxes.append(sandbox)
        return sandbox

    def assert_check_texts(self, run, progress, check_texts):
        """The collection's texts come first; the check's first text may come before or after
        the answer, the others follow it."""
        events = run.events()
        self.assertEqual(events[:len(progress)], progress)
        self.assertEqual(events[len(progress):], [CHECK_START, *check_texts])
        self.assertGreaterEqual(run.time_of(check_texts[0]) - run.time_of(CHECK_START), 4.5)

    def test_every_step_succeeds_and_the_check_confirms_the_folder(self):
        sandbox = self.sandbox()
        before = fingerprint(sandbox.appdata), fingerprint(sandbox.machine_log)
        run = sandbox.collect(ZANTREL_STANDIN_PREFS=sandbox.prefs)

        self.assertEqual(run.returncode, 0, run.lines)
        self.assertEqual(run.answer(), resolve_line("Zantrel", "Velmora Support Log Files (tester)"))
        self.assert_check_texts(run, progress_texts(sandbox), [
            "Checking console log for actual preferences path...",
            f"Found actual prefs path: {sandbox.prefs}",
            "Initial preferences path confirmed as correct.",
        ])

        console_log = sandbox.target + "/ZTL 2025 Console Log.txt"
        self.assertEqual(sandbox.app_arguments(), [[
            "g_console=true", "g_licenseDiagnostic=true", "g_proxyDebugging=true",
            "g_warning=true", "g_logfile=" + console_log]])
        self.assertEqual(sandbox.msinfo32_arguments(), ["/nfo", sandbox.target + "/SystemInfo.nfo"])

        support = tree_of(sandbox.target)
        log_copy = {k: v for k, v in support.items()
                    if k.startswith("ZTL 2025 Built In Lumatrace Log/")}
        self.assertEqual(log_copy, {"ZTL 2025 Built In Lumatrace Log/" + k: v for k, v in
                                    tree_of(os.path.join(sandbox.prefs, "lumatrace/log")).items()})
        machine_copy = {k: v for k, v in support.items() if k.startswith("Lumatrace Log/")}
        self.assertEqual(machine_copy, {"Lumatrace Log/" + k: v
                                        for k, v in tree_of(sandbox.machine_log).items()})
        self.assertEqual(support["_BugReport.txt"], b"initial report\n")
        self.assertEqual(support[REPORT_STAMP], b"initial report\n")
        self.assertIn(b"Prefs path             : file:///" + sandbox.prefs.encode(),
                      support["ZTL 2025 Console Log.txt"])
        self.assertIn("SystemInfo.nfo", support)
        self.assertEqual(len(support), len(log_copy) + len(machine_copy) + 6)

        # Nothing lost: the sources are exactly as they were.
        self.assertEqual((fingerprint(sandbox.appdata), fingerprint(sandbox.machine_log)), before)

    def test_another_reported_folder_replaces_the_copies(self):
        sandbox = self.sandbox("CFServer")
        real = sandbox.make_prefs("Velmora Zantrel 2025_real_s", "real", OTHER_REPORT_TIME)
        write(sandbox.target + "/earlier collection.txt", "kept\n")
        before = fingerprint(sandbox.appdata), fingerprint(sandbox.machine_log)
        run = sandbox.collect(ZANTREL_STANDIN_PREFS=real)

        self.assertEqual(run.returncode, 0, run.lines)
        self.assertEqual(run.answer(),
                         resolve_line("Crewfarm Server", "Velmora Support Log Files (tester)"))
        self.assert_check_texts(run, progress_texts(sandbox), [
            "Checking console log for actual preferences path...",
            f"Found actual prefs path: {real}", *CORRECTED])
        support = tree_of(sandbox.target)
        log_copy = {k: v for k, v in support.items()
                    if k.startswith("CF Server 2025 Built In Lumatrace Log/")}
        self.assertEqual(log_copy, {"CF Server 2025 Built In Lumatrace Log/" + k: v for k, v in
                                    tree_of(os.path.join(real, "lumatrace/log")).items()})
        self.assertEqual(support["_BugReport.txt"], b"real report\n")
        self.assertEqual(support[OTHER_REPORT_STAMP], b"real report\n")
        self.assertNotIn(REPORT_STAMP, support)
        self.assertEqual(support["earlier collection.txt"], b"kept\n")
        self.assertEqual((fingerprint(sandbox.appdata), fingerprint(sandbox.machine_log)), before)

    def test_a_folder_that_differs_only_in_separators_is_confirmed(self):
        variants = []
        for spell in (lambda p: p + "/", lambda p: p.replace("/Velmora/", "//Velmora///"),
                      lambda p: "/" + p + "//"):
            sandbox = self.sandbox()
            variants.append((sandbox, spell(sandbox.prefs)))
        runs = run_together(*[lambda s=s, r=r: s.collect(ZANTREL_STANDIN_PREFS=r)
                              for s, r in variants])
        for (sandbox, reported), run in zip(variants, runs):
            with self.subTest(reported=reported):
                self.assertEqual(run.returncode, 0, run.lines)
                self.assert_check_texts(run, progress_texts(sandbox), [
                    "Checking console log for actual preferences path...",
                    f"Found actual prefs path: {reported}",
                    "Initial preferences path confirmed as correct.",
                ])
                self.assertEqual(tree_of(sandbox.target)[REPORT_STAMP], b"initial report\n")

    def test_an_unusable_console_log_changes_nothing(self):
        cases = [
            ("invalid-utf8", "Failed to read console log file after 5s: "
                             "stream did not contain valid UTF-8"),
            ("no-prefs-line", "Could not find 'Prefs path' line in console log after 5s."),
            ("none", "Failed to read console log file after 5s: "
                     "No such file or directory (os error 2)"),
        ]
        sandboxes = [self.sandbox() for _ in cases]
        other = [s.make_prefs("Velmora Zantrel 2025_other", "other", OTHER_REPORT_TIME)
                 for s in sandboxes]
        runs = run_together(*[
            lambda s=s, kind=kind, o=o: s.collect(ZANTREL_STANDIN_LOG=kind, ZANTREL_STANDIN_PREFS=o)
            for s, (kind, _), o in zip(sandboxes, cases, other)])
        for sandbox, (kind, text), run in zip(sandboxes, cases, runs):
            with self.subTest(kind=kind):
                self.assertEqual(run.returncode, 0, run.lines)
                self.assert_check_texts(run, progress_texts(sandbox), [
                    "Checking console log for actual preferences path...", text])
                support = tree_of(sandbox.target)
                self.assertEqual(support["_BugReport.txt"], b"initial report\n")
                self.assertEqual(support["ZTL 2025 Built In Lumatrace Log/initial.log"],
                                 b"initial log\n")

    def test_without_a_preferences_folder_the_check_copies_from_the_reported_one(self):
        sandbox = self.sandbox("CFClient")
        run = sandbox.collect(installation=sandbox.installation(app_data_path=""),
                              target=sandbox.target + "/", ZANTREL_STANDIN_PREFS=sandbox.prefs)
        self.assertEqual(run.returncode, 0, run.lines)
        # A target with a trailing separator still names its folder.
        self.assertEqual(run.answer(),
                         resolve_line("Crewfarm Client", "Velmora Support Log Files (tester)"))
        progress = progress_texts(sandbox, prefs_found=False)
        progress[0] += "/"
        progress.insert(2, "App data path invalid, skipping initial log copy.")
        self.assert_check_texts(run, progress, [
            "Checking console log for actual preferences path...",
            f"Found actual prefs path: {sandbox.prefs}",
            "Preference path mismatch detected! Correcting copied logs...",
            "Re-copied Lumatrace logs from correct path.",
            "Re-copied _BugReport.txt from correct path.",
            "Re-copied timestamped bug report from correct path.",
        ])
        support = tree_of(sandbox.target)
        self.assertEqual(support["CF Client 2025 Built In Lumatrace Log/initial.log"],
                         b"initial log\n")
        self.assertEqual(support[REPORT_STAMP], b"initial report\n")
        self.assertEqual(sandbox.app_arguments()[0][4],
                         "g_logfile=" + sandbox.target + "/CF Client 2025 Console Log.txt")


class CollectionFailures(unittest.TestCase):
    """The three failures that end the command; none of them starts the check."""

    def setUp(self):
        self.sandbox = Sandbox("CFClient")

    def tearDown(self):
        self.sandbox.remove()

    def test_a_file_at_the_target_path_fails_before_any_progress_text(self):
        write(self.sandbox.target, "a file, not a folder")
        run = self.sandbox.collect()
        self.assertEqual(run.returncode, 1)
        self.assertEqual(len(run.lines), 1, run.lines)
        self.assertRegex(run.answer(), r'^reject "Failed to create target directory: '
                                       r'[^"]+ \(os error \d+\)"$')
        self.assertFalse(os.path.exists(self.sandbox.app_args))

    def test_without_msinfo32_nothing_is_launched(self):
        run = self.sandbox.collect(PATH="/usr/bin:/bin")
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.events(), progress_texts(self.sandbox)[:-1])
        self.assertEqual(run.answer(), 'reject "Failed to spawn msinfo32: program not found"')
        self.assertFalse(os.path.exists(self.sandbox.app_args))
        # What was copied stays.
        self.assertIn(REPORT_STAMP, os.listdir(self.sandbox.target))

    def test_a_missing_executable_fails_after_the_system_report_started(self):
        installation = self.sandbox.installation()
        installation["executable_path"] = os.path.join(self.sandbox.install, "gone.exe")
        run = self.sandbox.collect(installation=installation)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.events(), progress_texts(self.sandbox))
        self.assertEqual(run.answer(), 'reject "Failed to launch Crewfarm Client: '
                                       'No such file or directory (os error 2)"')
        self.assertEqual(self.sandbox.msinfo32_arguments(),
                         ["/nfo", self.sandbox.target + "/SystemInfo.nfo"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
