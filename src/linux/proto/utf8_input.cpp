#include "utf8_input.h"

#include "cp437_unicode.h"
#include "utf8.h"

namespace plat {

namespace {
constexpr uint8_t kEsc = 27;
}  // namespace

// A byte that starts no character leaves nothing to collect.
void Utf8Input::Start(uint8_t lead)
{
    const charset::Utf8Lead l = charset::Utf8LeadOf(lead);
    code_ = lead & l.mask;
    need_ = static_cast<uint8_t>(l.length > 0 ? l.length - 1 : 0);
    low_ = l.low;
    high_ = l.high;
}

// ESC [ M starts a mouse report, as the key recogniser reads it.
void Utf8Input::TrackSequence(uint8_t byte)
{
    const bool was_csi = seq_ == Seq::kCsi;
    if (byte == kEsc)
        seq_ = Seq::kEscape;
    else if (seq_ == Seq::kEscape && byte == '[')
        seq_ = Seq::kCsi;
    else
        seq_ = Seq::kNone;
    if (was_csi && byte == 'M')
        mouse_left_ = 3;
}

std::optional<uint8_t> Utf8Input::Feed(uint8_t byte)
{
    if (!on_)
        return byte;
    if (mouse_left_ > 0) {
        --mouse_left_;
        return byte;
    }
    if (byte < 0x80) {
        need_ = 0;  // a character cut off by it is dropped
        TrackSequence(byte);
        return byte;
    }
    if (byte > 0xBF) {
        Start(byte);  // a character cut off by it is dropped
        return std::nullopt;
    }
    if (need_ == 0 || byte < low_ || byte > high_) {
        // A stray continuation byte, or one that breaks the character.
        need_ = 0;
        return std::nullopt;
    }
    code_ = code_ << 6 | (byte & 0x3F);
    low_ = 0x80;
    high_ = 0xBF;
    if (--need_ > 0)
        return std::nullopt;
    const int cp = charset::Cp437Byte(code_);
    if (cp < 0)
        return std::nullopt;
    TrackSequence(static_cast<uint8_t>(cp));
    return static_cast<uint8_t>(cp);
}

}  // namespace plat
