/* SPDX-License-Identifier: MIT */
#include "korvel/rxtx.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "korvel/platform.h"
#include "korvel/uart.h"
#include "tx_track.h"

int16_t Comport = 0;
int16_t BaudDelay = 0;

namespace {

// The divisor's high byte, at the interrupt enable register's offset while
// the latch is open.
constexpr uint16_t kUartDivisorHigh = kUartIer;

constexpr std::array<int16_t, kUartPorts> kPortBase{kCom1Base, kCom2Base, kCom3Base, kCom4Base};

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

// F7 to F10: 0x5B00 + their scan codes would be the cursor codes, so they
// are no keys at all, as a line's terminal keys swallow them. ReadKey gives
// them as 0, which no console key is (Ctrl-@ is 0x5B03).
constexpr int kF7Scan = 65, kF10Scan = 68;
constexpr KeyCode kNoConsoleKey = 0;

// Console scan codes of the four cursor keys become the ANSI cursor codes.
KeyCode ConsoleExtended(int scan)
{
    switch (scan) {
    case 72: return kKeyUp;
    case 80: return kKeyDown;
    case 77: return kKeyRight;
    case 75: return kKeyLeft;
    default: return static_cast<KeyCode>(kKeyExtended + (scan & 0xFF));
    }
}

// The bytes sent so far, as far as where they left the cursor and the pen.
tx::TxTracker g_sent;

// Every repaint passes through here; in console mode the platform is looked
// up once per text rather than once per byte.
void SendRaw(const char* text)
{
    if (Comport == kPortConsole) {
        plat::Platform& console = plat::Current();
        for (const char* p = text; *p != '\0'; ++p)
            console.ConsoleByte(static_cast<uint8_t>(*p));
        g_sent.Text(text);
        return;
    }
    for (const char* p = text; *p != '\0'; ++p)
        TxChar(static_cast<uint8_t>(*p));
}

// The port in use, as the seam names it: a UART base, or kPortConsole.
uint16_t Line() { return static_cast<uint16_t>(Comport); }

// The platform is told before each look that the library waits for a byte,
// so that it can sleep until one comes; the look itself stays the status
// register's data-ready bit.
bool Ended() { return plat::Current().Ended(); }

// The next byte, or -1 once the session has ended.
int WaitByte()
{
    for (;;) {
        plat::Current().WaitInput(Line(), -1);
        if (Ended())
            return -1;
        if ((ReadReg(kUartLsr) & kLsrDataReady) != 0)
            return ReadReg(kUartData);
    }
}

// The idle hook and when it is next due, on the platform's clock or, for a
// platform without one, on the time counted by the waits themselves.
struct IdleHook {
    void (*fn)() = nullptr;
    uint16_t every_ms = 0;
    int64_t due = 0;
    bool running = false;
};
IdleHook g_idle;
int64_t g_counted_ms = 0;

int64_t Now()
{
    int64_t t = plat::Current().Millis();
    return t >= 0 ? t : g_counted_ms;
}

bool HookArmed() { return g_idle.fn != nullptr && !g_idle.running; }

// What the hook drew is left alone, but the cursor and the pen go back where
// the wait had them: a line input echoes at the cursor, in the pen.
void RunHook()
{
    const tx::TxState before = g_sent.State();
    g_idle.running = true;
    g_idle.fn();
    g_idle.running = false;
    if (g_sent.Between()) {
        char back[tx::TxTracker::kRestoreMax];
        if (g_sent.Restore(before, back) != back)
            SendRaw(back);
    }
    // A hook that took longer than its period (or a long gap between waits)
    // is not run again at once for every period missed.
    int64_t now = Now();
    g_idle.due += g_idle.every_ms;
    if (g_idle.due <= now)
        g_idle.due = now + g_idle.every_ms;
}

// Waits until the first byte of a key is there (true) or ms have passed
// (false; ms < 0: no limit), running the idle hook whenever it is due. Only
// the start of a key is waited for here, so the hook never falls between
// the bytes of one key.
bool AwaitKey(int ms)
{
    plat::Platform& p = plat::Current();
    const uint16_t port = Line();  // kPortConsole on the console
    const int64_t end = ms < 0 ? INT64_MAX : Now() + ms;
    for (;;) {
        if (Ended())
            return true;  // the read that follows answers kKeyHangup
        int64_t now = Now();
        if (HookArmed() && now >= g_idle.due) {
            RunHook();
            now = Now();
        }
        int64_t slice = ms < 0 ? -1 : std::max<int64_t>(0, end - now);
        if (HookArmed()) {
            int64_t to_hook = std::max<int64_t>(0, g_idle.due - now);
            slice = slice < 0 ? to_hook : std::min(slice, to_hook);
        }
        bool ready = p.WaitInput(port, static_cast<int>(std::min<int64_t>(slice, INT32_MAX)));
        if (Ended())
            return true;
        if (ready && (port == kPortConsole || (ReadReg(kUartLsr) & kLsrDataReady) != 0))
            return true;
        if (!ready && slice > 0) {
            g_counted_ms += slice;
        } else if (ready && slice >= 0) {
            // A platform that cannot sleep until input comes: poll each
            // millisecond rather than spin.
            p.Delay(1);
            g_counted_ms += 1;
        }
        if (ms >= 0 && Now() >= end && !(HookArmed() && Now() >= g_idle.due))
            return false;
    }
}

// One key whose first byte is there (or, without `waited`, is waited for
// without a time limit).
KeyCode ReadKey(bool waited)
{
    if (Ended())
        return kKeyHangup;
    if (Comport == kPortConsole) {
        if (!waited)
            plat::Current().WaitInput(kPortConsole, -1);
        if (Ended())
            return kKeyHangup;
        int k = plat::Current().Getch();
        if (k != 0)
            return static_cast<KeyCode>(k & 0xFF);
        int scan = plat::Current().Getch();
        if (scan >= kF7Scan && scan <= kF10Scan)
            return kNoConsoleKey;
        return ConsoleExtended(scan);
    }

    int high = 0;
    for (;;) {
        int low = waited ? ReadReg(kUartData) : WaitByte();
        waited = false;
        if (low < 0)
            return kKeyHangup;
        if (low != kKeyEscape)
            return static_cast<KeyCode>(high << 8 | low);
        plat::Current().EscapeWait(Line(), static_cast<unsigned>(BaudDelay));
        if (Ended())
            return kKeyHangup;
        if ((ReadReg(kUartLsr) & kLsrDataReady) == 0)
            return static_cast<KeyCode>(high << 8 | kKeyEscape);
        high = WaitByte();
        if (high < 0)
            return kKeyHangup;
    }
}

bool NoKey(KeyCode key) { return key == kNoConsoleKey && Comport == kPortConsole; }

}  // namespace

