/* SPDX-License-Identifier: MIT */
#include "cp437_unicode.h"
#include "korvel/rxtx.h"
#include "utf8.h"

namespace {

constexpr char kMissing = '?';

// Writes into the caller's buffer while whole characters fit, always leaving
// room for the NUL, and counts what the whole text needs.
class Output {
public:
    Output(char* out, uint32_t size) : out_(size > 0 ? out : nullptr), size_(out_ != nullptr ? size : 0) {}

    void Put(const char* bytes, uint32_t n)
    {
        if (!cut_ && written_ + n < size_) {
            for (uint32_t i = 0; i < n; ++i)
                out_[written_++] = bytes[i];
        } else {
            cut_ = true;  // nothing after a character that did not fit
        }
        needed_ += n;
    }
    void Put(char c) { Put(&c, 1); }

    uint32_t Finish()
    {
        if (size_ > 0)
            out_[written_] = '\0';
        return needed_;
    }

private:
    char* out_;
    uint32_t size_;
    uint32_t written_ = 0;
    uint32_t needed_ = 0;
    bool cut_ = false;
};

}  // namespace

uint32_t StrUtf8ToCp437(char* out, uint32_t out_size, const char* utf8)
{
    Output o(out, out_size);
    const auto* p = reinterpret_cast<const unsigned char*>(utf8 != nullptr ? utf8 : "");
    while (*p != '\0') {
        if (*p < 0x80) {
            o.Put(static_cast<char>(*p++));
            continue;
        }
        const charset::Utf8Lead lead = charset::Utf8LeadOf(*p);
        if (lead.length == 0) {
            o.Put(kMissing);
            ++p;
            continue;
        }
        // A broken sequence counts as one character: the bytes up to the one
        // that does not fit it, which then starts afresh (a NUL ends the text).
        char32_t code = *p & lead.mask;
        int k = 1;
        for (; k < lead.length; ++k) {
            const uint8_t low = k == 1 ? lead.low : 0x80;
            const uint8_t high = k == 1 ? lead.high : 0xBF;
            if (p[k] < low || p[k] > high)
                break;
            code = code << 6 | (p[k] & 0x3F);
        }
        if (k < lead.length) {
            o.Put(kMissing);
        } else {
            const int byte = charset::Cp437Byte(code);
            o.Put(byte >= 0 ? static_cast<char>(byte) : kMissing);
        }
        p += k;
    }
    return o.Finish();
}

uint32_t StrCp437ToUtf8(char* out, uint32_t out_size, const char* cp437)
{
    Output o(out, out_size);
    const auto* p = reinterpret_cast<const unsigned char*>(cp437 != nullptr ? cp437 : "");
    for (; *p != '\0'; ++p) {
        char bytes[3];
        const char* end = charset::AppendUtf8(bytes, charset::Cp437Code(*p));
        const auto n = static_cast<uint32_t>(end - bytes);
        o.Put(bytes, n);
    }
    return o.Finish();
}
