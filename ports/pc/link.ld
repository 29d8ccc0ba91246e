/* SPDX-License-Identifier: MIT */
/* The kernel at 1 MiB, the multiboot header first so that a loader finds it
   in the first 8 KiB of the file. */
ENTRY(_start)
SECTIONS
{
    . = 1M;
    .text : ALIGN(4K) { KEEP(*(.multiboot)) *(.text .text.*) }
    .rodata : ALIGN(4K) { *(.rodata .rodata.*) }
    .data : ALIGN(4K) { *(.data .data.*) }
    .bss : ALIGN(4K) { *(COMMON) *(.bss .bss.*) }
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
