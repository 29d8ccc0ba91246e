/* SPDX-License-Identifier: MIT */
// What the Cortex-M boards share: the core's own registers (SysTick, the
// interrupt controller), a millisecond clock on SysTick that runs with no
// tick while nothing waits on it, the sleep between interrupts, and the end
// of the emulator through semihosting.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace cm {

inline volatile uint32_t& Reg(uintptr_t address) { return *reinterpret_cast<volatile uint32_t*>(address); }

// SysTick: control and status, reload, current value.
constexpr uintptr_t kSysTickCsr = 0xE000E010, kSysTickRvr = 0xE000E014, kSysTickCvr = 0xE000E018;
constexpr uint32_t kCsrEnable = 1u << 0, kCsrTickInt = 1u << 1, kCsrCoreClock = 1u << 2;
constexpr uint32_t kSysTickMax = 0x00FFFFFF;
// Interrupt controller: set enable, clear enable, clear pending; the
// interrupt control and state register (SysTick pending, and its clear).
constexpr uintptr_t kNvicIser = 0xE000E100, kNvicIcer = 0xE000E180, kNvicIcpr = 0xE000E280;
constexpr uintptr_t kIcsr = 0xE000ED04;
constexpr uint32_t kIcsrSysTickPending = 1u << 26, kIcsrSysTickClear = 1u << 25;

inline void DisableInterrupts() { asm volatile("cpsid i" ::: "memory"); }
inline void EnableInterrupts() { asm volatile("cpsie i" ::: "memory"); }

inline void EnableIrq(unsigned irq) { Reg(kNvicIser + 4 * (irq / 32)) = 1u << (irq % 32); }
inline void DisableIrq(unsigned irq) { Reg(kNvicIcer + 4 * (irq / 32)) = 1u << (irq % 32); }
inline void ClearPendingIrq(unsigned irq) { Reg(kNvicIcpr + 4 * (irq / 32)) = 1u << (irq % 32); }

// A clock in milliseconds on SysTick. The counter runs periods of whole
// milliseconds, each ending in one interrupt: a sleep sets the period to
// the time until its deadline (the longest the counter has while waiting
// for input only), so that an idle board wakes about once a second.
class Clock {
public:
    // ticks_per_ms of the clock SysTick counts: the core's, or (core_clock
    // false) the board's reference clock.
    void Start(uint32_t ticks_per_ms, bool core_clock);
    uint64_t Millis();
    // The same, with interrupts off.
    uint64_t MillisLocked();
    // With interrupts off: the next interrupt comes ms milliseconds on (at
    // most the longest period).
    void WakeIn(uint64_t ms);
    uint64_t LongestMs() const { return longest_ms_; }
    // From the SysTick interrupt: a period has ended.
    void Tick() { ms_ += period_ms_; }

private:

    uint32_t ticks_per_ms_ = 1;
    uint32_t period_ms_ = 1;
    uint32_t longest_ms_ = 1;
    uint32_t frac_ticks_ = 0;  // ticks before the running period, short of a millisecond
    uint64_t ms_ = 0;  // at the start of the running period (read with interrupts off)
};

extern Clock g_clock;

// Sleeps until an interrupt, the UART's or SysTick's; wakes at `until` at
// the latest (a deadline on the clock, or no deadline: the clock's longest
// period). The UART's line is enabled at the controller here and masked
// again by its handler. ready() is looked at with interrupts off, so that
// what comes after it still ends the wfi.
template <class Ready>
void Sleep(unsigned uart_irq, bool timed, uint64_t until, Ready ready)
{
    DisableInterrupts();
    const uint64_t now = g_clock.MillisLocked();
    if (!timed || now < until) {
        g_clock.WakeIn(timed ? until - now : g_clock.LongestMs());
        ClearPendingIrq(uart_irq);
        EnableIrq(uart_irq);
        if (!ready())
            asm volatile("wfi");
    }
    EnableInterrupts();
}

// The most bytes of the stack used so far (it is painted at reset).
size_t StackPeak();

// Ends the emulator with a status through semihosting (SYS_EXIT_EXTENDED);
// on a board with no debugger attached the breakpoint stops the core.
[[noreturn]] void Exit(int status);

}  // namespace cm
