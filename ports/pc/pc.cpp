/* SPDX-License-Identifier: MIT */
// korvel on a bare PC: the platform for the library (the console on the VGA
// screen and the PS/2 keyboard, COM1 to COM4 as the real UARTs, the clock
// from the PIT), and the kernel's entry that runs the demonstration program.
#include <stdint.h>

#include "../common/arena.h"
#include "../common/com_line.h"
#include "../common/line_wait.h"
#include "../common/number.h"
#include "console.h"
#include "io.h"
#include "korvel.h"
#include "korvel/platform.h"
#include "korvel/rxtx.h"
#include "korvel/uart.h"

extern "C" {
volatile uint32_t pc_ticks = 0;  // milliseconds, counted by the timer interrupt
void irq_timer();
void irq_other_master();
void irq_other_slave();
void cpu_fault();
}

namespace pc {

namespace {

// A debug port as QEMU and Bochs provide it (it reads back 0xE9), and the
// device that ends the emulator with a status.
constexpr uint16_t kDebugCon = 0xE9;
constexpr uint16_t kDebugExit = 0xF4;

struct [[gnu::packed]] Gate {
    uint16_t offset_low;
    uint16_t selector;
    uint8_t zero;
    uint8_t type;
    uint16_t offset_high;
};
struct [[gnu::packed]] IdtPointer {
    uint16_t limit;
    uint32_t base;
};

Gate g_idt[48];

void SetGate(int n, void (*handler)())
{
    const auto at = reinterpret_cast<uint32_t>(handler);
    g_idt[n] = Gate{static_cast<uint16_t>(at & 0xFFFF), 0x08, 0, 0x8E, static_cast<uint16_t>(at >> 16)};
}

// The master controller's mask: the timer (0), the keyboard (1), COM2 and
// COM4 (3), COM1 and COM3 (4). Without the timer, only input ends a hlt.
constexpr uint8_t kPicOpen = 0xE4;
constexpr uint8_t kPicNoTimer = kPicOpen | 0x01;

// The PIT's channel 0: a millisecond's rate, or stopped (a count that
// runs out once, 55 ms on, and is not reloaded).
void StartTimer()
{
    constexpr uint32_t kPitHz = 1193182;
    constexpr uint16_t kDivisor = (kPitHz + 500) / 1000;
    Outb(0x43, 0x34);  // channel 0, low then high byte, rate generator
    Outb(0x40, kDivisor & 0xFF);
    Outb(0x40, kDivisor >> 8);
}

void StopTimer()
{
    Outb(0x43, 0x30);  // channel 0, low then high byte, one count
    Outb(0x40, 0);
    Outb(0x40, 0);
}

// Exceptions stop the machine; the two interrupt controllers move to vectors
// 32 to 47, and the PIT interrupts every millisecond. Only the timer, the
// keyboard and the UARTs are unmasked: any of them ends the wait of a hlt.
void StartInterrupts()
{
    for (int i = 0; i < 32; ++i)
        SetGate(i, cpu_fault);
    SetGate(32, irq_timer);
    for (int i = 33; i < 40; ++i)
        SetGate(i, irq_other_master);
    for (int i = 40; i < 48; ++i)
        SetGate(i, irq_other_slave);
    const IdtPointer ptr{sizeof g_idt - 1, reinterpret_cast<uint32_t>(g_idt)};
    asm volatile("lidt %0" : : "m"(ptr));

    Outb(0x20, 0x11);  // both controllers: initialise, edge triggered, 4 words
    Outb(0xA0, 0x11);
    Outb(0x21, 32);
    Outb(0xA1, 40);
    Outb(0x21, 0x04);  // the slave on line 2
    Outb(0xA1, 0x02);
    Outb(0x21, 0x01);  // 8086 mode
    Outb(0xA1, 0x01);
    Outb(0x21, kPicOpen);  // the timer, the keyboard and the UARTs only
    Outb(0xA1, 0xFF);

    StartTimer();
    asm volatile("sti");
}

uint32_t Ticks() { return pc_ticks; }

// Sleeps until input: the timer is masked meanwhile, so that an idle machine
// is not woken a thousand times a second for nothing (its count stands
// still, and no wait that counts time sleeps here). ready() is looked at
// with interrupts off, so that what arrives after it still ends the hlt.
template <class Ready>
void SleepForInput(Ready ready)
{
    asm volatile("cli");
    StopTimer();
    Outb(0x21, kPicNoTimer);
    if (!ready())
        Halt();
    asm volatile("cli");
    StartTimer();
    Outb(0x21, kPicOpen);
    asm volatile("sti");
}

// A UART on the PC's I/O ports.
struct PortUart {
    uint16_t base;
    uint8_t In(uint8_t offset) const { return Inb(static_cast<uint16_t>(base + offset)); }
    void Out(uint8_t offset, uint8_t value) const { Outb(static_cast<uint16_t>(base + offset), value); }
};
using Line = bare::ComLine<PortUart, true>;  // the dialogue asks

class PcPlatform final : public plat::Platform {
public:
    void Start()
    {
        debug_ = Inb(kDebugCon) == kDebugCon;
        vga_.Reset();
    }

