// How the console shows the library's code page 437 bytes: as they are, or
// turned into UTF-8 for a terminal whose locale is UTF-8.
#pragma once

#include <array>
#include <span>
#include <cstdint>
#include <string_view>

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
