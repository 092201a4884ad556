#!/usr/bin/python3
"""introtim.com in Bochs, on Bochs's own clock (sync=none): a second, deterministic
judge of the timing, by a BIOS and VGA of their own. The pictures, keys and
break are left to QEMU's test.

Usage: bochs_test.py DOS_BUILD_DIR [TEST...]

DOS_BUILD_DIR holds introtim.com and probe.com (the dos preset's build folder).
Needs bochs, bochsbios, vgabios and nasm.
"""

import os
import sys
import unittest

import bochs_harness
import dos_reference
from dos_reference import Probe
from loader_floppy import LoaderChecks, Program

DOS_BUILD = None


class Timing(unittest.TestCase, dos_reference.DosChecks, LoaderChecks):
    def test_flash_scroller_and_fade(self):
        probe = Program(os.path.join(DOS_BUILD, "probe.com"))
        runs = bochs_harness.Run([probe, Program(os.path.join(DOS_BUILD, "introtim.com")), probe])
        _, after, output = self.AssertRan(runs, "introtim.com", 0)
        self.assertEqual(Probe(after)["mode"], "03")
        self.AssertTimes(dos_reference.Times(output.decode()))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    DOS_BUILD = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2)
