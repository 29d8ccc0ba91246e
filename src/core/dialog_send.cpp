/* SPDX-License-Identifier: MIT */
#include "dialog_send.h"

#include "korvel/userint.h"

namespace dialog {

namespace {

// Fewer unchanged cells than this between two runs are sent with them: a
// cursor move and an attribute cost more.
constexpr int kJoin = 4;

const Cell* At(const Window* win, int16_t row, int16_t col)
{
    return win->screen + (win->top + row) * kScreenCols + win->left + col;
}

}  // namespace

// Call this before drawing and SendChanged after it. At most kScreenCols cells are copied, even
// when to lies further, and SendChanged stops at the same limit.
void Keep(const Window* win, int16_t row, int16_t from, int16_t to, RowCells* kept)
{
    kept->row = row;
    kept->from = from;
    kept->to = to;
    const Cell* cells = At(win, row, 0);
    for (int16_t c = from; c <= to && c - from < kScreenCols; ++c)
        kept->cells[c - from] = cells[c];
}

void SendChanged(Window* win, const RowCells& kept)
{
    const Cell* cells = At(win, kept.row, 0);
    const auto screen_row = static_cast<int16_t>(win->top + kept.row);
    int run_from = -1;
    int run_to = -1;
    auto send = [&] {
        if (run_from >= 0)
            TxRect(win->screen, static_cast<int16_t>(win->left + run_from), screen_row,
                   static_cast<int16_t>(win->left + run_to), screen_row);
    };
    for (int c = kept.from; c <= kept.to && c - kept.from < kScreenCols; ++c) {
        if (cells[c] == kept.cells[c - kept.from])
            continue;
        // Changes in columns 3 and 7 go out as one run with the three cells between them; with
        // changes in 3 and 8 the first run is sent and a new one starts.
        if (run_from >= 0 && c - run_to > kJoin) {
            send();
            run_from = -1;
        }
        if (run_from < 0)
            run_from = c;
        run_to = c;
    }
    // The last run is still open here; when nothing differed run_from is -1 and nothing is sent.
    send();
}

void PutPercent(char* out, int percent)
{
    out[0] = ' ';
    out[1] = percent >= 100 ? '1' : ' ';
    // The last % 10 keeps the tens to one digit at 100: 100 / 10 is 10, which gives '0' after the
    // '1'. Below 10 the cell stays blank.
    out[2] = percent >= 10 ? static_cast<char>('0' + percent / 10 % 10) : ' ';
    out[3] = static_cast<char>('0' + percent % 10);
    out[4] = '%';
    out[5] = ' ';
    out[6] = '\0';
}

}  // namespace dialog
