/* SPDX-License-Identifier: MIT */
# Entry on QEMU's virt board with -bios none: hart 0 starts here, at the
# start of RAM, in machine mode. A stack, a zeroed bss, then C++; any other
# hart waits for ever.
    .section .text.start, "ax"
    .globl _start
_start:
    csrr t0, mhartid
    bnez t0, park
    la sp, stack_top
    la t0, __bss_start
    la t1, __bss_end
1:  bgeu t0, t1, 2f
    sw zero, 0(t0)
    addi t0, t0, 4
    j 1b
2:  call KernelMain
park:
    wfi
    j park

    .section .bss
    .align 4
    .skip 16384
stack_top:
