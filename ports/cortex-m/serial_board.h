/* SPDX-License-Identifier: MIT */
// The platform of a Cortex-M board whose only terminal is one UART, shown
// to the library as COM1 through a wrapper that makes it an 8250 (the
// board's Uart: Start, In, Out with the 8250's offsets): no local screen
// or keyboard, so the program starts on COM1 without the dialogue, and the
// rare fatal message and its pause use the same line. The clock is SysTick;
// every wait sleeps in wfi until the UART's interrupt or the clock's.
#pragma once

#include <stdint.h>

#include "../common/arena.h"
#include "../common/com_line.h"
#include "../common/line_wait.h"
#include "../common/number.h"
#include "../common/uart_regs.h"
#include "cortex_m.h"
#include "korvel/platform.h"
#include "korvel/rxtx.h"
#include "korvel/uart.h"

namespace cm {

// The program a board runs once its platform is installed, with the exit
// status of the closing line: the demonstration (demo_main.cpp) or an
// application of its own.
int BoardProgram();

template <class Uart>
class SerialBoard final : public plat::Platform {
public:
    // uart_irq: the UART's interrupt line at the controller.
    constexpr SerialBoard(Uart uart, unsigned uart_irq) : line_(uart), uart_irq_(uart_irq) {}

    // The UART as an 8250 after reset, interrupting when a byte comes in
    // (which only ends a wfi); the clock running.
    void Start(uint32_t systick_ticks_per_ms, bool systick_core_clock)
    {
        g_clock.Start(systick_ticks_per_ms, systick_core_clock);
        line_.Device().Start();
        line_.Out(kUartIer, bare::u8250::kIerReceived);
    }

    void ConsoleByte(uint8_t b) override { Send(b); }

    int Getch() override
    {
        bare::WaitInput(*this, kCom1Base, -1);
        const int k = line_.In(kUartData);
        return k == 0 ? ' ' : k;  // a NUL would announce a scan code
    }

    void PutLine(const char* text) override
    {
        PutText(text);
        PutText("\r\n");
    }

    void PutText(const char* text) override
    {
        for (; *text != '\0'; ++text)
            Send(static_cast<uint8_t>(*text));
    }

    bool ReadInt(int16_t*) override { return false; }  // no dialogue here

    // COM1's register numbers onto the wrapped UART; no other port answers.
    uint8_t PortIn(uint16_t port) override
    {
        return Com1(port) ? line_.In(static_cast<uint8_t>(port - kCom1Base)) : 0xFF;
    }

    void PortOut(uint16_t port, uint8_t value) override
    {
        if (Com1(port))
            line_.Out(static_cast<uint8_t>(port - kCom1Base), value);
    }

    void Delay(unsigned ms) override
    {
        const uint64_t until = g_clock.Millis() + ms + 1;  // the current millisecond may be nearly over
        while (g_clock.Millis() < until)
            Sleep(uart_irq_, true, until, [] { return false; });
    }

    bool WaitInput(uint16_t port, int ms) override
    {
        return Com1(port) ? bare::WaitInput(*this, port, ms) : ms < 0;
    }

    void EscapeWait(uint16_t port, unsigned ms) override { bare::EscapeWait(*this, port, ms); }

    int64_t Millis() override { return static_cast<int64_t>(g_clock.Millis()); }

    // The waits' clock and sleep.
    static constexpr uint64_t kTicksPerMs = 1;
    uint64_t Now() { return g_clock.Millis(); }
    bool Arrived(uint16_t port) { return Com1(port) && line_.Ready(); }
    void SleepUntil(uint16_t port, uint64_t until)
    {
        Sleep(uart_irq_, true, until, [this, port] { return Arrived(port); });
    }
    void SleepForInput(uint16_t port)
    {
        Sleep(uart_irq_, false, 0, [this, port] { return Arrived(port); });
    }

    // After the program: the line back to the ASCII set if it left
    // another, and the closing line with the status and the memory used.
    void Closing(int status)
    {
        line_.Finish();
        char text[16];
        bare::AppendNumber(text, status);
        PutText("\r\nkorvel ended with status ");
        PutText(text);
        bare::AppendNumber(text, static_cast<int>(arena::Peak()));
        PutText("; heap peak ");
        PutText(text);
        bare::AppendNumber(text, static_cast<int>(StackPeak()));
        PutText(" bytes, stack peak ");
        PutText(text);
        PutLine(" bytes; the machine is halted.");
    }

private:
    static bool Com1(uint16_t port) { return port >= kCom1Base && port < kCom1Base + kUartRegisters; }

    // The kernel's own text, past the character set (it is ASCII).
    void Send(uint8_t b)
    {
        while ((line_.Device().In(kUartLsr) & kLsrThrEmpty) == 0) {
        }
        line_.Device().Out(kUartData, b);
    }

    bare::ComLine<Uart> line_;
    unsigned uart_irq_;
};

}  // namespace cm
