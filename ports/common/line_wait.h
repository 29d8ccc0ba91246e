/* SPDX-License-Identifier: MIT */
// How a port waits on its lines, as the Linux lines do: after an Escape the
// rest of a key may take up to the escape window (never less than the
// library's own wait), and the wait ends as soon as the next byte is there.
// A board gives its clock and its sleep:
//   Ticks Now()                     a counter that never goes back
//   static constexpr Ticks kTicksPerMs
//   bool Arrived(uint16_t port)     a byte is there on that port
//   void SleepUntil(uint16_t port, Ticks until)
//                                   sleeps until an interrupt that may
//                                   mean input on that port, or until the
//                                   time (it may return sooner)
//   void SleepForInput(uint16_t port)
//                                   the same with no time: no timer wakes it
// Ticks is unsigned; spans are differences, so that the counter may wrap.
#pragma once

#include <stdint.h>

#include "escape_window.h"

#ifndef KORVEL_ESCAPE_WINDOW_MS
#define KORVEL_ESCAPE_WINDOW_MS 25
#endif

namespace bare {

inline constexpr unsigned kEscapeWindowMs = KORVEL_ESCAPE_WINDOW_MS;

template <class Board>
void EscapeWait(Board& board, uint16_t port, unsigned asked_ms)
{
    using Ticks = decltype(board.Now());
    const Ticks start = board.Now();
    const Ticks span = static_cast<Ticks>(plat::EscapeWaitEnd(asked_ms, kEscapeWindowMs, 0) * Board::kTicksPerMs);
    while (!board.Arrived(port) && static_cast<Ticks>(board.Now() - start) < span)
        board.SleepUntil(port, static_cast<Ticks>(start + span));
}

// The wait for a byte on a line, up to ms milliseconds (-1: no limit),
// asleep between the board's events: whether a byte is there.
template <class Board>
bool WaitInput(Board& board, uint16_t port, int ms)
{
    using Ticks = decltype(board.Now());
    if (ms < 0) {
        while (!board.Arrived(port))
            board.SleepForInput(port);
        return true;
    }
    const Ticks start = board.Now();
    const Ticks span = static_cast<Ticks>(static_cast<Ticks>(ms) * Board::kTicksPerMs);
    while (!board.Arrived(port)) {
        if (static_cast<Ticks>(board.Now() - start) >= span)
            return false;
        board.SleepUntil(port, static_cast<Ticks>(start + span));
    }
    return true;
}

}  // namespace bare
