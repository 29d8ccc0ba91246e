/* SPDX-License-Identifier: MIT */
#include "tx_track.h"

#include "append.h"

namespace tx {

namespace {

// ESC [ n m
char* PutSgr(char* p, int n)
{
    p = append::Str(p, "\x1B[");
    p = append::Num(p, n);
    *p++ = 'm';
    return p;
}

}  // namespace

void TxTracker::Byte(uint8_t b)
{
    switch (mode_) {
    case kGround: Ground(b); return;
    case kEscape: Escape(b); return;
    // The byte after ESC ( and its kin only names a character set, so it is swallowed rather than
    // counted as a printed column.
    case kCharset: mode_ = kGround; return;
    case kCsi: Csi(b); return;
    }
}

void TxTracker::Text(const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != '\0') {
        // A printable run in ground mode moves the column once by its length; the NUL is below
        // 0x20 and ends the run too.
        if (mode_ == kGround && *p >= 0x20 && *p != 0x7F) {
            const unsigned char* run = p;
            while (*p >= 0x20 && *p != 0x7F)
                ++p;
            Advance(static_cast<int>(p - run));
            continue;
        }
        Byte(*p++);
    }
}

// Writes nothing but the NUL when nothing has to change, so a caller sees this by the returned end
// being equal to out. Going back to row 5, column 10 with a bold pen of colour 1 gives ESC[5;10H,
// then ESC[m, ESC[31m and ESC[1m.
char* TxTracker::Restore(const TxState& was, char* out) const
{
    char* p = out;
    if (was.PositionKnown() && (was.row != state_.row || was.col != state_.col)) {
        p = append::Position(p, was.row, was.col);
    }
    if (was.pen.known && was.pen != state_.pen) {
        // One attribute to a sequence, as the library's own cells are sent.
        p = append::Str(p, "\x1B[m");
        if (was.pen.flags & TxPen::kReverse)
            p = append::Str(p, "\x1B[7m");
        if (was.pen.fg != TxPen::kDefault)
            p = PutSgr(p, 30 + was.pen.fg);
        if (was.pen.bg != TxPen::kDefault)
            p = PutSgr(p, 40 + was.pen.bg);
        if (was.pen.flags & TxPen::kUnderline)
            p = append::Str(p, "\x1B[4m");
        if (was.pen.flags & TxPen::kBlink)
            p = append::Str(p, "\x1B[5m");
        if (was.pen.flags & TxPen::kBold)
            p = append::Str(p, "\x1B[1m");
    }
    *p = '\0';
    return p;
}

void TxTracker::Advance(int n)
{
    // An unknown column stays unknown, and one pushed past kMaxParam becomes unknown.
    if (state_.col > 0)
        state_.col = state_.col + n > kMaxParam ? 0 : state_.col + n;
}

void TxTracker::Down(int n)
{
    if (state_.row > 0)
        state_.row = state_.row + n > kMaxParam ? 0 : state_.row + n;
}

void TxTracker::Ground(uint8_t b)
{
    if (b >= 0x20 && b != 0x7F) {
        Advance(1);
        return;
    }
    switch (b) {
    case 0x1B: mode_ = kEscape; return;
    case '\r': state_.col = 1; return;
    case '\b': state_.col = Back(state_.col, 1); return;
    case '\t':
        // Tab stops are at columns 1, 9, 17 and so on: column 1 advances by 8 and column 8 by 1,
        // both to 9.
        if (state_.col > 0)
            Advance(8 - (state_.col - 1) % 8);
        return;
    case '\a':
    case 0x0E:
    case 0x0F: return;  // the bell; the charset shifts move nothing
    case '\n':
    case '\v':
    case '\f':
        // At the bottom a line feed scrolls instead, and where the bottom
        // is the bytes do not say.
        state_.row = 0;
        return;
    default:
        // Other control bytes (and DEL) show a glyph on some terminals
        // and nothing on others.
        state_.col = 0;
        return;
    }
}

void TxTracker::Escape(uint8_t b)
{
    // Ground is the default way out; only the cases that open a longer sequence set another mode.
    mode_ = kGround;
    switch (b) {
    case '[':
        mode_ = kCsi;
        nparams_ = 0;
        params_[0] = 0;
        odd_ = false;
        return;
    case '(':
    case ')':
    case '*':
    case '+': mode_ = kCharset; return;
    // The saved copy holds the pen as well as the position.
    case '7': saved_ = state_; return;
    case '8': state_ = saved_; return;
    case 'c':
        state_ = TxState{1, 1, TxPen{true, 0, TxPen::kDefault, TxPen::kDefault}};
        return;
    case 'M': state_.row = Back(state_.row, 1); return;
    case 'D':
    case 'E': Forget(); return;
    case 0x1B: mode_ = kEscape; return;
    default: return;
    }
}

