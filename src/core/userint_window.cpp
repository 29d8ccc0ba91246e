/* SPDX-License-Identifier: MIT */
#include "korvel/userint.h"

namespace {

// Opens and closes inclusive rectangles of cells on a Screen. Opening checks the corners,
// allocates the window and a buffer, and copies the covered cells into it. An ordinary close
// copies them back, sends the rectangle through TxRect and frees both blocks, while the fast close
// only frees and leaves the cells as they stand.
bool OnScreen(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    return left >= 0 && top >= 0 && right < kScreenCols && bottom < kScreenRows;
}

// Copies the window's rectangle between its Screen and its save area.
template <bool kSave>
void CopyRect(Window* win)
{
    // The saved cells are packed row after row without gaps, so both directions must walk them in
    // the same order; a 3 by 2 window uses saved[0] to saved[5].
    Cell* saved = win->save;
    for (int16_t r = win->top; r <= win->bottom; ++r) {
        Cell* row = win->screen + r * kScreenCols;
        for (int16_t c = win->left; c <= win->right; ++c, ++saved) {
            if constexpr (kSave)
                *saved = row[c];
            else
                row[c] = *saved;
        }
    }
}

}  // namespace

Window* WinOpen(Screen* screen, int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    // A window one column wide is refused, but one a single row high is accepted.
    if (left >= right || top > bottom || screen == nullptr)
        return nullptr;
    if (!OnScreen(left, top, right, bottom))
        return nullptr;
    auto* win = static_cast<Window*>(mmalloc(sizeof(Window)));
    if (win == nullptr) {
        os_printf("\r\nMalloc Failed ... WinOpen(open win)");
        return nullptr;
    }
    *win = Window{};
    win->left = left;
    win->right = right;
    win->top = top;
    win->bottom = bottom;
    win->screen = screen;
    win->reserved = nullptr;
    int16_t width = static_cast<int16_t>(right - left + 1);
    int16_t height = static_cast<int16_t>(bottom - top + 1);
    win->save = static_cast<Cell*>(mmalloc(static_cast<uint16_t>(width * 2 * height)));
    if (win->save == nullptr) {
        os_printf("\r\nMalloc Failed ... WinOpen(save screen)");
        mfree(win);
        return nullptr;
    }
    CopyRect<true>(win);
    return win;
}

void WinClose(Window* win)
{
    if (win == nullptr)
        return;
    if (win->save != nullptr)
        CopyRect<false>(win);
    // The cells must be back in the Screen before this sends them, and win must still be
    // allocated.
    WinTx(win);
    WinFastClose(win);
}

void WinFastClose(Window* win)
{
    if (win == nullptr)
        return;
    if (win->save != nullptr)
        mfree(win->save);
    mfree(win);
}

void WinTx(Window* win)
{
    if (win == nullptr)
        return;
    TxRect(win->screen, win->left, win->top, win->right, win->bottom);
    if ((win->style & kStyleShadow) != 0 && Colormode != 0) {
        // Both colours are single digits, 0 to 7.
        char buf[] = "\x1B[3?m\x1B[4?m";
        // Indexes 3 and 8 are the two question marks; foreground 2 on background 4 gives codes 32
        // and 44.
        buf[3] = static_cast<char>('0' + (win->attr & kAttrFgMask));
        buf[8] = static_cast<char>('0' + ((win->attr & kAttrBgMask) >> kAttrBgShift));
        TxString(buf);
    }
}

void WinTxLine(Window* win, int16_t n)
{
    if (win == nullptr)
        return;
    // n counts from 0 just below the top edge: with top 5, n 0 sends row 6.
    int16_t row = static_cast<int16_t>(win->top + n + 1);
    TxRect(win->screen, static_cast<int16_t>(win->left + 1), row, static_cast<int16_t>(win->right - 1), row);
}
