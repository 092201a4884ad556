"""Runs DOS .COM programs in Bochs, a PC with Bochs's own BIOS and VGA BIOS, from
the loader floppy of tests/qemu_loader.asm, on Bochs's own clock.

With `clock: sync=none` Bochs's time is its count of instructions, whatever the
host's speed or load: a run gives the same figures every time, several times
faster than real time. Debian's Bochs has its debugger built in and stops at
its prompt before the first instruction; the harness answers "c" (continue)
through a terminal of its own, which is also the screen of Bochs's terminal
display. The loader's log comes through port 0xE9 (port_e9_hack) on Bochs's
standard output, after the debugger's own lines.

Needs bochs, bochsbios, vgabios and nasm.
"""

import os
import pty
import subprocess
import tempfile

import loader_floppy
from emulator_run import RequireEmulator

CONFIG = """\
megs: 16
romimage: file=/usr/share/bochs/BIOS-bochs-latest
vgaromimage: file=/usr/share/vgabios/vgabios.bin
floppya: 1_44={floppy}, status=inserted
boot: floppy
clock: sync=none, time0=1
port_e9_hack: enabled=1
display_library: term
mouse: enabled=0
log: {log}
panic: action=fatal
error: action=report
info: action=ignore
debug: action=ignore
"""


def Run(programs, timeout=60):
    """Runs `programs` (loader_floppy.Program) in order; returns their runs
    (loader_floppy.Ran)."""
    for path in ("/usr/share/bochs/BIOS-bochs-latest", "/usr/share/vgabios/vgabios.bin"):
        if not os.path.isfile(path):
            raise AssertionError(f"{path} is missing (tools/install-deps.sh --tests)")
    RequireEmulator("bochs")
    with tempfile.TemporaryDirectory(prefix="bochs-run-") as directory:
        floppy = loader_floppy.Floppy(directory, programs)
        config = os.path.join(directory, "bochsrc")
        with open(config, "w") as file:
            file.write(CONFIG.format(floppy=floppy, log=os.path.join(directory, "bochs.log")))
        output = os.path.join(directory, "bochs.out")
        terminal, screen = pty.openpty()
        try:
            with open(output, "w") as stdout, open(os.devnull, "w") as stderr:
                bochs = subprocess.Popen(["bochs", "-q", "-f", config], stdin=screen,
                                         stdout=stdout, stderr=stderr, cwd=directory,
                                         env={**os.environ, "TERM": "vt100"})
            os.write(terminal, b"c\n")
            try:
                bochs.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                bochs.kill()
                bochs.wait(timeout=10)
                raise AssertionError(f"Bochs did not end within {timeout} s")
        finally:
            os.close(terminal)
            os.close(screen)
        with open(output, "rb") as file:
            text = file.read().decode("ascii", "replace")
    start = text.find("run ")
    end = text.find("\nend\n", start)
    if start < 0 or end < 0:
        raise AssertionError(f"no whole log from the loader in Bochs's output:\n{text[-2000:]}")
    return loader_floppy.ReadLog(text[start:end + len("\nend\n")])
