/* SPDX-License-Identifier: MIT */
#include <cstring>

#include "dialog_look.h"
#include "dialog_send.h"
#include "korvel/dialogs.h"
#include "korvel/platform.h"
#include "korvel/userint.h"

namespace {

using dialog::kBoxAttr;

// Window rows and columns: the text on row 1; on row 2 a space, the bar,
// a space, the percentage in four cells and a space.
constexpr int16_t kTextRow = 1;
constexpr int16_t kBarRow = 2;
constexpr int16_t kBarCol = 2;
constexpr int16_t kAroundBar = 10;  // the box's columns besides the bar
constexpr int16_t kMinWidth = kAroundBar + 1;
constexpr int16_t kHeight = 5;
constexpr char kFull = '\xDB';   // a full block
constexpr char kEmpty = '\xB0';  // a light shade

int16_t Inner(const GaugeBox* g) { return static_cast<int16_t>(g->bar + kAroundBar - 3); }

void DrawText(GaugeBox* g, const char* text)
{
    // Cut before the frame's right edge, with a space on either side.
    char row[kScreenCols + 1];
    const int16_t inner = Inner(g);
    std::memset(row, ' ', static_cast<size_t>(inner));
    row[inner] = '\0';
    const size_t room = static_cast<size_t>(inner - 2);
    if (text != nullptr) {
        const size_t n = std::strlen(text);
        std::memcpy(row + 1, text, n < room ? n : room);
    }
    WinPairXY(g->win, 1, kTextRow, kBoxAttr, row);
}

void DrawBar(GaugeBox* g)
{
    char row[kScreenCols + 1];
    const int full = g->percent * g->bar / 100;
    for (int i = 0; i < g->bar; ++i)
        row[i] = i < full ? kFull : kEmpty;
    // The percentage right-aligned in four cells after a space.
    dialog::PutPercent(row + g->bar, g->percent);
    row[g->bar + 6] = '\0';  // the space after it is the frame's margin, drawn once
    WinPairXY(g->win, kBarCol, kBarRow, kBoxAttr, row);
}

// Nothing waits for a key while a gauge moves: a delay is where the
// platform sends what it holds back, in either wire mode. What the program
// learns of the session's end.
int16_t SendNow()
{
    plat::Current().Delay(0);
    return plat::Current().Ended() ? static_cast<int16_t>(kResultHangup) : int16_t{0};
}

}  // namespace

int16_t WinGaugeOpen(GaugeBox* gauge, int16_t x, int16_t y, int16_t width, const char* title, const char* text)
{
    if (gauge == nullptr)
        return -1;
    *gauge = GaugeBox{nullptr, 0, 0};
    Screen* screen = GetActiveScreen();
    if (screen == nullptr || width < kMinWidth || width > kScreenCols)
        return -1;
    Window* win = WinOpen(screen, x, y, static_cast<int16_t>(x + width - 1), static_cast<int16_t>(y + kHeight - 1));
    if (win == nullptr)
        return -1;
    *gauge = GaugeBox{win, 0, static_cast<int16_t>(width - kAroundBar)};
    WinClear(win, title != nullptr ? title : "", ' ', kBoxAttr, dialog::kBoxStyle);
    DrawText(gauge, text);
    DrawBar(gauge);
    WinTx(win);
    SendNow();
    return 0;
}

int16_t WinGaugeSet(GaugeBox* gauge, int16_t percent)
{
    if (gauge == nullptr || gauge->win == nullptr)
        return -1;
    percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    if (percent == gauge->percent)
        return plat::Current().Ended() ? static_cast<int16_t>(kResultHangup) : int16_t{0};
    dialog::RowCells kept;
    dialog::Keep(gauge->win, kBarRow, kBarCol, static_cast<int16_t>(Inner(gauge) - 1), &kept);
    gauge->percent = percent;
    DrawBar(gauge);
    dialog::SendChanged(gauge->win, kept);
    return SendNow();
}

int16_t WinGaugeText(GaugeBox* gauge, const char* text)
{
    if (gauge == nullptr || gauge->win == nullptr)
        return -1;
    dialog::RowCells kept;
    dialog::Keep(gauge->win, kTextRow, 2, static_cast<int16_t>(Inner(gauge) - 1), &kept);
    DrawText(gauge, text);
    dialog::SendChanged(gauge->win, kept);
    return SendNow();
}

void WinGaugeClose(GaugeBox* gauge)
{
    if (gauge == nullptr || gauge->win == nullptr)
        return;
    WinClose(gauge->win);
    *gauge = GaugeBox{nullptr, 0, 0};
    SendNow();
}
