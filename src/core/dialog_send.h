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

// A percentage, 0 to 100, right-aligned in four characters ("  7%", "100%").
inline void PutPercent(char* out, int16_t percent)
{
    out[0] = percent >= 100 ? '1' : ' ';
    out[1] = percent >= 10 ? static_cast<char>('0' + percent / 10 % 10) : ' ';
    out[2] = static_cast<char>('0' + percent % 10);
    out[3] = '%';
}

}  // namespace dialog
