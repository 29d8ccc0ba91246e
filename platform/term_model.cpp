/*
 * Follows a byte stream as a terminal would and keeps the resulting screen: cells, cursor, pen and
 * a pending wrap. FeedSlow runs a state machine that prints in the ground state and collects the
 * parameters of ESC [ sequences, and Dispatch applies a sequence at its final byte. Whatever the
 * model does not follow sets unknown_, after which its picture may differ from the real screen.
 * SetCursor and Erase change the state directly, and ShowsSame compares two models.
 */
#include "term_model.h"

#include <algorithm>

namespace plat {

namespace {
constexpr uint8_t kEsc = 0x1B;
// The cap keeps a long run of digits from overflowing: the largest step is 9999 * 10 + 9 = 99999,
// which fits an int, and the result is cut back before it goes into 16 bits.
constexpr uint16_t kParamLimit = 9999;
}  // namespace

TermModel::TermModel(int rows) : rows_(std::clamp(rows, 1, kMaxRows)) {}

void TermModel::Feed(std::span<const uint8_t> bytes)
{
    for (uint8_t b : bytes)
        Feed(b);
}

// A new parameter, 0 until its digits come; past the last slot the sequence
// is skipped.
bool TermModel::StartParam()
{
    // The caller must stop when this returns false, as the state has already moved to skipping.
    if (nparams_ == kMaxParams) {
        unknown_ = true;
        state_ = State::kCsiSkip;
        return false;
    }
    params_[static_cast<size_t>(nparams_++)] = 0;
    return true;
}

void TermModel::FeedSlow(uint8_t b)
{
    switch (state_) {
    case State::kGround:
        if (b >= 0x20 && b != 0x7F) {
            Print(b);
            return;
        }
        break;
    case State::kEscape:
        if (b == '[') {
            state_ = State::kCsi;
            nparams_ = 0;
            param_started_ = false;
            return;
        }
        // A byte below 0x30 has more to follow: in ESC ( B the "(" moves to kEscapeSkip and the
        // "B" ends the sequence, so it is not printed as text.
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
        if (b >= '0' && b <= '9') {
            if (!param_started_) {
                if (!StartParam())
                    return;
                param_started_ = true;
            }
            uint16_t& p = params_[static_cast<size_t>(nparams_ - 1)];
            p = static_cast<uint16_t>(std::min<int>(p * 10 + (b - '0'), kParamLimit));
            return;
        }
        if (b == ';') {
            // A semicolon with no digits before it still takes a slot, so ESC [ ; 5 H has the
            // parameters 0 and 5 and goes to row 0, column 4.
            if (!param_started_ && !StartParam())
                return;
            param_started_ = false;
            return;
        }
        if (b >= 0x40 && b < 0x7F) {
            // Back to ground before the action, so that the next byte is text whether or not
            // Dispatch knows the sequence.
            state_ = State::kGround;
            Dispatch(b);
            return;
        }
        if (b >= 0x20 && b < 0x40) {
            // Private markers and intermediates: sequences the model does not follow.
            unknown_ = true;
            state_ = State::kCsiSkip;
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
    // The state stays as it is, so the sequence goes on after the control byte: a CR amid ESC [ 5
    // H sets column 0 at once, and the H still ends the sequence.
    if (state_ != State::kGround && b != kEsc)
        unknown_ = true;  // a control byte inside a sequence
    switch (b) {
    case '\r':
        col_ = 0;
        pending_ = false;
        break;
    case '\n':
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
    // A byte written in the last column leaves the cursor there with pending_ set; only the next
    // printable byte wraps. A full bottom line therefore does not scroll until more text comes,
    // and a CR or a cursor move in between cancels the wrap.
    if (pending_) {
        col_ = 0;
        LineFeed();
    }
    At(row_, col_) = TermCell{b, pen_};
    if (col_ == kCols - 1)
        pending_ = true;
    else
        ++col_;
}

// Goes down one row in the same column. On the bottom row the cells move up by one row instead;
// the copy runs forward, which is right for overlapping ranges when the target comes first.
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
}

int TermModel::Param(int i, int fallback) const
{
    // A parameter of 0 counts as one left out, so ESC [ 0 A moves up one row just as ESC [ A does.
    if (i >= nparams_ || params_[static_cast<size_t>(i)] == 0)
        return fallback;
    return params_[static_cast<size_t>(i)];
}

void TermModel::Dispatch(uint8_t final_byte)
{
    switch (final_byte) {
    case 'H':
        if (nparams_ > 2)
            break;
        // Positions count from 1 on the wire and from 0 here: ESC [ 5 ; 10 H gives row 4, column
        // 9. Values past the edge stop at the last row or column.
        row_ = std::min(Param(0, 1), rows_) - 1;
        col_ = std::min(Param(1, 1), kCols) - 1;
        pending_ = false;
        return;
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
        if (nparams_ > 1)
            break;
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
        // Only the form that clears the whole screen is followed. The cursor and a pending wrap
        // stay as they are.
        if (nparams_ != 1 || params_[0] != 2)
            break;
        Erase(pen_);
        return;
    case 'K':
        if (nparams_ > 1 || Param(0, 0) != 0)
            break;
        // Blanks from the cursor's own cell to the end of its row, in the current pen; the cursor
        // does not move.
        std::fill(cells_.begin() + row_ * kCols + col_, cells_.begin() + (row_ + 1) * kCols, TermCell{' ', pen_});
        return;
    case 'm':
        Sgr();
        return;
    default:
        break;
    }
    unknown_ = true;
}

void TermModel::Sgr()
{
    if (nparams_ == 0) {
        pen_ = Look{};
        return;
    }
    // Parameters act from left to right, and those before an unknown one keep their effect:
    // 1;38;5;2 sets bold and stops at 38, so the 5 is not taken for blink.
    for (int i = 0; i < nparams_; ++i) {
        const int p = params_[static_cast<size_t>(i)];
        if (p == 0)
            pen_ = Look{};
        else if (p == 1)
            pen_.SetBold(true);
        else if (p == 5)
            pen_.SetBlink(true);
        else if (p == 7)
            pen_.SetReverse(true);
        else if (p >= 30 && p <= 37)
            pen_.SetFg(static_cast<uint8_t>(p - 30));
        else if (p >= 40 && p <= 47)
            pen_.SetBg(static_cast<uint8_t>(p - 40));
        else {
            // Later parameters may belong to this one (38;5;n): skip them.
            unknown_ = true;
            return;
        }
    }
}

void TermModel::SetCursor(int row, int col, bool pending)
{
    row_ = std::clamp(row, 0, rows_ - 1);
    col_ = std::clamp(col, 0, kCols - 1);
    // A pending wrap exists only in the last column, so the request is ignored anywhere else.
    pending_ = pending && col_ == kCols - 1;
}

void TermModel::Erase(Look pen) { std::fill(cells_.begin(), cells_.begin() + rows_ * kCols, TermCell{' ', pen}); }

// Compares the size, the cursor, the pending wrap and the cells in use, the latter by LooksSame.
// The pens, unknown_ and half-read sequences do not count, so two equal screens can still react
// differently to the same next bytes.
bool TermModel::ShowsSame(const TermModel& other) const
{
    if (rows_ != other.rows_ || row_ != other.row_ || col_ != other.col_ || pending_ != other.pending_)
        return false;
    for (int i = 0; i < rows_ * kCols; ++i)
        if (!LooksSame(cells_[static_cast<size_t>(i)], other.cells_[static_cast<size_t>(i)]))
            return false;
    return true;
}

}  // namespace plat
