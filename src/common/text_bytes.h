/* SPDX-License-Identifier: MIT */
// Which bytes of the library's output are characters of the text. Of the
// bytes below 0x20 the library sends five as controls (BEL, BS, LF, CR,
// ESC); any other one it sends is a cell's character, which a PC shows as a
// glyph. Whether a terminal does too depends on the character set: in UTF-8
// and in the ASCII fallback the glyph is sent as a character of its own; a
// code page 437 terminal gets the byte as it is, and may take it as a
// control.
#pragma once

#include <cstdint>

namespace plat {

enum class LowBytes : uint8_t {
    kControls,  // every byte below 0x20 is a control
    kGlyphs,    // those the library sends as text are characters
};

// NUL is never text: the library sends a blank for it.
constexpr bool IsLowGlyph(uint8_t b)
{
    return b > 0 && b < 0x20 && b != 0x07 && b != 0x08 && b != 0x0A && b != 0x0D && b != 0x1B;
}

// A character outside any escape sequence, with low bytes taken as `low`.
constexpr bool IsText(uint8_t b, LowBytes low)
{
    return b >= 0x20 ? b != 0x7F : low == LowBytes::kGlyphs && IsLowGlyph(b);
}

// Whether a byte comes outside any escape sequence, with sequences ended as
// a terminal ends them (and as the terminal model follows them): a final
// byte, CAN or SUB, or a new ESC; other control bytes inside one act
// without ending it.
class SequenceScan {
public:
    // Whether `b` comes outside a sequence; then takes it.
    constexpr bool Take(uint8_t b)
    {
        const bool outside = state_ == State::kGround;
        if (b == 0x1B) {
            state_ = State::kEscape;
        } else if (b == 0x18 || b == 0x1A) {
            state_ = State::kGround;
        } else if (b >= 0x20 && b < 0x7F) {
            switch (state_) {
            case State::kGround: break;
            case State::kEscape:
                state_ = b == '[' ? State::kCsi : b < 0x30 ? State::kIntermediate : State::kGround;
                break;
            case State::kIntermediate:
                if (b >= 0x30)
                    state_ = State::kGround;
                break;
            case State::kCsi:
                if (b >= 0x40)
                    state_ = State::kGround;
                break;
            }
        }
        return outside;
    }
    constexpr bool AtGround() const { return state_ == State::kGround; }

private:
    enum class State : uint8_t { kGround, kEscape, kIntermediate, kCsi };
    State state_ = State::kGround;
};

}  // namespace plat
