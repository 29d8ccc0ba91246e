/* SPDX-License-Identifier: MIT */
/* The STM32F405 of QEMU's netduinoplus2: 1 MiB of flash at 0x08000000
 * (seen at 0 too, where the core finds its vector table), 128 KiB of RAM. */
MEMORY
{
    FLASH (rx) : ORIGIN = 0x08000000, LENGTH = 1024K
    RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 128K
}
INCLUDE sections.ld
