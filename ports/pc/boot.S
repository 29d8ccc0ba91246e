/* SPDX-License-Identifier: MIT */
# Multiboot entry: a loader (QEMU's -kernel, GRUB) starts the kernel in 32-bit
# protected mode with paging off. Our own flat segments, a stack, then C++.
    .set MB_MAGIC, 0x1BADB002
    .set MB_FLAGS, 0x00000003          # modules page-aligned, memory map
    .section .multiboot, "a"
    .align 4
    .long MB_MAGIC, MB_FLAGS, -(MB_MAGIC + MB_FLAGS)

    .section .bss
    .align 16
stack_bottom:
    .skip 16384
stack_top:

    .section .rodata
    .align 8
gdt:
    .quad 0
    .quad 0x00CF9A000000FFFF           # 0x08: code, base 0, 4 GiB
    .quad 0x00CF92000000FFFF           # 0x10: data, base 0, 4 GiB
gdt_end:
gdt_ptr:
    .word gdt_end - gdt - 1
    .long gdt

    .section .text
    .globl _start
_start:
    cli
    mov $stack_top, %esp
    lgdt gdt_ptr
    ljmp $0x08, $1f
1:  mov $0x10, %ax
    mov %ax, %ds
    mov %ax, %es
    mov %ax, %fs
    mov %ax, %gs
    mov %ax, %ss
    call KernelMain
2:  cli
    hlt
    jmp 2b

# Every interrupt lands in one of these: the timer's counts ticks; the
# others only end the wait of a hlt. Both acknowledge the interrupt controller.
    .globl irq_timer, irq_other_master, irq_other_slave, cpu_fault
irq_timer:
    incl pc_ticks
    push %eax
    mov $0x20, %al
    outb %al, $0x20
    pop %eax
    iret
irq_other_slave:
    push %eax
    mov $0x20, %al
    outb %al, $0xA0
    outb %al, $0x20
    pop %eax
    iret
irq_other_master:
    push %eax
    mov $0x20, %al
    outb %al, $0x20
    pop %eax
    iret
# A processor exception is a bug: stop where it happened.
cpu_fault:
    cli
    hlt
    jmp cpu_fault
