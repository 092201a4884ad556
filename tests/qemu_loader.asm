; A boot floppy's loader that runs DOS .COM programs without DOS, for the tests
; of the DOS programs in an emulated PC (QEMU with SeaBIOS, Bochs with its own
; BIOS). It provides the little of DOS that the programs use: a PSP, loading at
; 0x100 with SS:SP = PSP:FFFE (or the top of 32 KiB, as DOS gives a program in
; a small memory block), int 21h functions 09h, 25h, 35h, 40h (handle 1) and
; 4Ch, int 20h, and the vectors of int 22h to 24h kept in the PSP and put back
; at the program's end, as DOS does. Every other DOS call is refused: a line
; in the log, and CF set with error 1.
;
; The floppy: sector 0 this boot sector, then the rest of the loader, then at
; DIRECTORY_SECTOR the list of programs that tests/qemu_harness.py writes, each
; program's bytes in whole sectors after it. The loader runs the programs one
; after another and writes a log to port 0xE9 (QEMU's debugcon, Bochs's
; port_e9_hack), one line each:
;   run NAME                      a program starts
;   out 5E430D0A                  its bytes written to standard output, in hex
;   entry 0000 00FF ... 0302      at its first jump back to PSP:0100 (a packed
;                                 program's unpacker done), when its entry asks:
;                                 AX CX DX BX SP BP SI DI and the flags
;   memory 0E1F...                then that many bytes from PSP:0100, in hex
;   switch 0000001A 8C2F ...      at its first mode switch (int 10h AH=00h), when
;                                 its entry asks: the BIOS's tick count and timer
;                                 channel 0's count at its start, then at the
;                                 switch, where the loader ends it with status 0
;   refused 21 AX=4A00            a DOS call that the loader lacks
;   exit FF 1B F000:FF53 23 ...   its status, and the vectors of int 1Bh and 23h
;                                 as the program left them (before int 23h is
;                                 put back from the PSP)
;   end                           all have run
; Then it writes 0, or 1 after a refused call, to QEMU's isa-debug-exit port
; (the process exits with (status << 1) | 1), asks Bochs to shut down, and
; halts. With the list's hold flag it halts at once after "end" instead, so
; that the screen can still be captured.
;
; The list (one sector): byte 0 the number of programs, byte 1 flags (bit 0:
; hold); from byte 16, 32 bytes a program: its name (16 bytes, NUL padded),
; first sector (word), size in bytes (word), flags (byte; bit 0: standard
; output goes to the screen too, as to DOS's console, else only to the log;
; bit 1: 32 KiB of memory instead of the whole segment; bit 2: the time to its
; first mode switch, where it ends), the bytes to log at
; the jump back to PSP:0100 (word; 0: none). The loader finds that jump by
; single-stepping the program until it comes.

        bits    16
        cpu     386

LOADER_SECTORS    equ 8
DIRECTORY_SECTOR  equ 16
SECTORS_A_TRACK   equ 18
HEADS             equ 2

LOADER            equ 0x7C00
DIRECTORY         equ 0x0600            ; the list, one sector
BOUNCE            equ 0x0800            ; each sector read lands here first
PSP_SEGMENT       equ 0x1000
ENTRY_SIZE        equ 32
ENTRY_NAME        equ 0
ENTRY_SECTOR      equ 16
ENTRY_BYTES       equ 18
ENTRY_FLAGS       equ 20
ENTRY_DUMP_BYTES  equ 21
TO_SCREEN         equ 1
SMALL_MEMORY      equ 2
TIME_SWITCH       equ 4
BIOS_TICKS        equ 0x46C
TIMER_CONTROL     equ 0x43
TIMER_CHANNEL_0   equ 0x40
SMALL_PARAGRAPHS  equ 0x800
TRAP_FLAG         equ 0x0100
INTERRUPT_FLAG    equ 0x0200
HOLD              equ 1

LOG_PORT          equ 0xE9
EXIT_PORT         equ 0xF4
BOCHS_SHUTDOWN    equ 0x8900
TELETYPE_COLOUR   equ 15                ; glyph colour in graphics modes, as DOS's console

        org     LOADER

; ---------------------------------------------------------------- boot sector
boot:
        cli
        xor     ax, ax
        mov     ds, ax
        mov     es, ax
        mov     ss, ax
        mov     sp, LOADER
        sti
        cld
        mov     [boot_drive], dl
        ; The rest of the loader, sector by sector, after this one.
        mov     ax, 1
        mov     di, LOADER + 512
.next:
        call    read_sector
        mov     si, BOUNCE
        mov     cx, 512
        rep movsb
        inc     ax
        cmp     ax, LOADER_SECTORS + 1
        jb      .next
        jmp     main

; Reads sector AX (counted from 0) of the boot drive to BOUNCE. Keeps every
; register but the flags; halts after three failed tries.
read_sector:
        pusha
        push    es
        mov     bp, 3
.retry:
        push    ax
        xor     dx, dx
        mov     bx, SECTORS_A_TRACK
        div     bx                      ; AX = track (cylinder * heads + head)
        mov     cl, dl
        inc     cl                      ; sector, from 1
        xor     dx, dx
        mov     bx, HEADS
        div     bx
        mov     ch, al                  ; cylinder
        mov     dh, dl                  ; head
        mov     dl, [boot_drive]
        xor     bx, bx
        mov     es, bx
        mov     bx, BOUNCE
        mov     ax, 0x0201
        int     0x13
        pop     ax
        jnc     .done
        dec     bp
        jz      halt
        pusha
        xor     ax, ax
        int     0x13                    ; reset the drive, then again
        popa
        jmp     .retry
.done:
        pop     es
        popa
        ret

halt:
        cli
        hlt
        jmp     halt

boot_drive: db 0

        times   510 - ($ - $$) db 0
        dw      0xAA55

; ---------------------------------------------------------------- the loader
main:
        mov     ax, DIRECTORY_SECTOR
        call    read_sector
        mov     si, BOUNCE
        mov     di, DIRECTORY
        mov     cx, 512
        rep movsb
        ; The single steps towards a dump, and the DOS services, in this segment.
        mov     word [0x01 * 4], single_step
        mov     [0x01 * 4 + 2], cs
        mov     word [0x20 * 4], int20
        mov     [0x20 * 4 + 2], cs
        mov     word [0x21 * 4], int21
        mov     [0x21 * 4 + 2], cs
        mov     word [0x22 * 4], program_ended
        mov     [0x22 * 4 + 2], cs
        mov     word [0x23 * 4], dos_break
        mov     [0x23 * 4 + 2], cs
        mov     word [0x24 * 4], critical_error
        mov     [0x24 * 4 + 2], cs

        mov     byte [program_index], 0
.each:
        mov     al, [program_index]
        cmp     al, [DIRECTORY]
        jae     .all_run
        mov     ah, ENTRY_SIZE
        mul     ah
        add     ax, DIRECTORY + 16
        mov     [entry], ax
        call    run_program
        inc     byte [program_index]
        jmp     .each
.all_run:
        mov     si, text_end
        call    log_text
        test    byte [DIRECTORY + 1], HOLD
        jnz     halt_with_interrupts
        mov     al, [refusals]
        mov     dx, EXIT_PORT
        out     dx, al
        mov     si, text_shutdown
        mov     dx, BOCHS_SHUTDOWN
.shutdown:
        lodsb
        test    al, al
        jz      halt
        out     dx, al
        jmp     .shutdown

; The screen stays as the programs left it, with the clock and keyboard running.
halt_with_interrupts:
        sti
        hlt
        jmp     halt_with_interrupts

; Loads and starts the program of the list entry at [entry]; returns when it has
; ended, through program_ended.
run_program:
        mov     si, text_run
        call    log_text
        mov     si, [entry]
        call    log_text
        call    log_newline
        ; The PSP: zeros, then the few fields a .COM program may read.
        mov     ax, PSP_SEGMENT
        mov     es, ax
        xor     di, di
        xor     ax, ax
        mov     cx, 0x80
        rep stosw
        mov     word [es:0x00], 0x20CD  ; int 20h
        mov     word [es:0x02], 0xA000  ; the first segment after the program's memory
        mov     bx, [entry]
        test    byte [bx + ENTRY_FLAGS], SMALL_MEMORY
        jz      .memory
        mov     word [es:0x02], PSP_SEGMENT + SMALL_PARAGRAPHS
.memory:
        mov     eax, [0x22 * 4]
        mov     [es:0x0A], eax
        mov     eax, [0x23 * 4]
        mov     [es:0x0E], eax
        mov     eax, [0x24 * 4]
        mov     [es:0x12], eax
        mov     word [es:0x50], 0x21CD  ; int 21h, retf
        mov     byte [es:0x52], 0xCB
        mov     byte [es:0x81], 0x0D    ; an empty command tail
        ; The program's bytes at PSP:0100.
        mov     bx, [entry]
        mov     ax, [bx + ENTRY_SECTOR]
        mov     dx, [bx + ENTRY_BYTES]
        mov     di, 0x100
.sector:
        test    dx, dx
        jz      .loaded
        call    read_sector
        mov     cx, 512
        cmp     dx, cx
        jae     .whole
        mov     cx, dx
.whole:
        sub     dx, cx
        mov     si, BOUNCE
        rep movsb
        inc     ax
        jmp     .sector
.loaded:
        ; The stack at the top of the program's memory, as DOS sets it.
        mov     bx, [entry]
        mov     di, 0xFFFE
        test    byte [bx + ENTRY_FLAGS], SMALL_MEMORY
        jz      .stack
        mov     di, SMALL_PARAGRAPHS * 16 - 2
.stack:
        mov     word [es:di], 0         ; a near return ends the program through int 20h
        mov     word [start_flags], INTERRUPT_FLAG
        cmp     word [bx + ENTRY_DUMP_BYTES], 0
        je      .flags
        or      word [start_flags], TRAP_FLAG
.flags:
        test    byte [bx + ENTRY_FLAGS], TIME_SWITCH
        jz      .timed
        mov     eax, [0x10 * 4]
        mov     [bios_video], eax
        mov     eax, [0x1B * 4]
        mov     [bios_break], eax
        mov     word [0x10 * 4], timed_video
        mov     [0x10 * 4 + 2], cs
        push    di
        mov     di, start_time
        call    read_time
        pop     di
.timed:
        mov     [loader_sp], sp
        cli
        mov     ax, PSP_SEGMENT
        mov     ss, ax
        mov     sp, di
        push    word [start_flags]
        push    ax
        push    word 0x100
        mov     ds, ax
        xor     ax, ax
        xor     bx, bx
        mov     cx, 0x00FF
        xor     dx, dx
        xor     si, si
        xor     di, di
        xor     bp, bp
        iret

; Int 22h, the terminate address: the program has ended, with [status] set and
; its vectors put back. Back on the loader's stack and into run_program's caller.
program_ended:
        cli
        xor     ax, ax
        mov     ds, ax
        mov     es, ax
        mov     ss, ax
        mov     sp, [loader_sp]
        sti
        cld
        ret

; Int 1 after each instruction of a program whose entry asks for a dump: at
; the first return to PSP:0100 logs the program's registers and memory there
; and stops the single steps.
single_step:
        push    bp
        mov     bp, sp
        cmp     word [bp + 2], 0x100
        jne     .on
        cmp     word [bp + 4], PSP_SEGMENT
        je      .arrived
.on:
        pop     bp
        iret
.arrived:
        and     word [bp + 6], ~TRAP_FLAG
        pusha                           ; below BP: AX CX DX BX SP BP SI DI
        push    ds
        push    es
        cld
        xor     ax, ax
        mov     ds, ax
        mov     si, text_entry
        call    log_text
        mov     ax, [bp - 2]
        call    log_spaced_word
        mov     ax, [bp - 4]
        call    log_spaced_word
        mov     ax, [bp - 6]
        call    log_spaced_word
        mov     ax, [bp - 8]
        call    log_spaced_word
        lea     ax, [bp + 8]            ; SP before the interrupt
        call    log_spaced_word
        mov     ax, [bp]
        call    log_spaced_word
        mov     ax, [bp - 14]
        call    log_spaced_word
        mov     ax, [bp - 16]
        call    log_spaced_word
        mov     ax, [bp + 6]
        call    log_spaced_word
        call    log_newline
        mov     si, text_memory
        call    log_text
        mov     bx, [entry]
        mov     cx, [bx + ENTRY_DUMP_BYTES]
        mov     ax, PSP_SEGMENT
        mov     ds, ax
        mov     si, 0x100
.dump:
        lodsb
        call    log_hex_byte
        loop    .dump
        call    log_newline
        pop     es
        pop     ds
        popa
        pop     bp
        iret

log_spaced_word:
        push    ax
        mov     al, ' '
        call    log_char
        pop     ax
        jmp     log_hex_word

; Int 10h while a program's first mode switch is timed: at function 00h logs
; the time of the program's start and the time now, puts back the BIOS's
; vectors of int 10h and 1Bh (which the program may have taken) and ends the
; program with status 0; other calls go on to the BIOS.
timed_video:
        test    ah, ah
        jz      .switch
        jmp     far [cs:bios_video]
.switch:
        xor     ax, ax
        mov     ds, ax
        mov     di, switch_time
        call    read_time
        mov     eax, [bios_video]
        mov     [0x10 * 4], eax
        mov     eax, [bios_break]
        mov     [0x1B * 4], eax
        mov     si, text_switch
        call    log_text
        mov     si, start_time
        call    log_time
        mov     si, switch_time
        call    log_time
        call    log_newline
        xor     al, al
        jmp     terminate

; The BIOS's tick count and timer channel 0's count, at once, to DS:DI.
read_time:
        pushf
        cli
        mov     eax, [BIOS_TICKS]
        mov     [di], eax
        mov     al, 0                   ; latch channel 0
        out     TIMER_CONTROL, al
        in      al, TIMER_CHANNEL_0
        mov     ah, al
        in      al, TIMER_CHANNEL_0
        xchg    al, ah
        mov     [di + 4], ax
        popf
        ret

; " TTTTTTTT CCCC" for the time at DS:SI.
log_time:
        mov     al, ' '
        call    log_char
        mov     ax, [si + 2]
        call    log_hex_word
        mov     ax, [si]
        call    log_hex_word
        mov     ax, [si + 4]
        jmp     log_spaced_word

; Int 20h: ends the program with status 0.
int20:
        xor     al, al
        jmp     terminate

; Int 23h as DOS leaves it, and int 24h: nothing to do without a DOS console or disk.
dos_break:
critical_error:
        iret

; Int 21h: the functions below; any other is refused.
int21:
        cmp     ah, 0x4C
        je      .exit
        cmp     ah, 0x25
        je      .set_vector
        cmp     ah, 0x35
        je      .get_vector
        cmp     ah, 0x40
        je      .write
        cmp     ah, 0x09
        je      .print
        jmp     refuse
.exit:
        jmp     terminate
.set_vector:
        push    bx
        push    es
        xor     bx, bx
        mov     es, bx
        movzx   bx, al
        shl     bx, 2
        cli
        mov     [es:bx], dx
        mov     [es:bx + 2], ds
        sti
        pop     es
        pop     bx
        iret
.get_vector:
        push    ds
        xor     bx, bx
        mov     ds, bx
        movzx   bx, al
        shl     bx, 2
        les     bx, [bx]
        pop     ds
        iret
.print:
        push    cx
        push    di
        push    es
        push    ds
        pop     es
        mov     di, dx
        mov     cx, 0xFFFF
        mov     al, '$'
        cld
        repne scasb
        not     cx
        dec     cx                      ; the text's length, without its '$'
        pop     es
        pop     di
        call    write_standard_output
        pop     cx
        mov     al, '$'
        iret
.write:
        cmp     bx, 1
        jne     refuse
        call    write_standard_output
        mov     ax, cx
        jmp     return_carry_clear

; Logs the refused call, returns error 1 (invalid function) with CF set.
refuse:
        push    ds
        push    si
        push    ax
        xor     si, si
        mov     ds, si
        mov     si, text_refused
        call    log_text
        pop     ax
        push    ax
        call    log_hex_word
        call    log_newline
        inc     byte [refusals]
        pop     ax
        pop     si
        pop     ds
        mov     ax, 1
        push    bp
        mov     bp, sp
        or      byte [bp + 6], 1        ; CF in the flags that iret restores
        pop     bp
        iret

return_carry_clear:
        push    bp
        mov     bp, sp
        and     byte [bp + 6], 0xFE
        pop     bp
        iret

; Function 40h on handle 1: CX bytes at DS:DX to the log, and to the screen
; through the BIOS's teletype when the program's entry asks for it.
write_standard_output:
        pusha
        push    es
        xor     ax, ax
        mov     es, ax
        mov     si, dx
        push    cx
        push    si
        push    ds
        push    es
        pop     ds
        mov     si, text_out
        call    log_text
        pop     ds
        pop     si
        pop     cx
        jcxz    .logged
        push    cx
        push    si
.hex:
        lodsb
        call    log_hex_byte
        loop    .hex
        pop     si
        pop     cx
.logged:
        call    log_newline
        mov     bx, [es:entry]
        test    byte [es:bx + ENTRY_FLAGS], TO_SCREEN
        jz      .done
        jcxz    .done
.screen:
        lodsb
        push    si
        push    cx
        mov     ah, 0x0E
        mov     bx, TELETYPE_COLOUR
        int     0x10
        pop     cx
        pop     si
        loop    .screen
.done:
        pop     es
        popa
        ret

; Ends the program with status AL (int 21h function 4Ch, int 20h): logs the
; status and the break vectors, puts int 22h to 24h back from the PSP, and
; goes to the terminate address.
terminate:
        cli
        xor     bx, bx
        mov     ds, bx
        mov     [status], al
        mov     si, text_exit
        call    log_text
        mov     al, [status]
        call    log_hex_byte
        mov     al, 0x1B
        call    log_vector
        mov     al, 0x23
        call    log_vector
        call    log_newline
        mov     ax, PSP_SEGMENT
        mov     es, ax
        mov     eax, [es:0x0A]
        mov     [0x22 * 4], eax
        mov     eax, [es:0x0E]
        mov     [0x23 * 4], eax
        mov     eax, [es:0x12]
        mov     [0x24 * 4], eax
        cmp     word [0x10 * 4], timed_video    ; a timed program that never switched
        jne     .video
        mov     eax, [bios_video]
        mov     [0x10 * 4], eax
.video:
        jmp     far [0x22 * 4]

; " 1B F000:FF53" for vector AL; DS = 0.
log_vector:
        push    ax
        mov     al, ' '
        call    log_char
        pop     ax
        push    ax
        call    log_hex_byte
        mov     al, ' '
        call    log_char
        pop     ax
        movzx   bx, al
        shl     bx, 2
        mov     ax, [bx + 2]
        call    log_hex_word
        mov     al, ':'
        call    log_char
        mov     ax, [bx]
        jmp     log_hex_word

; The NUL-ended text at DS:SI to the log.
log_text:
        push    ax
        push    si
.next:
        lodsb
        test    al, al
        jz      .done
        call    log_char
        jmp     .next
.done:
        pop     si
        pop     ax
        ret

log_newline:
        push    ax
        mov     al, 10
        call    log_char
        pop     ax
        ret

log_hex_word:
        xchg    al, ah
        call    log_hex_byte
        xchg    al, ah
        ; on into log_hex_byte for the low byte
log_hex_byte:
        push    ax
        shr     al, 4
        call    log_hex_digit
        pop     ax
        push    ax
        call    log_hex_digit
        pop     ax
        ret

log_hex_digit:
        and     al, 0x0F
        add     al, '0'
        cmp     al, '9'
        jbe     log_char
        add     al, 'A' - '9' - 1
log_char:
        push    dx
        mov     dx, LOG_PORT
        out     dx, al
        pop     dx
        ret

text_run:       db "run ", 0
text_out:       db "out ", 0
text_refused:   db "refused 21 AX=", 0
text_exit:      db "exit ", 0
text_end:       db "end", 10, 0
text_entry:     db "entry", 0
text_memory:    db "memory ", 0
text_switch:    db "switch", 0
text_shutdown:  db "Shutdown", 0

program_index:  db 0
refusals:       db 0
status:         db 0
entry:          dw 0
loader_sp:      dw 0
start_flags:    dw 0
bios_video:     dd 0
bios_break:     dd 0
start_time:     dd 0, 0
switch_time:    dd 0, 0

        times   (LOADER_SECTORS + 1) * 512 - ($ - $$) db 0
