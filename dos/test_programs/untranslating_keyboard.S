// An int 16h handler for layers.com that, while UntranslatedKey is not 0, hands
// that key out through functions 01h (ZF clear, the key in AX) and 00h (the key
// in AX, and it is gone) just as it is, the way a BIOS that does not turn a
// cursor key's E0h into 00h would. SeaBIOS and DOSBox turn it into 00h, so the
// lowest layer's own E0h test shows only here. Every other call goes on to the
// BIOS's handler, whose vector the program keeps in BiosKeyboard.
        .code16
        .text
        .globl UntranslatingKeyboard
UntranslatingKeyboard:
        cmpw    $0, %cs:UntranslatedKey
        je      1f
        cmpb    $0x01, %ah
        je      2f
        cmpb    $0x00, %ah
        jne     1f
        movw    %cs:UntranslatedKey, %ax
        movw    $0, %cs:UntranslatedKey
        iret
2:      movw    %cs:UntranslatedKey, %ax
        pushw   %bp
        movw    %sp, %bp
        andw    $0xFFBF, 6(%bp)         // ZF clear in the flags that iret restores
        popw    %bp
        iret
1:      ljmp    *%cs:BiosKeyboard

        .bss
        .globl UntranslatedKey
UntranslatedKey:
        .word   0
        .globl BiosKeyboard
BiosKeyboard:
        .long   0

        .section .note.GNU-stack, "", @progbits
