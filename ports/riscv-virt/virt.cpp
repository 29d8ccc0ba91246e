/* SPDX-License-Identifier: MIT */
// korvel on QEMU's RISC-V virt board: its ns16550a at 0x10000000 has the
// PC UART's registers, so the library's own 8250 code drives it as COM1; the
// clock is the CLINT's mtime. There is no local screen or keyboard: the
// program starts on COM1 without the dialogue, and the rare fatal message
// and its pause use the same line.
#include <stdint.h>

#include "../common/arena.h"
#include "../common/com_line.h"
#include "../common/line_wait.h"
#include "../common/mmio_uart.h"
#include "../common/number.h"
#include "korvel.h"
#include "korvel/platform.h"
#include "korvel/rxtx.h"
#include "korvel/uart.h"

namespace {

volatile uint8_t* const kUart = reinterpret_cast<volatile uint8_t*>(0x10000000);
// The library's COM1, in the remote terminal's character set.
bare::ComLine<bare::MmioUart> g_line{bare::MmioUart{0x10000000}};
volatile uint32_t* const kMtime = reinterpret_cast<volatile uint32_t*>(0x0200BFF8);
volatile uint32_t* const kMtimecmp = reinterpret_cast<volatile uint32_t*>(0x02004000);
// The board's test device: a write ends the emulator, with a status.
volatile uint32_t* const kFinisher = reinterpret_cast<volatile uint32_t*>(0x00100000);
constexpr uint32_t kFinisherPass = 0x5555;
constexpr uint32_t kFinisherFail = 0x3333;
constexpr uint32_t kMieTimer = 1u << 7;
constexpr uint32_t kMieExternal = 1u << 11;
// The platform-level interrupt controller: the UART is its source 10, and
// context 0 is hart 0 in machine mode.
volatile uint32_t* const kPlic = reinterpret_cast<volatile uint32_t*>(0x0C000000);
constexpr uint32_t kUartIrq = 10;
constexpr uint32_t kPlicEnable0 = 0x2000 / 4;
constexpr uint32_t kPlicThreshold0 = 0x200000 / 4;
constexpr uint32_t kPlicClaim0 = 0x200004 / 4;

uint64_t Now()
{
    for (;;) {
        const uint32_t hi = kMtime[1];
        const uint32_t lo = kMtime[0];
        if (kMtime[1] == hi)
            return static_cast<uint64_t>(hi) << 32 | lo;
    }
}

class VirtPlatform final : public plat::Platform {
public:
    void ConsoleByte(uint8_t b) override { Send(b); }

    // The UART's interrupt wakes a wfi; it is never taken (interrupts stay
    // off), only claimed and completed after each sleep.
    static void Start()
    {
        kPlic[kUartIrq] = 1;
        kPlic[kPlicEnable0] = 1u << kUartIrq;
        kPlic[kPlicThreshold0] = 0;
        kUart[kUartIer] = 0x01;  // received data
    }

    int Getch() override
    {
        bare::WaitInput(*this, kCom1Base, -1);
        const int k = g_line.In(kUartData);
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

    // COM1's register numbers onto the board's UART; no other port answers.
    uint8_t PortIn(uint16_t port) override
    {
        return Com1(port) ? g_line.In(static_cast<uint8_t>(port - kCom1Base)) : 0xFF;
    }

    void PortOut(uint16_t port, uint8_t value) override
    {
        if (Com1(port))
            g_line.Out(static_cast<uint8_t>(port - kCom1Base), value);
    }

    // Sleeps until the timer comparator passes the deadline: the timer
    // interrupt is enabled for wfi only, never taken (interrupts stay off).
    void Delay(unsigned ms) override
    {
        const uint64_t until = Now() + ms * kTicksPerMs;
        while (Now() < until)
            SleepUntil(kCom1Base, until);
    }

    // The rest of a key after an Escape, within the escape window.
    void EscapeWait(uint16_t port, unsigned ms) override { bare::EscapeWait(*this, port, ms); }

    // Asleep until COM1 has a byte, or the time is up.
    bool WaitInput(uint16_t port, int ms) override
    {
        return Com1(port) ? bare::WaitInput(*this, port, ms) : ms < 0;
    }

    // The waits' clock is mtime itself; a sleep ends at the timer's deadline
    // or the UART's interrupt, whichever comes first.
    static constexpr uint64_t kTicksPerMs = 10000;  // mtime runs at 10 MHz
    static uint64_t Now() { return ::Now(); }
    static bool Arrived(uint16_t port) { return Com1(port) && g_line.Ready(); }
    static void SleepUntil(uint16_t, uint64_t until)
    {
        kMtimecmp[1] = 0xFFFFFFFF;
        kMtimecmp[0] = static_cast<uint32_t>(until);
        kMtimecmp[1] = static_cast<uint32_t>(until >> 32);
        Sleep(kMieTimer | kMieExternal);
    }
    static void SleepForInput(uint16_t) { Sleep(kMieExternal); }

private:
    // What arrives between the caller's look and the wfi is pending by then,
    // and the wfi returns at once.
    static void Sleep(uint32_t wake)
    {
        asm volatile("csrs mie, %0" : : "r"(wake));
        asm volatile("wfi");
        asm volatile("csrc mie, %0" : : "r"(wake));
        if (const uint32_t source = kPlic[kPlicClaim0]; source != 0)
            kPlic[kPlicClaim0] = source;
    }

    static bool Com1(uint16_t port) { return port >= kCom1Base && port < kCom1Base + kUartRegisters; }

    static void Send(uint8_t b)
    {
        while ((kUart[kUartLsr] & kLsrThrEmpty) == 0) {
        }
        kUart[kUartData] = b;
    }
};

VirtPlatform g_platform;


[[noreturn]] void Finish(int status)
{
    *kFinisher = status == 0 ? kFinisherPass : (kFinisherFail | static_cast<uint32_t>(status & 0xFF) << 16);
    for (;;)
        asm volatile("wfi");
}

}  // namespace

extern "C" [[noreturn]] void KorvelNoPlatform(void)
{
    g_platform.PutLine("\r\nkorvel: the library was used before a platform was installed");
    Finish(1);
}

extern "C" [[noreturn]] void KernelMain(void)
{
    VirtPlatform::Start();
    plat::Install(&g_platform);
    const int16_t result = KorvelOnPort(kPortCom1);
    const int status = gExitConfirmed ? 0 : result;
    g_line.Finish();
    char text[16];
    bare::AppendNumber(text, status);
    g_platform.PutText("\r\nkorvel ended with status ");
    g_platform.PutText(text);
    bare::AppendNumber(text, static_cast<int>(arena::Peak()));
    g_platform.PutText("; heap peak ");
    g_platform.PutText(text);
    g_platform.PutLine(" bytes; the machine is halted.");
    Finish(status);
}
