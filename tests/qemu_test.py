#!/usr/bin/python3
"""intro.com and its test programs in QEMU, a PC whose BIOS (SeaBIOS) and VGA
nobody here wrote, judged against the stand-in PC: the pictures at the DAC's 6
bits, the exit status and state after a key, a real Ctrl-Break through the
BIOS's keyboard interrupt in the scroller and in the closing fade, the timing,
the lowest layer's own cases and the ROM font. The programs run from the loader
floppy of tests/qemu_loader.asm, each between two runs of probe.com; the
loader's refusal of a DOS call it lacks is checked too.

Usage: qemu_test.py DOS_BUILD_DIR STAND_IN_INTRO STAND_IN_FONT_DUMP [TEST...]

As dosbox_test.py. Needs qemu-system-x86, seabios, nasm and python3-pil.
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

import dos_reference
import qemu_harness
from common import WaitFor
from dos_reference import CELL, Band, BandHasText, Probe
from loader_floppy import LoaderChecks, Program

DOS_BUILD = None
STAND_IN = None
STAND_IN_FONT_DUMP = None
STAND_IN_PICTURES = None
HALF_A_SECOND = 35  # frames at the VGA's 70 Hz


def Path(name):
    return os.path.join(DOS_BUILD, name)


def Probed(name, to_screen=True, **options):
    """A run of `name` between two runs of probe.com; `options` as QemuRun's."""
    probe = Program(Path("probe.com"))
    return qemu_harness.QemuRun([probe, Program(Path(name), to_screen), probe], **options)


class QemuTest(unittest.TestCase, dos_reference.DosChecks, LoaderChecks):
    def StandInPictures(self):
        # QEMU widens the DAC's values otherwise than the stand-in: at 6 bits.
        global STAND_IN_PICTURES
        if STAND_IN_PICTURES is None:
            STAND_IN_PICTURES = dos_reference.StandIn(STAND_IN, depth=lambda value: value >> 2)
        return STAND_IN_PICTURES

    def ScrollerPicture(self, run, after=0, timeout=20):
        """The first picture of the scroller whose band is that of a stand-in frame
        later than frame `after`: the text in the band, each row in its place.
        Pictures of other moments are passed by, such as one taken halfway through
        the video BIOS's change to mode 0x13 or while the band moves; when none
        comes, the last is judged against the stand-in's."""
        run.WaitForStart("intro.com")
        stand_in = self.StandInPictures()
        deadline = time.monotonic() + timeout
        while True:
            picture = run.Picture()
            if picture.size == (dos_reference.WIDTH, dos_reference.HEIGHT) and \
                    BandHasText(picture) and stand_in.frame_of_band.get(Band(picture), 0) > after:
                return picture
            if time.monotonic() > deadline:
                self.AssertLikeStandIn(picture)
                self.fail(f"no picture of the scroller after stand-in frame {after} "
                          f"in {timeout} s")
            time.sleep(0.1)


class KeyEndsTheIntro(QemuTest):
    def test_pictures_then_status_0_and_text_mode_after_each_key(self):
        # Ctrl-C is an ordinary key (SeaBIOS stores 2E03h); F1 an extended one.
        for key in ("space", "F1", "ctrl+c"):
            with self.subTest(key=key), Probed("intro.com") as run:
                first = self.AssertLikeStandIn(self.ScrollerPicture(run))
                # Half a second later on the PC's clock, the band has moved on.
                self.AssertLikeStandIn(self.ScrollerPicture(run, after=first + HALF_A_SECOND))
                run.Key(key)
                before, after, output = self.AssertRan(run.Finish(), "intro.com", 0)
                self.assertEqual(output, b"")
                self.AssertEndedByKey(before, after)


class BreakKey(QemuTest):
    """Ctrl+Pause on the emulated keyboard: SeaBIOS empties the buffer, stores key
    0000h, sets bit 7 of 0040:0071 and calls int 1Bh, as a PC's BIOS does."""

    # Space, Ctrl and Pause this far apart on the PC's clock: the break comes 320 ms
    # after Space, long after the intro took the key (at the next retrace) and
    # halfway through the fade's 64 steps of 10 ms.
    FADE_KEYS_APART_MS = 160

    def test_in_the_scroller_status_255_and_caret_c_on_the_graphics_screen(self):
        with Probed("intro.com", hold=True) as run:
            self.ScrollerPicture(run)
            run.Key("ctrl+break")
            run.WaitForEnd()
            picture = run.Picture()
            before, after, output = self.AssertRan(run.Finish(), "intro.com", 255)
        self.assertEqual(output, b"^C\r\n")
        self.AssertEndedByBreak(before, after, "13")
        self.AssertBreakPictureLikeStandIn(picture)

    def test_in_the_closing_fade_status_255_after_text_mode_and_caret_c(self):
        with Probed("intro.com") as run:
            self.ScrollerPicture(run)
            run.Key("space", "ctrl+break", apart_ms=self.FADE_KEYS_APART_MS)
            before, after, output = self.AssertRan(run.Finish(), "intro.com", 255)
        self.assertEqual(output, b"^C\r\n")
        self.AssertEndedByBreak(before, after, "03")


