#include "charset.h"

#include <iconv.h>

namespace plat {

namespace {

Utf8Table BuildTable()
{
    Utf8Table t;
    for (int b = 0; b < 0x80; ++b) {
        t.bytes[b][0] = static_cast<char>(b);
        t.length[b] = 1;
    }
    iconv_t cd = iconv_open("UTF-8", "IBM437");
    if (cd == reinterpret_cast<iconv_t>(-1))
        cd = iconv_open("UTF-8", "CP437");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return t;
    bool ok = true;
    for (int b = 0x80; b < 0x100 && ok; ++b) {
        char in = static_cast<char>(b);
        char* inp = &in;
        size_t inleft = 1;
        char* outp = t.bytes[b].data();
        size_t outleft = t.bytes[b].size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        ok = iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1) && inleft == 0;
        t.length[b] = static_cast<uint8_t>(t.bytes[b].size() - outleft);
    }
    iconv_close(cd);
    t.ok = ok;
    return t;
}

}  // namespace

const Utf8Table& Cp437ToUtf8()
{
    static const Utf8Table table = BuildTable();
    return table;
}

}  // namespace plat
