// Code page 437 as a terminal shows it, from the library's own table (which
// its tests check against the C library's IBM437 conversion).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cp437_unicode.h"
#include "utf8.h"

namespace cp437 {

// A byte of a stream: the upper half as its character, the lower half ASCII.
constexpr char32_t ToUnicode(uint8_t c) { return charset::kCp437[c]; }

// A cell's character: a byte below 0x20 as the glyph a PC shows for it.
constexpr char32_t Shown(uint8_t c) { return c < 0x20 ? charset::kCp437Low[c] : ToUnicode(c); }

inline void AppendUtf8(std::string& out, char32_t u)
{
    char bytes[4];
    out.append(bytes, charset::AppendUtf8(bytes, u));
}

// The bytes a program sends, with every character of the upper half turned
// into UTF-8; escape sequences are ASCII and pass unchanged.
inline std::string ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes)
        AppendUtf8(out, ToUnicode(b));
    return out;
}

}  // namespace cp437
