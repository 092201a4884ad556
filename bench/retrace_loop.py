#!/usr/bin/python3
"""Writes RETRACE.COM: a DOS program that polls the VGA's retrace in a loop, as an
intro's frame loop does, for running the window benchmark's reference in DOSBox.

Usage: retrace_loop.py PATH_OF_THE_COM_FILE

It sets mode 0x13, waits for each retrace start on port 0x3DA, and after each one
asks the BIOS whether a key is waiting; on a key it takes it, sets text mode again
and exits with status 0.
"""

import sys

# The machine code, one instruction a line; a .COM file is loaded at offset 0x100.
# Jumps are relative to the instruction after them.
PROGRAM = [
    # 0x00
    (b"\xB8\x13\x00", "mov ax, 0013h     ; video BIOS: set mode 0x13"),
    (b"\xCD\x10", "int 10h"),
    (b"\xBA\xDA\x03", "mov dx, 03DAh     ; input status port, bit 3 is the retrace"),
    # 0x08: wait_end
    (b"\xEC", "in al, dx         ; wait_end: until the retrace is over"),
    (b"\xA8\x08", "test al, 8"),
    (b"\x75\xFB", "jnz wait_end"),
    # 0x0D: wait_start
    (b"\xEC", "in al, dx         ; wait_start: until the next one begins"),
    (b"\xA8\x08", "test al, 8"),
    (b"\x74\xFB", "jz wait_start"),
    # 0x12
    (b"\xB4\x01", "mov ah, 01h       ; keyboard BIOS: is a key waiting? (ZF set if not)"),
    (b"\xCD\x16", "int 16h"),
    (b"\x74\xF0", "jz wait_end       ; no key: the next frame"),
    (b"\xB4\x00", "mov ah, 00h       ; take the key"),
    (b"\xCD\x16", "int 16h"),
    (b"\xB8\x03\x00", "mov ax, 0003h     ; text mode again"),
    (b"\xCD\x10", "int 10h"),
    (b"\xB8\x00\x4C", "mov ax, 4C00h     ; DOS: exit with status 0"),
    (b"\xCD\x21", "int 21h"),
]


def main():
    with open(sys.argv[1], "wb") as com:
        com.write(b"".join(code for code, _ in PROGRAM))


if __name__ == "__main__":
    main()
