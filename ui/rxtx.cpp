#include "korvel/rxtx.h"

#include <array>
#include <cstddef>

#include "korvel/platform.h"

int16_t Comport = 0;
int16_t BaudDelay = 0;

namespace {

constexpr int16_t kConsole = 4;
constexpr uint16_t kRegData = 0;     // transmit holding / receive buffer / divisor low
constexpr uint16_t kRegDivHigh = 1;  // divisor high while the latch is open
constexpr uint16_t kRegLineCtl = 3;
constexpr uint16_t kRegLineStatus = 5;
constexpr uint8_t kDataReady = 0x01;
constexpr uint8_t kTxEmpty = 0x20;

constexpr std::array<int16_t, 4> kPortBase{0x3F8, 0x2F8, 0x3E8, 0x2E8};

uint16_t Reg(uint16_t offset) { return static_cast<uint16_t>(Comport + offset); }

void WriteReg(uint16_t offset, uint8_t value)
{
    plat::Current().PortOut(Reg(offset), value);
    plat::Current().Delay(1);
}

uint8_t ReadReg(uint16_t offset) { return plat::Current().PortIn(Reg(offset)); }

int16_t DelayForDivisor(int16_t divisor)
{
    switch (divisor) {
    case 12: return 2;
    case 24: return 4;
    case 48: return 8;
    case 96: return 16;
    default: return 1;
    }
}

// Console scan codes of the four cursor keys become the ANSI cursor codes.
KeyCode ConsoleExtended(int scan)
{
    switch (scan) {
    case 72: return kKeyUp;
    case 80: return kKeyDown;
    case 77: return kKeyRight;
    case 75: return kKeyLeft;
    default: return static_cast<KeyCode>(0x5B00 + (scan & 0xFF));
    }
}

uint8_t WaitByte()
{
    while ((ReadReg(kRegLineStatus) & kDataReady) == 0) {
    }
    return ReadReg(kRegData);
}

}  // namespace

void SetCOM(int16_t port, int16_t divisor)
{
    if (port == kConsole) {
        Comport = kConsole;
        return;
    }
    BaudDelay = DelayForDivisor(divisor);
    if (port < 0 || port >= static_cast<int16_t>(kPortBase.size())) {
        Comport = kConsole;
        return;
    }
    Comport = kPortBase[static_cast<size_t>(port)];

    uint8_t lcr = ReadReg(kRegLineCtl);
    WriteReg(kRegLineCtl, static_cast<uint8_t>(lcr | 0x80));
    WriteReg(kRegData, static_cast<uint8_t>(divisor & 0xFF));
    WriteReg(kRegDivHigh, static_cast<uint8_t>((divisor >> 8) & 0xFF));
    WriteReg(kRegLineCtl, lcr);
    WriteReg(kRegLineCtl, 0x03);
}

void TxChar(uint8_t b)
{
    if (Comport == kConsole) {
        plat::Current().ConsoleByte(b);
        return;
    }
    while ((ReadReg(kRegLineStatus) & kTxEmpty) == 0) {
    }
    plat::Current().PortOut(Reg(kRegData), b);
}

void TxString(const char* text)
{
    // Every repaint passes through here; in console mode the platform is
    // looked up once per text rather than once per byte.
    if (Comport == kConsole) {
        plat::Platform& console = plat::Current();
        for (const char* p = text; *p != '\0'; ++p)
            console.ConsoleByte(static_cast<uint8_t>(*p));
        return;
    }
    for (const char* p = text; *p != '\0'; ++p)
        TxChar(static_cast<uint8_t>(*p));
}

KeyCode RxChar(void)
{
    if (Comport == kConsole) {
        int k = plat::Current().Getch();
        if (k != 0)
            return static_cast<KeyCode>(k & 0xFF);
        return ConsoleExtended(plat::Current().Getch());
    }

    uint8_t high = 0;
    for (;;) {
        uint8_t low = WaitByte();
        if (low != 27)
            return static_cast<KeyCode>(high << 8 | low);
        plat::Current().Delay(static_cast<unsigned>(BaudDelay));
        if ((ReadReg(kRegLineStatus) & kDataReady) == 0)
            return static_cast<KeyCode>(high << 8 | 27);
        high = WaitByte();
    }
}

int16_t os_printf(const char* message)
{
    plat::Current().PutLine(message);
    int key = plat::Current().Getch();
    // An extended key's scan code is taken too, so that it does not reach
    // the next reader as a key of its own.
    if (key == 0)
        plat::Current().Getch();
    return static_cast<int16_t>(key);
}
