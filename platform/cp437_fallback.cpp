/*
 * Turns code page 437 text into ASCII and DEC line-drawing characters, passing escape sequences
 * and control bytes through. Parser state and chosen character set outlive each call, so Convert
 * can take a sequence in pieces; Finish returns to ASCII.
 */
#include "cp437_fallback.h"

namespace plat {

namespace {
constexpr char kToGraphics[] = "\x1B(0";
constexpr char kToAscii[] = "\x1B(B";

// The DEC set replaces only 0x5F to 0x7E; below that ASCII shows in either.
constexpr bool SameInBothSets(char c) { return static_cast<uint8_t>(c) < 0x5F; }
}  // namespace

void Cp437Fallback::Convert(std::span<const uint8_t> in, std::string& out)
{
    for (uint8_t b : in) {
        switch (state_) {
        case State::kEscape:
            out += static_cast<char>(b);
            // Tested first, since '[' (0x5B) would also end the sequence below. Bytes 0x20 to 0x2F
            // keep it open: ESC ( 0 ends at '0'.
            if (b == '[')
                state_ = State::kCsi;
            else if (b < 0x20 || b >= 0x30)
                state_ = State::kText;
            continue;
        case State::kCsi:
            out += static_cast<char>(b);
            if (b >= 0x40 && b < 0x7F)
                state_ = State::kText;
            continue;
        case State::kText:
            break;
        }
        if (b == 0x1B) {
            state_ = State::kEscape;
            out += static_cast<char>(b);
            continue;
        }
        if (b < 0x20 || b == 0x7F) {
            out += static_cast<char>(b);
            continue;
        }
        const AsciiGlyph g = kCp437Fallback[b];
        // After a line glyph, a space or digit goes out without a switch; 'a' (0x61) needs
        // kToAscii first.
        if (g.graphics && !graphics_) {
            out += kToGraphics;
            graphics_ = true;
        } else if (!g.graphics && graphics_ && !SameInBothSets(g.ch)) {
            out += kToAscii;
            graphics_ = false;
        }
        out += g.ch;
    }
}

void Cp437Fallback::Finish(std::string& out)
{
    if (graphics_)
        out += kToAscii;
    graphics_ = false;
}

}  // namespace plat
