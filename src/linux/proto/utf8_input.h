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

namespace plat {

class Utf8Input {
public:
    // Off: every byte passes as it is (a terminal that sends code page 437).
    explicit Utf8Input(bool on = true) : on_(on) {}

    // The byte for the library that this byte completes, if any.
    std::optional<uint8_t> Feed(uint8_t byte);
    // Part of a character is held.
    bool Pending() const { return need_ > 0; }

private:
    void Start(uint8_t lead);
    void TrackSequence(uint8_t byte);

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

}  // namespace plat
