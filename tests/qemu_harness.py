"""Runs DOS .COM programs in QEMU (a PC with SeaBIOS and QEMU's VGA) from the
loader floppy of tests/qemu_loader.asm, and tells what they did.

Keys go in through QMP's send-key, as the keyboard controller's scan codes, so
SeaBIOS's keyboard interrupt handles them as a PC's BIOS does: Ctrl+Pause is a
real Ctrl-Break. Pictures come from QMP's screendump, which gives mode 0x13 at
640 x 400, each pixel doubled both ways; the PC is stopped meanwhile, since
QEMU draws the picture from the VGA's memory while the program goes on
writing it. A dump shows whatever the VGA holds at that moment, also halfway
through the video BIOS's change of mode (text mode's memory as 256-colour
pixels, or a 640 x 400 screen of neither mode), so the tests wait for a
picture of the stage they judge, not for a time. QEMU's VGA widens the DAC's 6-bit values to 8 bits by repeating the
lowest bit ((c << 2) | 3 * (c & 1)), the stand-in and DOSBox by repeating the
highest ((c << 2) | (c >> 4)), so pictures are compared at the DAC's own 6
bits. QEMU's VGA runs with retrace=precise: by default it flips the retrace
bit on every read, and any pacing would be meaningless.

QEMU's clock would follow the host's; it counts time in instructions instead
(-icount, which runs the CPU in one thread), 64 ns each (15.6 million a
second, a fast 386's pace), so that what the PC does between two things from
outside is the same whatever the host's load. On the host's clock a busy host
let the emulated CPU miss the retrace's 64 microseconds and wait a frame
more, and let the closing fade run on while the harness waited to be
scheduled. The PC then runs about 4 times faster than real time, and its
clock stands still while a screen dump is taken. Keys that must come at a
given moment of the program go in as one chord, whose gaps QEMU counts on the
PC's clock. Every wait has a time limit, and QEMU is ended when the run is
closed.

Needs qemu-system-x86 (with seabios), nasm and python3-pil.
"""

import json
import os
import socket
import subprocess

from PIL import Image

import loader_floppy
from common import WaitFor
from emulator_run import EmulatorRun, RequireEmulator, RequireFile

QEMU = "qemu-system-i386"
# The instruction clock: 2 ** 6 ns an instruction.
INSTRUCTION_SHIFT = 6
# QMP's names of the keys the tests press.
KEYS = {"space": ["spc"], "F1": ["f1"], "ctrl+c": ["ctrl", "c"], "ctrl+break": ["ctrl", "pause"]}


class Qmp:
    """QEMU's machine protocol over a Unix socket: one command at a time."""

    def __init__(self, connected):
        """`connected`: a socket already connected to QEMU's QMP socket."""
        self.socket = connected
        self.socket.settimeout(20)
        self.reader = self.socket.makefile("r")
        self._Message()  # the greeting
        self.Command("qmp_capabilities")

    def _Message(self):
        line = self.reader.readline()
        if not line:
            raise AssertionError("QEMU closed its QMP connection")
        return json.loads(line)

    def Command(self, name, **arguments):
        self.socket.sendall(json.dumps({"execute": name, "arguments": arguments}).encode() + b"\n")
        while True:
            message = self._Message()
            if "error" in message:
                raise AssertionError(f"QMP {name}: {message['error']}")
            if "return" in message:
                return message["return"]

    def close(self):
        self.reader.close()
        self.socket.close()


