#include "key_recogniser.h"

#include <string_view>

namespace plat {

namespace {

constexpr uint8_t kEsc = 27;

KeyEvent Byte(uint8_t b) { return {KeyEvent::Kind::kByte, b, keys::kUp, 0}; }
KeyEvent Escape() { return {KeyEvent::Kind::kEscape, kEsc, keys::kUp, 0}; }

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
    if (mouse_left_ > 0) {
        --mouse_left_;  // any byte: button, column and row are offset by 32, not bounded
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
        mouse_left_ = 3;
        return;
    }
    if (len >= kKeep)
        return;  // too long for any key: swallowed
    if (mouse_ && len >= 3 && seq_[1] == '[' && seq_[2] == '<' && (final_byte == 'M' || final_byte == 'm')) {
        Mouse(len, final_byte == 'M', ev);
        return;
    }
    seq_[len] = final_byte;
    keys::Meaning m = keys::MeaningOf(std::string_view(reinterpret_cast<const char*>(seq_.data()), len + 1));
    if (m.kind == keys::Meaning::Kind::kKey)
        ev.Add({KeyEvent::Kind::kKey, 0, m.key, m.mods});
    else if (m.kind == keys::Meaning::Kind::kByte)
        ev.Add(Byte(m.byte));
    // Not a key of the table: swallowed whole.
}

// ESC [ < button ; column ; row, then M for a press (m for a release).
void KeyRecogniser::Mouse(size_t len, bool press, KeyEvents& ev) const
{
    std::array<unsigned, 3> p{};
    size_t n = 0;
    for (size_t i = 3; i < len; ++i) {
        const uint8_t b = seq_[i];
        if (b == ';') {
            if (++n == p.size())
                return;
        } else if (b >= '0' && b <= '9') {
            p[n] = p[n] * 10 + (b - '0');
            if (p[n] > 9999)
                return;
        } else {
            return;
        }
    }
    if (n != 2 || !press || p[1] < 1 || p[2] < 1 || p[1] > kMouseMaxCell || p[2] > kMouseMaxCell)
        return;
    // The wheel is 64 and 65; modifiers (4, 8, 16) and motion (32) are other reports.
    const uint8_t action = p[0] == 0 ? kMouseClick : p[0] == 64 ? kMouseWheelUp : p[0] == 65 ? kMouseWheelDown : 0xFF;
    if (action == 0xFF)
        return;
    KeyEvent e{KeyEvent::Kind::kMouse, action, keys::kUp, 0};
    e.col = static_cast<uint16_t>(p[1]);
    e.row = static_cast<uint16_t>(p[2]);
    ev.Add(e);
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
