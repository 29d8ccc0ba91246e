// korvel on QEMU's RISC-V virt board: its ns16550a at 0x10000000 has the
// PC UART's registers, so the library's own 8250 code drives it as COM1; the
// clock is the CLINT's mtime. There is no local screen or keyboard: the
// program starts on COM1 without the dialogue, and the rare fatal message
// and its pause use the same line.
#include <stdint.h>

#include "../common/arena.h"
#include "../common/line_wait.h"
#include "../common/number.h"
#include "korvel.h"
#include "korvel/platform.h"
#include "korvel/rxtx.h"
#include "korvel/uart.h"

namespace {

volatile uint8_t* const kUart = reinterpret_cast<volatile uint8_t*>(0x10000000);
volatile uint32_t* const kMtime = reinterpret_cast<volatile uint32_t*>(0x0200BFF8);
volatile uint32_t* const kMtimecmp = reinterpret_cast<volatile uint32_t*>(0x02004000);
// The board's test device: a write ends the emulator, with a status.
volatile uint32_t* const kFinisher = reinterpret_cast<volatile uint32_t*>(0x00100000);
constexpr uint32_t kFinisherPass = 0x5555;
constexpr uint32_t kFinisherFail = 0x3333;
constexpr uint32_t kMieTimer = 1u << 7;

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

    int Getch() override
    {
        while ((kUart[kUartLsr] & kLsrDataReady) == 0) {
        }
        const int k = kUart[kUartData];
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
        return Com1(port) ? kUart[port - kCom1Base] : 0xFF;
    }

    void PortOut(uint16_t port, uint8_t value) override
    {
        if (Com1(port))
            kUart[port - kCom1Base] = value;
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

    // The waits' clock is mtime itself; a sleep on the line looks at the
    // UART again each millisecond.
    static constexpr uint64_t kTicksPerMs = 10000;  // mtime runs at 10 MHz
    static uint64_t Now() { return ::Now(); }
    static bool Arrived(uint16_t port) { return Com1(port) && (kUart[kUartLsr] & kLsrDataReady) != 0; }
    static void SleepUntil(uint16_t, uint64_t until)
    {
        const uint64_t now = Now();
        if (until - now > kTicksPerMs)
            until = now + kTicksPerMs;
        kMtimecmp[1] = 0xFFFFFFFF;
        kMtimecmp[0] = static_cast<uint32_t>(until);
        kMtimecmp[1] = static_cast<uint32_t>(until >> 32);
        asm volatile("csrs mie, %0" : : "r"(kMieTimer));
        asm volatile("wfi");
        asm volatile("csrc mie, %0" : : "r"(kMieTimer));
    }

private:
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
    plat::Install(&g_platform);
    const int16_t result = KorvelOnPort(kPortCom1);
    const int status = gExitConfirmed ? 0 : result;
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
