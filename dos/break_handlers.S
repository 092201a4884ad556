// The break key's two interrupt handlers. The BIOS calls int 1Bh on Ctrl-Break
// (after putting key 0000h into the keyboard buffer); DOS calls int 23h when it
// sees a break or Ctrl-C during its own console I/O. Both only note the break,
// so that the console services act on it at their next break test, and DOS
// never ends the program itself.
        .code16
        .text
        .globl BreakKeyHandler
BreakKeyHandler:
        movb    $1, %cs:BreakPending
        iret

        .globl DosBreakHandler
DosBreakHandler:
        movb    $1, %cs:BreakPending
        iret

        .bss
        .globl BreakPending
BreakPending:
        .byte   0

        .section .note.GNU-stack, "", @progbits
