; The unpacker at the front of intro.com (tools/com_packer/packed_com.h has the
; file's layout and the header's words, tools/com_packer/lz_format.h the
; packed format).
;
; DOS loads the file at 0x100 with CS = DS = ES = SS = the PSP's segment. The
; unpacker needs the whole 64 KiB segment, which the plain program's layout
; takes; with less it ends with a message and status 8 (not enough memory), as
; DOS does for a program too big to load. It keeps the flags and the registers
; on DOS's stack, moves itself to RUN_AT, unpacks the image from the packed
; bytes behind it in the file to above the image's place (the picture column
; by column), moves the image before the picture to 0x100, puts the picture
; back row by row, moves the rest behind it, takes the registers and flags
; back (SP, the direction flag and all as DOS left them) and jumps to 0x100.
; The PSP is never written.

        bits    16
        cpu     386

LOAD            equ 0x100
RUN_AT          equ 0xFC00              ; with some 750 bytes above it for the stack
SEGMENT_PARAGRAPHS equ 0x1000
STATUS_TOO_BIG  equ 8

        org     RUN_AT

        jmp     short start
; The header: run_at and unpacker_size assembled here, the rest filled in by
; the packer.
run_at:         dw RUN_AT
unpacker_size:  dw unpacker_end - RUN_AT
unpack_at:      dw 0                    ; where the image is unpacked, above its place
unpack_end:     dw 0
before_picture: dw 0                    ; the image's bytes before the picture
picture_bytes:  dw 0
after_picture:  dw 0                    ; and after it
picture_width:  dw 0
picture_height: dw 0

; Until the move the code runs at LOAD: its own bytes are addressed through HERE.
%define HERE(label) ((label) - RUN_AT + LOAD)

; The next bit of the stream into CF; DL holds the bits left, above a marker bit.
%macro NEXT_BIT 0
        add     dl, dl
        jnz     %%have
        mov     dl, [si]
        inc     si
        adc     dl, dl
%%have:
%endmacro

; The same for the bits read most often: a bit still in DL takes no jump, and
; the refill, out of line after an unconditional jump, is REFILL with the same
; label.
%macro NEXT_BIT_OR_REFILL 1
        add     dl, dl
        jz      %1_refill
%1_have:
%endmacro

%macro REFILL 1
%1_refill:
        mov     dl, [si]
        inc     si
        adc     dl, dl
        jmp     %1_have
%endmacro

start:
        pushf
        pusha
        mov     ax, cs
        add     ax, SEGMENT_PARAGRAPHS
        cmp     [2], ax                 ; the PSP's first segment after our memory
        jb      too_big
        cld
        mov     si, LOAD
        mov     di, RUN_AT
        mov     cx, unpacker_end - RUN_AT
        rep movsb                       ; SI: the packed bytes, behind the unpacker
        jmp     unpack + RUN_AT - LOAD  ; a relative jump, from here to there

too_big:
        mov     ah, 0x09
        mov     dx, HERE(too_big_text)
        int     0x21
        mov     ax, 0x4C00 + STATUS_TOO_BIG
        int     0x21

; SI: the packed bytes; DI: the unpacked ones; BP: their end; BX: the last
; offset - 1.
unpack:
        mov     di, [unpack_at]
        mov     bp, [unpack_end]
        mov     dl, 0x80
after_literal:
        NEXT_BIT_OR_REFILL after_literal
        jc      repeat_or_new
literal:
        movsb
        cmp     di, bp
        jb      after_literal
        jmp     unpacked
        REFILL  after_literal
repeat_or_new:
        NEXT_BIT
        jc      new_match
        call    gamma                   ; the length at the last offset
        jmp     copy
        REFILL  after_match
after_match:
        NEXT_BIT_OR_REFILL after_match
        jnc     literal
new_match:
        call    gamma
        dec     cx
        mov     bh, cl
        mov     bl, [si]
        inc     si
        call    gamma
        inc     cx
copy:
        push    si
        mov     si, di
        sub     si, bx
        dec     si
        rep movsb
        pop     si
        cmp     di, bp
        jb      after_match

; The image before the picture to its place, the picture from the unpacked
; columns into rows, two rows at a time, then the image after it (the unpacked
; image lies above the image's place: no move overwrites what another needs).
unpacked:
        mov     si, [unpack_at]
        mov     di, LOAD
        mov     cx, [before_picture]
        rep movsb
        push    di                      ; the picture's place
        mov     bx, [picture_width]
        mov     bp, bx
        add     bp, bp                  ; two rows
        mov     dx, bx
.column:
        push    di
        mov     cx, [picture_height]
        shr     cx, 1
.pair:
        lodsw
        mov     [di], al
        mov     [bx+di], ah
        add     di, bp
        dec     cx
        jnz     .pair
        pop     di
        inc     di
        dec     dx
        jnz     .column
        pop     di                      ; SI: the unpacked image after the picture
        add     di, [picture_bytes]
        mov     cx, [after_picture]
        rep movsb
        popa
        popf
        jmp     LOAD

; CX = the next gamma code of the stream.
gamma:
        mov     cx, 1
gamma_more:
        NEXT_BIT_OR_REFILL gamma_more
        jnc     gamma_done
        NEXT_BIT_OR_REFILL gamma_bit
        adc     cx, cx
        jmp     gamma_more
gamma_done:
        ret
        REFILL  gamma_more
        REFILL  gamma_bit

too_big_text:   db "Out of memory", 13, 10, "$"
unpacker_end:
