/* SPDX-License-Identifier: MIT */
// Code page 437 on a terminal that has neither it nor UTF-8: line drawing
// through the DEC special graphics set, everything else as its closest ASCII.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "cp437_encode.h"

namespace plat {

// Turns a code page 437 stream into ASCII and DEC line drawing, switching the
// character set only where a glyph needs it. Escape sequences and control
// bytes pass unchanged; with `low` kGlyphs, a byte below 0x20 that is text
// outside a sequence shows as its likeness.
class Cp437Fallback {
public:
    void Convert(std::span<const uint8_t> in, std::string& out, LowBytes low = LowBytes::kGlyphs);
    // Back to the ASCII set if the graphics set may be in use (before exit).
    void Finish(std::string& out);
    // The terminal's character set is not known (after a stop, the shell may
    // have changed it): the next glyph that shows differently in the two sets
    // selects its own.
    void Forget() { encoder_.Forget(); }

private:
    AsciiEncoder encoder_;
};

}  // namespace plat
