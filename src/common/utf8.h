/* SPDX-License-Identifier: MIT */
// The shape of UTF-8 as the library and its platforms decode it.
#pragma once

#include <cstdint>

namespace charset {

struct Utf8Lead {
    int length;         // bytes of the whole sequence; 0 for a byte no sequence starts with
    uint8_t mask;       // bits of the code point in the lead byte
    uint8_t low, high;  // allowed range of the second byte: no overlong forms,
                        // no surrogates, nothing above U+10FFFF
};

// For a byte of 0x80 or more.
constexpr Utf8Lead Utf8LeadOf(uint8_t b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return {2, 0x1F, 0x80, 0xBF};
    if (b == 0xE0)
        return {3, 0x0F, 0xA0, 0xBF};
    if (b == 0xED)
        return {3, 0x0F, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF)
        return {3, 0x0F, 0x80, 0xBF};
    if (b == 0xF0)
        return {4, 0x07, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3)
        return {4, 0x07, 0x80, 0xBF};
    if (b == 0xF4)
        return {4, 0x07, 0x80, 0x8F};
    return {0, 0, 0, 0};
}

// The UTF-8 form of a code point below U+10000 (all code page 437 has):
// appends it at out and returns the new end.
constexpr char* AppendUtf8(char* out, char32_t u)
{
    if (u < 0x80) {
        *out++ = static_cast<char>(u);
    } else if (u < 0x800) {
        *out++ = static_cast<char>(0xC0 | (u >> 6));
        *out++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
        *out++ = static_cast<char>(0xE0 | (u >> 12));
        *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

}  // namespace charset
