#!/usr/bin/python3
"""The web build runs the same machine: its Node trace program, on the virtual clock,
writes a trace byte-identical to the native `intro --headless --trace` of the same
keys, and ends with the same status.

Usage: web_trace_test.py PATH_TO_INTRO PATH_TO_INTRO_TRACE_JS

Needs Node.js. A missing trace program or Node fails the test with a message that
says what is missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

INTRO = None
TRACE_JS = None

# Keys of one run each: in the loop, during the opening flash, an extended key,
# the break key in the loop and during the closing fade, two keys waiting.
CASES = {
    "space_in_the_loop": ["3s:space"],
    "key_during_the_flash": ["200ms:a"],
    "extended_key": ["f150:f1"],
    "break_in_the_loop": ["f200:ctrl+break"],
    "break_during_the_fade": ["3s:space", "3.2s:ctrl+break"],
    "two_keys_waiting": ["100ms:b", "150ms:ctrl+c"],
}


def FirstDifference(native, web):
    for number, (a, b) in enumerate(zip(native, web), start=1):
        if a != b:
            return f"line {number}: native {a!r}, web {b!r}"
    return f"the native trace has {len(native)} lines, the web one {len(web)}"


class WebTraceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(TRACE_JS):
            raise AssertionError(f"{TRACE_JS} is missing: build it first with "
                                 "`cmake --workflow --preset web`")
        cls.node = shutil.which("node")
        if cls.node is None:
            raise AssertionError("node is missing: install Debian's nodejs")
        cls.scratch = tempfile.mkdtemp(prefix="web_trace_test.")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def test_traces_equal_the_native_ones(self):
        for name, keys in CASES.items():
            with self.subTest(name):
                native_trace = os.path.join(self.scratch, name + ".native")
                web_trace = os.path.join(self.scratch, name + ".web")
                native = subprocess.run(
                    [INTRO, "--headless", "--trace", native_trace,
                     *[argument for key in keys for argument in ("--key", key)]],
                    timeout=120)
                web = subprocess.run(
                    [self.node, "--no-experimental-fetch", TRACE_JS, web_trace, *keys],
                    timeout=120)
                self.assertEqual(web.returncode, native.returncode)
                with open(native_trace, "rb") as file:
                    expected = file.read()
                with open(web_trace, "rb") as file:
                    got = file.read()
                if got != expected:
                    self.fail(FirstDifference(expected.splitlines(), got.splitlines()))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    INTRO, TRACE_JS = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
