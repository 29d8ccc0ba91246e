// Building and comparing the byte streams the library sends.
#pragma once

#include <string>
#include <string_view>

#include "fake_platform.h"

namespace support {

inline std::string Repeat(std::string_view s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// The cursor placement ESC [ row ; col H, 1-based.
inline std::string Pos(int row, int col)
{
    return "\x1B[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// How many CSI sequences with this final byte `out` holds (parameters of
// digits and ';' only, as the encoders send them).
inline int CsiCount(std::string_view out, char final_byte)
{
    int n = 0;
    for (size_t i = 0; i + 2 < out.size(); ++i) {
        if (out[i] != '\x1B' || out[i + 1] != '[')
            continue;
        size_t k = i + 2;
        while (k < out.size() && ((out[k] >= '0' && out[k] <= '9') || out[k] == ';'))
            ++k;
        n += k < out.size() && out[k] == final_byte;
    }
    return n;
}

// Where every send leaves the cursor: the start of the bottom row.
inline const std::string kPark = Pos(24, 1);

}  // namespace support

// Byte streams compared exactly; the failure shows both escaped.
#define EXPECT_BYTES(actual, expected) EXPECT_EQ(fake::Escaped(actual), fake::Escaped(expected))
