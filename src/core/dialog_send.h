/* SPDX-License-Identifier: MIT */
// Sending what a dialog changed in a row of its window: only the cells that
// differ from before, so that a step of a gauge or a changed text costs the
// cells it changed in either wire mode.
#pragma once

#include <cstdint>

#include "korvel/types.h"

namespace dialog {

// The cells of window row `row` (relative) from column `from` to `to`
// (relative, inclusive), as they were before a change: at most a screen row.
struct RowCells {
    Cell cells[kScreenCols];
    int16_t row;
    int16_t from;
    int16_t to;
};

void Keep(const Window* win, int16_t row, int16_t from, int16_t to, RowCells* kept);
// Sends the runs of cells that now differ from `kept`, runs a few cells
// apart as one.
void SendChanged(Window* win, const RowCells& kept);

// " 42% ": a percentage, 0 to 100, right-aligned in four characters after
// a space and before one, NUL-terminated (7 bytes).
void PutPercent(char* out, int percent);

}  // namespace dialog
