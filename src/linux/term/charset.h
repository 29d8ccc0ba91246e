// How the console shows the library's code page 437 bytes: as they are, or
// turned into UTF-8 for a terminal whose locale is UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "text_bytes.h"

namespace plat {

// kAscii: neither code page 437 nor UTF-8; line drawing through the DEC
// special graphics set, everything else as its closest ASCII.
enum class Charset { kCp437, kUtf8, kAscii };

// The character set of the process's locale (as LC_ALL, LC_CTYPE and LANG
// set it) without changing the program's own: UTF-8, code page 437 for a
// locale whose codeset is IBM437, otherwise (C and POSIX too) the ASCII
// fallback. A locale that is named but not installed goes by the first of
// `names` that is set (LC_ALL, LC_CTYPE, LANG as the caller read them).
Charset LocaleCharset(std::span<const char* const> names = {});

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
