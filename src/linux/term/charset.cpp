/* SPDX-License-Identifier: MIT */
#include "charset.h"

namespace plat {

// Runs output bytes one by one through the object's single encoder, appending each result to
// `out`.
const Utf8Table& Cp437ToUtf8() { return kUtf8Table; }

void Utf8Output::Convert(std::span<const uint8_t> in, std::string& out, LowBytes low)
{
    char bytes[kEncodedMax];
    for (uint8_t b : in)
        out.append(bytes, encoder_.Put(b, bytes, low));
}

}  // namespace plat
