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
import time
import unittest

import dosbox_harness
from dos_reference import CELL, HEIGHT, WIDTH, BandHasText, Probe
import dos_reference

DOS_BUILD = None
STAND_IN = None
STAND_IN_FONT_DUMP = None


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


STAND_IN_PICTURES = None


class DosBoxTest(unittest.TestCase, dos_reference.DosChecks):
    def StandInPictures(self):
        # DOSBox widens the DAC's values as the stand-in does: compared at 8 bits.
        global STAND_IN_PICTURES
        if STAND_IN_PICTURES is None:
            STAND_IN_PICTURES = dos_reference.StandIn(STAND_IN)
        return STAND_IN_PICTURES

    def ScrollerPicture(self, run, timeout=30):
        """The first capture in which the text has entered the band, once DOSBox
        shows mode 0x13 (intro.com's unpacker runs in text mode before it). A
        capture of text mode is one from before the mode switch: not yet the
        scroller."""
        run.WaitForFile("BEFORE.TXT")
        run.WaitForWindowSize(WIDTH, HEIGHT)
        deadline = time.monotonic() + timeout
        sizes = set()
        while time.monotonic() < deadline:
            picture = run.Capture()
            sizes.add(picture.size)
            if picture.size == (WIDTH, HEIGHT) and BandHasText(picture):
                return picture
            time.sleep(0.3)
        raise AssertionError(f"the scroller did not start; captures of {sorted(sizes)}")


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
                self.AssertEndedByKey(before, after)


class BreakKey(DosBoxTest):
    def test_before_the_key_status_255_and_caret_c_on_the_graphics_screen(self):
        with Run("introbrk.com") as run:
            status, before, after = run.Finish()
            picture = Picture(run)
        self.assertEqual(status, 255)
        # The program ends in mode 0x13; the line below "^C" holds DOS's prompt.
        self.AssertEndedByBreak(before, after, "13")
        self.AssertBreakPictureLikeStandIn(picture)

    def test_in_the_fade_status_255_after_text_mode_and_caret_c(self):
        with Run("introbrf.com") as run:
            self.ScrollerPicture(run)
            run.Key("space")
            status, before, after = run.Finish()
        self.assertEqual(status, 255)
        self.AssertEndedByBreak(before, after, "03")


class Timing(DosBoxTest):
    """introtim.com measures on timer channel 0 and the BIOS clock, which DOSBox runs
    on emulated time: at fixed cycles a busy host slows the run but not these."""

    def test_flash_scroller_and_fade(self):
        with Run("introtim.com", output="TIMES.TXT") as run:
            status, _, after = run.Finish()
            times = dos_reference.Times(run.Read("TIMES.TXT"))
        self.assertEqual(status, 0)
        self.assertEqual(Probe(after)["mode"], "03")
        # The fade's 1,024 port writes a step cost emulated time in DOSBox (on the
        # stand-in they take none): at 20,000 cycles a millisecond well under 4 ms.
        self.AssertTimes(times)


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
