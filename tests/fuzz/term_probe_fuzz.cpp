// Whatever comes back from a line's terminal while it is asked, at whatever
// times: the probe takes out only whole answers of the three kinds it
// asked, at most one of each (two cursor reports), and hands on every other
// byte in order, so that bytes without ESC pass exactly and nothing grows;
// when it is over depends on the answers and the wait alone; the same bytes
// at other times within the wait give the same answers and keys; and the
// verdict changes the baseline only on a whole set of answers.
#include "term_probe.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

constexpr unsigned kWait = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t n = (size - 1) / 2;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), n);
    const uint8_t* gaps = data + 1 + n;

    // All at one time, and spread over the wait.
    plat::ProbeReader at_once(0, kWait), spread(0, kWait);
    uint64_t t = 0;
    for (size_t i = 0; i < n; ++i) {
        at_once.Feed(static_cast<uint8_t>(bytes[i]), 1);
        t += gaps[i] % 3;
        if (t >= kWait)
            t = kWait - 1;
        spread.Feed(static_cast<uint8_t>(bytes[i]), t);
        Check(spread.Done(t) == spread.answers().Complete());
    }
    Check(at_once.Done(kWait));
    Check(at_once.Done(0) == at_once.answers().Complete());
    at_once.Finish();
    spread.Finish();
    const plat::ProbeAnswers& a = at_once.answers();
    const plat::ProbeAnswers& b = spread.answers();
    Check(at_once.keys() == spread.keys());
    Check(a.da == b.da && a.after_rep.has_value() == b.after_rep.has_value() && a.corner.has_value() == b.corner.has_value());
    Check(!a.corner || a.after_rep);  // the cursor reports in order

    // What is taken out is answers only: the keys are no longer than the bytes,
    // and the shortest answers account for the difference.
    const size_t taken = n - at_once.keys().size();
    Check(at_once.keys().size() <= n);
    const size_t least = (a.after_rep ? 6 : 0) + (a.da ? 5 : 0) + (a.corner ? 6 : 0);
    Check(taken == 0 ? !a.Any() : taken >= least);
    if (bytes.find('\x1B') == std::string_view::npos)
        Check(at_once.keys() == bytes && !a.Any());

    const plat::ProbeVerdict v = plat::Decide(a, at_once.answered_ms(), kWait);
    Check(!v.text.empty());
    if (!a.Complete())
        Check(!v.caps.rep && !v.caps.ech);
    Check((v.cols > 0) == a.corner.has_value());
    return 0;
}
