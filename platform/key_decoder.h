// Turns the bytes a terminal sends for its keys into getch values: an
// ordinary key as its byte, an extended key as 0 followed by its PC scan
// code. A pure function of the bytes and the times they arrive at, so that
// tests drive it with a clock of their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace plat {

class KeyDecoder {
public:
    explicit KeyDecoder(unsigned escdelay_ms = 25) : escdelay_ms_(escdelay_ms) {}

    // One byte received at now_ms (any monotonic clock in milliseconds).
    void Feed(uint8_t byte, uint64_t now_ms);
    // Time has reached now_ms with nothing more received: a lone Escape
    // that has waited its delay is delivered, a cut-off sequence dropped.
    void Expire(uint64_t now_ms);
    // When Expire would next change anything; nothing while no sequence
    // is pending.
    std::optional<uint64_t> Deadline() const;
    bool Pending() const { return len_ > 0; }

    // getch values decoded so far, oldest first.
    bool HasKey() const { return !out_.empty(); }
    int NextKey();

private:
    void Plain(uint8_t byte);
    void Finish(uint8_t final_byte);
    void Emit(int value) { out_.push_back(value); }
    void Extended(int scan);

    unsigned escdelay_ms_;
    // The sequence being collected, ESC included. Longer ones are still
    // swallowed whole; only their first bytes are kept.
    static constexpr size_t kKeep = 16;
    std::array<uint8_t, kKeep> seq_{};
    size_t len_ = 0;
    uint64_t last_ms_ = 0;
    std::deque<int> out_;
};

}  // namespace plat
