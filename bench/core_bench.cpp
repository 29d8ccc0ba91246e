// Speed of the core: encoding one cell, sending a whole desktop, and the
// open-clear-send-close cycle of a menu window.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "counting_sink.h"
#include "korvel/userint.h"
#include "term_model.h"

namespace {

// The demo's desktop with its header, status line and an open main menu.
struct Desktop {
    // mMallocInit runs before the screen is created, and the screen exists before the windows are
    // opened on it.
    Desktop()
    {
        Comport = 4;
        Colormode = 1;
        mMallocInit();
        screen = CreateScreen(0x74B0);
        header = WinOpen(screen, 0, 0, 79, 2);
        WinClear(header, "", ' ', 0x47, 1);
        WinPairXY(header, 1, 1, 0x4E, "  Character-cell user interface demonstration");
        status = WinOpen(screen, 0, 23, 79, 23);
        WinClear(status, "", ' ', 0x46, 0);
        WinTextXY(status, 0, 0, " ? for help   ^B colour   ^L repaint          Colour: ON");
        menu = WinOpen(screen, 5, 5, 31, 14);
        WinClear(menu, "[ Main Menu ]", ' ', 0x1F, 5);
        const char* lines[] = {"Message box", "Yes/No box", "ON/OFF box", "Sub-menu", "Display only", "Exit"};
        for (int i = 0; i < 6; ++i) {
            const char hot[2] = {lines[i][0], '\0'};
            WinTextXY(menu, 2, static_cast<int16_t>(i + 1), lines[i]);
            // Drawn over the first letter just written at the same place, so it must come second;
            // for "Exit" hot is "E".
            WinPairXY(menu, 2, static_cast<int16_t>(i + 1), 0x1E, hot);
        }
        // The bar covers row 2, the line for i = 1. It starts one column earlier, and its leading
        // space keeps the text at column 2. Drawn after the loop, it also replaces the hot
        // letter's colour.
        WinPairXY(menu, 1, 2, 0x9F, " Yes/No box            ");
    }
    // Windows go in reverse order of opening, and the screen they stand on is freed last.
    ~Desktop()
    {
        WinFastClose(menu);
        WinFastClose(status);
        WinFastClose(header);
        mfree(screen);
    }
    Screen* screen;
    Window* header;
    Window* status;
    Window* menu;
};

void BM_StrCatPair(benchmark::State& state)
{
    Colormode = 1;
    const Cell cells[] = {0x74B0, 0x1B41, 0xF020, 0x0761};
    char buf[32];
    unsigned i = 0;
    for (auto _ : state) {
        // Each round starts from an empty string, so the text of earlier cells does not pile up in
        // the 32 bytes.
        buf[0] = '\0';
        // The index goes 0, 1, 2, 3, 0 and stays in step when the unsigned counter wraps.
        StrCatPair(buf, cells[i++ & 3]);
        benchmark::DoNotOptimize(buf);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StrCatPair);

void BM_TxScreenDesktop(benchmark::State& state)
{
    CountingPlatform sink;
    // Declared after the sink and so destroyed before it: the windows close while the sink is
    // still installed.
    Desktop desk;
    for (auto _ : state)
        TxScreen(desk.screen, 1);
    if (sink.messages != 0)
        state.SkipWithError("a fatal message was shown");
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(sink.bytes) / static_cast<double>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(sink.bytes));
}
BENCHMARK(BM_TxScreenDesktop)->Unit(benchmark::kMicrosecond);

// The same, with every byte also applied to a terminal model on its way, as
// the console does in pass-through mode.
class ModelSink : public CountingPlatform {
public:
    void ConsoleByte(uint8_t b) override
    {
        // This override replaces the one that counts, so the byte has to be counted here too.
        ++bytes;
        model.Feed(b);
    }
    plat::TermModel model{24};
};

void BM_TxScreenDesktopThroughModel(benchmark::State& state)
{
    ModelSink sink;
    Desktop desk;
    for (auto _ : state)
        TxScreen(desk.screen, 1);
    if (sink.messages != 0 || sink.model.Unknown())
        state.SkipWithError("a fatal message was shown, or the model lost track");
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(sink.bytes) / static_cast<double>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(sink.bytes));
}
BENCHMARK(BM_TxScreenDesktopThroughModel)->Unit(benchmark::kMicrosecond);

void BM_MenuWindowCycle(benchmark::State& state)
{
    CountingPlatform sink;
    Desktop desk;
    for (auto _ : state) {
        // Overlaps the open main menu in columns 10 to 31 and rows 7 to 14. Closing it in the same
        // round leaves the desktop with its three windows for the next.
        Window* w = WinOpen(desk.screen, 10, 7, 36, 16);
        WinClear(w, "[ Sub-menu ]", ' ', 0x1F, 5);
        WinTx(w);
        WinClose(w);
    }
    if (sink.messages != 0)
        state.SkipWithError("a fatal message was shown");
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(sink.bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_MenuWindowCycle)->Unit(benchmark::kMicrosecond);

}  // namespace
