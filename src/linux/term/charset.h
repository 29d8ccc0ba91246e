/* SPDX-License-Identifier: MIT */
// How a terminal shows the library's code page 437 bytes: as they are, for
// a code page 437 terminal; turned into UTF-8; or, for a terminal that has
// neither, line drawing through the DEC special graphics set and everything
// else as its closest ASCII.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cp437_encode.h"

namespace plat {

const Utf8Table& Cp437ToUtf8();

// Turns the library's output into UTF-8: the upper half everywhere, and the
// low bytes that are text (with `low` kGlyphs) outside escape sequences.
class Utf8Output {
public:
    void Convert(std::span<const uint8_t> in, std::string& out, LowBytes low = LowBytes::kGlyphs);

private:
    Utf8Encoder encoder_;
};

}  // namespace plat
