/* SPDX-License-Identifier: MIT */
// What a line's library reads, made from what its terminal sends: the
// library decodes ESC and two more bytes into a key, so a longer sequence
// would leak its remaining bytes as keys. Whole sequences are recognised
// (the console's key table) and handed on as the bytes the library knows
// for the same key, the others swallowed; ordinary bytes pass unchanged.
// A pure function of the bytes and the times they arrive at.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "key_recogniser.h"

namespace plat {

class KeyNormaliser {
public:
    explicit KeyNormaliser(unsigned escdelay_ms = 25) : keys_(escdelay_ms) {}

    // One byte received at now_ms (any monotonic clock in milliseconds).
    void Feed(uint8_t byte, uint64_t now_ms) { Take(keys_.Feed(byte, now_ms)); }
    // Time has reached now_ms with nothing more received.
    void Expire(uint64_t now_ms) { Take(keys_.Expire(now_ms)); }
    // When Expire would next change anything; nothing while no sequence is
    // pending.
    std::optional<uint64_t> Deadline() const { return keys_.Deadline(); }
    bool Pending() const { return keys_.Pending(); }

    // Bytes for the library, oldest first. A whole key's bytes are there at
    // once. `alone` is set for an Escape key: the library must find nothing
    // waiting when it looks for the rest of a sequence after it.
    bool HasByte() const { return !out_.empty(); }
    uint8_t NextByte(bool* alone = nullptr);

private:
    void Take(const KeyEvents& events);

    KeyRecogniser keys_;
    // Bytes, with kAlone on an Escape key.
    static constexpr uint16_t kAlone = 0x100;
    std::deque<uint16_t> out_;
};

}  // namespace plat
