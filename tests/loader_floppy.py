"""The boot floppy of tests/qemu_loader.asm, which runs DOS .COM programs without
DOS, and the log it writes to port 0xE9: what the QEMU and Bochs harnesses share.

Needs nasm.
"""

import dataclasses
import os
import shutil
import struct
import subprocess

from dos_reference import Probe

LOADER_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "qemu_loader.asm")
SECTOR = 512
LOADER_SECTORS = 1 + 8  # as the loader's LOADER_SECTORS, with the boot sector
DIRECTORY_SECTOR = 16
FLOPPY_BYTES = 1474560  # 1.44 MB: the BIOS knows the drive by the image's size
NAME_BYTES = 16
MAX_PROGRAMS = (SECTOR - 16) // 32
TO_SCREEN = 1
SMALL_MEMORY = 2
TIME_SWITCH = 4
HOLD = 1
TIMER_HZ = 1193182
REGISTERS = ("AX", "CX", "DX", "BX", "SP", "BP", "SI", "DI", "FLAGS")


@dataclasses.dataclass
class Program:
    """One program of the floppy: `path` to its .COM; whether its standard
    output also goes to the screen (as to DOS's console) or only to the log;
    whether it gets 32 KiB of memory instead of the whole segment; whether the
    loader times its first mode switch; and how many bytes from PSP:0100 the
    loader logs with the registers at the program's first jump back to 0x100
    (a packed program's unpacker done), 0 for none."""
    path: str
    to_screen: bool = False
    small_memory: bool = False
    time_switch: bool = False
    dump_at_entry: int = 0


@dataclasses.dataclass
class Ran:
    """What the log tells of one program's run."""
    name: str
    output: bytes = b""
    status: int = None
    vectors: dict = dataclasses.field(default_factory=dict)  # 0x1B, 0x23: "SSSS:OOOO"
    entry: dict = None  # REGISTERS at the jump back to 0x100: value
    memory: bytes = None  # from PSP:0100 at that jump
    switch_us: float = None  # from the start to the first mode switch, on the PC's clock


def AssembleLoader(directory):
    if shutil.which("nasm") is None:
        raise AssertionError("nasm is not installed (tools/install-deps.sh --tests)")
    binary = os.path.join(directory, "loader.bin")
    subprocess.run(["nasm", "-f", "bin", "-o", binary, LOADER_SOURCE], check=True, timeout=30)
    with open(binary, "rb") as file:
        loader = file.read()
    if len(loader) != LOADER_SECTORS * SECTOR:
        raise AssertionError(f"the loader is {len(loader)} bytes, not {LOADER_SECTORS} sectors")
    return loader


def Floppy(directory, programs, hold=False):
    """Writes the floppy image that runs `programs` in order into `directory`; returns its path."""
    if len(programs) > MAX_PROGRAMS:
        raise ValueError(f"at most {MAX_PROGRAMS} programs")
    image = bytearray(AssembleLoader(directory))
    image += bytes(DIRECTORY_SECTOR * SECTOR - len(image))
    directory_sector = bytearray(SECTOR)
    directory_sector[0] = len(programs)
    directory_sector[1] = HOLD if hold else 0
    sector = DIRECTORY_SECTOR + 1
    contents = bytearray()
    for index, program in enumerate(programs):
        with open(program.path, "rb") as file:
            data = file.read()
        name = os.path.basename(program.path).upper().encode()
        if len(name) >= NAME_BYTES or len(data) > 0xFF00:
            raise ValueError(f"{program.path}: name or size too long for the loader")
        flags = (TO_SCREEN if program.to_screen else 0) | \
            (SMALL_MEMORY if program.small_memory else 0) | \
            (TIME_SWITCH if program.time_switch else 0)
        entry = struct.pack("<16sHHBH", name, sector, len(data), flags, program.dump_at_entry)
        directory_sector[16 + 32 * index:16 + 32 * index + len(entry)] = entry
        data += bytes(-len(data) % SECTOR)
        contents += data
        sector += len(data) // SECTOR
    image += directory_sector + contents
    image += bytes(FLOPPY_BYTES - len(image))
    path = os.path.join(directory, "floppy.img")
    with open(path, "wb") as file:
        file.write(image)
    return path


def ReadLog(text):
    """The programs' runs from the loader's log; raises on a line it does not know,
    and on a DOS call that the loader refused."""
    runs = []
    for line in text.splitlines():
        word, _, rest = line.partition(" ")
        if word == "run":
            runs.append(Ran(rest))
        elif word == "out":
            runs[-1].output += bytes.fromhex(rest)
        elif word == "exit":
            fields = rest.split()
            runs[-1].status = int(fields[0], 16)
            runs[-1].vectors = {int(fields[i], 16): fields[i + 1] for i in (1, 3)}
        elif word == "entry":
            runs[-1].entry = dict(zip(REGISTERS, (int(field, 16) for field in rest.split())))
        elif word == "switch":
            ticks, count, ticks_then, count_then = (int(field, 16) for field in rest.split())
            # Timer channel 0 counts down from 65,536 in mode 2, a tick at each wrap.
            counts = (ticks_then - ticks) * 65536 + count - count_then
            runs[-1].switch_us = counts * 1e6 / TIMER_HZ
        elif word == "memory":
            runs[-1].memory = bytes.fromhex(rest)
        elif word == "refused":
            raise AssertionError(f"{runs[-1].name} made a DOS call the loader lacks: {line}")
        elif word != "end":
            raise AssertionError(f"a line the loader does not write: {line!r}")
    return runs


def Ended(text):
    return "end" in text.splitlines()


class LoaderChecks:
    """A unittest.TestCase mixin for runs of the loader."""

    def AssertRan(self, runs, name, status):
        """The loader ran probe.com, `name`, probe.com; `name` ended with `status` and
        put int 1Bh and int 23h back itself (before the loader restores int 23h from
        the PSP, as DOS does). Returns the probe's lines before and after, and what
        `name` wrote."""
        self.assertEqual([run.name for run in runs], ["PROBE.COM", name.upper(), "PROBE.COM"])
        before, program, after = runs
        self.assertEqual(program.status, status, f"{name} wrote {program.output!r}")
        vectors = Probe(before.output.decode())["vectors"]
        self.assertEqual([program.vectors[0x1B], program.vectors[0x23]], [vectors[1], vectors[3]],
                         "the break vectors as the program left them")
        return before.output.decode(), after.output.decode(), program.output