    bool Debug() const { return debug_; }

    void ConsoleByte(uint8_t b) override { vga_.Put(b); }

    int Getch() override
    {
        vga_.ShowCursor();
        bool shown = false;
        for (;;) {
            asm volatile("cli");
            const int k = keyboard_.Poll();
            if (k >= 0) {
                asm volatile("sti");
                return k;
            }
            if (!shown) {
                DumpScreen();
                shown = true;
            }
            pc::SleepForInput([this] { return keyboard_.Pending(); });
        }
    }

    void PutLine(const char* text) override
    {
        PutText(text);
        vga_.Put("\r\n");
    }

    void PutText(const char* text) override
    {
        for (; *text != '\0'; ++text) {
            if (*text == '\n')
                vga_.Put('\r');
            vga_.Put(static_cast<uint8_t>(*text));
        }
    }

    // As scanf("%d") reads the console: lines typed with echo and Backspace,
    // blank lines passed over, what follows the number kept for the next read.
    bool ReadInt(int16_t* out) override
    {
        for (;;) {
            while (pos_ < len_ && (line_[pos_] == ' ' || line_[pos_] == '\t'))
                ++pos_;
            if (pos_ < len_)
                break;
            ReadLine();
        }
        size_t p = pos_;
        bool negative = false;
        if (line_[p] == '-' || line_[p] == '+')
            negative = line_[p++] == '-';
        if (p >= len_ || line_[p] < '0' || line_[p] > '9')
            return false;  // nothing taken, as scanf leaves a non-number
        int32_t v = 0;
        while (p < len_ && line_[p] >= '0' && line_[p] <= '9') {
            if (v < 100000)
                v = v * 10 + (line_[p] - '0');
            ++p;
        }
        pos_ = p;
        *out = static_cast<int16_t>(negative ? -v : v);
        return true;
    }

    // COM1 to COM4 in their terminal's character set.
    uint8_t PortIn(uint16_t port) override
    {
        Line* line = LineAt(port);
        return line != nullptr ? line->In(port & 7) : Inb(port);
    }

    void PortOut(uint16_t port, uint8_t value) override
    {
        if (Line* line = LineAt(port))
            line->Out(port & 7, value);
        else
            Outb(port, value);
    }

    // After the program's dialogue has chosen a COM port: how its terminal
    // shows characters. Any other answer keeps the build's choice.
    void ChooseCharset()
    {
        int16_t answer = 0;
        PutLine("\r\nCOM line characters:");
        PutLine("   1. Code page 437 (a PC, or a terminal set to it)");
        PutLine("   2. UTF-8 (picocom or telnet in a UTF-8 terminal)");
        PutText("   3. ASCII, frames in DEC line drawing");
        PutText("\r\nSelection? ");
        ReadInt(&answer);
        if (answer < 1 || answer > 3)
            return;
        constexpr plat::Charset kByAnswer[] = {plat::Charset::kCp437, plat::Charset::kUtf8, plat::Charset::kAscii};
        for (Line& line : lines_)
            line.SetCharset(kByAnswer[answer - 1]);
    }

    // The line the session ran on, back to the ASCII set if it left another.
    void FinishLine()
    {
        if (Line* line = LineAt(static_cast<uint16_t>(Comport)))
            line->Finish();
    }

    void Delay(unsigned ms) override
    {
        // One tick more than asked: the first may be nearly over already.
        const uint32_t start = Ticks();
        while (Ticks() - start <= ms)
            Halt();
    }

    // The rest of a key after an Escape from a UART, within the escape window.
    void EscapeWait(uint16_t port, unsigned ms) override { bare::EscapeWait(*this, port, ms); }

    // Asleep until the UART has a byte, or the time is up.
    bool WaitInput(uint16_t port, int ms) override
    {
        if (port == kPortConsole)
            return true;  // Getch sleeps
        ListenTo(port);
        return bare::WaitInput(*this, port, ms);
    }

    // The clock and the sleep of the waits on a line: ticks of the PIT, and
    // a hlt that the next tick ends at the latest, or without the timer one
    // that only the UART's interrupt ends.
    static constexpr uint32_t kTicksPerMs = 1;
    uint32_t Now() const { return Ticks(); }
    bool Arrived(uint16_t port)
    {
        Line* line = LineAt(port);
        return line != nullptr && line->Ready();
    }
    static void SleepUntil(uint16_t, uint32_t) { Halt(); }
    void SleepForInput(uint16_t port) { pc::SleepForInput([this, port] { return Arrived(port); }); }

