/* SPDX-License-Identifier: MIT */
// The characters of window borders, for the frame and for what menus draw
// on it.
#pragma once

#include <array>
#include <cstdint>

#include "korvel/types.h"

namespace frame {

struct Border {
    uint8_t top_left, top_right, bottom_left, bottom_right, vertical, horizontal;
};

// By border kind: 0 and 3 spaces, 1 single line, 2 double line (code page 437).
inline constexpr std::array<Border, 4> kBorders{{
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD},
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
}};

constexpr const Border& Of(uint8_t style) { return kBorders[style & kStyleBorderMask]; }

}  // namespace frame
