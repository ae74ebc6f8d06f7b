#!/usr/bin/env python3
"""Hostile input through the harness: each gets a clear answer, never a crash or a hang."""
import json
import os
import subprocess
import tempfile
import unittest

INVOKE = os.environ["CASELOOM_INVOKE"]


def invoke(*args):
    return subprocess.run([INVOKE, *args], capture_output=True, text=True, timeout=120)


def invoke_with_os_release(content, *args):
    """The harness with a file holding CONTENT bound over /etc/os-release, in a mount namespace
    of its own."""
    with tempfile.NamedTemporaryFile() as os_release:
        os_release.write(content)
        os_release.flush()
        return subprocess.run(
            ["unshare", "-m", "sh", "-c", 'mount --bind "$0" /etc/os-release && exec "$@"',
             os_release.name, INVOKE, *args], capture_output=True, timeout=120)


def nested(depth):
    return "[" * depth + "]" * depth


class Hardening(unittest.TestCase):
    def test_a_long_open_target_is_matched_without_running_out_of_stack(self):
        # About 25,000 characters overflowed the window's main thread; the harness's took more.
        long_name = "/nonexistent/" + "a" * 100000
        refused = long_name + "\n"
        run = invoke("plugin:shell|open", json.dumps({"path": refused}))
        self.assertEqual(run.stdout, "reject " + json.dumps(
            "Not allowed to open " + refused + ": it does not match the open pattern") + "\n")
        self.assertEqual(run.returncode, 1)
        # Allowed by the pattern; opening a name that long then fails on its own.
        run = invoke("plugin:shell|open", json.dumps({"path": long_name}))
        self.assertIn(run.returncode, (0, 1), run.stderr)
        self.assertRegex(run.stdout, r"^(resolve|reject) [^\n]*\n$")

    def test_json_nested_beyond_the_bound_is_refused_naming_why(self):
        deep = '{"event":"status_update","payload":' + nested(55000) + "}"
        run = invoke("plugin:event|emit", deep)
        self.assertEqual(run.returncode, 2, run.stderr[-300:])
        self.assertEqual(run.stdout, "")
        self.assertIn("caseloom-invoke: ARGS is not valid JSON text: nested deeper than 1024 levels\n",
                      run.stderr)
        # Within the bound the payload goes out whole.
        run = invoke("plugin:event|emit", '{"event":"status_update","payload":' + nested(1000) + "}")
        self.assertEqual(run.stdout, "event status_update " + nested(1000) + "\nresolve null\n")
        # A lone surrogate, as JSON.stringify writes it, is named as the reason too.
        run = invoke("collect_data_and_launch_app", '{"targetPath":"/tmp/\\ud800"}')
        self.assertEqual(run.returncode, 2)
        self.assertIn("surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF", run.stderr)

    def test_endless_output_of_execute_is_cut_with_a_clear_error(self):
        run = invoke("plugin:shell|execute",
                     json.dumps({"program": "exec-cp", "args": ["/dev/zero", "/dev/stdout"]}))
        self.assertEqual(run.stdout,
                         'reject "the program wrote more than 64 MiB of output and was stopped"\n')
        self.assertEqual(run.returncode, 1)

    def test_a_label_with_a_nul_is_not_the_label_before_it(self):
        emit = ["plugin:event|emit", '{"event":"status_update"}']
        for label in ["main\u0000evil", "main\u0000", "evil", "Main"]:
            run = invoke("--window", json.dumps(label), *emit)
            self.assertEqual(run.stdout, 'reject "Command plugin:event|emit not allowed by ACL"\n',
                             repr(label))
            self.assertEqual(run.returncode, 1)
        run = invoke("--window", '"main"', *emit)
        self.assertEqual(run.stdout, "event status_update null\nresolve null\n")

    def test_a_url_with_a_control_character_is_not_opened(self):
        for url in ["https://example.com\n/evil", "https://example.com/\r\nX: y",
                    "https://example.com/\u0000", "http://example.com/\t", "mailto:a@b.c\u007f"]:
            run = invoke("plugin:opener|open_url", json.dumps({"url": url}))
            text = json.dumps("Not allowed to open url " + url, ensure_ascii=False)
            self.assertEqual(run.stdout, "reject " + text + "\n", repr(url))
            self.assertEqual(run.returncode, 1)

    @unittest.skipUnless(os.geteuid() == 0, "binding over /etc/os-release takes root")
    def test_system_facts_that_are_not_text_are_answered_replaced(self):
        # The facts are read as the shell is built, before any call: every command works.
        for args in [("plugin:os|version",), ("get_home_dir_path",)]:
            run = invoke_with_os_release(b'NAME="Test"\nVERSION_ID="12\xff"\n', *args)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(run.stderr, b"")
        self.assertEqual(invoke_with_os_release(b'VERSION_ID="12\xff"\n',
                                                "plugin:os|version").stdout,
                         'resolve "12\ufffd"\n'.encode())


if __name__ == "__main__":
    unittest.main(verbosity=2)
