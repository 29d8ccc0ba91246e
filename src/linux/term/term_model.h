/* SPDX-License-Identifier: MIT */
// What an ANSI terminal shows after the bytes the library sends: cells,
// cursor, pen and the pending wrap at the right margin, as xterm and libvterm
// behave. The model follows a small set of sequences (positions, relative
// moves, erases, attributes, in every form of their parameters); anything
// else, and anything on which those two terminals differ, leaves the state
// unknown. REP (CSI n b) and ECH (CSI n X) are followed too, for the
// terminals declared to have them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "text_bytes.h"

namespace plat {

// A cell's look, packed: foreground and background 0-7 or kDefaultColour,
// bold, blink, reverse.
struct Look {
    static constexpr uint8_t kDefaultColour = 8;
    uint16_t bits = kDefaultColour | kDefaultColour << 4;

    constexpr uint8_t Fg() const { return bits & 0x0F; }
    constexpr uint8_t Bg() const { return (bits >> 4) & 0x0F; }
    constexpr bool Bold() const { return (bits & 0x100) != 0; }
    constexpr bool Blink() const { return (bits & 0x200) != 0; }
    constexpr bool Reverse() const { return (bits & 0x400) != 0; }
    constexpr void SetFg(uint8_t c) { bits = static_cast<uint16_t>((bits & ~0x0F) | c); }
    constexpr void SetBg(uint8_t c) { bits = static_cast<uint16_t>((bits & ~0xF0) | c << 4); }
    constexpr void SetBold(bool on) { bits = static_cast<uint16_t>(on ? bits | 0x100 : bits & ~0x100); }
    constexpr void SetBlink(bool on) { bits = static_cast<uint16_t>(on ? bits | 0x200 : bits & ~0x200); }
    constexpr void SetReverse(bool on) { bits = static_cast<uint16_t>(on ? bits | 0x400 : bits & ~0x400); }
    constexpr bool operator==(const Look&) const = default;
};

struct TermCell {
    uint8_t ch = ' ';  // code page 437
    Look look;
    constexpr bool operator==(const TermCell&) const = default;
};

// Whether two cells show the same: the same character and look, except that
// a blank shows only its background (the foreground when reversed).
constexpr bool IsBlank(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 0xFF; }
constexpr bool LooksSame(TermCell a, TermCell b)
{
    if (a == b)
        return true;
    if (IsBlank(a.ch) && IsBlank(b.ch)) {
        if (a.look.Reverse() != b.look.Reverse())
            return false;
        if (!a.look.Reverse())
            return a.look.Bg() == b.look.Bg();
        return a.look.Fg() == b.look.Fg() && a.look.Bold() == b.look.Bold() && a.look.Blink() == b.look.Blink();
    }
    return a == b;
}

// A set of rows, row r as bit r.
using RowMask = uint32_t;
constexpr RowMask kAllRows = ~RowMask{0};
constexpr RowMask RowBit(int row) { return RowMask{1} << row; }

class TermModel {
public:
    static constexpr int kCols = 80;
    static constexpr int kMaxRows = 25;

    // A terminal of `rows` rows (1 to 25), freshly reset: blank, cursor home.
    // With kGlyphs, a byte below 0x20 that the library sends as text is a
    // cell's character (the output shows it as its glyph); with kControls
    // it is a control the model does not follow.
    explicit TermModel(int rows = kMaxRows, LowBytes low = LowBytes::kControls);

    // Printable bytes outside a sequence take the short way.
    void Feed(uint8_t b)
    {
        if (state_ == State::kGround && b >= 0x20 && b != 0x7F && !pending_) {
            cells_[static_cast<size_t>(row_ * kCols + col_)] = TermCell{b, pen_};
            changed_ |= RowBit(row_);
            last_ = b;
            repeatable_ = true;
            if (col_ == kCols - 1)
                pending_ = true;
            else
                ++col_;
            return;
        }
        FeedSlow(b);
    }
    void Feed(std::span<const uint8_t> bytes);

    int Rows() const { return rows_; }
    const TermCell& At(int row, int col) const { return cells_[static_cast<size_t>(row * kCols + col)]; }
    int Row() const { return row_; }
    int Col() const { return col_; }
    // The last column was written: the next character goes to the next line.
    bool PendingWrap() const { return pending_; }
    Look Pen() const { return pen_; }
    LowBytes Low() const { return low_; }
    // Something was sent that the model does not follow.
    bool Unknown() const { return unknown_; }
    void ClearUnknown() { unknown_ = false; }
    void MarkUnknown() { unknown_ = true; }
    // Not inside an escape sequence: the next byte starts afresh.
    bool AtGround() const { return state_ == State::kGround; }
    void Erase(Look pen);  // every cell blank in `pen`
    // What a move of the cursor within the screen does, outside a sequence
    // (CUP, CUU to CUB, CR, LF above the bottom row, BS): the cursor at row,
    // col, no wrap pending, and a REP after it repeats nothing.
    void PlaceCursor(int row, int col)
    {
        row_ = row;
        col_ = col;
        pending_ = false;
        repeatable_ = false;
    }
    // What an SGR that selects `pen` does, outside a sequence: the pen is
    // `pen`, and a REP after it repeats nothing.
    void SetPen(Look pen)
    {
        pen_ = pen;
        repeatable_ = false;
    }

    // The rows whose cells were written since ClearChanged (with the same
    // or other contents), every row for a new model.
    RowMask Changed() const { return changed_; }
    void ClearChanged() { changed_ = 0; }
    // Takes the cells of `rows`, and all else but the other rows' cells,
    // from a model of as many rows and the same low bytes; `rows` then
    // count as changed.
    void CopyFrom(const TermModel& from, RowMask rows);

private:
    enum class State : uint8_t { kGround, kEscape, kEscapeSkip, kCsi, kCsiSkip };

    void FeedSlow(uint8_t b);
    void SkipSequence();
    void Print(uint8_t b);
    void LineFeed();
    void Dispatch(uint8_t final_byte);
    void Sgr();
    void Repeat(int n);
    void EraseChars(int n);
    int Param(int i, int fallback) const;

    std::array<TermCell, kCols * kMaxRows> cells_{};
    int rows_;
    LowBytes low_;
    RowMask changed_ = kAllRows;
    int row_ = 0;
    int col_ = 0;
    bool pending_ = false;
    bool unknown_ = false;
    Look pen_{};
    // The character a REP would repeat: the one printed just before it.
    uint8_t last_ = ' ';
    bool repeatable_ = false;
    State state_ = State::kGround;
    // As many as libvterm keeps; a sequence with more is not followed.
    static constexpr int kMaxParams = 16;
    std::array<uint16_t, kMaxParams> params_{};
    int nparams_ = 1;
};

}  // namespace plat
