/* SPDX-License-Identifier: MIT */
#include "korvel/userint.h"

namespace {

// Writes text at a window-relative position, clipped to the window's right
// edge (exclusive) and bottom row, and to the screen on every side.
template <bool kWithAttr>
void WinWrite(Window* win, int16_t col, int16_t row, uint8_t attr, const char* text)
{
    if (win == nullptr)
        return;
    int c = win->left + col;
    int r = win->top + row;
    if (r > win->bottom || r < 0 || r >= kScreenRows)
        return;
    Cell* line = win->screen + r * kScreenCols;
    for (const char* p = text; *p != '\0' && c < win->right; ++p, ++c) {
        if (c < 0 || c >= kScreenCols)
            continue;
        uint8_t ch = static_cast<uint8_t>(*p);
        if constexpr (kWithAttr)
            line[c] = static_cast<Cell>(attr << 8 | ch);
        else
            line[c] = static_cast<Cell>((line[c] & 0xFF00) | ch);
    }
}

}  // namespace

void WinPairXY(Window* win, int16_t col, int16_t row, uint8_t attr, const char* text)
{
    WinWrite<true>(win, col, row, attr, text);
}

void WinTextXY(Window* win, int16_t col, int16_t row, const char* text)
{
    WinWrite<false>(win, col, row, 0, text);
}
