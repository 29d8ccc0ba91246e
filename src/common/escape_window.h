/* SPDX-License-Identifier: MIT */
// The wait after an ESC on a line. The library reads ESC, waits its short
// BaudDelay and looks once for the next byte: right for a 9600-baud wire,
// too short for ptys, USB adapters and networks, where the bytes of one key
// arrive further apart. The library says when it makes that wait; the
// platform (Linux lines and the bare ports alike) lets it last up to the
// line's escape window, and ends it as soon as a byte arrives.
#pragma once

#include <cstdint>

namespace plat {

// A line's escape window unless the user says otherwise.
inline constexpr unsigned kDefaultEscDelay = 25;

// When the wait the library asked for at now_ms, asked_ms long, ends at the
// latest on a line with this escape window: never before the library's own
// time, so that a window of 0 keeps exactly the library's wait.
constexpr uint64_t EscapeWaitEnd(unsigned asked_ms, unsigned window_ms, uint64_t now_ms)
{
    return now_ms + (window_ms > asked_ms ? window_ms : asked_ms);
}

}  // namespace plat
