/* SPDX-License-Identifier: MIT */
// The start of a Cortex-M board: the vector table at the start of flash
// (the stack's top, then the handlers), the reset handler that copies the
// initialised data into RAM and zeroes the rest, and the handlers: SysTick
// counts the clock, every interrupt line masks itself (it only ends a wfi;
// the code that sleeps looks at the device), and a fault stops the machine.
#include <stddef.h>
#include <stdint.h>

#include "cortex_m.h"

#ifndef KORVEL_IRQS
#error "KORVEL_IRQS: the interrupt lines the board's vector table covers"
#endif

extern "C" {
// From the linker script.
extern uint32_t __data_load[], __data_start[], __data_end[], __bss_start[], __bss_end[], __stack_bottom[],
    __stack_top[];
[[noreturn]] void KernelMain();
void ResetHandler();
}

namespace {

[[noreturn]] void Fault() { cm::Exit(99); }

void SysTickHandler() { cm::g_clock.Tick(); }

void IrqHandler()
{
    uint32_t ipsr;
    asm volatile("mrs %0, ipsr" : "=r"(ipsr));
    cm::DisableIrq(ipsr - 16);
}

using Handler = void (*)();

struct VectorTable {
    uint32_t* stack_top;
    Handler reset;
    Handler exceptions[13];  // NMI to PendSV: faults, and nothing this code raises
    Handler systick;
    Handler irqs[KORVEL_IRQS];
};

constexpr VectorTable MakeTable()
{
    VectorTable t{__stack_top, ResetHandler, {}, SysTickHandler, {}};
    for (Handler& h : t.exceptions)
        h = Fault;
    for (Handler& h : t.irqs)
        h = IrqHandler;
    return t;
}

}  // namespace

[[gnu::section(".vectors"), gnu::used]] constinit const VectorTable g_vectors = MakeTable();

namespace {
constexpr uint32_t kStackPaint = 0x57ACC0DE;
}

// The stack is painted below where the reset handler stands, for
// StackPeak to find how deep it went.
extern "C" void ResetHandler()
{
    for (uint32_t *from = __data_load, *to = __data_start; to < __data_end;)
        *to++ = *from++;
    for (uint32_t* p = __bss_start; p < __bss_end;)
        *p++ = 0;
    uint32_t* sp;
    asm volatile("mov %0, sp" : "=r"(sp));
    for (volatile uint32_t* p = __stack_bottom; p < sp - 16;)
        *p++ = kStackPaint;
    KernelMain();
}

size_t cm::StackPeak()
{
    const uint32_t* p = __stack_bottom;
    while (p < __stack_top && *p == kStackPaint)
        ++p;
    return static_cast<size_t>(reinterpret_cast<const char*>(__stack_top) - reinterpret_cast<const char*>(p));
}
