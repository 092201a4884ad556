#!/usr/bin/python3
"""The one-file page intro.html in a real browser: Debian's Chromium, headless, driven
through chromium-driver with selenium. The page comes from a server of the test's
own on 127.0.0.1 (and once from a file:// address); its canvas is compared with
the frames of a native headless run, its keys and break key end the run with the
right status, and its pictures come at the VGA's 70 Hz.

Usage: web_page_test.py PATH_TO_INTRO PATH_TO_INTRO_HTML

Needs chromium, chromium-driver, python3-selenium and python3-pil. A missing page,
browser or driver fails the test with a message that says what is missing.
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

from web_browser import CHROMEDRIVER, CHROMIUM, PageServer, StartBrowser

INTRO = None
PAGE = None

WIDTH, HEIGHT = 320, 200
LOGO = (21, 35, 309, 137)  # left, top, right, bottom (exclusive) in mode 0x13
BAND_TOP, BAND_ROWS = 185, 8
SCROLLER_WAIT = 2.5  # seconds: flash and logo are done, text has entered the band
FRAME_INTERVAL_MS = 449 * 800 / 25175  # 14.268 ms: 449 lines of 800 dots at 25.175 MHz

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


def Need(path, package):
    if not os.path.exists(path):
        raise AssertionError(f"{path} is missing: install Debian's {package}")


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
        Need(CHROMIUM, "chromium")
        Need(CHROMEDRIVER, "chromium-driver")
        try:
            import selenium  # noqa: F401
        except ImportError as error:
            raise AssertionError("selenium is missing: install Debian's python3-selenium") \
                from error
        cls.scratch = tempfile.mkdtemp(prefix="web_page_test.")
        served = os.path.join(cls.scratch, "served")
        os.mkdir(served)
        shutil.copy(PAGE, os.path.join(served, "intro.html"))
        cls.server = PageServer(served)
        cls.native = NativeRun("10s:space", 0, os.path.join(cls.scratch, "space"))
        cls.native_break = NativeRun("3s:ctrl+break", 255, os.path.join(cls.scratch, "break"))
        cls.browser = StartBrowser(os.path.join(cls.scratch, "profile"))

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.stop()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def Open(self, url):
        self.browser.get(url)
        self.WaitFor("the first picture", lambda: self.Script("return IntroPage.frameTimes.length"))

    def Script(self, script, *args):
        return self.browser.execute_script(script, *args)

    def WaitFor(self, what, probe, timeout=15.0):
        deadline = time.monotonic() + timeout
        while True:
            value = probe()
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}")
            time.sleep(0.05)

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

    def Keys(self, *keys, modifier=None):
        from selenium.webdriver.common.action_chains import ActionChains
        actions = ActionChains(self.browser)
        if modifier:
            actions.key_down(modifier)
        for key in keys:
            actions.send_keys(key)
        if modifier:
            actions.key_up(modifier)
        actions.perform()

    def ExitStatus(self):
        self.WaitFor("the end of the run",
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
        self.Open(self.server.url)
        time.sleep(SCROLLER_WAIT)
        self.CheckScrollerPicture()
        # 4:3 on the page, the canvas a whole multiple of the picture.
        box = self.Script("const r = document.getElementById('screen').getBoundingClientRect();"
                          "return [r.width, r.height];")
        self.assertAlmostEqual(box[0] / box[1], 4 / 3, delta=0.01)
        size = self.Script("const s = document.getElementById('screen');"
                           "return [s.width, s.height];")
        self.assertEqual((size[0] % WIDTH, size[1] % HEIGHT), (0, 0))

    def test_keys_end_the_run_with_status_0(self):
        from selenium.webdriver.common.keys import Keys
        for name, keys, modifier in (("space", (" ",), None), ("ctrl+c", ("c",), Keys.CONTROL)):
            with self.subTest(key=name):
                self.Open(self.server.url)
                time.sleep(SCROLLER_WAIT)
                self.Keys(*keys, modifier=modifier)
                self.assertEqual(self.ExitStatus(), 0)
                self.assertIn("exit status 0", self.StatusText())
                # The closing fade ran and text mode returned: an empty black screen.
                final = self.Picture(640, 400)
                self.assertEqual(final.strip(b"\0"), b"")

    def test_ctrl_pause_breaks_with_255_and_play_again_restarts(self):
        from selenium.webdriver.common.keys import Keys
        self.Open(self.server.url)
        time.sleep(SCROLLER_WAIT)
        self.Keys(Keys.PAUSE, modifier=Keys.CONTROL)
        self.assertEqual(self.ExitStatus(), 255)
        self.assertIn("exit status 255", self.StatusText())
        # "^C" at the cursor on the graphics screen, as in the native run's last picture.
        picture = self.Picture()
        echo = Region(Rgb(self.native_break[-1]), 0, 0, 16, 8)
        self.assertTrue(echo.strip(b"\0"), "the native run shows no ^C")
        self.assertEqual(Region(picture, 0, 0, 16, 8), echo)
        self.assertEqual(Region(picture, *LOGO), Region(self.NativeScrolling(), *LOGO))

        shown = self.Script("return IntroPage.frameTimes.length")
        self.browser.find_element("id", "again").click()
        self.WaitFor("a new run", lambda: self.Script(
            "return IntroPage.exitStatus === null && IntroPage.frameTimes.length > arguments[0]",
            shown + 10))
        time.sleep(SCROLLER_WAIT)
        self.CheckScrollerPicture()

    def test_pictures_come_at_70_hz(self):
        self.Open(self.server.url)
        time.sleep(1.0)
        first = self.Script("return IntroPage.frameTimes.length")
        time.sleep(3.0)
        times = self.Script("return IntroPage.frameTimes.slice(arguments[0])", first)
        intervals = [b - a for a, b in zip(times, times[1:])]
        self.assertGreater(len(intervals), 150)
        mean = sum(intervals) / len(intervals)
        self.assertAlmostEqual(mean, FRAME_INTERVAL_MS, delta=0.2)

    def test_full_screen_on_the_button_and_alt_enter(self):
        from selenium.webdriver.common.keys import Keys
        self.Open(self.server.url)
        full_screen = ("const s = document.getElementById('screen').getBoundingClientRect();"
                       "const f = document.fullscreenElement;"
                       "return [f ? f.id : null, s.left, s.top, s.width, s.height,"
                       "        innerWidth, innerHeight];")
        self.browser.find_element("id", "fullscreen").click()
        self.WaitFor("full screen", lambda: self.Script(full_screen)[0] == "stage")
        owner, left, top, width, height, screen_width, screen_height = self.Settled(full_screen)
        self.assertEqual(owner, "stage")
        # 4:3 and centred on the screen, as large as fits.
        self.assertAlmostEqual(width / height, 4 / 3, delta=0.01)
        self.assertAlmostEqual(left, (screen_width - width) / 2, delta=1)
        self.assertAlmostEqual(top, (screen_height - height) / 2, delta=1)
        self.assertTrue(abs(width - screen_width) <= 1 or abs(height - screen_height) <= 1)
        self.Keys(Keys.ENTER, modifier=Keys.ALT)
        self.WaitFor("the page again", lambda: self.Script(full_screen)[0] is None)
        self.Keys(Keys.ENTER, modifier=Keys.ALT)
        self.WaitFor("full screen again", lambda: self.Script(full_screen)[0] == "stage")
        # Alt+Enter stays with the page: the intro did not see a key.
        self.assertIsNone(self.Script("return IntroPage.exitStatus"))

    def test_plays_from_a_file_address(self):
        self.Open("file://" + os.path.abspath(PAGE))
        time.sleep(SCROLLER_WAIT)
        self.CheckScrollerPicture()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    INTRO, PAGE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
