/* SPDX-License-Identifier: MIT */
// How a terminal shows the library's code page 437 bytes, one byte at a
// time and with no allocation, for the Linux platform's terminals and lines
// and the bare ports' COM lines alike: as they are, for a code page 437
// terminal; turned into UTF-8; or, for a terminal that has neither, line
// drawing through the DEC special graphics set and everything else as its
// closest ASCII.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#if __STDC_HOSTED__
#include <string_view>
#endif

#include "cp437_unicode.h"
#include "text_bytes.h"
#include "utf8.h"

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
    // The bytes of b's form, as a control or as a character of the text.
    constexpr const char* Data(uint8_t b, bool glyph) const { return glyph && b < 0x20 ? low[b].data() : bytes[b].data(); }
    constexpr size_t Size(uint8_t b, bool glyph) const { return glyph && b < 0x20 ? low_length[b] : length[b]; }
#if __STDC_HOSTED__
    constexpr std::string_view Of(uint8_t b) const { return {Data(b, false), Size(b, false)}; }
    constexpr std::string_view Glyph(uint8_t b) const { return {Data(b, true), Size(b, true)}; }
#endif
};

namespace detail {
// One byte's UTF-8 form into `bytes`, its length returned.
constexpr uint8_t Encode(std::array<char, 4>& bytes, char32_t u)
{
    return static_cast<uint8_t>(charset::AppendUtf8(bytes.data(), u) - bytes.data());
}
}  // namespace detail

inline constexpr Utf8Table kUtf8Table = [] {
    Utf8Table t;
    for (size_t b = 0; b < t.bytes.size(); ++b)
        t.length[b] = detail::Encode(t.bytes[b], charset::kCp437[b]);
    for (size_t b = 0; b < t.low.size(); ++b)
        t.low_length[b] = detail::Encode(t.low[b], charset::kCp437Low[b]);
    return t;
}();

#if __STDC_HOSTED__
static_assert(kUtf8Table.Of(0xB0) == "\xE2\x96\x91" && kUtf8Table.Of(0x1E) == "\x1E");
static_assert(kUtf8Table.Glyph(0x1E) == "\xE2\x96\xB2" && kUtf8Table.Glyph(0x82) == "\xC3\xA9");
#endif

struct AsciiGlyph {
    char ch;        // the byte to send
    bool graphics;  // from the DEC special graphics set (G0 switched by ESC ( 0)
};

