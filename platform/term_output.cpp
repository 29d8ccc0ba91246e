/*
 * Sends bytes from 0x80 up as UTF-8 when the terminal wants it and the conversion table is ok;
 * otherwise bytes pass unchanged.
 */
#include "term_output.h"

#include <string_view>

namespace plat {

TermOutput::TermOutput(FdWriter* out, Charset charset)
    : out_(out), utf8_(charset == Charset::kUtf8 && Cp437ToUtf8().ok)
{
}

void TermOutput::PutUtf8(uint8_t b)
{
    std::string_view u = Cp437ToUtf8().Of(b);
    out_->Put(u.data(), u.size());
}

void TermOutput::Put(const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        Put(static_cast<uint8_t>(p[i]));
}

}  // namespace plat
