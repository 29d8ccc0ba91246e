/* SPDX-License-Identifier: MIT */
// The PC's local console: VGA text mode at 0xB8000 (80 x 25 cells of a code
// page 437 glyph and an attribute) behind a small ANSI interpreter for what
// the library sends, and the PS/2 keyboard in scan code set 1.
#pragma once

#include <stdint.h>

namespace pc {

class Vga {
public:
    // Clears the screen in white on black, cursor home.
    void Reset();
    // One byte as an ANSI console driver takes it.
    void Put(uint8_t b);
    void Put(const char* text);
    // The hardware cursor to where the next character goes.
    void ShowCursor();

private:
    void Csi(uint8_t final);
    void Sgr();
    void Glyph(uint8_t ch);
    void NewLine();
    void Clear(int from, int to);
    uint8_t Attr() const;

    enum class State : uint8_t { kText, kEscape, kCsi };
    static constexpr int kMaxParams = 8;
    State state_ = State::kText;
    // The parameters kept, and a slot for the digits of any past them.
    int params_[kMaxParams + 1] = {};
    int nparams_ = 0;
    int row_ = 0;
    int col_ = 0;
    // Set when the last column was written: the wrap happens at the next
    // glyph, so that the bottom right cell can be written without a scroll.
    bool wrap_ = false;
    uint8_t fg_ = 7;
    uint8_t bg_ = 0;
    bool bold_ = false;
    bool reverse_ = false;
};

class Keyboard {
public:
    // A key as the console delivers it: its byte, or 0 and then its scan
    // code; -1 when no key is complete yet. Never blocks.
    int Poll();
    // Something for Poll to look at: a scan code held, or a byte in the
    // controller.
    bool Pending() const;

private:
    int Translate(uint8_t code);
    int pending_scan_ = -1;
    bool extended_ = false;
    bool shift_ = false;
    bool ctrl_ = false;
    bool alt_ = false;
    bool caps_ = false;
};

}  // namespace pc
