#!/usr/bin/python3
"""The DOS build's own checks on small fixtures. dos/check_instructions.sh: each
instruction that a 386 or DOSBox lacks fails the check and is named; 386 code
passes, and so does any byte outside the code section. dos/com.ld: a program
links, and a static constructor, an image of 32 KiB or a section of its own
stop the link.

Usage: dos_build_checks_test.py DOS_SOURCE_DIR
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None
LINKER_SCRIPT = None
# As dos/CMakeLists.txt compiles and links.
COMPILE = ["g++", "-m16", "-march=i386", "-ffreestanding", "-fno-exceptions", "-fno-rtti",
           "-fno-pic", "-fno-pie", "-fno-asynchronous-unwind-tables", "-fno-threadsafe-statics",
           "-Os", "-c"]
LINK = ["g++", "-m16", "-nostdlib", "-static", "-no-pie", "-Wl,--build-id=none",
        "-Wl,--no-warn-rwx-segments", "-Wl,--orphan-handling=error"]
START = '''
extern "C" [[noreturn]] void ComStart() {
  for (;;) {
  }
}
'''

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


def Link(directory, source):
    cpp = os.path.join(directory, "fixture.cpp")
    obj = os.path.join(directory, "fixture.o")
    with open(cpp, "w") as file:
        file.write(START + source)
    subprocess.run(COMPILE + ["-o", obj, cpp], check=True, timeout=60)
    return subprocess.run(LINK + ["-Wl,-T," + LINKER_SCRIPT, "-o",
                                  os.path.join(directory, "fixture.elf"), obj],
                          capture_output=True, text=True, timeout=60)


class ComLinkerScript(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.directory = tmp.name

    def test_a_program_with_code_data_and_zeroed_data_links(self):
        result = Link(self.directory, "const char Text[] = \"text\";\nint Counter;\n")
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_what_a_com_cannot_hold_stops_the_link(self):
        cases = [
            ("a static constructor",
             "int Lit;\nstruct Lamp { Lamp() { Lit = 1; } };\nLamp lamp;\n",
             "static constructors"),
            ("an image of 32 KiB",
             "extern const char Big[32768];\nconst char Big[32768] = {1};\n",
             "under 32,768 bytes"),
            ("a section of its own",
             "extern const char Extra[4];\n"
             "__attribute__((section(\".extra\"))) const char Extra[4] = {1};\n",
             "orphan section"),
        ]
        for name, source, message in cases:
            with self.subTest(name):
                result = Link(self.directory, source)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    CHECK = os.path.join(os.path.abspath(sys.argv[1]), "check_instructions.sh")
    LINKER_SCRIPT = os.path.join(os.path.abspath(sys.argv[1]), "com.ld")
    unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2)
