/* BRAXO.EXE's image, as DOS loads it at CS:0: the real-mode start and its data first (they
   must lie in the first 64 KiB), then the 32-bit program. The link makes an ELF file (so that
   the GOT of the position-independent C++ library is laid out as the linker knows it); objcopy
   takes the image out, and tools/dos-exe puts the MZ header before it. */
ENTRY(_start16)
SECTIONS {
  . = 0;
  .text16 : { *(.text16) }
  .data16 : { *(.data16) }
  .text : { *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) *(.gcc_except_table .gcc_except_table.*) }
  .eh_frame : { KEEP(*(.eh_frame)) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*))) KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  /* The C++ library is built position-independent: it finds its data through a GOT, which
     the link fills in. */
  .got : { *(.got) *(.igot) }
  .got.plt : { *(.got.plt) *(.igot.plt) }
  image_end = .;
  .bss : { *(.bss .bss.*) *(COMMON) . = ALIGN(16); . += 65536; stack32_top = .; }
  bss_end = .;
  /DISCARD/ : { *(.comment) *(.note*) *(.fini_array*) *(.eh_frame_hdr) }
}