class Timing(QemuTest):
    """introtim.com measures on timer channel 0 and the BIOS clock; QEMU runs both,
    and the VGA's retrace, on its clock counted in instructions, which a busy host
    does not disturb."""

    def test_flash_scroller_and_fade(self):
        with Probed("introtim.com", to_screen=False) as run:
            _, after, output = self.AssertRan(run.Finish(timeout=40), "introtim.com", 0)
        self.assertEqual(Probe(after)["mode"], "03")
        self.AssertTimes(dos_reference.Times(output.decode()))


class LowestLayer(QemuTest):
    def test_memory_moves_keys_and_long_waits(self):
        with Probed("layers.com", to_screen=False) as run:
            _, after, output = self.AssertRan(run.Finish(), "layers.com", 0)
        report = output.decode()
        self.assertNotIn("FAIL", report)
        self.assertIn("ok   an E0h key from a BIOS that passes it on", report)
        self.assertEqual(Probe(after)["mode"], "03")


class RomFont(QemuTest):
    def test_the_stand_ins_font_is_seabioss_glyph_for_glyph(self):
        with qemu_harness.QemuRun([Program(Path("romfont.com"))]) as run:
            (font,) = run.Finish()
        self.assertEqual(font.status, 0)
        stand_in = subprocess.run([STAND_IN_FONT_DUMP], check=True, capture_output=True,
                                  timeout=30).stdout
        self.assertEqual(len(font.output), 128 * CELL)
        differing = [code for code in range(128)
                     if font.output[code * CELL:(code + 1) * CELL] !=
                     stand_in[code * CELL:(code + 1) * CELL]]
        self.assertEqual(differing, [], "codes whose glyphs differ")


class Unpacker(QemuTest):
    """intro.com is packed: its unpacker must hand the plain image over as DOS
    would have loaded it, or end as DOS does when the memory is too small."""

    def test_at_the_jump_to_0x100_memory_is_the_plain_image_and_registers_doss(self):
        with open(Path("intro_plain.com"), "rb") as file:
            plain = file.read()
        probe = Program(Path("probe.com"))
        packed = Program(Path("intro.com"), to_screen=True, dump_at_entry=len(plain))
        with qemu_harness.QemuRun([probe, packed, probe]) as run:
            dumped = len("memory ") + 2 * len(plain)
            WaitFor("the jump to 0x100",
                    lambda: any(line.startswith("memory ") and len(line) == dumped
                                for line in run.LogText().splitlines()), 60)
            run.Key("space")
            runs = run.Finish()
        self.AssertRan(runs, "intro.com", 0)
        self.assertEqual(runs[1].memory, plain)
        entry = runs[1].entry
        # As the loader starts a program: AX = BX = DX = SI = DI = BP = 0,
        # CX = 00FFh, SP = FFFEh, interrupts on and the direction flag clear
        # (the trap flag is the loader's single steps).
        self.assertEqual({name: value for name, value in entry.items() if name != "FLAGS"},
                         {"AX": 0, "CX": 0x00FF, "DX": 0, "BX": 0, "SP": 0xFFFE, "BP": 0,
                          "SI": 0, "DI": 0})
        self.assertEqual(entry["FLAGS"] & ~0x0100, 0x0202)

    def test_in_too_little_memory_a_message_and_status_8(self):
        probe = Program(Path("probe.com"))
        small = Program(Path("intro.com"), small_memory=True)
        with qemu_harness.QemuRun([probe, small, probe]) as run:
            runs = run.Finish()
        _, after, output = self.AssertRan(runs, "intro.com", 8)
        self.assertEqual(output, b"Out of memory\r\n")
        self.assertEqual(Probe(after)["mode"], "03")


class Loader(QemuTest):
    # Function 30h (DOS's version), which the loader lacks, then 4Ch with status 7.
    VERSION_CALL = "org 0x100\nmov ax, 0x3000\nint 0x21\nmov ax, 0x4C07\nint 0x21\n"

    def test_a_dos_call_it_lacks_is_refused_named_and_the_program_goes_on(self):
        with tempfile.TemporaryDirectory() as directory:
            source = os.path.join(directory, "version.asm")
            program = os.path.join(directory, "version.com")
            with open(source, "w") as file:
                file.write(self.VERSION_CALL)
            subprocess.run(["nasm", "-f", "bin", "-o", program, source], check=True, timeout=30)
            with qemu_harness.QemuRun([Program(program)]) as run:
                with self.assertRaisesRegex(AssertionError, "refused 21 AX=3000"):
                    run.Finish()
                self.assertEqual(run.qemu.returncode, (1 << 1) | 1, "the loader's status 1")
                self.assertIn("exit 07", run.LogText())


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    DOS_BUILD, STAND_IN, STAND_IN_FONT_DUMP = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
