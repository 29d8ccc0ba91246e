// Whatever a UTF-8 terminal sends: the decoder hands on every ASCII byte,
// in order; never more bytes than it was fed; a byte of 0x80 or more only
// as the last byte of that character's UTF-8 form, or as one of the three
// bytes of a mouse report, unchanged; and, without NUL or mouse reports,
// what the library's own conversion of the same text gives, less the '?'
// it writes where the decoder drops something.
#include "utf8_input.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "korvel/rxtx.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

std::string Ascii(std::string_view s)
{
    std::string out;
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x80)
            out += c;
    return out;
}

std::string WithoutQuestionMarks(std::string s)
{
    std::erase(s, '?');
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    plat::Utf8Input d;
    std::string out;
    // The output less the bytes of mouse reports, as the recogniser reads it.
    std::string keys;
    int mouse_left = 0;
    for (size_t i = 0; i < size; ++i) {
        const std::optional<uint8_t> b = d.Feed(data[i]);
        if (mouse_left > 0) {
            --mouse_left;
            Check(b == data[i]);
            out += static_cast<char>(*b);
            continue;
        }
        if (!b)
            continue;
        out += static_cast<char>(*b);
        keys += static_cast<char>(*b);
        if (data[i] < 0x80) {
            Check(*b == data[i]);
            if (keys.ends_with("\x1B[M"))
                mouse_left = 3;
            continue;
        }
        // The bytes just fed are the character's whole UTF-8 form.
        Check(*b >= 0x80);
        const char text[2] = {static_cast<char>(*b), '\0'};
        char utf8[8];
        const uint32_t n = StrCp437ToUtf8(utf8, sizeof utf8, text);
        Check(n >= 2 && n <= i + 1 && in.substr(i + 1 - n, n) == std::string_view(utf8, n));
    }
    Check(out.size() <= size);
    Check(Ascii(out) == Ascii(in));
    // A mouse report is one when the key recogniser sees ESC [ M, whatever
    // the decoder dropped between them.
    if (in.find('\0') == std::string_view::npos && keys.find("\x1B[M") == std::string::npos) {
        const std::string text(in);
        std::string lib(StrUtf8ToCp437(nullptr, 0, text.c_str()) + 1, '\0');
        StrUtf8ToCp437(lib.data(), static_cast<uint32_t>(lib.size()), text.c_str());
        lib.resize(lib.size() - 1);
        Check(WithoutQuestionMarks(lib) == WithoutQuestionMarks(out));
    }
    return 0;
}
