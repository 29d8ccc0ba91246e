/* SPDX-License-Identifier: MIT */
/* The sections of a Cortex-M kernel, after the board's MEMORY (FLASH and
 * RAM): the vector table first in flash, then the code and the constants;
 * the initialised data in RAM with its copy in flash; the zeroed data; the
 * stack at the end of what the kernel uses, so that the linker says when
 * RAM is too small for all of it. */
ENTRY(ResetHandler)
STACK_BYTES = 4096;
SECTIONS
{
    .text : { KEEP(*(.vectors)) *(.text .text.*) *(.rodata .rodata.*) . = ALIGN(4); } > FLASH
    .data : ALIGN(4) { __data_start = .; *(.data .data.*) . = ALIGN(4); __data_end = .; } > RAM AT > FLASH
    __data_load = LOADADDR(.data);
    .bss (NOLOAD) : ALIGN(4) { __bss_start = .; *(.bss .bss.* COMMON) . = ALIGN(4); __bss_end = .; } > RAM
    .stack (NOLOAD) : ALIGN(8) { __stack_bottom = .; . += STACK_BYTES; __stack_top = .; } > RAM
    /DISCARD/ : { *(.ARM.exidx*) *(.ARM.extab*) *(.comment) *(.note*) *(.ARM.attributes) }
}
