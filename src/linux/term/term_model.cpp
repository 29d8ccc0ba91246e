/* SPDX-License-Identifier: MIT */
#include "term_model.h"

#include <algorithm>

namespace plat {

namespace {
constexpr uint8_t kEsc = 0x1B;
// Up to here terminals read a parameter alike (a position past the screen
// is clamped); larger ones each caps or overflows its own way.
constexpr int kParamLimit = 65535;
}  // namespace

TermModel::TermModel(int rows, LowBytes low) : rows_(std::clamp(rows, 1, kMaxRows)), low_(low) {}

void TermModel::Feed(std::span<const uint8_t> bytes)
{
    for (uint8_t b : bytes)
        Feed(b);
}

// A sequence the model cannot follow to its end: skipped, the state unknown.
void TermModel::SkipSequence()
{
    unknown_ = true;
    state_ = State::kCsiSkip;
}

void TermModel::FeedSlow(uint8_t b)
{
    // Only the bytes of a CSI sequence may stand between a character and
    // the REP that repeats it.
    if (!(state_ == State::kGround && b == kEsc) && !(state_ == State::kEscape && b == '[') &&
        !(state_ == State::kCsi && b >= 0x20 && b < 0x7F))
        repeatable_ = false;
    switch (state_) {
    case State::kGround:
        if (IsText(b, low_)) {
            Print(b);
            return;
        }
        break;
    case State::kEscape:
        if (b == '[') {
            state_ = State::kCsi;
            params_[0] = 0;
            nparams_ = 1;
            return;
        }
        if (b >= 0x20 && b < 0x7F) {
            unknown_ = true;
            // Intermediates come before the final byte of a two-byte sequence.
            state_ = b < 0x30 ? State::kEscapeSkip : State::kGround;
            return;
        }
        break;
    case State::kEscapeSkip:
        if (b >= 0x20 && b < 0x7F) {
            if (b >= 0x30)
                state_ = State::kGround;
            return;
        }
        break;
    case State::kCsi:
        // As terminals read them: every ';' ends a parameter, and an empty
        // one (at either end, or between two) is left at its default, which
        // is 0 for every sequence the model follows.
        if (b >= '0' && b <= '9') {
            const int p = params_[static_cast<size_t>(nparams_ - 1)] * 10 + (b - '0');
            if (p > kParamLimit) {
                SkipSequence();
                return;
            }
            params_[static_cast<size_t>(nparams_ - 1)] = static_cast<uint16_t>(p);
            return;
        }
        if (b == ';') {
            if (nparams_ == kMaxParams) {
                SkipSequence();
                return;
            }
            params_[static_cast<size_t>(nparams_++)] = 0;
            return;
        }
        if (b >= 0x40 && b < 0x7F) {
            state_ = State::kGround;
            Dispatch(b);
            return;
        }
        if (b >= 0x20 && b < 0x40) {
            // Sub-parameters, private markers and intermediates: sequences
            // the model does not follow.
            SkipSequence();
            return;
        }
        break;
    case State::kCsiSkip:
        if (b >= 0x20 && b < 0x7F) {
            if (b >= 0x40)
                state_ = State::kGround;
            return;
        }
        break;
    }
    // Control bytes, in any state, act at once as a terminal does.
    if (b == 0x18 || b == 0x1A) {
        // CAN and SUB abandon a sequence, which then had no effect.
        unknown_ = unknown_ || state_ == State::kGround;
        state_ = State::kGround;
        return;
    }
    if (state_ != State::kGround && b != kEsc)
        unknown_ = true;  // a control byte inside a sequence
    switch (b) {
    case '\r':
        col_ = 0;
        pending_ = false;
        break;
    case '\n':
        // A wrap pending on the bottom line: xterm gives it up as the screen
        // scrolls, libvterm keeps it for the next character.
        if (pending_ && row_ == rows_ - 1)
            unknown_ = true;
        LineFeed();
        break;
    case '\b':
        if (col_ > 0)
            --col_;
        pending_ = false;
        break;
    case 0x07:
        break;
    case kEsc:
        if (state_ != State::kGround)
            unknown_ = true;
        state_ = State::kEscape;
        return;
    default:
        unknown_ = true;
        break;
    }
}

void TermModel::Print(uint8_t b)
{
    if (pending_) {
        col_ = 0;
        LineFeed();
    }
    cells_[static_cast<size_t>(row_ * kCols + col_)] = TermCell{b, pen_};
    changed_ |= RowBit(row_);
    last_ = b;
    repeatable_ = true;
    if (col_ == kCols - 1)
        pending_ = true;
    else
        ++col_;
}

// libvterm 0.1.4 loses a character of a REP that reaches either of the last
// two columns, where xterm wraps as for printed ones: such a REP, like one
// after anything but a character, is not followed.
void TermModel::Repeat(int n)
{
    if (!repeatable_ || pending_ || col_ + n > kCols - 2) {
        unknown_ = true;
        return;
    }
    std::fill_n(cells_.begin() + row_ * kCols + col_, n, TermCell{last_, pen_});
    changed_ |= RowBit(row_);
    col_ += n;
}

// Terminals differ on whether an erase clears a pending wrap.
void TermModel::EraseChars(int n)
{
    if (pending_) {
        unknown_ = true;
        return;
    }
    std::fill_n(cells_.begin() + row_ * kCols + col_, std::min(n, kCols - col_), TermCell{' ', pen_});
    changed_ |= RowBit(row_);
}

void TermModel::LineFeed()
{
    pending_ = false;
    if (row_ < rows_ - 1) {
        ++row_;
        return;
    }
    // At the bottom the screen scrolls up; the new line is blank in the pen.
    std::copy(cells_.begin() + kCols, cells_.begin() + rows_ * kCols, cells_.begin());
    std::fill(cells_.begin() + (rows_ - 1) * kCols, cells_.begin() + rows_ * kCols, TermCell{' ', pen_});
    changed_ = kAllRows;
}

// Parameter i, with 0 (given or left empty) and a missing one meaning `fallback`.
int TermModel::Param(int i, int fallback) const
{
    if (i >= nparams_ || params_[static_cast<size_t>(i)] == 0)
        return fallback;
    return params_[static_cast<size_t>(i)];
}

// Parameters past those a sequence takes are ignored, as terminals do.
void TermModel::Dispatch(uint8_t final_byte)
{
    const bool repeatable = repeatable_;
    repeatable_ = false;
    switch (final_byte) {
    case 'b':
        repeatable_ = repeatable;
        Repeat(Param(0, 1));
        repeatable_ = false;
        return;
    case 'X':
        EraseChars(Param(0, 1));
        return;
    case 'H':
        row_ = std::min(Param(0, 1), rows_) - 1;
        col_ = std::min(Param(1, 1), kCols) - 1;
        pending_ = false;
        return;
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
        const int n = Param(0, 1);
        if (final_byte == 'A')
            row_ = std::max(row_ - n, 0);
        else if (final_byte == 'B')
            row_ = std::min(row_ + n, rows_ - 1);
        else if (final_byte == 'C')
            col_ = std::min(col_ + n, kCols - 1);
        else
            col_ = std::max(col_ - n, 0);
        pending_ = false;
        return;
    }
    case 'J':
        if (params_[0] != 2)
            break;
        Erase(pen_);
        return;
    case 'K':
        if (params_[0] != 0)
            break;
        std::fill(cells_.begin() + row_ * kCols + col_, cells_.begin() + (row_ + 1) * kCols, TermCell{' ', pen_});
        changed_ |= RowBit(row_);
        return;
    case 'm':
        Sgr();
        return;
    default:
        break;
    }
    unknown_ = true;
}

