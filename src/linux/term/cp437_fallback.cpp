/*
 * Replaces text bytes by their fallback glyphs and remembers in set_, across calls, which
 * character set the terminal has selected.
 */
#include "cp437_fallback.h"

namespace plat {

namespace {
constexpr char kToGraphics[] = "\x1B(0";
constexpr char kToAscii[] = "\x1B(B";

// The DEC set replaces only 0x5F to 0x7E; below that ASCII shows in either.
constexpr bool SameInBothSets(char c) { return static_cast<uint8_t>(c) < 0x5F; }
}  // namespace

void Cp437Fallback::Convert(std::span<const uint8_t> in, std::string& out, LowBytes low)
{
    for (uint8_t b : in) {
        if (!scan_.Take(b) || !IsText(b, low)) {
            out += static_cast<char>(b);
            continue;
        }
        const AsciiGlyph g = b < 0x20 ? kLowFallback[b] : kCp437Fallback[b];
        if (g.graphics && set_ != Set::kGraphics) {
            out += kToGraphics;
            set_ = Set::kGraphics;
        } else if (!g.graphics && set_ != Set::kAscii && !SameInBothSets(g.ch)) {
            out += kToAscii;
            set_ = Set::kAscii;
        }
        out += g.ch;
    }
}

void Cp437Fallback::Finish(std::string& out)
{
    // An unknown set is reset too.
    if (set_ != Set::kAscii)
        out += kToAscii;
    set_ = Set::kAscii;
}

}  // namespace plat
