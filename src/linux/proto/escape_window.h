// The wait after an ESC on a line. The library reads ESC, waits its short
// BaudDelay and looks once for the next byte: right for a 9600-baud wire,
// too short for ptys, USB adapters and networks, where the bytes of one key
// arrive further apart. The platform tells that wait from other delays (the
// line's last register access was the data read that gave ESC, and the
// delay is no longer than a BaudDelay can be), lets it last up to the line's
// escape window, and ends it as soon as a byte arrives.
#pragma once

#include <cstdint>

namespace plat {

// The longest BaudDelay the library waits after ESC (1200 baud).
constexpr unsigned kLongestBaudDelay = 16;

struct DelayPlan {
    uint64_t until_ms;   // the delay ends at this time at the latest
    bool ends_on_byte;   // and sooner when a byte arrives on the line
};

// A delay of asked_ms from now_ms; after_esc says whether the line's last
// register access was the data read that returned ESC.
constexpr DelayPlan PlanDelay(bool after_esc, unsigned asked_ms, unsigned window_ms, uint64_t now_ms)
{
    if (!after_esc || asked_ms > kLongestBaudDelay)
        return {now_ms + asked_ms, false};
    return {now_ms + (window_ms > asked_ms ? window_ms : asked_ms), true};
}

}  // namespace plat
