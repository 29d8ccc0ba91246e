/* SPDX-License-Identifier: MIT */
// Cuts the bytes a terminal sends into keys: ordinary bytes, Escape, and
// whole sequences (CSI and SS3 with parameters and intermediates, the Linux
// console's function keys, X10 mouse reports with their three bytes) looked
// up in the key table; a sequence that is no key is swallowed whole. ESC [ M
// is a mouse report when a byte of 32 or more follows it (every byte of a
// report is), and otherwise the key a line's library reads as ESC [ M. A pure
// function of the bytes and the times they arrive at: a sequence must come
// within the escape delay of its previous byte, or what has come of it is
// decided as it stands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "key_table.h"

namespace plat {

struct KeyEvent {
    enum class Kind : uint8_t {
        kByte,    // a byte received outside any sequence, or a keypad key's byte
        kEscape,  // Escape with no sequence after it
        kKey,     // a key of the table
        kLineKey, // ESC [ byte, no PC key: the library's own code for it on a line
    };
    Kind kind = Kind::kByte;
    uint8_t byte = 0;
    keys::Key key = keys::kUp;
    uint8_t mods = 0;
};

// What one byte or one expiry decided: at most two keys.
struct KeyEvents {
    std::array<KeyEvent, 2> at{};
    uint8_t count = 0;

    const KeyEvent* begin() const { return at.data(); }
    const KeyEvent* end() const { return at.data() + count; }
    void Add(KeyEvent e) { at[count++] = e; }
};

class KeyRecogniser {
public:
    explicit KeyRecogniser(unsigned escdelay_ms) : escdelay_ms_(escdelay_ms) {}

    // One byte received at now_ms (any monotonic clock in milliseconds).
    KeyEvents Feed(uint8_t byte, uint64_t now_ms);
    // Time has reached now_ms with nothing more received: a lone Escape
    // that has waited its delay is decided, a cut-off sequence dropped.
    KeyEvents Expire(uint64_t now_ms);
    // When Expire would next decide anything; nothing while nothing is
    // pending.
    std::optional<uint64_t> Deadline() const;
    bool Pending() const { return len_ > 0 || mouse_left_ > 0; }

private:
    void Plain(uint8_t byte, KeyEvents& ev);
    void Finish(uint8_t final_byte, KeyEvents& ev);

    unsigned escdelay_ms_;
    // The sequence being collected, ESC included. Longer ones are still
    // swallowed whole; only their first bytes are kept.
    static constexpr size_t kKeep = 16;
    std::array<uint8_t, kKeep> seq_{};
    size_t len_ = 0;
    // Bytes of an X10 mouse report (ESC [ M, then button, column, row)
    // still to come; kMouseBytes while it may still be the key ESC [ M.
    static constexpr uint8_t kMouseBytes = 3;
    uint8_t mouse_left_ = 0;
    uint64_t last_ms_ = 0;
};

}  // namespace plat
