#!/usr/bin/python3
"""An .apng recording as a browser shows it: Debian's Chromium, headless, decodes
it frame by frame with its own image decoder (ImageDecoder, which composes
each frame as the page would show it), and every frame must be opaque and the
picture of the native run's --frames at its retrace, with a delay of one
refresh period to the millisecond.

Usage: apng_browser_test.py PATH_TO_INTRO

Needs chromium, chromium-driver and python3-selenium. A missing browser or
driver fails the test with a message that says what is missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from web_browser import PageServer, StartBrowser

INTRO = None

# Decodes run.apng with ImageDecoder and each frames/NNNNNN.png with the
# browser's PNG decoder; for each frame: its pixels that are not opaque, those
# that differ from the frame file's, whether the frame file is 320 x 200, and
# the frame's duration in microseconds.
COMPARE_FRAMES = """
const [count, done] = [arguments[0], arguments[arguments.length - 1]];
(async () => {
  const canvas = new OffscreenCanvas(320, 200);
  const context = canvas.getContext('2d', {willReadFrequently: true});
  const pixels = (image) => {
    context.clearRect(0, 0, 320, 200);
    context.drawImage(image, 0, 0);
    return context.getImageData(0, 0, 320, 200).data;
  };
  const bytes = await (await fetch('run.apng')).arrayBuffer();
  const decoder = new ImageDecoder({data: bytes, type: 'image/png'});
  await decoder.tracks.ready;
  const track = decoder.tracks.selectedTrack;
  const results = [];
  for (let i = 0; i < track.frameCount; ++i) {
    const frame = (await decoder.decode({frameIndex: i})).image;
    const duration = frame.duration;
    const shown = pixels(frame);
    frame.close();
    const name = String(i + 1).padStart(6, '0') + '.png';
    const file = await createImageBitmap(await (await fetch('frames/' + name)).blob());
    const sized = file.width === 320 && file.height === 200;
    const expected = pixels(file);
    let seeThrough = 0, wrong = 0;
    for (let at = 0; at < shown.length; at += 4) {
      if (shown[at + 3] !== 255) ++seeThrough;
      if (sized && (shown[at] !== expected[at] || shown[at + 1] !== expected[at + 1] ||
                    shown[at + 2] !== expected[at + 2])) {
        ++wrong;
      }
    }
    results.push([seeThrough, wrong, sized, duration]);
  }
  const repetitions = track.repetitionCount === Infinity ? 'forever' : track.repetitionCount;
  return [track.frameCount, repetitions, results];
})().then(done, (error) => done('error: ' + error));
"""


class ApngInBrowserTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="apng_browser_test.")
        self.served = os.path.join(self.scratch, "served")
        os.mkdir(self.served)
        with open(os.path.join(self.served, "intro.html"), "w") as page:
            page.write("<!DOCTYPE html><title>frames</title>")
        self.server = PageServer(self.served)
        # A missing browser, driver or selenium fails here, naming the package.
        self.browser = StartBrowser("chromium", os.path.join(self.scratch, "profile"))
        # Decoding every frame takes longer than a page's script may.
        self.driver = self.browser.driver
        self.driver.set_script_timeout(120)

    def tearDown(self):
        self.browser.Quit()
        self.server.stop()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def test_every_frame_is_opaque_and_the_runs_picture(self):
        # The flash, the logo and the scroller: frames of every size of rectangle.
        subprocess.run([INTRO, "--headless", "--until", "3s", "--quiet", "--record",
                        os.path.join(self.served, "run.apng"), "--frames",
                        os.path.join(self.served, "frames")], check=True, timeout=120)
        frame_files = len(os.listdir(os.path.join(self.served, "frames")))
        self.browser.Open(self.server.Url("intro.html"))
        result = self.driver.execute_async_script(COMPARE_FRAMES, frame_files)
        self.assertIsInstance(result, list, result)
        count, repetitions, frames = result
        self.assertEqual(count, frame_files)
        self.assertEqual(repetitions, "forever")
        compared = 0
        for number, (see_through, wrong, sized, duration) in enumerate(frames, start=1):
            self.assertEqual(see_through, 0, f"frame {number}: pixels not opaque")
            self.assertEqual(wrong, 0, f"frame {number}: pixels unlike the run's")
            self.assertIn(duration, (14000, 15000), f"frame {number}")
            compared += sized
        # Only the text screen's frames, if any, are of another size.
        self.assertGreater(compared, count - 5)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    INTRO = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
