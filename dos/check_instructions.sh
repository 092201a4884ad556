#!/usr/bin/env bash
# Fails, naming them, when the code section of a 16-bit ELF image holds
# instructions that a 386 lacks or that DOSBox's CPU core does not run: those of
# the 486 and later (cmov, long nops, endbr, rdtsc, cpuid, bswap, ...), MMX and
# SSE, and bytes that decode as nothing. Only .text is scanned: the data, the
# logo above all, disassemble as anything.
# Usage: check_instructions.sh IMAGE.elf
set -euo pipefail
image=$1

later_than_386='(cmov|fcmov|fu?comip?|bswap|cmpxchg|xadd|invd|wbinvd|invlpg|cpuid|rdtscp?|rdmsr|wrmsr|rdpmc|rsm|sys(enter|exit|call|ret)|ud[012]|endbr|nop[wlq]|prefetch|movnti|clflush|[lms]fence|fx(save|rstor)|emms|\(bad\))'
simd_register='%x?mm[0-9]'

found=$(objdump -d -j .text -m i8086 --no-show-raw-insn "$image" |
        awk -F'\t' 'NF >= 2 { print $1 "\t" $2 }' |
        grep -E -e $'\t'"$later_than_386" -e "$simd_register" || true)
if [[ -n "$found" ]]; then
  echo "$image: instructions that a 386 or DOSBox lacks:" >&2
  echo "$found" >&2
  exit 1
fi
