#!/usr/bin/python3
"""com_pack, the DOS build's packer, as the build runs it: a plain image with a
logo picture packs into a file that starts with the unpacker and is smaller;
an image it cannot lay out, a symbol table without the picture and a missing
input each fail with one line naming the reason, and leave no output behind.

Usage: com_pack_test.py COM_PACK
"""

import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest

COM_PACK = None
LOGO_BYTES = 288 * 102
RUN_AT = 0xFC00


def Unpacker(size=240):
    """An unpacker as com_pack reads it: a jump, the header's run_at and size."""
    body = bytearray(b"\x90" * size)
    body[0:2] = b"\xEB\x12"
    body[2:6] = struct.pack("<HH", RUN_AT, size)
    return bytes(body)


def Image(before, after, seed=1):
    generator = random.Random(seed)
    code = bytes(generator.randrange(40) for _ in range(before))
    logo = bytes((x // 9 * 16 + y % 16 + 1) & 0xFF for y in range(102) for x in range(288))
    return code + logo + bytes(generator.randrange(40) for _ in range(after))


class ComPack(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.directory = tmp.name
        self.output = os.path.join(self.directory, "intro.com")

    def Write(self, name, data):
        path = os.path.join(self.directory, name)
        with open(path, "wb" if isinstance(data, bytes) else "w") as file:
            file.write(data)
        return path

    def Pack(self, image, symbols, unpacker=None):
        arguments = [COM_PACK, self.Write("unpacker.bin", unpacker or Unpacker()),
                     self.Write("plain.com", image), self.Write("plain.symbols", symbols),
                     self.output]
        return subprocess.run(arguments, capture_output=True, text=True, timeout=60)

    @staticmethod
    def Symbols(address, size=LOGO_BYTES):
        return f"00000100 00000020 T ComStart\n{address:08x} {size:08x} r LogoPicture\n"

    def test_a_program_packs_behind_the_unpacker(self):
        image = Image(2000, 300)
        result = self.Pack(image, self.Symbols(0x100 + 2000))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.output, "rb") as file:
            packed = file.read()
        self.assertEqual(packed[:2], b"\xEB\x12")
        self.assertLess(len(packed), len(image) // 2)

    def test_what_cannot_be_packed_fails_by_name_and_writes_nothing(self):
        self.Write("intro.com", b"an older file")
        generator = random.Random(2)
        cases = [
            ("an image too big to lay out", Image(1000, 0) + generator.randbytes(32000),
             self.Symbols(0x100 + 1000), None, "does not fit"),
            ("no logo picture in the symbols", Image(100, 100), "00000100 00000020 T ComStart\n",
             None, "no LogoPicture"),
            ("a logo picture of another size", Image(100, 100), self.Symbols(0x164, 1000), None,
             "no LogoPicture"),
            ("an unpacker without its header", Image(100, 100), self.Symbols(0x164), b"\xEB\x00",
             "header"),
        ]
        for name, image, symbols, unpacker, reason in cases:
            with self.subTest(name):
                result = self.Pack(image, symbols, unpacker)
                self.assertEqual(result.returncode, 1)
                self.assertIn(reason, result.stderr)
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertFalse(os.path.exists(self.output))

    def test_an_input_that_cannot_be_read_fails(self):
        result = subprocess.run([COM_PACK, os.path.join(self.directory, "missing.bin"),
                                 self.Write("plain.com", Image(10, 10)),
                                 self.Write("plain.symbols", self.Symbols(0x10A)), self.output],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertIn("missing.bin: cannot be read", result.stderr)
        self.assertFalse(os.path.exists(self.output))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    COM_PACK = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2)
