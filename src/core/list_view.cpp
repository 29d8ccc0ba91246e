/* SPDX-License-Identifier: MIT */
#include "list_view.h"

#include "frame.h"
#include "korvel/userint.h"

namespace listview {

namespace {

constexpr int16_t kLastCutRow = 23;
// Beside the right corners: more lines above, more lines below. ASCII, so
// every terminal shows them as they are.
constexpr char kMoreAbove[] = "^";
constexpr char kMoreBelow[] = "v";

}  // namespace

void Slice::Show(int16_t n, int16_t first_selectable)
{
    if (n < first)
        first = n <= first_selectable ? 0 : n;
    else if (n >= first + shown)
        first = static_cast<int16_t>(n - shown + 1);
}

int FitBottom(int16_t y, int16_t count, int shadow, int16_t* shown)
{
    int bottom = y + count + 1 + shadow;
    *shown = count;
    if (bottom >= kScreenRows) {
        bottom = kLastCutRow;
        if (StatusWin != nullptr && StatusWin->top > y)
            bottom = bottom < StatusWin->top - 1 ? bottom : StatusWin->top - 1;
        *shown = static_cast<int16_t>(bottom - shadow - y - 1);
    }
    return bottom;
}

int16_t FrameRight(const Window* win)
{
    return static_cast<int16_t>(win->right - win->left - ((win->style & kStyleShadow) != 0 ? 1 : 0));
}

int16_t FrameBottom(const Window* win)
{
    return static_cast<int16_t>(win->bottom - win->top - ((win->style & kStyleShadow) != 0 ? 1 : 0));
}

void DrawMarks(Window* win, const Slice& slice)
{
    const char edge[2] = {static_cast<char>(frame::Of(win->style).horizontal), '\0'};
    const auto col = static_cast<int16_t>(FrameRight(win) - 1);
    WinPairXY(win, col, 0, win->attr, slice.MoreAbove() ? kMoreAbove : edge);
    WinPairXY(win, col, FrameBottom(win), win->attr, slice.MoreBelow() ? kMoreBelow : edge);
}

void SendCell(Window* win, int16_t col, int16_t row)
{
    const auto c = static_cast<int16_t>(win->left + col);
    const auto r = static_cast<int16_t>(win->top + row);
    TxRect(win->screen, c, r, c, r);
}

void SendSlice(Window* win, const Slice& slice, bool more_above, bool more_below)
{
    TxRect(win->screen, static_cast<int16_t>(win->left + 1), static_cast<int16_t>(win->top + 1),
           static_cast<int16_t>(win->right - 1), static_cast<int16_t>(win->top + slice.shown));
    const auto col = static_cast<int16_t>(FrameRight(win) - 1);
    if (slice.MoreAbove() != more_above)
        SendCell(win, col, 0);
    if (slice.MoreBelow() != more_below)
        SendCell(win, col, FrameBottom(win));
}

}  // namespace listview
