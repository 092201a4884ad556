"""Runs a DOS .COM program in DOSBox under an Xvfb of its own, and tells what it did.

A run: a folder mounted as C: holds the program, probe.com and a batch file that
runs probe.com (video mode and break vectors before), the program, then records
its ERRORLEVEL and runs probe.com again. Keys go to DOSBox's window through
xdotool; pictures come from DOSBox's own capture (Ctrl+F5), which writes the
emulated frame as a PNG: on DOSBox's default machine, svga_s3, a 320 x 200
indexed picture with the DAC's colours. (machine=vgaonly captures mode 0x13 at
640 x 400 through 16-bit colour, which loses the DAC's low bits.) Every wait
has a time limit, and every process started here is ended when the run is
closed.

Needs dosbox, xvfb, xdotool and python3-pil.
"""

import glob
import os
import shutil
import subprocess
import time

from PIL import Image

from common import WaitFor, Xvfb
from emulator_run import EmulatorRun, RequireEmulator, RequireFile

CYCLES = 20000  # fixed: emulated time does not depend on the host's speed
STATUS_FILE = "STATUS.TXT"
DONE_FILE = "DONE.TXT"

CONFIG = """\
[sdl]
fullscreen=false
output=surface
windowresolution=original
[dosbox]
machine=svga_s3
captures={captures}
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=normal
cputype=386
cycles=fixed {cycles}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "{drive}"
c:
RUN.BAT
"""


def Batch(program, output):
    """Probe, program, exact ERRORLEVEL, probe. `IF ERRORLEVEL n` holds for every n up
    to the status, so the last of the ascending lines that fires sets it. (DOSBox
    opens a redirection before it tests the condition, hence the variable.)"""
    redirect = f" > {output}" if output else ""
    lines = ["@echo off", "PROBE.COM > BEFORE.TXT", f"{program}{redirect}"]
    lines += [f"IF ERRORLEVEL {n} SET STATUS={n}" for n in range(256)]
    lines += [f"ECHO %STATUS% > {STATUS_FILE}", "PROBE.COM > AFTER.TXT", f"ECHO done > {DONE_FILE}"]
    return "\r\n".join(lines) + "\r\n"


def End(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(timeout=5)


class DosBoxRun(EmulatorRun):
    """One run of DOSBox that runs `program` (a path to a .COM) once; a context manager.

    `output`: a file name that the program's standard output goes to, or None for
    the screen."""

    def __init__(self, program, probe, output=None, cycles=CYCLES):
        for path, what in ((program, "the DOS program"), (probe, "probe.com")):
            RequireFile(path, what)
        RequireEmulator("dosbox")
        super().__init__("dosbox-run-")
        self.drive = os.path.join(self.tmp.name, "drive")
        self.captures = os.path.join(self.tmp.name, "captures")
        os.makedirs(self.drive)
        os.makedirs(self.captures)
        name = os.path.basename(program).upper()
        shutil.copy(program, os.path.join(self.drive, name))
        shutil.copy(probe, os.path.join(self.drive, "PROBE.COM"))
        with open(os.path.join(self.drive, "RUN.BAT"), "w", newline="") as batch:
            batch.write(Batch(name, output))
        config = os.path.join(self.tmp.name, "dosbox.conf")
        with open(config, "w") as file:
            file.write(CONFIG.format(captures=self.captures, drive=self.drive, cycles=cycles))
        self.xvfb = None
        self.dosbox = None
        self.window = None
        self.config = config

    def _Start(self):
        self.xvfb = Xvfb()
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY",)}
        env.update(DISPLAY=self.xvfb.display, SDL_AUDIODRIVER="dummy")
        self.log = open(os.path.join(self.tmp.name, "dosbox.log"), "w")
        self.dosbox = subprocess.Popen(["dosbox", "-conf", self.config], env=env,
                                       cwd=self.tmp.name, stdout=self.log,
                                       stderr=subprocess.STDOUT)
        WaitFor("DOSBox's window", self._FindWindow, 20)

    def _Stop(self):
        if self.dosbox is not None:
            End(self.dosbox)
            self.log.close()
        if self.xvfb is not None:
            self.xvfb.stop()

    def _Xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": self.xvfb.display},
                                capture_output=True, text=True, timeout=20)
        if check and result.returncode != 0:
            raise AssertionError(f"xdotool {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def _FindWindow(self):
        if self.dosbox.poll() is not None:
            raise AssertionError(f"DOSBox ended at once with status {self.dosbox.returncode}")
        ids = self._Xdotool("search", "--name", "^DOSBox", check=False).split()
        self.window = ids[0] if ids else None
        return self.window is not None

    def Path(self, name):
        return os.path.join(self.drive, name)

    def WaitForFile(self, name, timeout=30):
        WaitFor(f"{name} from the batch file", lambda: os.path.isfile(self.Path(name)), timeout)

    def Read(self, name):
        with open(self.Path(name)) as file:
            return file.read().strip()

    def Key(self, key):
        """Presses `key` (an xdotool name: space, F1, ctrl+c) in DOSBox's window."""
        self._Xdotool("windowfocus", "--sync", self.window)
        self._Xdotool("key", "--delay", "40", key)

    def WaitForWindowSize(self, width, height, timeout=20):
        """Waits until DOSBox's window has the size of a video mode's frame (with
        windowresolution=original and no scaler, 320 x 200 for mode 0x13, 640 x
        400 for text mode). A capture asked for while a packed program's
        unpacker still runs in text mode can come to be taken across the switch
        to mode 0x13, after which DOSBox captures only that stale frame."""
        size = f"Geometry: {width}x{height}"
        WaitFor(f"DOSBox's window at {width} x {height}",
                lambda: size in self._Xdotool("getwindowgeometry", self.window), timeout)

    def Capture(self, timeout=10):
        """The emulated frame as DOSBox captures it, in RGB."""
        before = set(glob.glob(os.path.join(self.captures, "*.png")))
        found = []
        pressed = [0.0]

        def Written():
            found[:] = sorted(set(glob.glob(os.path.join(self.captures, "*.png"))) - before)
            if not found:
                # A key pressed while DOSBox starts up may be lost: press it again.
                if time.monotonic() - pressed[0] > 2:
                    self.Key("ctrl+F5")
                    pressed[0] = time.monotonic()
                return False
            try:
                with Image.open(found[0]) as image:
                    image.load()
                return True
            except (OSError, SyntaxError):
                return False  # still being written

        WaitFor("DOSBox's capture", Written, timeout)
        with Image.open(found[0]) as image:
            return image.convert("RGB")

    def Finish(self, timeout=60):
        """Waits for the batch file's end; returns (exit status, probe before, probe after)."""
        self.WaitForFile(DONE_FILE, timeout)
        return int(self.Read(STATUS_FILE)), self.Read("BEFORE.TXT"), self.Read("AFTER.TXT")
