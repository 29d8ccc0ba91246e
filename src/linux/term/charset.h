// How a terminal shows the library's code page 437 bytes: as they are, for
// a code page 437 terminal; turned into UTF-8; or, for a terminal that has
// neither, line drawing through the DEC special graphics set and everything
// else as its closest ASCII.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace plat {

enum class Charset { kCp437, kUtf8, kAscii };

// The UTF-8 form of every byte: bytes below 0x80 (ASCII, control bytes and
// so escape sequences) stand for themselves; the others come from the C
// library's iconv conversion of code page 437. Empty when iconv cannot
// convert, and the console then sends bytes as they are.
struct Utf8Table {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<uint8_t, 256> length{};
    bool ok = false;
    std::string_view Of(uint8_t b) const { return {bytes[b].data(), length[b]}; }
};
const Utf8Table& Cp437ToUtf8();

}  // namespace plat
