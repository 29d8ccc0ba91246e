/* SPDX-License-Identifier: MIT */
// korvel on QEMU's netduinoplus2: an STM32F405 (Cortex-M4, 1 MiB of flash,
// 128 KiB of RAM). Its USART1 (SR, DR, BRR) is shown to the library as
// COM1's 8250 by bare::UsartAs8250; the program (the demonstration, or an
// application) starts on it at once, and at the end the kernel writes one
// closing line there and stops the emulator through semihosting.
#include <stdint.h>

#include "../common/usart_8250.h"
#include "../cortex-m/serial_board.h"

namespace {

constexpr uintptr_t kUsart1 = 0x40011000;
constexpr unsigned kUsart1Irq = 37;
// The clocks as QEMU's model has them from the start: the core at 168 MHz,
// SysTick's reference at an eighth of that, USART1's bus (APB2) at 84 MHz.
// A real board sets its PLL to these first.
constexpr uint32_t kCoreHz = 168000000;
constexpr uint32_t kApb2Hz = 84000000;
// Clocks of GPIO port A and USART1; PA9 and PA10 to USART1 (alternate
// function 7).
constexpr uintptr_t kRccAhb1enr = 0x40023830, kRccApb2enr = 0x40023844;
constexpr uintptr_t kGpioAModer = 0x40020000, kGpioAAfrh = 0x40020024;

using Uart = bare::UsartAs8250<bare::Mmio32>;
constinit cm::SerialBoard<Uart> g_board{Uart{bare::Mmio32{kUsart1}, kApb2Hz}, kUsart1Irq};

}  // namespace

extern "C" [[noreturn]] void KorvelNoPlatform(void)
{
    g_board.PutLine("\r\nkorvel: the library was used before a platform was installed");
    cm::Exit(1);
}

extern "C" [[noreturn]] void KernelMain(void)
{
    cm::Reg(kRccAhb1enr) = cm::Reg(kRccAhb1enr) | 1u;
    cm::Reg(kRccApb2enr) = cm::Reg(kRccApb2enr) | 1u << 4;
    cm::Reg(kGpioAModer) = (cm::Reg(kGpioAModer) & ~(0xFu << 18)) | 0xAu << 18;
    cm::Reg(kGpioAAfrh) = (cm::Reg(kGpioAAfrh) & ~(0xFFu << 4)) | 0x77u << 4;
    g_board.Start(kCoreHz / 8 / 1000, false);
    plat::Install(&g_board);
    const int status = cm::BoardProgram();
    g_board.Closing(status);
    cm::Exit(status);
}
