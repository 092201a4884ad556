#!/usr/bin/python3
"""dos/check_instructions.sh on small 16-bit objects: each instruction that a 386 or
DOSBox lacks fails the check and is named; 386 code passes, and so does any byte
outside the code section.

Usage: dos_instruction_check_test.py PATH_TO_CHECK_INSTRUCTIONS
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None

LATER_THAN_386 = [
    ("cmovl %eax, %ebx", "cmovl"),
    ("nopw 0x0(%eax,%eax,1)", "nopw"),
    ("nopl (%eax)", "nopl"),
    ("endbr32", "endbr32"),
    ("rdtsc", "rdtsc"),
    ("cpuid", "cpuid"),
    ("bswap %eax", "bswap"),
    ("cmpxchg %ebx, (%esi)", "cmpxchg"),
    ("xadd %eax, %ebx", "xadd"),
    ("ud2", "ud2"),
    ("fcomip %st(1), %st", "fcomip"),
    ("movd %eax, %mm0", "%mm0"),
    ("pxor %xmm0, %xmm1", "%xmm1"),
]
PLAIN_386 = """
    movzwl %sp, %esp
    rep movsb (%si), %es:(%di)
    imul $1193, %esi, %eax
    divl %ecx
    movb %fs:(%edx), %al
    int $0x21
    calll 0
    retl
"""


def Check(directory, text_section, data_section=""):
    source = os.path.join(directory, "fixture.s")
    obj = os.path.join(directory, "fixture.o")
    with open(source, "w") as file:
        file.write(f".code16gcc\n.text\n{text_section}\n.section .rodata\n{data_section}\n")
    subprocess.run(["as", "--32", "-o", obj, source], check=True)
    return subprocess.run([CHECK, obj], capture_output=True, text=True, timeout=30)


class InstructionCheck(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.directory = tmp.name

    def test_each_later_instruction_fails_the_check_by_name(self):
        for instruction, named in LATER_THAN_386:
            with self.subTest(instruction=instruction):
                result = Check(self.directory, PLAIN_386 + instruction)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(named, result.stderr)

    def test_386_code_passes(self):
        result = Check(self.directory, PLAIN_386)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_data_that_decodes_as_later_instructions_passes(self):
        # 0F 44 C3 is cmovz, 0F 31 rdtsc, F3 0F 1E FB endbr32.
        data = ".byte 0x0f, 0x44, 0xc3, 0x0f, 0x31, 0xf3, 0x0f, 0x1e, 0xfb"
        result = Check(self.directory, PLAIN_386, data)
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    CHECK = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2)
