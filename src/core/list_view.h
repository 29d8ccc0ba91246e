/* SPDX-License-Identifier: MIT */
// The lines of a list that a window shows when they do not all fit on the
// screen: which of them are in view, the marks on the frame that tell what
// is out of view, and how the slice is sent. Menus cut to the screen and the
// check and radio lists share them, so that both scroll alike.
#pragma once

#include <cstdint>

#include "korvel/types.h"

namespace listview {

// `shown` lines from `first`, of `count`.
struct Slice {
    int16_t first;
    int16_t shown;
    int16_t count;

    bool Cut() const { return shown < count; }
    bool MoreAbove() const { return first > 0; }
    bool MoreBelow() const { return first + shown < count; }
    int16_t Row(int16_t line) const { return static_cast<int16_t>(line - first); }
    // The least move of the slice that shows line n; the lines above the
    // first selectable one come back into view with it.
    void Show(int16_t n, int16_t first_selectable);
    // f as a first line the slice can have: from 0 to that of the last slice.
    int16_t Clamped(int f) const
    {
        const int last = count - shown;
        return static_cast<int16_t>(f < 0 ? 0 : (f > last ? last : f));
    }
};

// The bottom row of a window of `count` lines from row y (a frame around
// them, and a shadow row when `shadow`): the row it needs when that is on
// the screen, otherwise row 23 (the last row a full repaint sends and a
// terminal of 24 lines shows), or the row above StatusWin when that is open
// below y. *shown is the number of lines that window shows (0 or less: not
// one fits).
int FitBottom(int16_t y, int16_t count, int shadow, int16_t* shown);

// The frame's right column and bottom row, relative to the window.
int16_t FrameRight(const Window* win);
int16_t FrameBottom(const Window* win);

// Both marks, or the border where there is nothing more that way.
void DrawMarks(Window* win, const Slice& slice);
// Sends one cell of the window (relative column and row).
void SendCell(Window* win, int16_t col, int16_t row);
// After the slice moved: every line shown, as one rectangle, and the marks
// that changed since more_above and more_below were true or false.
void SendSlice(Window* win, const Slice& slice, bool more_above, bool more_below);

}  // namespace listview