namespace detail {
constexpr std::array<AsciiGlyph, 256> BuildFallback()
{
    std::array<AsciiGlyph, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[static_cast<size_t>(b)] = {static_cast<char>(b < 0x80 ? b : '?'), false};
    // Accented letters, symbols and Greek: the letter or sign they look like.
    const char* high = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--?" "?!<>";
    for (int i = 0; high[i] != '\0'; ++i)
        t[static_cast<size_t>(0x80 + i)] = {high[i], false};
    const char* greek = "aBGpSsutFOOd8fen=+><()/~o..vn2# ";
    for (int i = 0; greek[i] != '\0'; ++i)
        t[static_cast<size_t>(0xE0 + i)] = {greek[i], false};
    struct Dec {
        uint8_t cp;
        char dec;
    };
    // Single and double lines alike, corners and tees; shades as the
    // checkerboard; a few signs the set has.
    constexpr Dec dec[] = {
        {0xB3, 'x'}, {0xBA, 'x'}, {0xC4, 'q'}, {0xCD, 'q'},
        {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},
        {0xBF, 'k'}, {0xBB, 'k'}, {0xB7, 'k'}, {0xB8, 'k'},
        {0xC0, 'm'}, {0xC8, 'm'}, {0xD3, 'm'}, {0xD4, 'm'},
        {0xD9, 'j'}, {0xBC, 'j'}, {0xBD, 'j'}, {0xBE, 'j'},
        {0xC3, 't'}, {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'},
        {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},
        {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'},
        {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'},
        {0xC5, 'n'}, {0xCE, 'n'}, {0xD7, 'n'}, {0xD8, 'n'},
        {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'},
        {0xF8, 'f'}, {0xF1, 'g'}, {0xF3, 'y'}, {0xF2, 'z'}, {0xE3, '{'}, {0x9C, '}'}, {0xFA, '~'}, {0xF9, '~'},
    };
    for (Dec d : dec)
        t[d.cp] = {d.dec, true};
    // Blocks have no DEC glyph.
    t[0xDB] = {'#', false};
    t[0xDC] = {'_', false};
    t[0xDD] = {'|', false};
    t[0xDE] = {'|', false};
    t[0xDF] = {'-', false};
    t[0xFE] = {'#', false};
    return t;
}
}  // namespace detail

inline constexpr std::array<AsciiGlyph, 256> kCp437Fallback = detail::BuildFallback();

// The glyphs a PC shows for the bytes below 0x20 (faces, suits, notes,
// arrows, triangles): the sign most like them, the diamond from the DEC set.
// NUL and the five controls are never text; their entries are the same kind
// of likeness.
inline constexpr std::array<AsciiGlyph, 32> kLowFallback = [] {
    std::array<AsciiGlyph, 32> t{};
    const char* like = " oOv`&**#o#mfdD*><|!PS-|^v><L-^v";
    for (size_t b = 0; b < t.size(); ++b)
        t[b] = {like[b], b == 0x04};
    return t;
}();

// The most bytes one byte of the library's output becomes.
inline constexpr size_t kEncodedMax = 4;

// The library's output in UTF-8: the upper half everywhere, and the low
// bytes that are text (with `low` kGlyphs) outside escape sequences.
class Utf8Encoder {
public:
    // Writes what b becomes at out (room for kEncodedMax), returns the count.
    size_t Put(uint8_t b, char* out, LowBytes low = LowBytes::kGlyphs)
    {
        const bool text = scan_.Take(b) && IsText(b, low);
        const char* bytes = kUtf8Table.Data(b, text);
        const size_t n = kUtf8Table.Size(b, text);
        for (size_t i = 0; i < n; ++i)
            out[i] = bytes[i];
        return n;
    }

private:
    SequenceScan scan_;
};

// The library's output in ASCII and DEC line drawing, switching the
// character set only where a glyph needs it. Escape sequences and control
// bytes pass unchanged; with `low` kGlyphs, a byte below 0x20 that is text
// outside a sequence shows as its likeness.
class AsciiEncoder {
public:
    size_t Put(uint8_t b, char* out, LowBytes low = LowBytes::kGlyphs)
    {
        if (!scan_.Take(b) || !IsText(b, low)) {
            out[0] = static_cast<char>(b);
            return 1;
        }
        const AsciiGlyph g = b < 0x20 ? kLowFallback[b] : kCp437Fallback[b];
        size_t n = 0;
        if (g.graphics && set_ != Set::kGraphics) {
            n = Select(out, '0');
            set_ = Set::kGraphics;
        } else if (!g.graphics && set_ != Set::kAscii && !SameInBothSets(g.ch)) {
            n = Select(out, 'B');
            set_ = Set::kAscii;
        }
        out[n] = g.ch;
        return n + 1;
    }
    // Back to the ASCII set if the graphics set may be in use (before exit).
    size_t Finish(char* out)
    {
        const size_t n = set_ != Set::kAscii ? Select(out, 'B') : 0;
        set_ = Set::kAscii;
        return n;
    }
    // The terminal's character set is not known (after a stop, the shell may
    // have changed it): the next glyph that shows differently in the two sets
    // selects its own.
    void Forget() { set_ = Set::kUnknown; }

private:
    enum class Set : uint8_t { kAscii, kGraphics, kUnknown };
    // ESC ( 0 for the graphics set in G0, ESC ( B for ASCII.
    static size_t Select(char* out, char set)
    {
        out[0] = '\x1B';
        out[1] = '(';
        out[2] = set;
        return 3;
    }
    // The DEC set replaces only 0x5F to 0x7E; below that ASCII shows in either.
    static constexpr bool SameInBothSets(char c) { return static_cast<uint8_t>(c) < 0x5F; }

    SequenceScan scan_;
    Set set_ = Set::kAscii;
};

}  // namespace plat
