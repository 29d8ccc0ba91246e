/* SPDX-License-Identifier: MIT */
// What a UTF-8 terminal types, as the library reads it: each character as
// its code page 437 byte. A character code page 437 lacks, and every broken
// piece of UTF-8, is dropped: the library never sees it. ASCII, control
// bytes and so escape sequences pass unchanged and in order, and the three
// bytes of an X10 mouse report, which are no UTF-8, pass as they came for
// the key recogniser to swallow. A pure function of the bytes: a character
// split across reads comes out when its last byte is fed.
#pragma once

#include <cstdint>
#include <optional>

#include "cp437_unicode.h"
#include "utf8.h"

namespace plat {

class Utf8Input {
public:
    // Off: every byte passes as it is (a terminal that sends code page 437).
    constexpr explicit Utf8Input(bool on = true) : on_(on) {}

    // The byte for the library that this byte completes, if any.
    std::optional<uint8_t> Feed(uint8_t byte);
    // Part of a character is held.
    bool Pending() const { return need_ > 0; }

private:
    void Start(uint8_t lead);
    void TrackSequence(uint8_t byte);

    static constexpr uint8_t kEsc = 27;
    bool on_;
    // The character being collected: bits so far, bytes still to come, and
    // the range the next byte must be in.
    char32_t code_ = 0;
    uint8_t need_ = 0;
    uint8_t low_ = 0x80, high_ = 0xBF;
    // Where ASCII bytes stand in an escape sequence, for the mouse report.
    enum class Seq : uint8_t { kNone, kEscape, kCsi };
    Seq seq_ = Seq::kNone;
    uint8_t mouse_left_ = 0;
};

// A byte that starts no character leaves nothing to collect.
inline void Utf8Input::Start(uint8_t lead)
{
    const charset::Utf8Lead l = charset::Utf8LeadOf(lead);
    code_ = lead & l.mask;
    need_ = static_cast<uint8_t>(l.length > 0 ? l.length - 1 : 0);
    low_ = l.low;
    high_ = l.high;
}

// ESC [ M starts a mouse report, as the key recogniser reads it.
inline void Utf8Input::TrackSequence(uint8_t byte)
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

inline std::optional<uint8_t> Utf8Input::Feed(uint8_t byte)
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
