/* SPDX-License-Identifier: MIT */
// Where the terminal's cursor is and which pen it writes with, as far as the
// bytes the library has sent tell: the idle hook may draw anywhere, and the
// wait it interrupted (a line input's echo, a menu's parked cursor) must go
// on where and how it was.
#ifndef KORVEL_CORE_TX_TRACK_H
#define KORVEL_CORE_TX_TRACK_H

#include <stdint.h>

namespace tx {

struct TxPen {
    enum : uint8_t { kBold = 1, kUnderline = 2, kBlink = 4, kReverse = 8 };
    static constexpr int8_t kDefault = -1;

    bool known = false;
    uint8_t flags = 0;
    int8_t fg = kDefault;  // 0 to 7
    int8_t bg = kDefault;

    bool operator==(const TxPen&) const = default;
};

struct TxState {
    int row = 0;  // 1-based; 0: not known
    int col = 0;
    TxPen pen;

    bool PositionKnown() const { return row > 0 && col > 0; }
    bool operator==(const TxState&) const = default;
};

// Follows the bytes sent, one at a time. What it cannot follow makes the
// position or the pen unknown rather than guessed.
class TxTracker {
public:
    // The longest text Restore writes, its NUL included.
    static constexpr int kRestoreMax = 64;

    void Byte(uint8_t b);

    // A NUL-terminated text; a run of printable bytes is counted at once.
    void Text(const char* text);

    const TxState& State() const { return state_; }
    // Between sequences: bytes sent now are not read as part of another's.
    bool Between() const { return mode_ == kGround; }

    // Writes to out (kRestoreMax bytes) what takes the terminal from the
    // state now back to `was`, only the parts that differ and are known;
    // returns the end, where the NUL is. Nothing when they are the same.
    char* Restore(const TxState& was, char* out) const;

private:
    enum Mode : uint8_t { kGround, kEscape, kCharset, kCsi };
    static constexpr int kMaxParams = 16;
    static constexpr int kMaxParam = 9999;

    void Forget() { state_.row = state_.col = 0; }
    void Advance(int n);
    void Down(int n);
    static int Back(int at, int n) { return at <= 0 ? at : (at - n < 1 ? 1 : at - n); }

    void Ground(uint8_t b);
    void Escape(uint8_t b);
    void Csi(uint8_t b);
    int Param(int i, int fallback) const;
    void Dispatch(uint8_t final_byte);
    void Sgr();
    void Flag(uint8_t bit, bool on);

    TxState state_;
    TxState saved_;
    Mode mode_ = kGround;
    bool odd_ = false;
    int nparams_ = 0;
    int params_[kMaxParams] = {};
};

}  // namespace tx

#endif
