/* SPDX-License-Identifier: MIT */
#include <cstring>

#include "append.h"
#include "korvel/userint.h"

uint8_t Colormode = 0;
int16_t CursorX = 0;
int16_t CursorY = 0;

namespace {

using append::Num;
using append::Position;
using append::Str;

// The attribute selection and the character of one cell, at p; returns the
// new end, where the terminating NUL has been written.
char* AppendPair(char* p, Cell cell)
{
    uint8_t attr = static_cast<uint8_t>(cell >> 8);
    p = Str(p, "\x1B[m");
    if (attr & kAttrReverse) {
        p = Str(p, "\x1B[7m");
    } else if (Colormode != 0) {
        p = Str(p, "\x1B[3");
        *p++ = static_cast<char>('0' + (attr & kAttrFgMask));
        p = Str(p, "m\x1B[4");
        *p++ = static_cast<char>('0' + ((attr & kAttrBgMask) >> kAttrBgShift));
        *p++ = 'm';
    }
    if (attr & kAttrBold)
        p = Str(p, "\x1B[1m");
    *p++ = static_cast<char>(cell & 0xFF);
    *p = '\0';
    return p;
}

// Builds each row of a transmission into a bounded buffer and sends it with
// TxString. The expected cursor and the last attribute carry over from row to
// row within one call.
class RowEncoder {
public:
    void Row(const Screen* screen, int16_t row, int16_t first, int16_t last, bool skip_spaces)
    {
        // The state lives in locals for the loop and is stored back after it.
        const Cell* cells = screen + row * kScreenCols;
        char* p = buf_;
        char* const limit = buf_ + kThreshold;
        int exp_col = exp_col_;
        int exp_row = exp_row_;
        uint8_t last_attr = last_attr_;
        for (int c = first; c <= last; ++c) {
            // Send what is built so far rather than overflow the buffer; the
            // byte stream is the same as an unbounded buffer would give.
            if (p >= limit)
                p = Flush(p);
            const Cell cell = cells[c];
            uint8_t ch = static_cast<uint8_t>(cell & 0xFF);
            const uint8_t attr = static_cast<uint8_t>(cell >> 8);
            if (skip_spaces && ch == ' ')
                continue;
            if (c != exp_col || row != exp_row) {
                p = Position(p, row + 1, c + 1);
                exp_col = c;
                exp_row = row;
            }
            if (ch == 0)
                ch = ' ';  // a NUL would end the row text; show the cell as a blank
            if (attr != last_attr) {
                last_attr = attr;
                p = AppendPair(p, static_cast<Cell>(attr << 8 | ch));
            } else {
                *p++ = static_cast<char>(ch);
            }
            exp_col = ch < 32 ? -1 : exp_col + 1;
        }
        Flush(p);
        exp_col_ = exp_col;
        exp_row_ = exp_row;
        last_attr_ = last_attr;
    }

private:
    char* Flush(char* end)
    {
        *end = '\0';
        if (end != buf_)
            TxString(buf_);
        return buf_;
    }

    static constexpr size_t kBufSize = 512;
    static constexpr size_t kThreshold = 480;
    char buf_[kBufSize];
    int exp_col_ = -1;
    int exp_row_ = -1;
    uint8_t last_attr_ = 0;
};

}  // namespace

void StrCatPair(char* dest, Cell cell) { AppendPair(dest + std::strlen(dest), cell); }

void GoToXY(int16_t x, int16_t y)
{
    CursorX = x;
    CursorY = y;
    char buf[24];
    *Position(buf, y, x) = '\0';
    TxString(buf);
}

void TxRect(Screen* screen, int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    if (screen == nullptr)
        return;
    // Only cells inside the screen are ever read.
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (right > kScreenCols - 1)
        right = kScreenCols - 1;
    if (bottom > kScreenRows - 1)
        bottom = kScreenRows - 1;
    RowEncoder enc;
    for (int16_t r = top; r <= bottom; ++r)
        enc.Row(screen, r, left, right, false);
}

void TxScreen(Screen* screen, int16_t allcells)
{
    if (screen == nullptr)
        return;
    SetActiveScreen(screen);
    RowEncoder enc;
    for (int16_t r = 0; r < kScreenRows - 1; ++r)
        enc.Row(screen, r, 0, kScreenCols - 1, allcells == 0);
    GoToXY(CursorX, CursorY);
}

void TxClrscr(uint16_t attr)
{
    TxString("\x1B[m\x1B[2J\x1B[1;1H");
    if (Colormode != 0) {
        char buf[32];
        char* p = Str(buf, "\x1B[1m\x1B[4");
        p = Num(p, (attr & kAttrBgMask) >> kAttrBgShift);
        p = Str(p, "m\x1B[3");
        p = Num(p, attr & kAttrFgMask);
        *Str(p, "m\x1B[2J") = '\0';
        TxString(buf);
    }
}
