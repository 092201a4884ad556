/* A DOS .COM image: one segment, loaded at offset 0x100 after the PSP, entered
   at its first byte. Code first, so that the instruction check can scan it
   apart from the data. There is no run-time to call constructors, so a
   constructor table stops the link; so does any section not placed here. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(ComStart)

SECTIONS
{
  . = 0x100;
  .text : { *(.text.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  ImageEnd = .;
  .bss (NOLOAD) : {
    BssStart = .;
    *(.bss .bss.*) *(COMMON)
    BssEnd = .;
  }
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  /* The linker's tables for position-independent and dynamic code. */
  .linker_tables : { *(.got .got.plt .igot.plt .iplt .rel.*) }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "static constructors need a run-time that a .COM does not have")
ASSERT(SIZEOF(.linker_tables) == 0, "a .COM holds fixed-address code only")
ASSERT(ImageEnd - 0x100 < 32768, "the .COM image must stay under 32,768 bytes")
/* The stack grows down from the top of the 64 KiB segment. */
ASSERT(BssEnd < 0xF000, "data and stack do not fit in one segment")
