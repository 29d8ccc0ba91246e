/*
 * Builds the UTF-8 form of the code page 437 bytes at compile time, so that converting output is
 * one table lookup per byte.
 */
#include "charset.h"

#include "cp437_unicode.h"
#include "utf8.h"

namespace plat {

namespace {

// One byte's UTF-8 form into `bytes`, its length returned.
constexpr uint8_t Encode(std::array<char, 4>& bytes, char32_t u)
{
    return static_cast<uint8_t>(charset::AppendUtf8(bytes.data(), u) - bytes.data());
}

constexpr Utf8Table kTable = [] {
    Utf8Table t;
    for (size_t b = 0; b < t.bytes.size(); ++b)
        t.length[b] = Encode(t.bytes[b], charset::kCp437[b]);
    for (size_t b = 0; b < t.low.size(); ++b)
        t.low_length[b] = Encode(t.low[b], charset::kCp437Low[b]);
    return t;
}();

// 0x1E is a byte on which the lookups differ: Of keeps the control byte, Glyph gives the triangle.
static_assert(kTable.Of(0xB0) == "\xE2\x96\x91" && kTable.Of(0x1E) == "\x1E");
static_assert(kTable.Glyph(0x1E) == "\xE2\x96\xB2" && kTable.Glyph(0x82) == "\xC3\xA9");

}  // namespace

const Utf8Table& Cp437ToUtf8() { return kTable; }

void Utf8Output::Convert(std::span<const uint8_t> in, std::string& out, LowBytes low)
{
    for (uint8_t b : in) {
        // Take comes first so that the scan sees each byte, whatever IsText says.
        const bool text = scan_.Take(b) && IsText(b, low);
        out += text ? kTable.Glyph(b) : kTable.Of(b);
    }
}

}  // namespace plat
