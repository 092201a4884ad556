// Entry of a .COM program: DOS has set CS = DS = ES = SS to the program's
// segment and SP near its top. Clears the data that has no bytes in the image,
// then hands over to DosMain, which never returns.
        .code16
        .section .text.start, "ax"
        .globl ComStart
ComStart:
        movzwl  %sp, %esp               // the C++ code addresses the stack through ESP
        cld
        movw    $BssStart, %di
        movw    $BssEnd, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        calll   DosMain

        .section .note.GNU-stack, "", @progbits
