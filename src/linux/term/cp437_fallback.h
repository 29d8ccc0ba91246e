// Code page 437 on a terminal that has neither it nor UTF-8: line drawing
// through the DEC special graphics set, everything else as its closest ASCII.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "text_bytes.h"

namespace plat {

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

// Turns a code page 437 stream into ASCII and DEC line drawing, switching the
// character set only where a glyph needs it. Escape sequences and control
// bytes pass unchanged; with `low` kGlyphs, a byte below 0x20 that is text
// outside a sequence shows as its likeness.
class Cp437Fallback {
public:
    void Convert(std::span<const uint8_t> in, std::string& out, LowBytes low = LowBytes::kGlyphs);
    // Back to the ASCII set if the graphics set may be in use (before exit).
    void Finish(std::string& out);
    // The terminal's character set is not known (after a stop, the shell may
    // have changed it): the next glyph that shows differently in the two sets
    // selects its own.
    void Forget() { set_ = Set::kUnknown; }

private:
    enum class Set : uint8_t { kAscii, kGraphics, kUnknown };
    SequenceScan scan_;
    Set set_ = Set::kAscii;
};

}  // namespace plat
