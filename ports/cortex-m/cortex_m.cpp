/* SPDX-License-Identifier: MIT */
#include "cortex_m.h"

namespace cm {

Clock g_clock;

void Clock::Start(uint32_t ticks_per_ms, bool core_clock)
{
    ticks_per_ms_ = ticks_per_ms;
    longest_ms_ = (kSysTickMax + 1) / ticks_per_ms;
    period_ms_ = longest_ms_;
    Reg(kSysTickCsr) = 0;
    Reg(kSysTickRvr) = period_ms_ * ticks_per_ms_ - 1;
    Reg(kSysTickCvr) = 0;
    Reg(kSysTickCsr) = kCsrEnable | kCsrTickInt | (core_clock ? kCsrCoreClock : 0);
}

// With interrupts off: a period that has just ended, its interrupt still
// pending, is counted here as the interrupt would count it.
uint64_t Clock::MillisLocked()
{
    const uint32_t reload = Reg(kSysTickRvr);
    uint32_t value = Reg(kSysTickCvr);
    uint64_t ms = ms_;
    if ((Reg(kIcsr) & kIcsrSysTickPending) != 0) {
        value = Reg(kSysTickCvr);
        ms += period_ms_;
    }
    return ms + (reload - value + frac_ticks_) / ticks_per_ms_;
}

uint64_t Clock::Millis()
{
    DisableInterrupts();
    const uint64_t ms = MillisLocked();
    EnableInterrupts();
    return ms;
}

// The running period is cut where it stands (what it had counted is kept,
// to the tick) and a new one starts.
void Clock::WakeIn(uint64_t ms)
{
    const uint32_t period = ms < 1 ? 1 : ms > longest_ms_ ? longest_ms_ : static_cast<uint32_t>(ms);
    const uint32_t reload = Reg(kSysTickRvr);
    uint32_t value = Reg(kSysTickCvr);
    if ((Reg(kIcsr) & kIcsrSysTickPending) != 0) {
        value = Reg(kSysTickCvr);
        ms_ += period_ms_;
        Reg(kIcsr) = kIcsrSysTickClear;
    }
    const uint32_t ticks = reload - value + frac_ticks_;
    ms_ += ticks / ticks_per_ms_;
    frac_ticks_ = ticks % ticks_per_ms_;
    Reg(kSysTickRvr) = period * ticks_per_ms_ - 1;
    Reg(kSysTickCvr) = 0;
    Reg(kIcsr) = kIcsrSysTickClear;
    period_ms_ = period;
}

void Exit(int status)
{
    constexpr uint32_t kSysExitExtended = 0x20;
    constexpr uint32_t kApplicationExit = 0x20026;
    const uint32_t block[2] = {kApplicationExit, static_cast<uint32_t>(status)};
    register uint32_t r0 asm("r0") = kSysExitExtended;
    register const uint32_t* r1 asm("r1") = block;
    asm volatile("bkpt 0xab" : : "r"(r0), "r"(r1) : "memory");
    for (;;)
        asm volatile("wfi");
}

}  // namespace cm
