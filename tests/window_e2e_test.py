#!/usr/bin/python3
"""The intro in a real window under its own Xvfb: picture (also drawn again when the window
is shown again), keys, break, close, no display,
a display that cannot be reached, off-screen drivers, the closing fade, the title after
Ctrl+F5 and Ctrl+F7 and the pictures folder; and under a window manager, full screen and
the pointer hidden over the picture.

Usage: window_e2e_test.py PATH_TO_INTRO

Starts Xvfb on a free display, runs `intro` in a window, compares a screenshot of
the scaled picture with the frames the headless mode writes, and drives the window
with xdotool. Full screen needs a window manager: those tests start openbox on a
second Xvfb. Needs xvfb, xdotool, imagemagick, openbox, xdg-user-dirs and python3-pil.
"""

import ctypes
import os
import re
import select
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

from common import SCREEN, Env, ScreenPixels, WaitFor, Xvfb

INTRO = None
# 4:3 on a 1280 x 1024 screen: three times 320 x 240.
WINDOW = (960, 720)
# Full screen: 4:3 across the whole width, black bars of 32 rows above and below.
FULL_PICTURE = (0, 32, 1280)  # left, top, width
BAND_TOP = 185
BAND_ROWS = 8
LOGO = (21, 35, 308, 136)  # left, top, right, bottom, inclusive
# Lit pixels in the band once the text has entered it well.
BAND_LIT = 50


def Xdotool(display, *args, check=True):
    result = subprocess.run(["xdotool", *args], env=Env(display), capture_output=True,
                            text=True, timeout=30)
    if check and result.returncode != 0:
        raise AssertionError(f"xdotool {' '.join(args)}: {result.stderr.strip()}")
    return result


def FindWindow(display, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = Xdotool(display, "search", "--onlyvisible", "--name", "^intro$", check=False)
        ids = found.stdout.split()
        if ids:
            return int(ids[0])
        time.sleep(0.05)
    raise AssertionError("no intro window appeared")


def WindowGone(display):
    return not Xdotool(display, "search", "--name", "^intro$", check=False).stdout.split()


def Geometry(display, window):
    out = Xdotool(display, "getwindowgeometry", str(window)).stdout
    x, y = map(int, re.search(r"Position: (\d+),(\d+)", out).groups())
    w, h = map(int, re.search(r"Geometry: (\d+)x(\d+)", out).groups())
    return x, y, w, h


def Screenshot(display, path):
    subprocess.run(["import", "-window", "root", path], env=Env(display), check=True,
                   timeout=30)
    return Image.open(path).convert("RGB")


def CloseWindow(display, window):
    """Asks the window to close as a window manager does (WM_DELETE_WINDOW)."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise AssertionError("cannot connect to " + display)
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
    x11.XFlush(connection)
    x11.XCloseDisplay(connection)


def KillClient(display, window):
    """Ends the connection of the client that owns `window`, as xkill does."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XKillClient.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise AssertionError("cannot connect to " + display)
    x11.XKillClient(connection, window)
    x11.XSync(connection, 0)
    x11.XCloseDisplay(connection)


def WindowName(display, window):
    return Xdotool(display, "getwindowname", str(window)).stdout.rstrip("\n")


def ResidentMegabytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    raise AssertionError(f"no VmRSS for process {pid}")


def PointerShown(display):
    """Whether the pointer's current image has any pixel that is not fully transparent."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    xfixes = ctypes.cdll.LoadLibrary("libXfixes.so.3")

    class CursorImage(ctypes.Structure):
        _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                    ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                    ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                    ("cursor_serial", ctypes.c_ulong),
                    ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                    ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]

    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]

    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise AssertionError("cannot connect to " + display)
    try:
        image = xfixes.XFixesGetCursorImage(connection)
        if not image:
            raise AssertionError("the X server gives no pointer image")
        try:
            cursor = image.contents
            # Each pixel is 32-bit ARGB, kept in a long.
            return any(cursor.pixels[i] >> 24 & 0xff
                       for i in range(cursor.width * cursor.height))
        finally:
            x11.XFree(image)
    finally:
        x11.XCloseDisplay(connection)


class WindowManager:
    """openbox on `display`, with its stock settings; ready once it has taken in the
    windows already there, when it runs its start-up command."""

    def __init__(self, display, home):
        env = Env(display, XDG_CONFIG_HOME=os.path.join(home, "config"),
                  XDG_CACHE_HOME=os.path.join(home, "cache"))
        ready = os.path.join(home, "openbox-ready")
        self.process = subprocess.Popen(["openbox", "--sm-disable", "--startup", f"touch {ready}"],
                                        env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        try:
            WaitFor("openbox to start",
                    lambda: self.process.poll() is not None or os.path.exists(ready))
        except AssertionError:
            self.process.kill()
            raise
        if self.process.poll() is not None:
            raise RuntimeError("openbox did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def StageTimes(lines):
    """Milliseconds of the opening flash (its 64 steps), of 140 frames of the scroller
    and of the closing fade, from a trace's lines."""
    times = [int(line[0]) for line in lines]
    events = [line[1] for line in lines]
    waits = [i for i, event in enumerate(events) if event == "wait"]
    flash_end = waits[63] + 1
    retraces = [i for i, event in enumerate(events[flash_end:], flash_end) if event == "retrace"]
    return {"flash": (times[flash_end] - times[waits[0]]) / 1000,
            "scroller": (times[retraces[140]] - times[retraces[0]]) / 1000,
            "fade": (times[waits[127] + 1] - times[waits[64]]) / 1000}


def PictureAt(shot, x0, y0, width, px, py):
    """The colour of picture pixel (px, py) in `shot`, for the picture 4:3 and `width`
    wide at (x0, y0). Each picture pixel is width / 320 x (width * 3 / 4) / 200
    screen pixels (3 x 3.6 in the default window). At its centre both the
    nearest-neighbour pre-scale and the smooth final scale take that pixel alone,
    so the screen shows its colour as it is."""
    step_x = width / 320
    step_y = width * 3 / 4 / 200
    return shot.getpixel((x0 + int((px + 0.5) * step_x), y0 + int((py + 0.5) * step_y)))


class CpuLoad:
    """As many busy processes as this process has cores, on those same cores, while
    in the `with` block (none when not `enabled`)."""

    def __init__(self, enabled=True):
        self.enabled = enabled
        self.processes = []

    def __enter__(self):
        if self.enabled:
            cores = os.sched_getaffinity(0)
            self.processes = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                              for _ in cores]
        return self

    def __exit__(self, *exc):
        for process in self.processes:
            process.kill()
            process.wait(timeout=10)


