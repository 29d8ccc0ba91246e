// Random bytes into a terminal model; the lean update from a state seen
// earlier in the same stream, applied to a second model, must reproduce it,
// with REP and ECH declared or not; the pen is as the update left it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "term_compare.h"
#include "term_model.h"
#include "wire_lean.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int rows = 1 + data[0] % plat::TermModel::kMaxRows;
    const size_t split = 2 + (size - 2) * data[1] / 256;
    const std::span<const uint8_t> bytes(data + 2, size - 2);

    plat::TermModel earlier(rows);
    earlier.Feed(bytes.first(split - 2));
    plat::TermModel want = earlier;
    want.Feed(bytes.subspan(split - 2));

    constexpr plat::CharCosts kCosts = plat::OneBytePerChar();
    for (int run = 0; run < 4; ++run) {
        const bool repaint = run & 1;
        const plat::TermCaps caps{(run & 2) != 0, (run & 2) != 0, (run & 2) != 0};
        plat::TermModel shown = earlier;
        std::string out;
        if (repaint)
            plat::LeanRepaint(shown, want, out, kCosts, caps);
        else
            plat::LeanUpdate(shown, want, out, kCosts, caps);
        plat::TermModel replay = earlier;
        replay.ClearUnknown();
        replay.Feed(std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
        if (replay.Unknown() || !ShowsSame(replay, want) || replay.Pen() != shown.Pen() || !ShowsSame(shown, want))
            std::abort();
    }
    return 0;
}
