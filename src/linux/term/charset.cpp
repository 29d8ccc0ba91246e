#include "charset.h"

#include <langinfo.h>
#include <locale.h>
#include <string.h>
#include <strings.h>

#include "cp437_unicode.h"
#include "utf8.h"

namespace plat {

namespace {

bool Names(const char* name, const char* a, const char* b)
{
    return name != nullptr && (strcasestr(name, a) != nullptr || strcasestr(name, b) != nullptr);
}

Charset ForCodeset(const char* codeset)
{
    if (Names(codeset, "UTF-8", "UTF8"))
        return Charset::kUtf8;
    if (Names(codeset, "IBM437", "CP437"))
        return Charset::kCp437;
    return Charset::kAscii;
}

constexpr Utf8Table kTable = [] {
    Utf8Table t;
    for (int b = 0; b < 256; ++b) {
        char* p = t.bytes[static_cast<size_t>(b)].data();
        t.length[static_cast<size_t>(b)] = static_cast<uint8_t>(charset::AppendUtf8(p, charset::kCp437[static_cast<size_t>(b)]) - p);
    }
    for (int b = 0; b < 0x20; ++b) {
        char* p = t.low[static_cast<size_t>(b)].data();
        t.low_length[static_cast<size_t>(b)] = static_cast<uint8_t>(charset::AppendUtf8(p, charset::kCp437Low[static_cast<size_t>(b)]) - p);
    }
    return t;
}();

static_assert(kTable.Of(0xB0) == "\xE2\x96\x91" && kTable.Of(0x1E) == "\x1E" && kTable.Glyph(0x1E) == "\xE2\x96\xB2");

}  // namespace

Charset LocaleCharset(std::span<const char* const> names)
{
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc != static_cast<locale_t>(0)) {
        Charset c = ForCodeset(nl_langinfo_l(CODESET, loc));
        freelocale(loc);
        return c;
    }
    for (const char* v : names)
        if (v != nullptr && *v != '\0')
            return ForCodeset(v);
    return Charset::kAscii;
}

const Utf8Table& Cp437ToUtf8() { return kTable; }

void Utf8Output::Convert(std::span<const uint8_t> in, std::string& out, LowBytes low)
{
    for (uint8_t b : in) {
        const bool text = scan_.Take(b) && IsText(b, low);
        out += text ? kTable.Glyph(b) : kTable.Of(b);
    }
}

}  // namespace plat
