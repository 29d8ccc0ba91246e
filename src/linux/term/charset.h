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

#include "text_bytes.h"

namespace plat {

enum class Charset { kCp437, kUtf8, kAscii };

// The UTF-8 form of every byte, from the library's code page 437 table: as
// the C library's IBM437 conversion gives it, bytes below 0x80 (ASCII,
// control bytes and so escape sequences) standing for themselves; and, for
// a byte below 0x20 that is a cell's character, the glyph a PC shows.
struct Utf8Table {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<uint8_t, 256> length{};
    std::array<std::array<char, 4>, 32> low{};
    std::array<uint8_t, 32> low_length{};
    constexpr std::string_view Of(uint8_t b) const { return {bytes[b].data(), length[b]}; }
    constexpr std::string_view Glyph(uint8_t b) const
    {
        return b < 0x20 ? std::string_view(low[b].data(), low_length[b]) : Of(b);
    }
};
const Utf8Table& Cp437ToUtf8();

// Turns the library's output into UTF-8: the upper half everywhere, and the
// low bytes that are text (with `low` kGlyphs) outside escape sequences.
class Utf8Output {
public:
    void Convert(std::span<const uint8_t> in, std::string& out, LowBytes low = LowBytes::kGlyphs);

private:
    SequenceScan scan_;
};

}  // namespace plat
