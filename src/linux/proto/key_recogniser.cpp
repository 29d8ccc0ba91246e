/* SPDX-License-Identifier: MIT */
#include "key_recogniser.h"

#include <string_view>

namespace plat {

namespace {

constexpr uint8_t kEsc = 27;

KeyEvent Byte(uint8_t b) { return {KeyEvent::Kind::kByte, b, keys::kUp, 0}; }
KeyEvent Escape() { return {KeyEvent::Kind::kEscape, kEsc, keys::kUp, 0}; }
KeyEvent LineKey(uint8_t final_byte) { return {KeyEvent::Kind::kLineKey, final_byte, keys::kUp, 0}; }

}  // namespace

void KeyRecogniser::Plain(uint8_t byte, KeyEvents& ev)
{
    if (byte == kEsc) {
        seq_[0] = kEsc;
        len_ = 1;
    } else {
        ev.Add(Byte(byte));
    }
}

KeyEvents KeyRecogniser::Feed(uint8_t byte, uint64_t now_ms)
{
    KeyEvents ev;
    last_ms_ = now_ms;
    if (mouse_left_ == kMouseBytes && byte < 0x20) {
        // No report: ESC [ M was a key, and this byte comes after it.
        mouse_left_ = 0;
        ev.Add(LineKey('M'));
        Plain(byte, ev);
        return ev;
    }
    if (mouse_left_ > 0) {
        --mouse_left_;  // button, column and row are offset by 32, not bounded above
        return ev;
    }
    if (len_ == 0) {
        Plain(byte, ev);
        return ev;
    }
    auto keep = [this](uint8_t b) {
        if (len_ < kKeep)
            seq_[len_] = b;
        ++len_;
    };
    if (len_ == 1) {
        if (byte == '[' || byte == 'O') {
            keep(byte);
            return ev;
        }
        // Escape followed by anything else is Escape, then that key.
        len_ = 0;
        ev.Add(Escape());
        Plain(byte, ev);
        return ev;
    }
    bool linux_fn = len_ >= 3 && seq_[1] == '[' && seq_[2] == '[';
    if (len_ == 2 && seq_[1] == '[' && byte == '[') {
        keep(byte);
        return ev;
    }
    if (byte == 0x7F)
        return ev;  // DEL inside a sequence is no key of its own
    if (linux_fn) {
        if (byte >= 0x20 && byte <= 0x3F) {
            keep(byte);
            return ev;
        }
        if (byte >= 0x40 && byte <= 0x7E) {
            Finish(byte, ev);
            return ev;
        }
    } else {
        if (byte >= 0x30 && byte <= 0x3F) {
            keep(byte);
            return ev;
        }
        if (byte >= 0x20 && byte <= 0x2F && byte != '$') {
            keep(byte);
            return ev;
        }
        if ((byte >= 0x40 && byte <= 0x7E) || byte == '$') {
            Finish(byte, ev);
            return ev;
        }
    }
    // A control byte cuts the sequence off: drop it, take the byte alone.
    len_ = 0;
    Plain(byte, ev);
    return ev;
}

void KeyRecogniser::Finish(uint8_t final_byte, KeyEvents& ev)
{
    size_t len = len_;
    len_ = 0;
    if (len == 2 && seq_[1] == '[' && final_byte == 'M') {
        mouse_left_ = kMouseBytes;
        return;
    }
    if (len >= kKeep)
        return;  // too long for any key: swallowed
    seq_[len] = final_byte;
    keys::Meaning m = keys::MeaningOf(std::string_view(reinterpret_cast<const char*>(seq_.data()), len + 1));
    if (m.kind == keys::Meaning::Kind::kKey)
        ev.Add({KeyEvent::Kind::kKey, 0, m.key, m.mods});
    else if (m.kind == keys::Meaning::Kind::kByte)
        ev.Add(Byte(m.byte));
    // Not a key of the table: swallowed whole.
}

std::optional<uint64_t> KeyRecogniser::Deadline() const
{
    if (!Pending())
        return std::nullopt;
    return last_ms_ + escdelay_ms_;
}

KeyEvents KeyRecogniser::Expire(uint64_t now_ms)
{
    KeyEvents ev;
    if (!Pending() || now_ms < last_ms_ + escdelay_ms_)
        return ev;
    size_t len = len_;
    len_ = 0;
    if (mouse_left_ == kMouseBytes)
        ev.Add(LineKey('M'));  // nothing of a report came
    mouse_left_ = 0;
    if (len == 1 || len == 2) {
        // Escape alone, or Escape and '[' / 'O' typed as two keys.
        ev.Add(Escape());
        if (len == 2)
            ev.Add(Byte(seq_[1]));
    }
    return ev;
}

}  // namespace plat
