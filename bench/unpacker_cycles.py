#!/usr/bin/python3
"""intro.com's unpacker run instruction by instruction on a model of a 386 with
no wait states, counting each instruction's clocks as Intel's 80386 manual
gives them in real mode (a taken jump, call or return as its base plus one for
the next instruction; a string instruction under REP as 7 + 4 a repetition),
with the prefetch queue always full: the time the unpacking takes on a 25 MHz
386, from the start to the jump to 0x100. The image at that jump is checked
against intro_plain.com, and the registers against those the program started
with.

Usage: unpacker_cycles.py DOS_BUILD_DIR

Knows the unpacker's own instructions only: any other stops it with its bytes.
"""

import os
import sys

CLOCK_HZ = 25_000_000
LOAD = 0x100
SEGMENT = 0x1000
REGISTERS = ("ax", "cx", "dx", "bx", "sp", "bp", "si", "di")
BYTE_REGISTERS = ("al", "cl", "dl", "bl", "ah", "ch", "dh", "bh")
CARRY, ZERO, DIRECTION = 0x0001, 0x0040, 0x0400
TAKEN = 8  # a jump's 7 + 1 for the instruction it goes to


class Cpu:
    def __init__(self, com):
        self.memory = bytearray(0x10000)
        self.memory[LOAD:LOAD + len(com)] = com
        self.memory[0:2] = b"\xCD\x20"
        self.memory[2:4] = (SEGMENT + 0x9000).to_bytes(2, "little")  # memory enough
        self.registers = dict(ax=0, cx=0x00FF, dx=0, bx=0, sp=0xFFFE, bp=0, si=0, di=0)
        self.flags = 0x0202
        self.ip = LOAD
        self.clocks = 0
        self.instructions = 0

    def Byte(self, at):
        return self.memory[at & 0xFFFF]

    def Word(self, at):
        return self.Byte(at) | self.Byte(at + 1) << 8

    def SetWord(self, at, value):
        self.memory[at & 0xFFFF] = value & 0xFF
        self.memory[(at + 1) & 0xFFFF] = value >> 8 & 0xFF

    def Fetch(self):
        value = self.Byte(self.ip)
        self.ip = (self.ip + 1) & 0xFFFF
        return value

    def FetchWord(self):
        return self.Fetch() | self.Fetch() << 8

    def Get8(self, index):
        value = self.registers[REGISTERS[index & 3]]
        return value >> 8 if index & 4 else value & 0xFF

    def Set8(self, index, value):
        name = REGISTERS[index & 3]
        old = self.registers[name]
        self.registers[name] = (old & 0x00FF) | value << 8 if index & 4 else (old & 0xFF00) | value

    def Get16(self, index):
        return self.registers[REGISTERS[index]]

    def Set16(self, index, value):
        self.registers[REGISTERS[index]] = value & 0xFFFF

    def Push(self, value):
        self.registers["sp"] = (self.registers["sp"] - 2) & 0xFFFF
        self.SetWord(self.registers["sp"], value)

    def Pop(self):
        value = self.Word(self.registers["sp"])
        self.registers["sp"] = (self.registers["sp"] + 2) & 0xFFFF
        return value

    def Flag(self, flag):
        return self.flags & flag != 0

    def SetFlags(self, carry, result):
        self.flags &= ~(CARRY | ZERO)
        self.flags |= (CARRY if carry else 0) | (0 if result else ZERO)

    def ModRm(self):
        """(is a register, register or address, reg field) of the next ModR/M byte."""
        modrm = self.Fetch()
        mod, reg, rm = modrm >> 6, modrm >> 3 & 7, modrm & 7
        if mod == 3:
            return True, rm, reg
        if mod == 0 and rm == 6:
            return False, self.FetchWord(), reg
        bases = {1: ("bx", "di"), 4: ("si",), 5: ("di",)}
        if mod != 0 or rm not in bases:
            raise NotImplementedError(f"ModR/M {modrm:02X}")
        return False, sum(self.registers[name] for name in bases[rm]) & 0xFFFF, reg

    def Jump(self, condition, displacement):
        if condition:
            self.ip = (self.ip + displacement) & 0xFFFF
            self.clocks += TAKEN
        else:
            self.clocks += 3

    def Step(self):
        start = self.ip
        op = self.Fetch()
        self.instructions += 1
        r = self.registers
        if op == 0xF3:
            op = self.Fetch()
            size = {0xA4: 1, 0xA5: 2}[op]
            count = r["cx"]
            step = -size if self.Flag(DIRECTION) else size
            for _ in range(count):
                for n in range(size):
                    self.memory[(r["di"] + n) & 0xFFFF] = self.Byte(r["si"] + n)
                r["si"] = (r["si"] + step) & 0xFFFF
                r["di"] = (r["di"] + step) & 0xFFFF
            r["cx"] = 0
            self.clocks += 7 + 4 * count if count else 5
        elif op in (0xEB, 0x72, 0x73, 0x74, 0x75, 0xE2):
            displacement = self.Fetch()
            displacement -= 256 if displacement > 127 else 0
            if op == 0xE2:
                r["cx"] = (r["cx"] - 1) & 0xFFFF
                self.Jump(r["cx"] != 0, displacement)
                self.clocks += 4  # LOOP: 11 + 1 taken, 11 not
            else:
                self.Jump({0xEB: True, 0x72: self.Flag(CARRY), 0x73: not self.Flag(CARRY),
                           0x74: self.Flag(ZERO), 0x75: not self.Flag(ZERO)}[op], displacement)
        elif op in (0xE9, 0xE8):
            displacement = self.FetchWord()
            if op == 0xE8:
                self.Push(self.ip)
            self.ip = (self.ip + displacement) & 0xFFFF
            self.clocks += TAKEN
        elif op == 0xC3:
            self.ip = self.Pop()
            self.clocks += 11
        elif op == 0x9C:
            self.Push(self.flags)
            self.clocks += 4
        elif op == 0x9D:
            self.flags = self.Pop()
            self.clocks += 5
        elif op == 0x60:
            sp = r["sp"]
            for name in REGISTERS:
                self.Push(sp if name == "sp" else r[name])
            self.clocks += 18
        elif op == 0x61:
            for name in reversed(REGISTERS):
                value = self.Pop()
                if name != "sp":
                    r[name] = value
            self.clocks += 24
        elif op == 0x8C and self.Fetch() == 0xC8:
            r["ax"] = SEGMENT
            self.clocks += 2
        elif op == 0x05:
            value = r["ax"] + self.FetchWord()
            r["ax"] = value & 0xFFFF
            self.SetFlags(value > 0xFFFF, r["ax"])
            self.clocks += 2
        elif op == 0xFC:
            self.flags &= ~DIRECTION
            self.clocks += 2
        elif 0xB8 <= op <= 0xBF:
            self.Set16(op - 0xB8, self.FetchWord())
            self.clocks += 2
        elif 0xB0 <= op <= 0xB7:
            self.Set8(op - 0xB0, self.Fetch())
            self.clocks += 2
        elif 0x40 <= op <= 0x4F:
            index = op & 7
            value = (self.Get16(index) + (1 if op < 0x48 else -1)) & 0xFFFF
            self.Set16(index, value)
            self.flags = (self.flags & ~ZERO) | (0 if value else ZERO)
            self.clocks += 2
        elif 0x50 <= op <= 0x57:
            self.Push(self.Get16(op - 0x50))
            self.clocks += 2
        elif 0x58 <= op <= 0x5F:
            self.Set16(op - 0x58, self.Pop())
            self.clocks += 4
        elif op == 0xA4:
            self.memory[r["di"]] = self.Byte(r["si"])
            r["si"] = (r["si"] + 1) & 0xFFFF
            r["di"] = (r["di"] + 1) & 0xFFFF
            self.clocks += 7
        elif op == 0xAD:
            r["ax"] = self.Word(r["si"])
            r["si"] = (r["si"] + 2) & 0xFFFF
            self.clocks += 5
        elif op in (0x00, 0x10):  # ADD, ADC r/m8, r8 between registers
            is_register, rm, reg = self.ModRm()
            value = self.Get8(rm) + self.Get8(reg) + (1 if op == 0x10 and self.Flag(CARRY) else 0)
            self.Set8(rm, value & 0xFF)
            self.SetFlags(value > 0xFF, value & 0xFF)
            self.clocks += 2
        elif op == 0x03:  # ADD r16, r/m16
            is_register, rm, reg = self.ModRm()
            value = self.Get16(reg) + (self.Get16(rm) if is_register else self.Word(rm))
            self.Set16(reg, value)
            self.SetFlags(value > 0xFFFF, value & 0xFFFF)
            self.clocks += 2 if is_register else 6
        elif op in (0x01, 0x11, 0x29, 0x39):  # ADD, ADC, SUB, CMP r/m16, r16
            is_register, rm, reg = self.ModRm()
            left = self.Get16(rm) if is_register else self.Word(rm)
            right = self.Get16(reg)
            if op == 0x01 or op == 0x11:
                value = left + right + (1 if op == 0x11 and self.Flag(CARRY) else 0)
                carry = value > 0xFFFF
            else:
                value = left - right
                carry = value < 0
            if op != 0x39:
                self.Set16(rm, value)
            self.SetFlags(carry, value & 0xFFFF)
            self.clocks += 2 if is_register else 5
        elif op == 0x88:
            is_register, rm, reg = self.ModRm()
            if is_register:
                self.Set8(rm, self.Get8(reg))
            else:
                self.memory[rm] = self.Get8(reg)
            self.clocks += 2
        elif op == 0x89:
            is_register, rm, reg = self.ModRm()
            if not is_register:
                raise NotImplementedError("MOV to memory, a word")
            self.Set16(rm, self.Get16(reg))
            self.clocks += 2
        elif op in (0x8A, 0x8B):
            is_register, rm, reg = self.ModRm()
            if op == 0x8A:
                self.Set8(reg, self.Get8(rm) if is_register else self.Byte(rm))
            else:
                self.Set16(reg, self.Get16(rm) if is_register else self.Word(rm))
            self.clocks += 2 if is_register else 4
        elif op == 0xD1:
            is_register, rm, reg = self.ModRm()
            if not is_register or reg != 5:
                raise NotImplementedError("D1 other than SHR r16, 1")
            value = self.Get16(rm)
            self.Set16(rm, value >> 1)
            self.SetFlags(value & 1, value >> 1)
            self.clocks += 3
        else:
            raise NotImplementedError(f"{self.memory[start:start + 4].hex()} at {start:04X}")


def Main(build):
    with open(os.path.join(build, "intro.com"), "rb") as file:
        com = file.read()
    with open(os.path.join(build, "intro_plain.com"), "rb") as file:
        plain = file.read()
    cpu = Cpu(com)
    started = dict(cpu.registers)
    cpu.Step()
    while cpu.ip != LOAD:
        cpu.Step()
    if cpu.memory[LOAD:LOAD + len(plain)] != plain:
        raise SystemExit("the image at the jump to 0x100 is not intro_plain.com")
    if cpu.registers != started or cpu.flags != 0x0202:
        raise SystemExit(f"the registers at the jump: {cpu.registers}, flags {cpu.flags:04X}")
    print(f"intro.com ({len(com):,} bytes) unpacks to intro_plain.com ({len(plain):,} bytes) "
          f"in {cpu.instructions:,} instructions, {cpu.clocks:,} clocks: "
          f"{cpu.clocks * 1000 / CLOCK_HZ:.1f} ms at 25 MHz, "
          f"{cpu.clocks / len(plain):.1f} clocks a byte")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    Main(os.path.abspath(sys.argv[1]))
