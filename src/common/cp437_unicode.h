// Code page 437 as Unicode code points: the one table of the library and its
// platforms, for their conversions to and from UTF-8.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace charset {

// Bytes below 0x80 are ASCII, control bytes included: the library sends them
// as they are, so the glyphs a PC screen shows for 0x01 to 0x1F and 0x7F are
// not what a terminal makes of them (kCp437Low has those below 0x20).
inline constexpr std::array<char32_t, 256> kCp437 = [] {
    constexpr char32_t kUpper[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
        0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
        0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
        0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
        0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
        0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
        0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
        0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
        0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
        0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
    };
    std::array<char32_t, 256> t{};
    for (int b = 0; b < 0x80; ++b)
        t[static_cast<size_t>(b)] = static_cast<char32_t>(b);
    for (int b = 0x80; b < 0x100; ++b)
        t[static_cast<size_t>(b)] = kUpper[b - 0x80];
    return t;
}();

// What a PC screen shows for the bytes below 0x20 where they are characters
// of the text, not controls (NUL shows as a blank).
inline constexpr std::array<char32_t, 32> kCp437Low = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00 blank, smileys, suits, bullet
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18 arrows, right angle, triangles
};

struct ByCodePoint {
    char32_t code;
    uint8_t byte;
};

// The upper half sorted by code point, for the way back.
inline constexpr std::array<ByCodePoint, 128> kCp437Sorted = [] {
    std::array<ByCodePoint, 128> t{};
    for (int b = 0x80; b < 0x100; ++b)
        t[static_cast<size_t>(b - 0x80)] = {kCp437[static_cast<size_t>(b)], static_cast<uint8_t>(b)};
    std::sort(t.begin(), t.end(), [](ByCodePoint a, ByCodePoint b) { return a.code < b.code; });
    return t;
}();

// The byte of a code point, or -1 when code page 437 has no such character.
constexpr int Cp437Byte(char32_t code)
{
    if (code < 0x80)
        return static_cast<int>(code);
    const auto* it = std::lower_bound(kCp437Sorted.begin(), kCp437Sorted.end(), code,
                                      [](ByCodePoint e, char32_t c) { return e.code < c; });
    return it != kCp437Sorted.end() && it->code == code ? it->byte : -1;
}

static_assert(Cp437Byte(0x00E9) == 0x82 && Cp437Byte(0x2591) == 0xB0 && Cp437Byte(0x20AC) == -1);

}  // namespace charset
