#!/usr/bin/python3
"""The one-file page intro.html in a real browser engine: Chromium (headless, through
chromium-driver), Firefox (headless, through its Marionette protocol) or WebKitGTK
(MiniBrowser under an Xvfb of its own, through WebKitWebDriver). The page comes
from a server of the test's own on 127.0.0.1 (and once from a file:// address);
its canvas is compared with the frames of a native headless run, its keys and
break key end the run with the right status, its pictures come at the VGA's 70 Hz
and catch up after the page was held busy, it fits tiny and narrow windows, and
it reports no error.

Usage: web_page_test.py chromium|firefox|webkitgtk PATH_TO_INTRO PATH_TO_INTRO_HTML [CASE...]

Needs python3-pil and, for the engine: chromium, chromium-driver and
python3-selenium; firefox-esr; or webkit2gtk-driver, xvfb and python3-selenium.
A missing page, browser or driver fails the test with a message that says what is
missing.
"""

import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

from common import WaitFor
from web_browser import ALT, CONTROL, ENTER, PAUSE, PageServer, ServedFolder, StartBrowser

ENGINE = None
INTRO = None
PAGE = None

WIDTH, HEIGHT = 320, 200
LOGO = (21, 35, 309, 137)  # left, top, right, bottom (exclusive) in mode 0x13
BAND_TOP, BAND_ROWS = 185, 8
# Pictures of a run by which the flash and the logo are done and the text has
# entered the band: 2.5 s.
SCROLLER_PICTURES = 175
FRAME_INTERVAL_MS = 449 * 800 / 25175  # 14.268 ms: 449 lines of 800 dots at 25.175 MHz

# A page that shows the page in a frame whose size the test sets.
FRAME = '<!doctype html><body style="margin: 0"><iframe id="frame" style="border: 0"></iframe>'

# The canvas as the picture it shows: the centre of each pre-scaled pixel,
# as RGB bytes in base64, with the picture's size.
READ_PICTURE = """
const screen = document.getElementById('screen');
const width = arguments[0], height = arguments[1];
const stepX = screen.width / width, stepY = screen.height / height;
const data = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
let bytes = '';
for (let y = 0; y < height; ++y) {
  const row = Math.floor(y * stepY + stepY / 2) * screen.width;
  for (let x = 0; x < width; ++x) {
    const at = (row + Math.floor(x * stepX + stepX / 2)) * 4;
    bytes += String.fromCharCode(data[at], data[at + 1], data[at + 2]);
  }
}
return [btoa(bytes), IntroPage.runPictures];
"""


def NativeRun(key, status, folder):
    """The native headless run with `key`, its frames in `folder`, sorted by number."""
    run = subprocess.run([INTRO, "--headless", "--key", key, "--frames", folder], timeout=120,
                         stdout=subprocess.DEVNULL)
    if run.returncode != status:
        raise AssertionError(f"the native run with {key} ended with {run.returncode}")
    return sorted(os.path.join(folder, name) for name in os.listdir(folder))


def Rgb(path):
    return Image.open(path).convert("RGB").tobytes()


def Region(rgb, left, top, right, bottom, width=WIDTH):
    return b"".join(rgb[(y * width + left) * 3:(y * width + right) * 3]
                    for y in range(top, bottom))


class WebPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(PAGE):
            raise AssertionError(f"{PAGE} is missing: build it first with "
                                 "`cmake --workflow --preset web`")
        cls.scratch = tempfile.mkdtemp(prefix="web_page_test.")
        cls.served = ServedFolder(PAGE, os.path.join(cls.scratch, "served"))
        with open(os.path.join(cls.served, "frame.html"), "w") as frame:
            frame.write(FRAME)
        cls.server = PageServer(cls.served)
        cls.url = cls.server.Url("intro.html")
        cls.native = NativeRun("10s:space", 0, os.path.join(cls.scratch, "space"))
        cls.native_break = NativeRun("3s:ctrl+break", 255, os.path.join(cls.scratch, "break"))
        cls.browser = StartBrowser(ENGINE, os.path.join(cls.scratch, "profile"))

    @classmethod
    def tearDownClass(cls):
        cls.browser.Quit()
        cls.server.stop()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def tearDown(self):
        # Whatever a case did, the page reported no error (an uncaught one included).
        self.assertEqual(self.Script("return window.PageErrors || []"), [], "the page's errors")

    def Open(self, url):
        self.browser.Open(url)
        WaitFor("the first picture", lambda: self.Script("return IntroPage.frameTimes.length"))

    def WaitForScroller(self):
        """Waits until the current run has shown the scroller, however slow the host."""
        WaitFor("the scroller", lambda: self.Script(
            "return IntroPage.exitStatus === null && IntroPage.runPictures >= arguments[0]",
            SCROLLER_PICTURES), timeout=30)

    def Script(self, script, *args):
        return self.browser.Script(script, *args)

    def Settled(self, script):
        """What `script` returns once the page's layout has stopped changing."""
        previous = self.Script(script)
        for _ in range(50):
            time.sleep(0.1)
            current = self.Script(script)
            if current == previous:
                return current
            previous = current
        raise AssertionError("the page's layout did not settle")

    def Picture(self, width=WIDTH, height=HEIGHT):
        return self.PictureAndCount(width, height)[0]

    def PictureAndCount(self, width=WIDTH, height=HEIGHT):
        """The picture shown, and how many pictures the run has shown with it."""
        picture, count = self.Script(READ_PICTURE, width, height)
        return base64.b64decode(picture), count

    def ExitStatus(self):
        WaitFor("the end of the run",
                     lambda: self.Script("return IntroPage.exitStatus !== null"))
        return self.Script("return IntroPage.exitStatus")

    def StatusText(self):
        return self.Script("return document.getElementById('status').textContent")

    def NativeScrolling(self):
        """A native frame of the scroller: five seconds in, the key comes at ten."""
        return Rgb(self.native[350])

    def CheckScrollerPicture(self):
        picture, shown = self.PictureAndCount()
        self.assertEqual(Region(picture, *LOGO), Region(self.NativeScrolling(), *LOGO),
                         "the logo differs")
        band = Region(picture, 0, BAND_TOP, WIDTH, BAND_TOP + BAND_ROWS)
        self.assertTrue(band.strip(b"\0"), "the band is empty")
        frames = [int(os.path.basename(path)[:-4]) for path in self.native
                  if Region(Rgb(path), 0, BAND_TOP, WIDTH, BAND_TOP + BAND_ROWS) == band]
        self.assertTrue(frames, "the band matches no native frame")
        # On time, too: the n-th picture of the run shows the band of the native
        # frame n. A clock whose waits each ended late would show it later.
        self.assertIn(shown, frames, f"{shown} pictures shown with the band of native frames "
                      f"{frames}")

    def test_picture_equals_the_native_frames(self):
        self.Open(self.url)
        self.WaitForScroller()
        self.CheckScrollerPicture()
        # 4:3 on the page, the canvas a whole multiple of the picture.
        box = self.Script("const r = document.getElementById('screen').getBoundingClientRect();"
                          "return [r.width, r.height];")
        self.assertAlmostEqual(box[0] / box[1], 4 / 3, delta=0.01)
        size = self.Script("const s = document.getElementById('screen');"
                           "return [s.width, s.height];")
        self.assertEqual((size[0] % WIDTH, size[1] % HEIGHT), (0, 0))

    def test_keys_end_the_run_with_status_0(self):
        for name, keys, modifier in (("space", (" ",), None), ("ctrl+c", ("c",), CONTROL)):
            with self.subTest(key=name):
                self.Open(self.url)
                self.WaitForScroller()
                self.browser.Keys(*keys, modifier=modifier)
                self.assertEqual(self.ExitStatus(), 0)
                self.assertIn("exit status 0", self.StatusText())
                # The closing fade ran and text mode returned: an empty black screen.
                final = self.Picture(640, 400)
                self.assertEqual(final.strip(b"\0"), b"")

    def test_ctrl_pause_breaks_with_255_and_play_again_restarts(self):
        self.Open(self.url)
        self.WaitForScroller()
        self.browser.Keys(PAUSE, modifier=CONTROL)
        self.assertEqual(self.ExitStatus(), 255)
        self.assertIn("exit status 255", self.StatusText())
        # "^C" at the cursor on the graphics screen, as in the native run's last picture.
        picture = self.Picture()
        echo = Region(Rgb(self.native_break[-1]), 0, 0, 16, 8)
        self.assertTrue(echo.strip(b"\0"), "the native run shows no ^C")
        self.assertEqual(Region(picture, 0, 0, 16, 8), echo)
        self.assertEqual(Region(picture, *LOGO), Region(self.NativeScrolling(), *LOGO))

        shown = self.Script("return IntroPage.frameTimes.length")
        self.browser.Click("again")
        WaitFor("a new run", lambda: self.Script(
            "return IntroPage.exitStatus === null && IntroPage.frameTimes.length > arguments[0]",
            shown + 10))
        self.WaitForScroller()
        self.CheckScrollerPicture()

    def CheckPace(self, seconds):
        """The pictures of the next `seconds` come at the VGA's 70 Hz. Firefox and WebKit
        round performance.now() to whole milliseconds, so only the mean is exact."""
        first = self.Script("return IntroPage.frameTimes.length")
        time.sleep(seconds)
        times = self.Script("return IntroPage.frameTimes.slice(arguments[0])", first)
        intervals = [b - a for a, b in zip(times, times[1:])]
        self.assertGreater(len(intervals), seconds * 1000 / FRAME_INTERVAL_MS * 0.9)
        mean = sum(intervals) / len(intervals)
        self.assertAlmostEqual(mean, FRAME_INTERVAL_MS, delta=0.2)

    def test_pictures_come_at_70_hz(self):
        self.Open(self.url)
        time.sleep(1.0)
        self.CheckPace(3.0)

    def test_after_the_page_was_held_busy_it_keeps_pace_again(self):
        self.Open(self.url)
        self.WaitForScroller()
        # The page's one thread kept for a second, as a slow machine or a debugger
        # would: afterwards time goes on from there, at the same pace and in step.
        self.Script("const end = performance.now() + 1000; while (performance.now() < end) {}")
        time.sleep(0.2)
        self.CheckPace(1.5)
        self.CheckScrollerPicture()

    def test_a_refused_full_screen_is_said_on_the_page(self):
        self.Open(self.url)
        # Asked for by no action of the user's: every engine refuses it.
        self.Script("IntroPage.toggleFullscreen()")
        WaitFor("the refusal on the page", lambda: "refused full screen" in self.StatusText())
        self.assertIsNone(self.Script("return document.fullscreenElement"))
        self.assertIsNone(self.Script("return IntroPage.exitStatus"))

    def test_full_screen_on_the_button_and_alt_enter(self):
        self.Open(self.url)
        full_screen = ("const s = document.getElementById('screen').getBoundingClientRect();"
                       "const f = document.fullscreenElement;"
                       "return [f ? f.id : null, s.left, s.top, s.width, s.height,"
                       "        innerWidth, innerHeight];")
        self.browser.Click("fullscreen")
        WaitFor("full screen", lambda: self.Script(full_screen)[0] == "stage")
        owner, left, top, width, height, screen_width, screen_height = self.Settled(full_screen)
        self.assertEqual(owner, "stage")
        # 4:3 and centred on the screen, as large as fits.
        self.assertAlmostEqual(width / height, 4 / 3, delta=0.01)
        self.assertAlmostEqual(left, (screen_width - width) / 2, delta=1)
        self.assertAlmostEqual(top, (screen_height - height) / 2, delta=1)
        self.assertTrue(abs(width - screen_width) <= 1 or abs(height - screen_height) <= 1)
        self.browser.Keys(ENTER, modifier=ALT)
        WaitFor("the page again", lambda: self.Script(full_screen)[0] is None)
        self.browser.Keys(ENTER, modifier=ALT)
        WaitFor("full screen again", lambda: self.Script(full_screen)[0] == "stage")
        # Alt+Enter stays with the page: the intro did not see a key.
        self.assertIsNone(self.Script("return IntroPage.exitStatus"))

    def Framed(self, width, height, sandbox=None):
        """Opens the page in a frame of `width` x `height` CSS pixels: the viewport's
        exact size in every engine. `sandbox`: the frame's sandbox attribute."""
        self.browser.Open(self.server.Url("frame.html"))
        self.Script("const frame = document.getElementById('frame');"
                    "frame.style.width = arguments[0] + 'px';"
                    "frame.style.height = arguments[1] + 'px';"
                    "if (arguments[2] !== null) frame.setAttribute('sandbox', arguments[2]);"
                    "frame.src = 'intro.html';", width, height, sandbox)
        WaitFor("the framed page", lambda: self.Script(
            "const frame = document.getElementById('frame').contentDocument;"
            "return frame.URL.endsWith('intro.html') && frame.readyState === 'complete';"))

    def test_the_picture_stays_visible_and_4_to_3_in_small_windows(self):
        layout = ("const frame = document.getElementById('frame');"
                  "const page = frame.contentDocument.documentElement;"
                  "const r = page.querySelector('#screen').getBoundingClientRect();"
                  "return [r.left, r.top, r.width, r.height, page.clientWidth,"
                  "        frame.clientHeight, page.scrollWidth];")
        for size in ((100, 80), (50, 600), (600, 50), (1024, 100)):
            with self.subTest(viewport=size):
                self.Framed(*size)
                WaitFor("the first picture", lambda: self.Script(
                    "return document.getElementById('frame').contentWindow"
                    ".IntroPage.frameTimes.length"))
                left, top, width, height, page_width, page_height, scroll_width = \
                    self.Settled(layout)
                self.assertLessEqual(scroll_width, page_width, "the page runs off sideways")
                self.assertGreater(min(width, height), 0, "no picture")
                self.assertLessEqual(abs(width * 3 - height * 4), 4, "not 4:3")
                self.assertGreaterEqual(left, 0)
                self.assertGreaterEqual(top, 0)
                self.assertLessEqual(left + width, page_width)
                self.assertLessEqual(top + height, page_height, "the picture is cut off")
                self.assertGreaterEqual(max(width / page_width, height / page_height), 0.4,
                                        "the picture is a small part of the window")
                self.assertEqual(self.Script("return document.getElementById('frame')"
                                             ".contentWindow.PageErrors"), [])

    def test_without_javascript_the_page_says_so(self):
        shown = "return document.getElementById('frame').contentDocument.body.innerText"
        self.Framed(640, 480, sandbox="allow-same-origin")
        text = self.Script(shown)
        self.assertIn("allow JavaScript", text)
        for unusable in ("Loading", "Full screen", "Play again"):
            self.assertNotIn(unusable, text)
        self.Framed(640, 480)
        self.assertNotIn("allow JavaScript", self.Script(shown))

    def test_asks_the_server_for_the_page_alone(self):
        # A server of its own: a new origin, of which the browser remembers nothing.
        server = PageServer(self.served)
        try:
            self.Open(server.Url("intro.html"))
            time.sleep(1.0)
            self.assertEqual(server.requests, ["/intro.html"])
        finally:
            server.stop()

    def test_plays_from_a_file_address(self):
        self.Open("file://" + os.path.join(self.served, "intro.html"))
        self.WaitForScroller()
        self.CheckScrollerPicture()


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    ENGINE, INTRO, PAGE = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
