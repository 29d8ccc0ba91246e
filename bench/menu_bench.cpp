/*
 * Times one step of a menu's highlight from line to line. The window is opened and the menu drawn
 * once, untimed; each round then calls MenuUpdate with the new line and sends the old and the new
 * one with WinTxLine. The bytes go to a counting console and are reported as a mean per move.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "counting_sink.h"
#include "korvel/userint.h"

namespace {

// Nine lines of 24 characters at (3,5), double border with shadow: the
// window (3,5)-(29,16).
MenuItem g_items[] = {
    {" Open a file            ", 1, nullptr}, {" Save the file          ", 1, nullptr},
    {" Save it under a name   ", 6, nullptr}, {" Print                  ", 1, nullptr},
    {" Print preview          ", 7, nullptr}, {" Page setup             ", 2, nullptr},
    {" Properties             ", 3, nullptr}, {" Recent files           ", 1, nullptr},
    {" Exit the program       ", 1, nullptr},
};
Menu g_menu{3, 5, "[ File ]", 9, g_items, nullptr, 0x47, 6, nullptr};

void BM_MenuHighlightMove(benchmark::State& state)
{
    CountingPlatform sink;
    SetCOM(4, 12);
    Colormode = 1;
    StatusWin = nullptr;
    mMallocInit();
    Screen* screen = CreateScreen(0x74B0);
    Window* win = WinOpen(screen, 3, 5, 29, 16);
    WinClear(win, g_menu.title, ' ', g_menu.attr, g_menu.style);
    MenuUpdate(win, &g_menu, 0);

    int16_t h = 0;
    // Drops the bytes of the setup, so the mean covers the moves alone.
    sink.bytes = 0;
    for (auto _ : state) {
        // Goes 0 to 8 and back to 0, so one move in nine jumps from the last line to the first.
        const auto n = static_cast<int16_t>(h == 8 ? 0 : h + 1);
        MenuUpdate(win, &g_menu, n);
        WinTxLine(win, h);
        WinTxLine(win, n);
        h = n;
    }
    state.counters["bytes_per_move"] =
        benchmark::Counter(static_cast<double>(sink.bytes) / static_cast<double>(state.iterations()));

    WinFastClose(win);
    mfree(screen);
}
BENCHMARK(BM_MenuHighlightMove);

}  // namespace
