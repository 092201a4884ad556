"""What the tests of the DOS programs in an emulator (DOSBox, QEMU) judge them by:
the stand-in PC's headless frames, the places of the logo and the band in a
mode 0x13 picture, and probe.com's line.
"""

import os
import subprocess
import tempfile

from PIL import Image

WIDTH, HEIGHT = 320, 200
LOGO = (21, 35, 309, 137)  # left, top, right, bottom: exclusive
BAND_TOP, BAND_ROWS = 185, 8
CELL = 8
BLACK = (0, 0, 0)
CARET_C = (0, 0, 2 * CELL, CELL)  # the cells of "^C" at the top left
# The stand-in's frames span one whole pass of the text (1,984 frames) after the
# band has filled (160 frames), whatever the start-up before the loop.
STAND_IN_KEY = "33s:space"


def Probe(line):
    """probe.com's line, "mode 03 1B F000:FF53 23 0A2C:0110 text 5E074307 key 0
    cursor 01 00": the text being the first two cells of the text screen,
    character and attribute; key whether a key waits; the cursor's row and column."""
    words = line.split()
    return {"mode": words[1], "vectors": words[2:6], "text": bytes.fromhex(words[7]),
            "key_waiting": words[9] == "1", "cursor": (int(words[11], 16), int(words[12], 16))}


def Times(text):
    """introtim.com's report, one "name value" a line, as a dict of numbers."""
    return {name: int(value) for name, value in (line.split() for line in text.splitlines())}


def Band(picture):
    return picture.crop((0, BAND_TOP, WIDTH, BAND_TOP + BAND_ROWS)).tobytes()


def Logo(picture):
    return picture.crop(LOGO).tobytes()


def Differences(picture, reference, box):
    """The places in `box` where the two pictures differ, and the two colours."""
    left, top, right, bottom = box
    return [((x, y), picture.getpixel((x, y)), reference.getpixel((x, y)))
            for y in range(top, bottom) for x in range(left, right)
            if picture.getpixel((x, y)) != reference.getpixel((x, y))]


def CaretC(picture):
    return picture.crop(CARET_C).tobytes()


def BandHasText(picture):
    """The text has entered the band: it holds a colour that the top row lacks."""
    band = picture.crop((0, BAND_TOP, WIDTH, BAND_TOP + BAND_ROWS))
    return band.getextrema() != picture.crop((0, 0, WIDTH, 1)).getextrema()


def OutsideLogoAndBand(picture):
    """Every pixel that neither the logo nor the scroller draws, with its place."""
    for y in range(HEIGHT):
        for x in range(WIDTH):
            in_logo = LOGO[0] <= x < LOGO[2] and LOGO[1] <= y < LOGO[3]
            if not in_logo and not BAND_TOP <= y < BAND_TOP + BAND_ROWS:
                yield (x, y), picture.getpixel((x, y))


def StandInFrames(stand_in, directory, *keys):
    """The stand-in's headless frames, by number; the last is the final picture."""
    arguments = [stand_in, "--headless", "--frames", directory]
    for key in keys:
        arguments += ["--key", key]
    subprocess.run(arguments, timeout=120, stdout=subprocess.DEVNULL)
    names = sorted(name for name in os.listdir(directory) if name.endswith(".png"))
    return {int(name[:-4]): os.path.join(directory, name) for name in names}


