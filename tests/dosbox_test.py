#!/usr/bin/python3
"""intro.com in DOSBox, judged against the stand-in PC: the pictures pixel for pixel,
the exit status and text mode after a key, the break key, the timing on DOSBox's
own clock, the lowest layer's own cases, and the ROM font.

Usage: dosbox_test.py DOS_BUILD_DIR STAND_IN_INTRO STAND_IN_FONT_DUMP [TEST...]

DOS_BUILD_DIR holds intro.com, introbrk.com, introbrf.com, introtim.com,
layers.com, romfont.com and probe.com (the dos preset's build folder);
STAND_IN_INTRO is the Linux program, whose headless frames are the reference;
STAND_IN_FONT_DUMP writes the stand-in ROM's font. Needs dosbox, xvfb, xdotool and python3-pil.
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

import dosbox_harness

DOS_BUILD = None
STAND_IN = None
STAND_IN_FONT_DUMP = None
WIDTH, HEIGHT = 320, 200
LOGO = (21, 35, 309, 137)  # left, top, right, bottom: exclusive
BAND_TOP, BAND_ROWS = 185, 8
CELL = 8
BLACK = (0, 0, 0)
# The stand-in's frames span one whole pass of the text (1,984 frames) after the
# band has filled (160 frames), whatever the start-up before the loop.
STAND_IN_KEY = "33s:space"


def Program(name):
    return os.path.join(DOS_BUILD, name)


def Run(name, output=None):
    return dosbox_harness.DosBoxRun(Program(name), Program("probe.com"), output=output)


def Picture(run):
    """The emulated mode 0x13 frame, with the DAC's colours expanded by DOSBox."""
    picture = run.Capture()
    if picture.size != (WIDTH, HEIGHT):
        raise AssertionError(f"a {picture.size} capture: not the 320 x 200 mode 0x13 frame")
    return picture


def Probe(line):
    """probe.com's line: "mode 03 1B F000:FF53 23 0A2C:0110 text 5E074307", the text
    being the first two cells of the text screen, character and attribute."""
    words = line.split()
    return {"mode": words[1], "vectors": words[2:6], "text": bytes.fromhex(words[7])}


def Band(picture):
    return picture.crop((0, BAND_TOP, WIDTH, BAND_TOP + BAND_ROWS)).tobytes()


def Logo(picture):
    return picture.crop(LOGO).tobytes()


def OutsideLogoAndBand(picture):
    """Every pixel that neither the logo nor the scroller draws, with its place."""
    for y in range(HEIGHT):
        for x in range(WIDTH):
            in_logo = LOGO[0] <= x < LOGO[2] and LOGO[1] <= y < LOGO[3]
            if not in_logo and not BAND_TOP <= y < BAND_TOP + BAND_ROWS:
                yield (x, y), picture.getpixel((x, y))


def StandInFrames(directory, *keys):
    """The stand-in's headless frames in RGB, by number; the last is the final picture."""
    arguments = [STAND_IN, "--headless", "--frames", directory]
    for key in keys:
        arguments += ["--key", key]
    subprocess.run(arguments, timeout=120, stdout=subprocess.DEVNULL)
    names = sorted(name for name in os.listdir(directory) if name.endswith(".png"))
    return {int(name[:-4]): os.path.join(directory, name) for name in names}