// Every parameter in turn, an empty one as 0.
void TermModel::Sgr()
{
    for (int i = 0; i < nparams_; ++i) {
        const int p = params_[static_cast<size_t>(i)];
        if (p == 0)
            pen_ = Look{};
        else if (p == 1 || p == 22)
            pen_.SetBold(p == 1);
        else if (p == 5 || p == 25)
            pen_.SetBlink(p == 5);
        else if (p == 7 || p == 27)
            pen_.SetReverse(p == 7);
        else if ((p >= 30 && p <= 37) || p == 39)
            pen_.SetFg(static_cast<uint8_t>(p == 39 ? Look::kDefaultColour : p - 30));
        else if ((p >= 40 && p <= 47) || p == 49)
            pen_.SetBg(static_cast<uint8_t>(p == 49 ? Look::kDefaultColour : p - 40));
        else {
            // Later parameters may belong to this one (38;5;n): skip them.
            unknown_ = true;
            return;
        }
    }
}

void TermModel::Erase(Look pen)
{
    std::fill(cells_.begin(), cells_.begin() + rows_ * kCols, TermCell{' ', pen});
    changed_ = kAllRows;
}

void TermModel::CopyFrom(const TermModel& from, RowMask rows)
{
    for (int r = 0; r < rows_; ++r)
        if ((rows & RowBit(r)) != 0)
            std::copy_n(from.cells_.begin() + r * kCols, kCols, cells_.begin() + r * kCols);
    // Every member but the cells, the rows and the low bytes' meaning.
    changed_ |= rows;
    row_ = from.row_;
    col_ = from.col_;
    pending_ = from.pending_;
    unknown_ = from.unknown_;
    pen_ = from.pen_;
    last_ = from.last_;
    repeatable_ = from.repeatable_;
    state_ = from.state_;
    params_ = from.params_;
    nparams_ = from.nparams_;
}

}  // namespace plat
