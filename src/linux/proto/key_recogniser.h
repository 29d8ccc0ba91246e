// Cuts the bytes a terminal sends into keys: ordinary bytes, Escape, and
// whole sequences (CSI and SS3 with parameters and intermediates, the Linux
// console's function keys, X10 mouse reports with their three bytes) looked
// up in the key table; a sequence that is no key is swallowed whole, an SGR
// mouse report too unless mouse reports are on. A pure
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
        kMouse,   // with mouse reports on: a press of the first button, or the wheel
    };
    Kind kind = Kind::kByte;
    uint8_t byte = 0;  // kMouse: a MouseAction
    keys::Key key = keys::kUp;
    uint8_t mods = 0;
    uint16_t col = 0, row = 0;  // kMouse: the cell, counted from 1
};

enum MouseAction : uint8_t { kMouseClick = 0, kMouseWheelUp = 1, kMouseWheelDown = 2 };
// The extended code of the first mouse key as the library reads it (the
// low byte of kKeyMouseClick).
constexpr uint8_t kMouseCode = 0xF0;
// The largest column or row a mouse event reports; one further out (where
// the library draws nothing) is swallowed as a report of another kind.
constexpr uint16_t kMouseMaxCell = 255;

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
    // SGR mouse reports (ESC [ < b ; x ; y M) become kMouse events: presses
    // of the first button without modifiers and the wheel; the rest of the
    // reports, and all of them while off, are swallowed.
    void SetMouse(bool on) { mouse_ = on; }

private:
    void Plain(uint8_t byte, KeyEvents& ev);
    void Finish(uint8_t final_byte, KeyEvents& ev);
    void Mouse(size_t len, bool press, KeyEvents& ev) const;

    unsigned escdelay_ms_;
    // The sequence being collected, ESC included. Longer ones are still
    // swallowed whole; only their first bytes are kept.
    static constexpr size_t kKeep = 16;
    std::array<uint8_t, kKeep> seq_{};
    size_t len_ = 0;
    // Bytes of an X10 mouse report (ESC [ M, then button, column, row)
    // still to come.
    uint8_t mouse_left_ = 0;
    bool mouse_ = false;
    uint64_t last_ms_ = 0;
};

}  // namespace plat