class StandIn:
    """What the stand-in shows: the logo, and the band of every frame of one pass."""

    def __init__(self):
        with tempfile.TemporaryDirectory() as directory:
            frames = StandInFrames(directory, STAND_IN_KEY)
            self.frame_of_band = {}
            for number, path in frames.items():
                with Image.open(path) as image:
                    picture = image.convert("RGB")
                self.frame_of_band.setdefault(Band(picture), number)
            # Any frame of the loop shows the whole logo.
            with Image.open(frames[max(frames) // 2]) as image:
                self.logo = Logo(image.convert("RGB"))
        with tempfile.TemporaryDirectory() as directory:
            frames = StandInFrames(directory, "3s:ctrl+break")
            with Image.open(frames[max(frames)]) as image:
                self.break_picture = image.convert("RGB")


STAND_IN_PICTURES = None


def StandInPictures():
    global STAND_IN_PICTURES
    if STAND_IN_PICTURES is None:
        STAND_IN_PICTURES = StandIn()
    return STAND_IN_PICTURES


class DosBoxTest(unittest.TestCase):
    def AssertLikeStandIn(self, picture):
        """The logo and the rest equal the stand-in's; returns the stand-in frame whose
        band the picture shows."""
        stand_in = StandInPictures()
        self.assertEqual(Logo(picture), stand_in.logo, "the logo differs from the stand-in's")
        frame = stand_in.frame_of_band.get(Band(picture))
        self.assertIsNotNone(frame, "no stand-in frame of one pass shows this band")
        for place, colour in OutsideLogoAndBand(picture):
            self.assertEqual(colour, BLACK, f"pixel {place} is not colour 0")
        return frame

    def ScrollerPicture(self, run, timeout=30):
        """The first capture in which the text has entered the band."""
        run.WaitForFile("BEFORE.TXT")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            picture = Picture(run)
            band = picture.crop((0, BAND_TOP, WIDTH, BAND_TOP + BAND_ROWS))
            if band.getextrema() != picture.crop((0, 0, WIDTH, 1)).getextrema():
                return picture
            time.sleep(0.3)
        raise AssertionError("the scroller did not start")


class KeyEndsTheIntro(DosBoxTest):
    def test_pictures_then_status_0_and_text_mode_after_each_key(self):
        # Ctrl-C is an ordinary key (DOSBox delivers 2E03h); F1 an extended one.
        for key in ("space", "F1", "ctrl+c"):
            with self.subTest(key=key), Run("intro.com") as run:
                first = self.AssertLikeStandIn(self.ScrollerPicture(run))
                time.sleep(0.5)
                later = self.AssertLikeStandIn(Picture(run))
                self.assertGreater(later, first, "the band did not move on")
                run.Key(key)
                status, before, after = run.Finish()
                self.assertEqual(status, 0)
                self.assertEqual(Probe(after)["mode"], "03")
                self.assertEqual(Probe(after)["text"], b" \x07 \x07", "a cleared text screen")
                self.assertEqual(Probe(after)["vectors"], Probe(before)["vectors"])


class BreakKey(DosBoxTest):
    def test_before_the_key_status_255_and_caret_c_on_the_graphics_screen(self):
        with Run("introbrk.com") as run:
            status, before, after = run.Finish()
            picture = Picture(run)
        self.assertEqual(status, 255)
        # The program ends in mode 0x13; int 1Bh and int 23h are as they were.
        self.assertEqual(Probe(after)["mode"], "13")
        self.assertEqual(Probe(after)["vectors"], Probe(before)["vectors"])
        # "^C" in the top left cells as the stand-in draws it; the line below holds
        # DOS's prompt.
        caret_c = (0, 0, 2 * CELL, CELL)
        self.assertEqual(picture.crop(caret_c).tobytes(),
                         StandInPictures().break_picture.crop(caret_c).tobytes(),
                         "the ^C differs from the stand-in's")
        stand_in = StandInPictures()
        self.assertEqual(Logo(picture), stand_in.logo)
        self.assertIn(Band(picture), stand_in.frame_of_band)

    def test_in_the_fade_status_255_after_text_mode_and_caret_c(self):
        with Run("introbrf.com") as run:
            self.ScrollerPicture(run)
            run.Key("space")
            status, before, after = run.Finish()
        self.assertEqual(status, 255)
        self.assertEqual(Probe(after)["mode"], "03")
        # In the text screen's light grey, as the stand-in writes it.
        self.assertEqual(Probe(after)["text"], b"^\x07C\x07")
        self.assertEqual(Probe(after)["vectors"], Probe(before)["vectors"])


class Timing(DosBoxTest):
    """introtim.com measures on timer channel 0 and the BIOS clock, which DOSBox runs
    on emulated time: at fixed cycles a busy host slows the run but not these."""

    def test_flash_scroller_and_fade(self):
        with Run("introtim.com", output="TIMES.TXT") as run:
            status, _, after = run.Finish()
            times = dict(line.split() for line in run.Read("TIMES.TXT").splitlines())
        self.assertEqual(status, 0)
        self.assertEqual(Probe(after)["mode"], "03")
        times = {name: int(value) for name, value in times.items()}

        # 64 waits of 10 ms, each to within 0.25 ms (int 15h's would take 10.7 ms).
        self.assertGreaterEqual(times["flash_us"], 64 * 9750)
        self.assertLessEqual(times["flash_us"], 64 * 10250)

        # Two pixels a frame at the VGA's 70.086 Hz: 140 pixels a second.
        seconds = times["frames_us"] / 1e6
        self.assertAlmostEqual(2 * times["frames"] / seconds, 140.17, delta=0.5)
        # The BIOS clock (18.2 ticks a second) agrees, to its tick.
        self.assertAlmostEqual(times["frames_ticks"] * 65536 / 1193182, seconds, delta=0.12)

        # The fade's 64 waits, plus its 64 x 1,024 port writes, which cost emulated
        # time in DOSBox (on the stand-in they take none): at 20,000 cycles a
        # millisecond well under 4 ms a step.
        self.assertGreaterEqual(times["fade_us"], 64 * 10000)
        self.assertLessEqual(times["fade_us"], 64 * (10000 + 4000))


class LowestLayer(DosBoxTest):
    def test_memory_moves_keys_and_long_waits(self):
        with Run("layers.com", output="LAYERS.TXT") as run:
            status, _, after = run.Finish()
            report = run.Read("LAYERS.TXT")
        self.assertEqual(status, 0, f"failed cases:\n{report}")
        self.assertNotIn("FAIL", report)
        self.assertEqual(Probe(after)["mode"], "03")


class RomFont(DosBoxTest):
    def test_the_stand_ins_font_is_dosboxs_glyph_for_glyph(self):
        with Run("romfont.com", output="FONT.BIN") as run:
            status, _, _ = run.Finish()
            with open(run.Path("FONT.BIN"), "rb") as file:
                dosbox = file.read()
        self.assertEqual(status, 0)
        stand_in = subprocess.run([STAND_IN_FONT_DUMP], check=True, capture_output=True,
                                  timeout=30).stdout
        self.assertEqual(len(dosbox), 128 * CELL)
        self.assertEqual(len(stand_in), 128 * CELL)
        differing = [code for code in range(128)
                     if dosbox[code * CELL:(code + 1) * CELL] != stand_in[code * CELL:(code + 1) * CELL]]
        self.assertEqual(differing, [], "codes whose glyphs differ")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    DOS_BUILD, STAND_IN, STAND_IN_FONT_DUMP = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
