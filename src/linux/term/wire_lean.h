/* SPDX-License-Identifier: MIT */
// The lean wire encoder: the fewest bytes that bring a terminal from what it
// shows to what the library wants it to show, chosen by the cost of each
// cursor move, attribute change and erase.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "term_model.h"
#include "wire.h"

namespace plat {

// Bytes each code page 437 character takes on the wire.
using CharCosts = std::array<uint8_t, 256>;
constexpr CharCosts OneBytePerChar()
{
    CharCosts c{};
    for (auto& n : c)
        n = 1;
    return c;
}

// Appends to `out` what makes a terminal showing `shown` show `want` (cells,
// cursor, pending wrap and pen), and applies it to `shown`. When either is
// unknown this is a repaint; the caller then clears `want`'s flag. Of the
// sequences beyond the baseline only those in `caps` are sent.
void LeanUpdate(TermModel& shown, const TermModel& want, std::string& out, const CharCosts& costs,
                TermCaps caps = {});

// Clears the screen and sends every cell that differs from the cleared one,
// whatever `shown` held: for a terminal presumed garbled.
void LeanRepaint(TermModel& shown, const TermModel& want, std::string& out, const CharCosts& costs,
                 TermCaps caps = {});

// The same updates for one terminal and the model of what it should show,
// again and again, looking only at the rows that can differ: those `want`
// changed since the last update (TermModel::Changed) and those the last
// update left differing. Either model changed any other way than by its
// bytes, or `shown` by anything but these updates: a repaint first. The
// bytes sent are those of LeanUpdate and LeanRepaint.
class LeanTrack {
public:
    void Update(TermModel& shown, TermModel& want, std::string& out, const CharCosts& costs, TermCaps caps = {});
    void Repaint(TermModel& shown, TermModel& want, std::string& out, const CharCosts& costs, TermCaps caps = {});
    // Every row compared at every update, as LeanUpdate does: what the
    // tracking is checked against.
    void CompareAll(bool on) { compare_all_ = on; }
    // Every strategy tried, even one that cannot be shorter than another
    // already tried: what the search's shortcuts are checked against.
    void PruneNothing(bool on) { prune_ = !on; }

private:
    void Prepare(TermModel& shown);

    RowMask stale_ = kAllRows;  // rows that may differ besides those `want` changed
    // Where the encoder tries its strategies; equal to `shown` but in the
    // rows either changed since the last update.
    TermModel work_{0};
    std::string trial_, best_;  // kept for their room
    bool compare_all_ = false;
    bool prune_ = true;
};

// The pen of a terminal in an unknown state: only a reset gets anywhere.
constexpr Look kUnknownPen{0xFFFF};

// The SGR sequence from pen `from` to pen `to` with the parameters the
// library uses (0, 1, 5, 7, 30-37, 40-47); empty when they are equal.
std::string SgrTransition(Look from, Look to);

// The look an erase of the whole screen paints with: the commonest look
// with the most common background of the blanks `want` shows (not reversed).
Look ErasePen(const TermModel& want);

}  // namespace plat
