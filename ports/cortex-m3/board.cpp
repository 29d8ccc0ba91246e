/* SPDX-License-Identifier: MIT */
// korvel on QEMU's lm3s6965evb: a Stellaris LM3S6965 (Cortex-M3, 256 KiB of
// flash, 64 KiB of RAM). Its UART0 is a PL011, shown to the library as
// COM1's 8250 by bare::Pl011As8250; the program (the demonstration, or an
// application) starts on it at once, and at the end the kernel writes one
// closing line there and stops the emulator through semihosting.
#include <stdint.h>

#include "../common/pl011_8250.h"
#include "../cortex-m/serial_board.h"

namespace {

constexpr uintptr_t kUart0 = 0x4000C000;
constexpr unsigned kUart0Irq = 5;
// The system clock: the part starts on its internal oscillator (12 MHz, to
// within 30 %); QEMU's model runs at 12.5 MHz. A board that needs the
// exact speed sets the PLL first and changes this.
constexpr uint32_t kSysClockHz = 12500000;
// System control: clocks of UART0 and GPIO port A; PA0 and PA1 to UART0.
constexpr uintptr_t kRcgc1 = 0x400FE104, kRcgc2 = 0x400FE108;
constexpr uintptr_t kGpioAAfsel = 0x40004420, kGpioADen = 0x4000451C;

using Uart = bare::Pl011As8250<bare::Mmio32>;
constinit cm::SerialBoard<Uart> g_board{Uart{bare::Mmio32{kUart0}, kSysClockHz}, kUart0Irq};

}  // namespace

extern "C" [[noreturn]] void KorvelNoPlatform(void)
{
    g_board.PutLine("\r\nkorvel: the library was used before a platform was installed");
    cm::Exit(1);
}

extern "C" [[noreturn]] void KernelMain(void)
{
    cm::Reg(kRcgc1) = cm::Reg(kRcgc1) | 1u;
    cm::Reg(kRcgc2) = cm::Reg(kRcgc2) | 1u;
    cm::Reg(kGpioAAfsel) = cm::Reg(kGpioAAfsel) | 3u;
    cm::Reg(kGpioADen) = cm::Reg(kGpioADen) | 3u;
    g_board.Start(kSysClockHz / 1000, true);
    plat::Install(&g_board);
    const int status = cm::BoardProgram();
    g_board.Closing(status);
    cm::Exit(status);
}