def HeadlessFrames(directory, count):
    """The first `count` pictures of the intro, as the headless mode writes them, in RGB."""
    subprocess.run([INTRO, "--headless", "--key", f"f{count}:space", "--frames", directory],
                   check=True, timeout=120, stdout=subprocess.DEVNULL)
    frames = {}
    for n in range(1, count + 1):
        frames[n] = Image.open(os.path.join(directory, f"{n:06d}.png")).convert("RGB")
    return frames


class XvfbTest(unittest.TestCase):
    """A fresh Xvfb for the class, and the checks on what the intro shows in it."""
    frames = None  # the headless frames, made once for all classes
    screen = SCREEN

    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb(cls.screen)
        cls.tmp = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()
        cls.tmp.cleanup()

    def Start(self, *args, cwd=None):
        process = subprocess.Popen([INTRO, *args], env=Env(self.xvfb.display), cwd=cwd,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process, FindWindow(self.xvfb.display)

    def Key(self, window, key):
        Xdotool(self.xvfb.display, "windowfocus", "--sync", str(window))
        Xdotool(self.xvfb.display, "key", key)

    def Finish(self, process, timeout=5.0):
        """The run's exit status and output; a run that does not end in time is
        killed, so that its window is not taken for the next one's."""
        try:
            out, err = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            raise
        return process.returncode, out, err

    def Trace(self, name):
        with open(os.path.join(self.tmp.name, name)) as trace:
            return [line.split() for line in trace]

    def Frames(self):
        if XvfbTest.frames is None:
            XvfbTest.frames = HeadlessFrames(os.path.join(self.tmp.name, "frames"), 400)
        return XvfbTest.frames

    def ScrollerShot(self, name, x0, y0, width=WINDOW[0]):
        """A screenshot once the picture at (x0, y0), `width` wide, shows the
        scroller: text well into the band at odd columns only, and black above the
        logo (the opening flash is grey all over, and a capture taken while the
        window redraws a dark level of it can be black above and grey below),
        however slow the host."""
        path = os.path.join(self.tmp.name, name)

        def Shot():
            shot = Screenshot(self.xvfb.display, path)
            band = {(px, py): PictureAt(shot, x0, y0, width, px, py) for px in range(320)
                    for py in range(BAND_TOP, BAND_TOP + BAND_ROWS)}
            above = PictureAt(shot, x0, y0, width, 160, LOGO[1] // 2)
            lit = [px for (px, _), colour in band.items() if colour != (0, 0, 0)]
            scrolling = len(lit) > BAND_LIT and all(px % 2 == 1 for px in lit)
            return shot if above == (0, 0, 0) and scrolling else None

        return WaitFor("the scroller in the window", Shot, timeout=30)

    def AssertPicture(self, shot, x0, y0, width=WINDOW[0]):
        """The picture of some frame of the intro, 4:3 and `width` wide at (x0, y0) of `shot`."""

        def ScreenAt(px, py):
            return PictureAt(shot, x0, y0, width, px, py)

        def Close(a, b):
            return all(abs(p - q) <= 3 for p, q in zip(a, b))

        def Matches(frame, rows, columns):
            return all(Close(ScreenAt(px, py), frame.getpixel((px, py)))
                       for py in rows for px in columns)

        band_rows = range(BAND_TOP, BAND_TOP + BAND_ROWS)
        shown = [n for n, frame in self.Frames().items()
                 if Matches(frame, band_rows, range(320))]
        self.assertTrue(shown, "the band in the window matches no frame of the intro")
        frame = self.Frames()[shown[0]]
        # The text has entered the band, at odd columns only.
        lit = [(px, py) for py in band_rows for px in range(320)
               if frame.getpixel((px, py)) != (0, 0, 0)]
        self.assertGreater(len(lit), BAND_LIT)
        self.assertTrue(all(px % 2 == 1 for px, _ in lit))
        # The logo stands in its place and colours; above it and around it all is black.
        self.assertTrue(Matches(frame, range(LOGO[1], LOGO[3] + 1), range(LOGO[0], LOGO[2] + 1)))
        logo = [ScreenAt(px, py) for py in range(LOGO[1], LOGO[3] + 1, 4)
                for px in range(LOGO[0], LOGO[2] + 1, 4)]
        self.assertGreater(sum(1 for c in logo if c != (0, 0, 0)), len(logo) // 2)
        for py in list(range(0, LOGO[1])) + list(range(LOGO[3] + 1, BAND_TOP)):
            for px in range(320):
                self.assertEqual(ScreenAt(px, py), (0, 0, 0), (px, py))



class WindowTest(XvfbTest):
    """The window on a bare X server, with no window manager."""

    def test_scroller_shows_in_the_scaled_picture_and_a_key_ends_it(self):
        trace = os.path.join(self.tmp.name, "key.trace")
        process, window = self.Start("--trace", trace)
        x0, y0, width, height = Geometry(self.xvfb.display, window)
        self.assertEqual((width, height), WINDOW)
        shot = self.ScrollerShot("shot.png", x0, y0)

        self.Key(window, "space")
        status, _, err = self.Finish(process)
        self.assertEqual(status, 0, err)
        self.assertTrue(WindowGone(self.xvfb.display))
        events = [line[1] for line in self.Trace("key.trace")]
        self.assertEqual(events[-2:], ["mode", "exit"])
        self.AssertPicture(shot, x0, y0)

    def test_a_wider_window_letterboxes_the_picture(self):
        process, window = self.Start()
        Xdotool(self.xvfb.display, "windowmove", "--sync", str(window), "0", "0")
        Xdotool(self.xvfb.display, "windowsize", "--sync", str(window), "1280", "720")
        shot = self.ScrollerShot("wide.png", 160, 0)
        self.Key(window, "space")
        status, _, err = self.Finish(process)
        self.assertEqual(status, 0, err)
        # 960 x 720 in the middle, black bars of 160 pixels left and right.
        self.AssertPicture(shot, 160, 0)
        for y in range(0, 720, 5):
            for x in list(range(0, 160, 3)) + list(range(1120, 1280, 3)):
                self.assertEqual(shot.getpixel((x, y)), (0, 0, 0), (x, y))

    def test_the_picture_is_drawn_again_when_the_window_is_shown_again(self):
        process, window = self.Start()
        x0, y0, width, _ = Geometry(self.xvfb.display, window)
        step = width / 320
        # The logo's box on the screen: it stays as it is while the scroller runs.
        box = (x0 + int(LOGO[0] * step), y0 + int(LOGO[1] * step * 1.2),
               x0 + int((LOGO[2] + 1) * step), y0 + int((LOGO[3] + 1) * step * 1.2))
        path = os.path.join(self.tmp.name, "expose.png")

        def Logo():
            return Screenshot(self.xvfb.display, path).crop(box)

        def Lit(picture):
            return sum(1 for pixel in picture.getdata() if pixel != (0, 0, 0))

        def Settled():
            # The logo drawn and no longer changing (the opening flash is over).
            first = Logo()
            return first if Lit(first) > first.width * first.height // 4 and \
                first.tobytes() == Logo().tobytes() else None

        before = WaitFor("the logo", Settled)
        # Hidden and shown again, on a server that keeps nothing of a hidden
        # window: only a redraw brings the logo back.
        Xdotool(self.xvfb.display, "windowunmap", "--sync", str(window))
        Xdotool(self.xvfb.display, "windowmap", "--sync", str(window))
        try:
            WaitFor("the logo drawn again", lambda: Logo().tobytes() == before.tobytes(),
                    timeout=5.0)
        except AssertionError:
            self.fail(f"after the window was shown again the logo has {Lit(Logo())} lit "
                      f"pixels, before {Lit(before)}")
        self.Key(window, "space")
        status, _, err = self.Finish(process)
        self.assertEqual(status, 0, err)

    def test_ctrl_pause_is_the_break_key(self):
        trace = os.path.join(self.tmp.name, "break.trace")
        process, window = self.Start("--trace", trace, "--scale", "2", "--aspect", "1:1")
        self.assertEqual(Geometry(self.xvfb.display, window)[2:], (640, 400))
        time.sleep(1.0)
        self.Key(window, "ctrl+Pause")
        status, _, err = self.Finish(process)
        self.assertEqual(status, 255, err)
        self.assertTrue(WindowGone(self.xvfb.display))
        events = [line[1] for line in self.Trace("break.trace")]
        self.assertIn("break", events)
        self.assertEqual(events[-2:], ["console", "exit"])

    def test_ctrl_c_in_the_terminal_is_the_break_key(self):
        process, _ = self.Start()
        time.sleep(1.0)
        process.send_signal(2)  # SIGINT
        status, _, err = self.Finish(process)
        self.assertEqual(status, 255, err)

    def test_closing_the_window_powers_off_without_the_fade(self):
        trace = os.path.join(self.tmp.name, "close.trace")
        process, window = self.Start("--trace", trace)
        time.sleep(1.5)
        CloseWindow(self.xvfb.display, window)
        status, _, err = self.Finish(process)
        self.assertEqual(status, 255, err)
        self.assertTrue(WindowGone(self.xvfb.display))
        lines = self.Trace("close.trace")
        self.assertEqual([line[1:] for line in lines[-2:]], [["poweroff"], ["exit", "255"]])
        self.assertNotIn(["mode", "03"], [line[1:] for line in lines])

    def test_sigterm_and_sighup_stop_the_run_with_a_whole_trace(self):
        for signal_number, name in ((15, "SIGTERM"), (1, "SIGHUP")):
            with self.subTest(signal=name):
                trace = os.path.join(self.tmp.name, f"{name}.trace")
                process, _ = self.Start("--trace", trace)
                time.sleep(1.0)
                process.send_signal(signal_number)
                status, _, err = self.Finish(process)
                self.assertEqual(status, 128 + signal_number, err)
                self.assertEqual(err, f"intro: stopped by {name}\n")
                with open(trace) as text:
                    self.assertTrue(text.read().endswith("\n"))
                lines = self.Trace(os.path.basename(trace))
                self.assertEqual([line[1:] for line in lines[-2:]],
                                 [["stop"], ["exit", str(128 + signal_number)]])
                WaitFor("the window to go", lambda: WindowGone(self.xvfb.display))

    def test_a_trace_that_cannot_be_written_is_named_with_its_reason(self):
        # A full disk, and a pipe whose reader has gone (the trace on stdout, which
        # this test closes): each is one line with its reason, not SIGPIPE.
        for path, reason in (("/dev/full", "No space left on device"),
                             ("/dev/stdout", "Broken pipe")):
            with self.subTest(trace=path):
                process, window = self.Start("--trace", path)
                process.stdout.close()
                time.sleep(1.0)
                self.Key(window, "space")
                process.wait(timeout=5.0)
                err = process.stderr.read()
                self.assertEqual(process.returncode, 1, err)
                self.assertEqual(err, f'intro: cannot write the trace file "{path}": {reason}\n')

    def test_a_refused_run_leaves_the_trace_file_as_it_was(self):
        # The recordings are opened before the trace, which is written in place:
        # a run refused by one leaves the user's old trace whole, or makes none.
        old = os.path.join(self.tmp.name, "old.trace")
        with open(old, "w") as trace:
            trace.write("the user's own\n")
        absent = os.path.join(self.tmp.name, "absent.trace")
        folder = os.path.join(self.tmp.name, "folder.gif")
        os.makedirs(folder, exist_ok=True)
        for trace, record in ((old, "/nonexistent/x.gif"), (old, folder),
                              (absent, "/nonexistent/x.gif")):
            with self.subTest(trace=os.path.basename(trace), record=record):
                result = subprocess.run([INTRO, "--trace", trace, "--record", record],
                                        env=Env(self.xvfb.display), capture_output=True,
                                        text=True, timeout=30)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertFalse(os.path.exists(absent))
                with open(old) as kept:
                    self.assertEqual(kept.read(), "the user's own\n")

    def test_hotkeys_stay_with_the_host(self):
        trace = os.path.join(self.tmp.name, "hotkeys.trace")
        process, window = self.Start("--trace", trace, cwd=self.tmp.name)
        time.sleep(1.5)
        self.Key(window, "ctrl+F5")
        self.Key(window, "alt+Return")
        self.Key(window, "alt+Return")
        time.sleep(0.5)
        self.assertIsNone(process.poll(), "a hotkey ended the intro")
        self.Key(window, "Escape")
        status, out, err = self.Finish(process)
        self.assertEqual(status, 0, err)
        keys = [line[2:] for line in self.Trace("hotkeys.trace") if line[1] == "key"]
        self.assertEqual(keys, [["1b", "01"]])  # Esc alone reached the BIOS buffer
        paths = out.split()
        self.assertEqual(len(paths), 1, out)
        self.assertRegex(os.path.basename(paths[0]), r"^intro-\d{8}-\d{6}-\d{3}\.png$")
        self.assertEqual(os.path.dirname(paths[0]), os.path.realpath(self.tmp.name))
        with Image.open(paths[0]) as screenshot:
            self.assertEqual(screenshot.size, (320, 200))
            self.assertNotEqual(screenshot.convert("RGB").getextrema(), ((0, 0),) * 3)

    def test_ctrl_f7_records_the_intros_own_frames_as_a_gif(self):
        folder = os.path.join(self.tmp.name, "recording")
        os.makedirs(folder, exist_ok=True)
        whole = os.path.join(folder, "whole.gif")
        process, window = self.Start("--record", whole, cwd=folder)
        time.sleep(1.5)
        asked_start = time.monotonic()
        self.Key(window, "ctrl+F7")
        started = time.monotonic()
        time.sleep(1.0)
        asked_stop = time.monotonic()
        self.Key(window, "ctrl+F7")
        stopped = time.monotonic()
        time.sleep(0.3)
        self.Key(window, "Escape")
        status, out, err = self.Finish(process)
        self.assertEqual(status, 0, err)
        lines = out.splitlines()
        self.assertEqual(len(lines), 2, out)
        path = lines[1]
        self.assertEqual(lines[0], "recording %s (Ctrl+F7 stops)" % path)
        self.assertRegex(os.path.basename(path), r"^intro-\d{8}-\d{6}-\d{3}\.gif$")
        self.assertEqual(os.path.dirname(path), os.path.realpath(folder))
        with Image.open(path) as gif:
            # The intro's own 320 x 200 frames, not the window's 640 x 480.
            self.assertEqual(gif.size, (320, 200))
            durations = []
            for index in range(gif.n_frames):
                gif.seek(index)
                durations.append(gif.info["duration"])
            # The time between the presses, as the window took them, on the
            # machine's clock that real time paces: between the presses'
            # commands, within what the window may take to handle a key.
            handling_ms = 250
            self.assertGreater(sum(durations), (asked_stop - started) * 1000 - handling_ms)
            self.assertLess(sum(durations), (stopped - asked_start) * 1000 + handling_ms)
            self.assertNotEqual(gif.convert("RGB").getextrema(), ((0, 0),) * 3)
        # --record in the window holds the whole run, to the text screen.
        with Image.open(whole) as gif:
            self.assertEqual(gif.size, (320, 200))
            self.assertGreater(gif.n_frames, 20)
        self.assertEqual(sorted(os.listdir(folder)), sorted([os.path.basename(path), "whole.gif"]))

    def test_the_windows_trace_is_the_headless_trace_for_the_same_key(self):
        # The window's clock moves only by the machine's waits, as the headless one
        # does, and real time only paces them: a late wake (a busy core, the
        # recording's encoder) moves no instant of the trace. So the window's trace
        # is the one a headless run writes with the key at the instant the window
        # took it, byte for byte, also beside a CPU load on the intro's own cores.
        # (Not a recording beside that load too: at its lower priority it takes
        # many seconds to write out after the key.)
        recording = ("--record", os.path.join(self.tmp.name, "timing.mp4"))
        for name, args, load in (("quiet", (), False), ("recording", recording, False),
                                 ("beside a CPU load", (), True)):
            with self.subTest(name):
                window_trace = os.path.join(self.tmp.name, f"paced-{len(args)}-{load}.trace")
                with CpuLoad(enabled=load):
                    process, window = self.Start("--trace", window_trace, *args)
                    time.sleep(3.0)  # into the scroller, past the opening flash
                    self.Key(window, "space")
                    status, _, err = self.Finish(process, timeout=60)
                self.assertEqual(status, 0, err)
                lines = self.Trace(os.path.basename(window_trace))
                self.assertEqual(StageTimes(lines)["flash"], 640.0)
                self.assertEqual(StageTimes(lines)["fade"], 640.0)
                key_us = next(line[0] for line in lines if line[1] == "key")
                headless_trace = window_trace + ".headless"
                subprocess.run([INTRO, "--headless", "--quiet", "--key", f"{key_us}us:space",
                                "--trace", headless_trace], check=True, timeout=60)
                with open(window_trace) as got, open(headless_trace) as expected:
                    self.assertTrue(got.read() == expected.read(),
                                    f"{window_trace} differs from {headless_trace}")

    def test_a_recording_into_a_full_disk_is_told_at_once_and_the_others_go_on(self):
        # A real full disk: a 1 MB tmpfs of the test's own, which the WebM fills.
        disk = os.path.join(self.tmp.name, "small_disk")
        os.mkdir(disk)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", disk], check=True,
                       timeout=30)
        self.addCleanup(lambda: subprocess.run(["umount", disk], check=True, timeout=30))
        full = os.path.join(disk, "full.webm")
        kept = os.path.join(self.tmp.name, "kept.gif")
        process, window = self.Start("--record", full, "--record", kept)

        def Ended():
            # The program gone before the disk is taken away.
            if process.poll() is None:
                process.kill()
            process.wait(timeout=30)
        self.addCleanup(Ended)
        ready, _, _ = select.select([process.stderr], [], [], 120.0)
        self.assertTrue(ready, "nothing said while the disk filled")
        line = process.stderr.readline().strip()
        told = (f'intro: cannot write "{full}": No space left on device; stopped, and dropped; '
                "the other recordings go on")
        self.assertEqual(line, told)
        # Told in the title as well, the program's name once; and the WebM's
        # temporary file gone while the run goes on.
        WaitFor("the title", lambda: WindowName(self.xvfb.display, window) ==
                "intro - " + told[len("intro: "):], timeout=5.0)
        self.assertEqual(os.listdir(disk), [])
        self.assertIsNone(process.poll())
        self.Key(window, "space")
        status, _, err = self.Finish(process, timeout=30)
        self.assertEqual(status, 1, err)
        self.assertEqual(err, f'intro: cannot write "{full}": No space left on device\n')
        with Image.open(kept) as gif:
            self.assertEqual(gif.format, "GIF")
            self.assertGreater(gif.n_frames, 500)
        self.assertEqual(os.listdir(disk), [])

    def test_the_closing_fade_reaches_the_window(self):
        # The fade changes only the palette: every colour goes to white, then all
        # of them to black together, so the window turns an even grey, step by step.
        process, window = self.Start()
        x0, y0, width, height = Geometry(self.xvfb.display, window)
        self.ScrollerShot("before-the-fade.png", x0, y0)
        pixels = ScreenPixels(self.xvfb.display)
        self.addCleanup(pixels.Close)
        spots = [(x0 + width // 2, y0 + height // 4), (x0 + width // 3, y0 + height // 2)]
        self.Key(window, "space")
        greys = set()
        # Until the run ends, however long the host takes; bounded, should it never.
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and process.poll() is None:
            shown = [pixels.Read(x, y) for x, y in spots]
            if len(set(shown)) == 1 and len(set(shown[0])) == 1 and shown[0][0] > 0:
                greys.add(shown[0][0])
        status, _, err = self.Finish(process)
        self.assertEqual(status, 0, err)
        self.assertGreaterEqual(len(greys), 3, f"grey levels seen in the fade: {sorted(greys)}")

    def test_the_title_says_what_ctrl_f5_and_ctrl_f7_did(self):
        # Started in the home folder, as from the menu: the captures go into the
        # pictures folder, the one user-dirs.dirs names, else ~/Pictures.
        for pictures, user_dirs in (("Pictures", None), ("Bilder", 'XDG_PICTURES_DIR="$HOME/Bilder"')):
            with self.subTest(pictures=pictures):
                home = tempfile.mkdtemp(dir=self.tmp.name)
                os.makedirs(os.path.join(home, pictures))
                if user_dirs:
                    os.makedirs(os.path.join(home, ".config"))
                    with open(os.path.join(home, ".config", "user-dirs.dirs"), "w") as dirs:
                        dirs.write(user_dirs + "\n")
                folder = os.path.realpath(os.path.join(home, pictures))
                process = subprocess.Popen([INTRO], env=Env(self.xvfb.display, HOME=home),
                                           cwd=home, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE, text=True)
                self.addCleanup(lambda: process.poll() is None and process.kill())
                window = FindWindow(self.xvfb.display)
                time.sleep(1.5)

                def TitleMatching(pattern):
                    return WaitFor(f"a title like {pattern}", lambda: re.fullmatch(
                        pattern, WindowName(self.xvfb.display, window)), timeout=5)

                name = r"intro-\d{8}-\d{6}-\d{3}"
                self.Key(window, "ctrl+F5")
                shot = TitleMatching(rf"intro - screenshot saved as ({re.escape(folder)}/{name}\.png)")
                self.Key(window, "ctrl+F7")
                gif = TitleMatching(
                    rf"intro - recording ({re.escape(folder)}/{name}\.gif) \(Ctrl\+F7 stops\)")
                time.sleep(0.5)
                self.Key(window, "ctrl+F7")
                TitleMatching(rf"intro - recording saved as {re.escape(gif.group(1))}")
                # A few seconds later the title is the program's name again.
                WaitFor("the title to be the name again",
                        lambda: WindowName(self.xvfb.display, window) == "intro", timeout=10)
                self.Key(window, "Escape")
                status, out, err = self.Finish(process)
                self.assertEqual(status, 0, err)
                self.assertEqual(out.splitlines()[0], shot.group(1))
                self.assertEqual(sorted(os.listdir(folder)),
                                 sorted([os.path.basename(shot.group(1)),
                                         os.path.basename(gif.group(1))]))
                self.assertNotIn(".png", " ".join(os.listdir(home)))
                with Image.open(shot.group(1)) as screenshot:
                    self.assertEqual(screenshot.size, (320, 200))
                with Image.open(gif.group(1)) as recording:
                    self.assertGreater(recording.n_frames, 5)

    def test_refresh_host_runs_a_frame_per_host_refresh(self):
        # Xvfb tells no refresh rate, so the window assumes 60 Hz; the VGA gives 70.
        # The frames up to the key were counted between the program's start and
        # shortly after the key was sent: the wider span gives a rate too low, the
        # narrower one (window found to key sent) a rate too high, whatever the
        # machine's speed.
        for refresh, low, high in (("host", 54, 65), ("vga", 65, 76)):
            trace = os.path.join(self.tmp.name, f"refresh-{refresh}.trace")
            spawned = time.monotonic()
            process, window = self.Start("--trace", trace, "--refresh", refresh)
            found = time.monotonic()
            time.sleep(5.0)
            sending = time.monotonic()
            self.Key(window, "space")
            sent = time.monotonic() + 1 / 70
            status, _, err = self.Finish(process)
            self.assertEqual(status, 0, err)
            frames = 0
            for line in self.Trace(os.path.basename(trace)):
                if line[1] == "retrace":
                    frames = int(line[2])
                if line[1] == "key":
                    break
            self.assertGreaterEqual(frames / (sending - found), low,
                                    f"--refresh {refresh}: {frames} frames")
            self.assertLessEqual(frames / (sent - spawned), high,
                                 f"--refresh {refresh}: {frames} frames")

    def test_without_a_display_it_says_so_in_one_line(self):
        result = subprocess.run([INTRO], env=Env(None), capture_output=True, text=True,
                                timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertIn("--headless", lines[0])

    def test_an_unreachable_display_is_named_in_one_line(self):
        number = 55
        while (os.path.exists(f"/tmp/.X11-unix/X{number}")
               or os.path.exists(f"/tmp/.X{number}-lock")):
            number += 1
        display = f":{number}"
        result = subprocess.run([INTRO], env=Env(display), capture_output=True, text=True,
                                timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertRegex(lines[0], rf'the display "{display}" cannot be reached \(SDL: [^)]+\)')
        self.assertIn("--headless", lines[0])

    def test_an_off_screen_driver_warns_and_ctrl_c_ends_it(self):
        for driver in ("dummy", "offscreen"):
            with self.subTest(driver=driver):
                process = subprocess.Popen([INTRO], env=Env(None, SDL_VIDEODRIVER=driver),
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                           text=True)
                self.addCleanup(lambda p=process: p.poll() is None and p.kill())
                ready, _, _ = select.select([process.stderr], [], [], 10.0)
                self.assertTrue(ready, "no warning on stderr")
                warning = process.stderr.readline()
                self.assertIn(f'"{driver}"', warning)
                self.assertIn("Ctrl+C", warning)
                time.sleep(1.0)
                self.assertIsNone(process.poll(), "the intro did not carry on")
                process.send_signal(2)  # SIGINT
                status, out, err = self.Finish(process)
                self.assertEqual(status, 255, err)
                self.assertEqual((out, err), ("", ""))

    def test_a_window_destroyed_from_outside_ends_as_when_closed(self):
        trace = os.path.join(self.tmp.name, "destroyed.trace")
        process, window = self.Start("--trace", trace)
        time.sleep(1.5)
        Xdotool(self.xvfb.display, "windowclose", str(window))
        status, _, err = self.Finish(process)
        self.assertEqual(status, 255, err)
        self.assertLessEqual(len(err.splitlines()), 1, err)
        lines = self.Trace("destroyed.trace")
        self.assertEqual([line[1:] for line in lines[-2:]], [["poweroff"], ["exit", "255"]])

    def test_a_resize_to_a_huge_window_and_back_gives_the_memory_back(self):
        process, window = self.Start()
        time.sleep(1.5)
        before = ResidentMegabytes(process.pid)
        for size in ((5000, 5000), WINDOW):
            Xdotool(self.xvfb.display, "windowsize", "--sync", str(window), *map(str, size))
            time.sleep(1.0)
        after = ResidentMegabytes(process.pid)
        self.Key(window, "space")
        status, _, err = self.Finish(process)
        self.assertEqual(status, 0, err)
        # The huge window's picture alone takes 95 MB.
        self.assertLess(after, before + 10, f"{before:.1f} MB before, {after:.1f} MB after")


class LostDisplayTest(unittest.TestCase):
    """The X server, or the intro's connection to it, going away under the window."""

    def test_a_lost_display_ends_the_run_in_one_line_with_status_1(self):
        for how in ("server killed", "client killed"):
            with self.subTest(how=how), tempfile.TemporaryDirectory() as tmp:
                xvfb = Xvfb()
                try:
                    trace = os.path.join(tmp, "lost.trace")
                    process = subprocess.Popen([INTRO, "--trace", trace],
                                               env=Env(xvfb.display), stdout=subprocess.PIPE,
                                               stderr=subprocess.PIPE, text=True)
                    self.addCleanup(lambda p=process: p.poll() is None and p.kill())
                    window = FindWindow(xvfb.display)
                    time.sleep(1.0)
                    if how == "server killed":
                        xvfb.process.kill()
                    else:
                        KillClient(xvfb.display, window)
                    _, err = process.communicate(timeout=10)
                finally:
                    if xvfb.process.poll() is None:
                        xvfb.stop()
                self.assertEqual(process.returncode, 1, err)
                lines = err.splitlines()
                self.assertEqual(len(lines), 1, err)
                self.assertRegex(lines[0], rf'^intro: .*"{xvfb.display}"')
                with open(trace) as trace_file:
                    ends = [line.split()[1:] for line in trace_file][-2:]
                self.assertEqual(ends, [["poweroff"], ["exit", "255"]])


class BareFullScreenTest(XvfbTest):
    """Full screen asked of a bare X server, which has no window manager to grant it:
    the window keeps its size, and the picture fills that."""
    screen = (1024, 768)
    window = (640, 480)  # 90% of 768 rows hold two times 240

    def ShowsTheWholePicture(self, window, name):
        x0, y0, width, height = Geometry(self.xvfb.display, window)
        self.assertEqual((width, height), self.window)
        self.AssertPicture(self.ScrollerShot(name, x0, y0, width), x0, y0, width)

    def test_full_screen_and_back_keep_the_picture_in_the_window(self):
        for starts_full_screen in (False, True):
            with self.subTest(starts_full_screen=starts_full_screen):
                process, window = self.Start(*(["--fullscreen"] if starts_full_screen else []))
                try:
                    self.ShowsTheWholePicture(window, "bare-start.png")
                    for toggle in range(2):
                        self.Key(window, "alt+Return")
                        time.sleep(0.5)
                        self.ShowsTheWholePicture(window, f"bare-{toggle}.png")
                    self.Key(window, "Escape")
                    status, _, err = self.Finish(process)
                    self.assertEqual(status, 0, err)
                finally:
                    if process.poll() is None:
                        process.kill()
                        process.wait()


class FullScreenTest(XvfbTest):
    """Full screen, which needs a window manager to grant it."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.window_manager = WindowManager(cls.xvfb.display, cls.tmp.name)
        except BaseException:
            super().tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.window_manager.stop()
        super().tearDownClass()

    def Start(self, *args, cwd=None):
        # Keys sent before the window manager has taken the window in can be lost
        # while it reparents the window; once it made the window active, they arrive.
        process, window = super().Start(*args, cwd=cwd)
        WaitFor("the window manager to make the window active",
                lambda: Xdotool(self.xvfb.display, "getactivewindow",
                                check=False).stdout.strip() == str(window))
        return process, window

    def WaitForMode(self, window, full_screen):
        """Waits until the window fills the screen, or has its own size, and gives its
        geometry."""

        def Probe():
            geometry = Geometry(self.xvfb.display, window)
            if full_screen:
                return geometry if geometry == (0, 0, *SCREEN) else None
            return geometry if geometry[2:] == WINDOW else None

        return WaitFor("full screen" if full_screen else "a window of its own size", Probe)

    def WaitForPointer(self, shown, at):
        Xdotool(self.xvfb.display, "mousemove", "--sync", str(at[0]), str(at[1]))
        WaitFor(f"the pointer at {at} to be {'shown' if shown else 'hidden'}",
                lambda: PointerShown(self.xvfb.display) == shown)

    def test_fullscreen_letterboxes_the_picture_across_the_screen(self):
        process, window = self.Start("--fullscreen")
        self.WaitForMode(window, True)
        shot = self.ScrollerShot("full.png", *FULL_PICTURE)
        self.Key(window, "space")
        status, _, err = self.Finish(process)
        self.assertEqual(status, 0, err)
        self.AssertPicture(shot, *FULL_PICTURE)
        left, top, width = FULL_PICTURE
        bottom = top + width * 3 // 4
        for y in list(range(0, top)) + list(range(bottom, SCREEN[1])):
            for x in range(0, SCREEN[0], 3):
                self.assertEqual(shot.getpixel((x, y)), (0, 0, 0), (x, y))

    def test_alt_enter_toggles_between_window_and_full_screen(self):
        for full_screen in (False, True):
            with self.subTest(starts_full_screen=full_screen):
                process, window = self.Start(*(["--fullscreen"] if full_screen else []))
                try:
                    self.WaitForMode(window, full_screen)
                    for _ in range(2):
                        self.Key(window, "alt+Return")
                        full_screen = not full_screen
                        self.WaitForMode(window, full_screen)
                    self.assertIsNone(process.poll(), "Alt+Enter ended the intro")
                    self.Key(window, "Escape")
                    status, _, err = self.Finish(process)
                    self.assertEqual(status, 0, err)
                finally:
                    # The next case looks for the window by its name.
                    if process.poll() is None:
                        process.kill()
                        process.wait()

    def test_the_pointer_hides_over_the_picture_in_full_screen_only(self):
        process, window = self.Start("--fullscreen")
        self.WaitForMode(window, True)
        left, top, width = FULL_PICTURE
        middle = (left + width // 2, top + width * 3 // 8)
        self.WaitForPointer(False, middle)
        self.WaitForPointer(True, (middle[0], top // 2))  # on the black bar above
        self.WaitForPointer(False, (left + 2, top + 2))  # the picture's corner
        self.WaitForPointer(True, (middle[0], SCREEN[1] - 1))  # on the bar below
        self.WaitForPointer(False, middle)
        self.Key(window, "alt+Return")
        x, y, w, h = self.WaitForMode(window, False)
        self.WaitForPointer(True, (x + w // 2, y + h // 2))
        self.Key(window, "Escape")
        status, _, err = self.Finish(process)
        self.assertEqual(status, 0, err)


if __name__ == "__main__":
    INTRO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