    void DebugText(const char* text)
    {
        if (!debug_)
            return;
        for (; *text != '\0'; ++text)
            Outb(kDebugCon, static_cast<uint8_t>(*text));
    }

private:
    // The UART interrupts when a byte comes in (OUT2 lets its line through
    // to the controller); the library never touches these two registers.
    static void ListenTo(uint16_t port)
    {
        if ((Inb(static_cast<uint16_t>(port + kUartLcr)) & kLcrDlab) != 0)
            return;  // offset 1 is the divisor's high byte just now
        Outb(static_cast<uint16_t>(port + kUartIer), 0x01);
        Outb(static_cast<uint16_t>(port + kUartMcr), static_cast<uint8_t>(Inb(static_cast<uint16_t>(port + kUartMcr)) | 0x08));
    }

    Line* LineAt(uint16_t port)
    {
        for (Line& line : lines_)
            if ((port & ~7) == line.Device().base)
                return &line;
        return nullptr;
    }

    void ReadLine()
    {
        len_ = pos_ = 0;
        for (;;) {
            const int k = Getch();
            if (k == 0) {
                Getch();  // an extended key means nothing here
                continue;
            }
            if (k == 13) {
                vga_.Put("\r\n");
                return;
            }
            if (k == 8) {
                if (len_ > 0) {
                    --len_;
                    vga_.Put("\b \b");
                }
                continue;
            }
            if (k >= 32 && len_ < sizeof line_) {
                line_[len_++] = static_cast<char>(k);
                vga_.Put(static_cast<uint8_t>(k));
            }
        }
    }

    // With a debug port, the desktop the library holds and its colour mode,
    // each time the console waits for a key: a test compares it with what
    // the VGA shows.
    void DumpScreen()
    {
        const Screen* s = GetActiveScreen();
        if (!debug_ || s == nullptr || Comport != kPortConsole)
            return;
        DebugText(Colormode != 0 ? "\nSCREEN 1\n" : "\nSCREEN 0\n");
        const auto* bytes = reinterpret_cast<const uint8_t*>(s);
        for (int i = 0; i < kScreenCols * kScreenRows * 2; ++i)
            Outb(kDebugCon, bytes[i]);
        DebugText("\nEND\n");
    }

    Vga vga_;
    Keyboard keyboard_;
    Line lines_[kUartPorts] = {Line(PortUart{kCom1Base}), Line(PortUart{kCom2Base}), Line(PortUart{kCom3Base}),
                               Line(PortUart{kCom4Base})};
    char line_[64] = {};
    size_t len_ = 0;
    size_t pos_ = 0;
    bool debug_ = false;
};

PcPlatform g_platform;

}  // namespace

}  // namespace pc

// Nothing can go on without a platform; say so on the screen and stop.
extern "C" [[noreturn]] void KorvelNoPlatform(void)
{
    pc::Vga vga;
    vga.Reset();
    vga.Put("korvel: the library was used before a platform was installed");
    for (;;)
        asm volatile("cli; hlt");
}

extern "C" [[noreturn]] void KernelMain(void)
{
    using pc::g_platform;
    pc::StartInterrupts();
    g_platform.Start();
    plat::Install(&g_platform);
    g_platform.DebugText("korvel: started\n");

    // The program's dialogue, then (for a COM port) the terminal's
    // character set, then the program.
    const int16_t port = KorvelChooseMode();
    int16_t result = 0;
    if (port >= 0) {
        if (port != kPortConsole)
            g_platform.ChooseCharset();
        result = KorvelOnPort(port);
        g_platform.FinishLine();
    }
    // A confirmed Exit is the program's normal end, as on Linux.
    const int status = gExitConfirmed ? 0 : result;

    char text[16];
    bare::AppendNumber(text, status);
    g_platform.PutText("\r\nkorvel ended with status ");
    g_platform.PutText(text);
    g_platform.PutLine("; the machine is halted.");
    g_platform.DebugText("korvel: ended with status ");
    g_platform.DebugText(text);
    g_platform.DebugText("\n");
    char heap[16];
    bare::AppendNumber(heap, static_cast<int>(arena::Peak()));
    g_platform.DebugText("korvel: heap peak ");
    g_platform.DebugText(heap);
    g_platform.DebugText("\n");
    if (g_platform.Debug())
        pc::Outb(pc::kDebugExit, static_cast<uint8_t>(status & 0x7F));
    for (;;)
        asm volatile("cli; hlt");
}
