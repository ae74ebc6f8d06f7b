#!/usr/bin/env python3
"""The harness's own contract: arguments, output lines and exit codes."""
import json
import os
import subprocess
import sys
import unittest

INVOKE = os.environ["CASELOOM_INVOKE"]


def invoke(*args):
    return subprocess.run([INVOKE, *args], capture_output=True, text=True, timeout=60)


class HarnessContract(unittest.TestCase):
    def test_unknown_name_is_rejected_with_exit_1(self):
        run = invoke("Get_os_username")
        self.assertEqual(run.stdout, 'reject "Command Get_os_username not found"\n')
        self.assertEqual(run.returncode, 1)

    def test_argument_errors_reach_the_caller_exactly(self):
        prefix = "invalid args `{}` for command `collect_data_and_launch_app`: "
        installation = {"version": "1", "executable_path": "/x", "app_data_path": "",
                        "launch_type": "ZTL"}
        cases = [
            (["{}"], prefix.format("installation")
             + "command collect_data_and_launch_app missing required key installation"),
            (["--bytes"], prefix.format("installation")
             + "command collect_data_and_launch_app expected a value for key installation"
             " but the IPC call used a bytes payload"),
            ([json.dumps({"installation": installation, "targetPath": 5})],
             prefix.format("targetPath") + "invalid type: integer `5`, expected a string"),
        ]
        for args, text in cases:
            run = invoke("collect_data_and_launch_app", *args)
            self.assertEqual(run.stdout, "reject " + json.dumps(text) + "\n")
            self.assertEqual(run.returncode, 1)

    def test_any_json_value_gets_an_answer(self):
        for args in ["null", "[]", "3", '"text"', '{"installation":{"launch_type":{"a":1,"b":2}}}',
                     '{"installation":[[],[],[],[],[]]}', '{"installation":' + "[" * 500 + "]" * 500 + "}"]:
            run = invoke("collect_data_and_launch_app", args)
            self.assertEqual(run.returncode, 1, args)
            self.assertTrue(run.stdout.startswith('reject "invalid args `installation`'), run.stdout)

    def test_shell_services_are_routed_through_the_grants(self):
        refused = invoke("plugin:dialog|message", '{"message":"x"}')
        self.assertEqual(refused.stdout, 'reject "Command plugin:dialog|message not allowed by ACL"\n')
        self.assertEqual(refused.returncode, 1)
        home = os.path.join(os.environ.get("TMPDIR", "/tmp"), "caseloom-harness-home")
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "none"))
        desktop = subprocess.run([INVOKE, "plugin:path|resolve_directory", '{"directory":18}'],
                                 capture_output=True, text=True, timeout=60, env=env)
        self.assertEqual(desktop.stdout, "resolve " + json.dumps(os.path.join(home, "Desktop")) + "\n")
        emitted = invoke("plugin:event|emit", '{"event":"status_update","payload":"x"}')
        self.assertEqual(emitted.stdout, 'event status_update "x"\nresolve null\n')

    def test_the_fs_commands_refuse_every_path_under_the_program_grants(self):
        path = "/home/demo/AppData/Roaming/Velmora/notes.txt"
        for command in ["exists", "mkdir", "read_dir", "read_file", "read_text_file",
                        "read_text_file_lines", "read_text_file_lines_next"]:
            run = invoke("plugin:fs|" + command, json.dumps({"path": path}))
            self.assertEqual(run.stdout, "reject " + json.dumps("forbidden path: " + path) + "\n",
                             command)
            self.assertEqual(run.returncode, 1)
        for name in ["scope-app-index", "scope-app-recursive"]:
            run = invoke("plugin:fs|" + name, json.dumps({"path": path}))
            self.assertEqual(run.stdout, f'reject "Command plugin:fs|{name} not found"\n')

    def test_bad_usage_exits_2_with_a_message(self):
        for args in [[], ["get_os_username", "{not json"], ["a", "b", "c"]]:
            run = invoke(*args)
            self.assertEqual(run.returncode, 2, args)
            self.assertEqual(run.stdout, "")
            self.assertIn("caseloom-invoke:", run.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