void TxTracker::Csi(uint8_t b)
{
    if (b >= '0' && b <= '9') {
        // The cap is applied after each digit, so a long run of digits cannot overflow the int.
        int& v = params_[nparams_];
        v = v * 10 + (b - '0');
        if (v > kMaxParam)
            v = kMaxParam;
        return;
    }
    if (b == ';') {
        // nparams_ is the index of the last parameter, not a count: 5;10 leaves it at 1.
        // Parameters beyond the array mark the sequence as odd.
        if (nparams_ + 1 < kMaxParams)
            params_[++nparams_] = 0;
        else
            odd_ = true;
        return;
    }
    if (b >= 0x3C && b <= 0x3F) {  // a private marker
        odd_ = true;
        return;
    }
    if (b >= 0x20 && b <= 0x2F) {  // an intermediate byte
        odd_ = true;
        return;
    }
    if (b == 0x1B) {
        mode_ = kEscape;
        return;
    }
    // The mode stays kCsi, so the sequence goes on after the control byte; ESC was taken out above
    // because it starts a new one.
    if (b < 0x20) {  // executed inside the sequence, as a terminal does
        Ground(b);
        return;
    }
    mode_ = kGround;
    if (b <= 0x7E)
        Dispatch(b);
}

int TxTracker::Param(int i, int fallback) const
{
    // A missing parameter and a zero both give the fallback, so ESC[H goes to 1,1 and ESC[;5H to
    // row 1, column 5.
    return i > nparams_ || params_[i] == 0 ? fallback : params_[i];
}

void TxTracker::Dispatch(uint8_t final_byte)
{
    if (odd_) {
        // Modes and private sequences leave the cursor alone; anything
        // else of that kind is not followed.
        if (final_byte != 'h' && final_byte != 'l')
            Forget();
        return;
    }
    switch (final_byte) {
    case 'H':
    case 'f':
        state_.row = Param(0, 1);
        state_.col = Param(1, 1);
        return;
    case 'A': state_.row = Back(state_.row, Param(0, 1)); return;
    case 'D': state_.col = Back(state_.col, Param(0, 1)); return;
    case 'C': Advance(Param(0, 1)); return;
    case 'B': Down(Param(0, 1)); return;
    case 'G': state_.col = Param(0, 1); return;
    case 'd': state_.row = Param(0, 1); return;
    // Erasing, inserting, deleting, modes and reports leave the cursor where it is.
    case 'J':
    case 'K':
    case 'X':
    case 'P':
    case '@':
    case 'h':
    case 'l':
    case 'n':
    case 'c': return;
    case 's': saved_ = state_; return;
    case 'u': state_ = saved_; return;
    case 'm': Sgr(); return;
    default: Forget(); return;
    }
}

void TxTracker::Sgr()
{
    TxPen& pen = state_.pen;
    // The bound is inclusive because nparams_ is an index; a bare ESC[m thus still reads
    // params_[0], which is 0, and resets the pen.
    for (int i = 0; i <= nparams_; ++i) {
        const int v = params_[i];
        if (v == 0) {
            pen = TxPen{true, 0, TxPen::kDefault, TxPen::kDefault};
        } else if (v == 1 || v == 22) {
            Flag(TxPen::kBold, v == 1);
        } else if (v == 4 || v == 24) {
            Flag(TxPen::kUnderline, v == 4);
        } else if (v == 5 || v == 25) {
            Flag(TxPen::kBlink, v == 5);
        } else if (v == 7 || v == 27) {
            Flag(TxPen::kReverse, v == 7);
        } else if ((v >= 30 && v <= 37) || v == 39) {
            // Colours are kept as 0 to 7, so 33 is stored as 3 and Restore adds the 30 again.
            pen.fg = static_cast<int8_t>(v == 39 ? TxPen::kDefault : v - 30);
        } else if ((v >= 40 && v <= 47) || v == 49) {
            pen.bg = static_cast<int8_t>(v == 49 ? TxPen::kDefault : v - 40);
        } else {
            // A look this cannot send back (and 38;5;n's later numbers
            // are not attributes): unknown until the next reset.
            pen.known = false;
            return;
        }
    }
}

void TxTracker::Flag(uint8_t bit, bool on)
{
    TxPen& pen = state_.pen;
    pen.flags = static_cast<uint8_t>(on ? pen.flags | bit : pen.flags & ~bit);
}

}  // namespace tx
