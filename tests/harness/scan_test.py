#!/usr/bin/env python3
"""scan_ztl_installations through the harness: trace lines, then the answer, on real folders."""
import json
import os
import subprocess
import tempfile
import unittest

INVOKE = os.environ["CASELOOM_INVOKE"]
TRACE = "[Debug][find_app_data] "


def make(path, content=None):
    if content is None:
        os.makedirs(path, exist_ok=True)
    else:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(content)


class ScanThroughHarness(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="caseloom-scan-")
        self.root = self.tmp.name
        self.pf = os.path.join(self.root, "Program Files")
        self.appdata = os.path.join(self.root, "AppData")
        make(self.pf)
        make(os.path.join(self.appdata, "Velmora"))

    def tearDown(self):
        self.tmp.cleanup()

    def scan(self):
        env = dict(os.environ, ProgramFiles=self.pf, APPDATA=self.appdata)
        return subprocess.run([INVOKE, "scan_ztl_installations"], env=env,
                              capture_output=True, text=True, timeout=60)

    def test_answers_newest_first_after_the_trace_lines(self):
        make(os.path.join(self.pf, "Velmora Zantrel 2023", "Zantrel.exe"), "")
        make(os.path.join(self.pf, "Velmora Zantrel 2024", "Zantrel.exe"), "")
        make(os.path.join(self.pf, "Velmora Zantrel 2024", "Zantrel Crewfarm Server.exe"), "")
        prefs = os.path.join(self.appdata, "Velmora", "Velmora Zantrel 2024_abc")
        server_prefs = os.path.join(self.appdata, "Velmora", "Velmora Zantrel 2024_abc_s")
        make(prefs)
        make(server_prefs)

        run = self.scan()
        self.assertEqual(run.returncode, 0, run.stderr)
        lines = run.stdout.splitlines()
        self.assertTrue(lines[-1].startswith("resolve "), lines[-1])
        self.assertTrue(all(line.startswith(TRACE) for line in lines[:-1]), lines)
        searches = [line for line in lines if line.startswith(TRACE + "Searching")]
        self.assertCountEqual(searches, [
            TRACE + "Searching for version: '2023', suffix: ''",
            TRACE + "Searching for version: '2024', suffix: ''",
            TRACE + "Searching for version: '2024', suffix: '_s'",
        ])
        self.assertIn(TRACE + "Match found! Path: '" + prefs + "'", lines)
        self.assertIn(TRACE + "Suffixed match found! Path: '" + server_prefs + "'", lines)

        # The answer exactly as the page receives it: compact, members in field order.
        folder = os.path.join(self.pf, "Velmora Zantrel {}")
        expected = [
            {"version": "2024", "executable_path": os.path.join(folder.format(2024), "Zantrel.exe"),
             "app_data_path": prefs, "launch_type": "ZTL"},
            {"version": "2024",
             "executable_path": os.path.join(folder.format(2024), "Zantrel Crewfarm Server.exe"),
             "app_data_path": server_prefs, "launch_type": "CFServer"},
            {"version": "2023", "executable_path": os.path.join(folder.format(2023), "Zantrel.exe"),
             "app_data_path": "", "launch_type": "ZTL"},
        ]
        self.assertEqual(lines[-1], "resolve " + json.dumps(expected, separators=(",", ":"),
                                                             ensure_ascii=False))

    def test_nothing_installed_is_rejected(self):
        make(os.path.join(self.pf, "Velmora Zantrel 2024"))  # a folder without executables
        run = self.scan()
        self.assertEqual(run.stdout, 'reject "No Zantrel installations found."\n')
        self.assertEqual(run.returncode, 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