void SetCOM(int16_t port, int16_t divisor)
{
    // Another terminal, or the same one after who knows what: nothing known.
    g_sent = tx::TxTracker{};
    if (port == kPortConsole) {
        Comport = kPortConsole;
        return;
    }
    BaudDelay = DelayForDivisor(divisor);
    if (port < 0 || port >= static_cast<int16_t>(kPortBase.size())) {
        Comport = kPortConsole;
        return;
    }
    Comport = kPortBase[static_cast<size_t>(port)];

    uint8_t lcr = ReadReg(kUartLcr);
    WriteReg(kUartLcr, static_cast<uint8_t>(lcr | kLcrDlab));
    WriteReg(kUartData, static_cast<uint8_t>(divisor & 0xFF));
    WriteReg(kUartDivisorHigh, static_cast<uint8_t>((divisor >> 8) & 0xFF));
    WriteReg(kUartLcr, lcr);
    WriteReg(kUartLcr, kLcr8N1);
}

void TxChar(uint8_t b)
{
    g_sent.Byte(b);
    if (Comport == kPortConsole) {
        plat::Current().ConsoleByte(b);
        return;
    }
    while ((ReadReg(kUartLsr) & kLsrThrEmpty) == 0) {
    }
    plat::Current().PortOut(Reg(kUartData), b);
}

void TxString(const char* text) { SendRaw(text); }

KeyCode RxChar(void)
{
    for (;;) {
        KeyCode key;
        // Without a hook the wait is the platform's one, untouched.
        if (g_idle.fn == nullptr) {
            key = ReadKey(false);
        } else {
            AwaitKey(-1);
            key = ReadKey(true);
        }
        if (!NoKey(key))
            return key;
    }
}

KeyCode RxCharWithin(uint16_t ms)
{
    // A key that is none leaves the rest of the time to wait.
    const int64_t end = Now() + ms;
    for (;;) {
        if (!AwaitKey(static_cast<int>(std::max<int64_t>(0, end - Now()))))
            return kKeyNone;
        KeyCode key = ReadKey(true);
        if (!NoKey(key))
            return key;
    }
}

void KorvelOnIdle(uint16_t every_ms, void (*fn)(void))
{
    if (fn == nullptr || every_ms == 0) {
        g_idle.fn = nullptr;
        return;
    }
    g_idle.fn = fn;
    g_idle.every_ms = every_ms;
    g_idle.due = (plat::Installed() != nullptr ? Now() : g_counted_ms) + every_ms;
}

int16_t os_printf(const char* message) { return static_cast<int16_t>(plat::Current().Notice(message)); }
