/* SPDX-License-Identifier: MIT */
#include "cp437_fallback.h"

namespace plat {

// Appends to `out` what one encoder makes of each byte; Finish, called last, adds what the encoder
// needs to close.
void Cp437Fallback::Convert(std::span<const uint8_t> in, std::string& out, LowBytes low)
{
    char bytes[kEncodedMax];
    for (uint8_t b : in)
        out.append(bytes, encoder_.Put(b, bytes, low));
}

void Cp437Fallback::Finish(std::string& out)
{
    char bytes[kEncodedMax];
    out.append(bytes, encoder_.Finish(bytes));
}

}  // namespace plat
