/* SPDX-License-Identifier: MIT */
// When a lean difference goes out on a line. Sent while the line is still
// busy with earlier output, it would only queue behind screens the far end
// has not taken yet; held back, the screens drawn meanwhile merge into one,
// and the newest goes out once the line can take it. Never later than
// kPaceBoundMs after it was due, though: a far end that takes nothing (or a
// count that never falls) cannot keep the screen back.
#pragma once

#include <cstdint>

namespace plat {

constexpr uint64_t kPaceBoundMs = 200;
// Output queued for no longer than this is no reason to wait.
constexpr uint64_t kPaceSlackMs = 5;
// A line of unknown speed waits for its queue to be empty, looking again
// this often.
constexpr uint64_t kPaceUnknownStepMs = 10;

// Milliseconds `bytes` take on a line of `baud` (ten bits a character: start,
// eight, stop), rounded up; 0 for an unknown speed (0).
constexpr uint64_t LineMs(uint64_t bytes, uint32_t baud)
{
    return baud == 0 ? 0 : (bytes * 10000 + baud - 1) / baud;
}

struct PaceStep {
    bool send;         // the difference goes out now
    uint64_t wait_ms;  // otherwise, look again this much later
};

// `queued`: bytes the line has not carried yet; `baud`: its speed, 0 when
// not known; `waited_ms`: since the difference was first due. A line with
// flow control is not `bounded`: a queue that does not fall is its far end
// saying it takes nothing yet, and the difference waits for it.
constexpr PaceStep Pace(uint64_t queued, uint32_t baud, uint64_t waited_ms, bool bounded = true)
{
    if (bounded && waited_ms >= kPaceBoundMs)
        return {true, 0};
    const uint64_t left = bounded ? kPaceBoundMs - waited_ms : UINT64_MAX;
    if (baud == 0)
        return queued == 0 ? PaceStep{true, 0} : PaceStep{false, left < kPaceUnknownStepMs ? left : kPaceUnknownStepMs};
    const uint64_t busy = LineMs(queued, baud);
    if (busy <= kPaceSlackMs)
        return {true, 0};
    // Woken when the queue is down to the slack, it is sent then.
    const uint64_t until_slack = busy - kPaceSlackMs;
    return {false, until_slack < left ? until_slack : left};
}

}  // namespace plat
