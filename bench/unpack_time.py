#!/usr/bin/python3
"""The time from a DOS program's start to its first mode switch, for intro.com
(packed: its unpacker runs first) and intro_plain.com, in QEMU (on its
instruction clock, -icount shift=6: 64 ns an instruction) and in Bochs (its
own clock, sync=none: 4,000,000 instructions a second), from the loader floppy
of tests/qemu_loader.asm, which times the switch on timer channel 0 and the
BIOS clock and ends the program there. The difference is the unpacker's time,
and in instructions its count.

Usage: unpack_time.py DOS_BUILD_DIR

Needs qemu-system-x86, seabios, bochs, bochsbios, vgabios, nasm and python3-pil.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))

import bochs_harness  # noqa: E402
import qemu_harness  # noqa: E402
from loader_floppy import Program  # noqa: E402

PROGRAMS = ("intro_plain.com", "intro.com")
INSTRUCTION_NS = {"QEMU": 2 ** qemu_harness.INSTRUCTION_SHIFT, "Bochs": 1e9 / 4_000_000}


def QemuRuns(programs):
    with qemu_harness.QemuRun(programs) as run:
        return run.Finish()


def Main(build):
    programs = [Program(os.path.join(build, name), time_switch=True) for name in PROGRAMS]
    for emulator, runner in (("QEMU", QemuRuns), ("Bochs", bochs_harness.Run)):
        runs = runner(programs)
        times = {run.name.lower(): run.switch_us for run in runs}
        if None in times.values():
            raise SystemExit(f"{emulator}: a program did not switch modes: {times}")
        unpacking = times["intro.com"] - times["intro_plain.com"]
        print(f"{emulator}: start to mode switch {times['intro_plain.com'] / 1000:.2f} ms plain, "
              f"{times['intro.com'] / 1000:.2f} ms packed: the unpacker {unpacking / 1000:.2f} ms, "
              f"{unpacking * 1000 / INSTRUCTION_NS[emulator]:,.0f} instructions")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    Main(os.path.abspath(sys.argv[1]))
