/* SPDX-License-Identifier: MIT */
#include <cstring>

#include "frame.h"
#include "korvel/userint.h"

namespace {

constexpr uint8_t kShadowAttr = 0x07;

// Writes cells by screen position, dropping those outside the window. Only the window's edges are
// checked, so its rectangle must lie within the screen. Put takes its colour from the window,
// which is why WinClear stores attr before painting.
class Painter {
public:
    Painter(Window* w) : win_(w) {}

    void Put(int c, int r, uint8_t ch)
    {
        if (Inside(c, r))
            win_->screen[r * kScreenCols + c] = static_cast<Cell>(win_->attr << 8 | ch);
    }
    void Shade(int c, int r)
    {
        if (Inside(c, r)) {
            Cell& cell = win_->screen[r * kScreenCols + c];
            cell = static_cast<Cell>(kShadowAttr << 8 | (cell & 0xFF));
        }
    }

private:
    bool Inside(int c, int r) const
    {
        return c >= win_->left && c <= win_->right && r >= win_->top && r <= win_->bottom;
    }
    Window* win_;
};

}  // namespace

void WinClear(Window* win, const char* title, uint8_t fill, uint8_t attr, uint8_t style)
{
    if (win == nullptr)
        return;
    win->style = style;
    win->fill = fill;
    win->attr = attr;
    // memmove: the title may be the window's own stored one.
    size_t len = 0;
    while (len < sizeof win->title - 1 && title[len] != '\0')
        ++len;
    std::memmove(win->title, title, len);
    win->title[len] = '\0';

    const frame::Border& b = frame::Of(style);
    const bool shadow = (style & kStyleShadow) != 0;
    const int L = win->left, T = win->top, R = win->right, B = win->bottom;
    // The frame gives up its last column and row to the shadow; without one it reaches the
    // window's edges.
    const int FR = shadow ? R - 1 : R;
    const int FB = shadow ? B - 1 : B;
    Painter paint(win);

    // Top row: corner, edge, title (at most R - L - 4 characters), edges, corner.
    paint.Put(L, T, b.top_left);
    // The title starts at L + 2. With L = 10 and R = 40 it gets at most 26 cells, 12 to 37, which
    // leaves an edge character before the corner even when the shadow moves that to 39.
    const int title_max = R - L - 4;
    const int title_len = static_cast<int>(std::strlen(win->title));
    const int shown = title_len < title_max ? title_len : (title_max > 0 ? title_max : 0);
    for (int c = L + 1; c < FR; ++c) {
        int i = c - (L + 2);
        paint.Put(c, T, (i >= 0 && i < shown) ? static_cast<uint8_t>(win->title[i]) : b.horizontal);
    }
    paint.Put(FR, T, b.top_right);
    if (B == T)
        return;  // a one-row window is its top row only

    for (int r = T + 1; r < FB; ++r) {
        paint.Put(L, r, b.vertical);
        for (int c = L + 1; c < FR; ++c)
            paint.Put(c, r, fill);
        paint.Put(FR, r, b.vertical);
    }
    // In a two-row window with a shadow FB equals T, and a bottom border would overwrite the title
    // row.
    if (FB > T) {
        paint.Put(L, FB, b.bottom_left);
        for (int c = L + 1; c < FR; ++c)
            paint.Put(c, FB, b.horizontal);
        paint.Put(FR, FB, b.bottom_right);
    }
    // Nothing was painted in column R or row B, so the shadow recolours the characters already on
    // the screen there. It starts one cell down and one to the right, which makes it look offset.
    if (shadow) {
        for (int r = T + 1; r <= B; ++r)
            paint.Shade(R, r);
        for (int c = L + 1; c <= R; ++c)
            paint.Shade(c, B);
    }
}
