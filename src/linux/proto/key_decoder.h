/* SPDX-License-Identifier: MIT */
// Turns the bytes a terminal sends for its keys into getch values: an
// ordinary key as its byte, an extended key as 0 followed by its PC scan
// code. A pure function of the bytes and the times they arrive at, so that
// tests drive it with a clock of their own.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "key_recogniser.h"

namespace plat {

class KeyDecoder {
public:
    explicit KeyDecoder(unsigned escdelay_ms = 25) : keys_(escdelay_ms) {}

    // One byte received at now_ms (any monotonic clock in milliseconds).
    void Feed(uint8_t byte, uint64_t now_ms) { Take(keys_.Feed(byte, now_ms)); }
    // Time has reached now_ms with nothing more received: a lone Escape
    // that has waited its delay is delivered, a cut-off sequence dropped.
    void Expire(uint64_t now_ms) { Take(keys_.Expire(now_ms)); }
    // When Expire would next change anything; nothing while no sequence
    // is pending.
    std::optional<uint64_t> Deadline() const { return keys_.Deadline(); }
    bool Pending() const { return keys_.Pending(); }

    // getch values decoded so far, oldest first.
    bool HasKey() const { return !out_.empty(); }
    int NextKey();

private:
    void Take(const KeyEvents& events);

    KeyRecogniser keys_;
    std::deque<int> out_;
};

}  // namespace plat