class QemuRun(EmulatorRun):
    """One run of QEMU that boots the loader floppy with `programs`
    (loader_floppy.Program, in order); a context manager.

    `hold`: the loader halts after the last program instead of ending QEMU, so
    that the screen can still be captured; Finish then ends QEMU itself."""

    def __init__(self, programs, hold=False):
        for program in programs:
            RequireFile(program.path, "the DOS program")
        RequireEmulator(QEMU)
        super().__init__("qemu-run-")
        self.hold = hold
        self.floppy = loader_floppy.Floppy(self.tmp.name, programs, hold)
        self.log_path = os.path.join(self.tmp.name, "debugcon.log")
        self.qmp_path = os.path.join(self.tmp.name, "qmp.sock")
        self.qemu = None
        self.qmp = None

    def _Start(self):
        self.stderr = open(os.path.join(self.tmp.name, "qemu.err"), "w")
        self.qemu = subprocess.Popen(
            [QEMU, "-M", "pc", "-accel", "tcg,thread=single", "-m", "16", "-no-reboot",
             "-nodefaults",
             "-drive", f"if=floppy,index=0,format=raw,file={self.floppy}", "-boot", "a",
             "-display", "none", "-vga", "std,retrace=precise",
             "-debugcon", f"file:{self.log_path}",
             "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04",
             "-qmp", f"unix:{self.qmp_path},server=on,wait=off",
             "-monitor", "none", "-serial", "none", "-parallel", "none",
             "-icount", f"shift={INSTRUCTION_SHIFT},sleep=off"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.stderr)
        self.qmp = Qmp(self._Listening())

    def _Stop(self):
        if self.qmp is not None:
            self.qmp.close()
        if self.qemu is not None:
            if self.qemu.poll() is None:
                self.qemu.kill()
            self.qemu.wait(timeout=10)
            self.stderr.close()

    def _Listening(self, timeout=20):
        """A connection to QMP once QEMU listens; QEMU's own words if it never does."""
        try:
            return WaitFor("QEMU to listen on its QMP socket", self._Connect, timeout)
        except AssertionError as error:
            if self.qemu.poll() is not None:
                raise
            raise AssertionError(f"{error}; QEMU said: {self._QemuSaid()!r}") from None

    def _QemuSaid(self):
        with open(self.stderr.name) as file:
            return file.read().strip()

    def _Connect(self):
        """A socket connected to QMP, or None while QEMU does not listen yet: the
        socket's file appears at bind(), a moment before listen(), which a busy
        host can make long."""
        if self.qemu.poll() is not None:
            raise AssertionError(f"QEMU ended at once with status {self.qemu.returncode}: "
                                 f"{self._QemuSaid()}")
        connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            connection.connect(self.qmp_path)
        except (FileNotFoundError, ConnectionRefusedError):
            connection.close()
            return None
        return connection

    def LogText(self):
        try:
            with open(self.log_path, "rb") as file:
                return file.read().decode("ascii")
        except FileNotFoundError:
            return ""

    def WaitForStart(self, name, timeout=20):
        """Waits until the loader has started program `name` (the .COM's file name)."""
        line = f"run {name.upper()}"
        WaitFor(f"{name} to start", lambda: line in self.LogText().splitlines(), timeout)

    def Key(self, *keys, apart_ms=None):
        """Presses `keys` (space, F1, ctrl+c, ctrl+break) on the PC's keyboard, one
        after another, each held while the next goes down, then lets them go in
        turn from the last: `apart_ms` milliseconds apart on the PC's clock
        (QEMU's own gap, 10 ms, when None)."""
        codes = [{"type": "qcode", "data": code} for key in keys for code in KEYS[key]]
        gap = {} if apart_ms is None else {"hold-time": apart_ms}
        self.qmp.Command("send-key", keys=codes, **gap)

    def Picture(self):
        """The screen in RGB at the DAC's 6 bits: mode 0x13 (640 x 400 of doubled
        pixels) as its 320 x 200 frame, any other as it is, such as one halfway
        through a change of mode."""
        path = os.path.join(self.tmp.name, "screen.png")
        self.qmp.Command("stop")
        try:
            self.qmp.Command("screendump", filename=path, format="png")
        finally:
            self.qmp.Command("cont")
        with Image.open(path) as image:
            picture = image.convert("RGB")
        if picture.size == (640, 400):
            frame = picture.resize((320, 200), Image.NEAREST)
            if frame.resize((640, 400), Image.NEAREST).tobytes() == picture.tobytes():
                picture = frame
        return picture.point(lambda value: value >> 2)

    def WaitForEnd(self, timeout=30):
        """Waits until the last program has ended."""
        WaitFor("the loader's end", lambda: loader_floppy.Ended(self.LogText()), timeout)

    def Finish(self, timeout=30):
        """Waits for the loader's end; returns the programs' runs (loader_floppy.Ran)."""
        self.WaitForEnd(timeout)
        if self.hold:
            self.qmp.Command("quit")
        status = self.qemu.wait(timeout=10)
        runs = loader_floppy.ReadLog(self.LogText())  # names a refused call first
        if not self.hold and status != 1:
            raise AssertionError(f"QEMU ended with status {status}, not the loader's 0")
        return runs