class StandIn:
    """What the stand-in shows: the logo, the band of every frame of one pass, and
    the picture after Ctrl-Break in the scroller; in RGB, each value passed through
    `depth` (as the emulator's pictures are)."""

    def __init__(self, stand_in, depth=lambda value: value):
        def Open(path):
            with Image.open(path) as image:
                return image.convert("RGB").point(depth)

        with tempfile.TemporaryDirectory() as directory:
            frames = StandInFrames(stand_in, directory, STAND_IN_KEY)
            self.frame_of_band = {}
            for number, path in frames.items():
                self.frame_of_band.setdefault(Band(Open(path)), number)
            # Any frame of the loop shows the whole logo.
            self.loop_picture = Open(frames[max(frames) // 2])
            self.logo = Logo(self.loop_picture)
        with tempfile.TemporaryDirectory() as directory:
            frames = StandInFrames(stand_in, directory, "3s:ctrl+break")
            self.break_picture = Open(frames[max(frames)])


class DosChecks:
    """A unittest.TestCase mixin; `StandInPictures()` gives the StandIn to compare with."""

    def AssertEndedByKey(self, before, after):
        """probe.com's lines before and after a run that a key ended: text mode, a
        cleared screen with the cursor at its top, both vectors as before, no key left."""
        before, after = Probe(before), Probe(after)
        self.assertEqual(after["mode"], "03")
        self.assertEqual(after["text"], b" \x07 \x07", "a cleared text screen")
        self.assertEqual(after["cursor"], (0, 0))
        self.assertEqual(after["vectors"], before["vectors"])
        self.assertFalse(after["key_waiting"], "a key is left in the buffer")

    def AssertEndedByBreak(self, before, after, mode):
        """probe.com's lines before and after a run that Ctrl-Break ended in `mode`
        ("03" or "13"): "^C" CR LF written, so the cursor at the second row's start;
        the buffer emptied; both vectors as before. In text mode "^C" in the text
        screen's light grey, as the stand-in writes it."""
        before, after = Probe(before), Probe(after)
        self.assertEqual(after["mode"], mode)
        if mode == "03":
            self.assertEqual(after["text"], b"^\x07C\x07")
        self.assertEqual(after["cursor"], (1, 0), "not after \"^C\" CR LF")
        self.assertEqual(after["vectors"], before["vectors"])
        self.assertFalse(after["key_waiting"], "the keyboard buffer was not emptied")

    def AssertTimes(self, times):
        """introtim.com's figures (name: value), as the stand-in's timing has them."""
        # 64 waits of 10 ms, each to within 0.25 ms (int 15h's would take 10.7 ms).
        self.assertGreaterEqual(times["flash_us"], 64 * 9750)
        self.assertLessEqual(times["flash_us"], 64 * 10250)

        # Two pixels a frame at the VGA's 70.086 Hz: 140 pixels a second.
        seconds = times["frames_us"] / 1e6
        self.assertAlmostEqual(2 * times["frames"] / seconds, 140.17, delta=0.5)
        # The BIOS clock (18.2 ticks a second) agrees, to its tick.
        self.assertAlmostEqual(times["frames_ticks"] * 65536 / 1193182, seconds, delta=0.12)

        # The fade's 64 waits of 10 ms, and the time its 64 x 1,024 port writes take
        # on an emulated PC: up to 4 ms a step.
        self.assertGreaterEqual(times["fade_us"], 64 * 10000)
        self.assertLessEqual(times["fade_us"], 64 * (10000 + 4000))

    def AssertLikeStandIn(self, picture):
        """The logo and the rest equal the stand-in's; returns the stand-in frame whose
        band the picture shows."""
        if picture.size != (WIDTH, HEIGHT):
            raise AssertionError(f"a {picture.size} picture: not the 320 x 200 mode 0x13 frame")
        stand_in = self.StandInPictures()
        if Logo(picture) != stand_in.logo:
            differences = Differences(picture, stand_in.loop_picture, LOGO)
            self.fail(f"the logo differs from the stand-in's in {len(differences)} pixels; "
                      f"the first (place, colour, the stand-in's): {differences[:3]}")
        frame = stand_in.frame_of_band.get(Band(picture))
        self.assertIsNotNone(frame, "no stand-in frame of one pass shows this band")
        for place, colour in OutsideLogoAndBand(picture):
            self.assertEqual(colour, BLACK, f"pixel {place} is not colour 0")
        return frame

    def AssertBreakPictureLikeStandIn(self, picture):
        """After Ctrl-Break in the scroller: "^C" in the top left cells as the stand-in
        draws it, over the logo and a band of one pass."""
        stand_in = self.StandInPictures()
        self.assertEqual(CaretC(picture), CaretC(stand_in.break_picture),
                         "the ^C differs from the stand-in's")
        self.assertEqual(Logo(picture), stand_in.logo)
        self.assertIn(Band(picture), stand_in.frame_of_band)
