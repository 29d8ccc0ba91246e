// Whatever a terminal sends on a line, at whatever times: the normaliser
// hands on only whole keys the library knows (ESC [ and one of its finals,
// an Escape key alone, or single bytes), a few bytes at a time; it waits only
// while something is pending, and never past the window; bytes without ESC
// pass exactly, and nothing grows past what was received; times within the
// window change nothing; and it hands on what the console decoder makes of
// the same bytes, in the library's terms, but for ESC [ M, which no PC key
// gives.
#include "key_decoder.h"
#include "key_normaliser.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using plat::KeyDecoder;
using plat::KeyNormaliser;

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// An Escape key alone is kept as 0x100 | 27.
using Out = std::vector<uint16_t>;
constexpr uint16_t kAloneEsc = 0x100 | 27;
constexpr std::string_view kFinals = "ABCDHKIQRSM\x0F";  // 0x0F: Shift-Tab, as the console gives it

// Takes what is held, checking that it is a few whole keys.
void Drain(KeyNormaliser& n, Out& out)
{
    size_t taken = 0;
    auto next = [&](bool* alone) {
        Check(n.HasByte());
        ++taken;
        return n.NextByte(alone);
    };
    while (n.HasByte()) {
        bool alone = false;
        uint8_t b = next(&alone);
        if (alone) {
            Check(b == 27);
            out.push_back(kAloneEsc);
        } else if (b == 27) {
            uint8_t intro = next(nullptr), fin = next(nullptr);
            Check(intro == '[' && kFinals.find(static_cast<char>(fin)) != std::string_view::npos);
            out.insert(out.end(), {27, intro, fin});
        } else {
            out.push_back(b);
        }
    }
    // At most a key and the byte that ended it (ESC [ M and a control byte
    // that shows it was no mouse report).
    Check(taken <= 4);
}

// A deadline only while something is pending, and one window after the
// latest byte at most.
void CheckWaiting(const KeyNormaliser& n, uint64_t now, unsigned window)
{
    Check(n.Deadline().has_value() == n.Pending());
    if (n.Deadline())
        Check(*n.Deadline() > now && *n.Deadline() <= now + window);
}

// What the console makes of the bytes, as the library's keys on a line.
Out FromConsole(std::string_view bytes, unsigned window)
{
    KeyDecoder d(window);
    for (char c : bytes)
        d.Feed(static_cast<uint8_t>(c), 0);
    d.Expire(UINT64_MAX / 2);
    std::vector<int> keys;
    while (d.HasKey())
        keys.push_back(d.NextKey());
    Out out;
    for (size_t i = 0; i < keys.size(); ++i) {
        int k = keys[i];
        if (k == 27) {
            out.push_back(kAloneEsc);
        } else if (k != 0) {
            out.push_back(static_cast<uint16_t>(k));
        } else {
            Check(i + 1 < keys.size());
            int scan = keys[++i];
            if (scan == 3) {
                out.push_back(0);  // NUL, which the console gives as Ctrl-@
                continue;
            }
            static constexpr struct {
                int scan;
                uint8_t fin;
            } kMap[] = {{72, 'A'}, {80, 'B'}, {77, 'C'}, {75, 'D'}, {71, 'H'},
                        {79, 'K'}, {73, 'I'}, {81, 'Q'}, {82, 'R'}, {83, 'S'}, {15, 0x0F}};
            for (const auto& m : kMap)
                if (m.scan == scan)
                    out.insert(out.end(), {27, '[', m.fin});
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned window = 1 + data[0] % 40;
    const size_t n = (size - 1) / 2;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), n);
    const uint8_t* gaps = data + 1 + n;

    // All at once.
    Out whole;
    {
        KeyNormaliser k(window);
        for (char c : bytes) {
            k.Feed(static_cast<uint8_t>(c), 0);
            CheckWaiting(k, 0, window);
            Drain(k, whole);
        }
        k.Expire(UINT64_MAX / 2);
        Check(!k.Pending() && !k.Deadline());
        Drain(k, whole);
    }

    // Apart by less than the window, looked at in between: the same keys.
    {
        KeyNormaliser k(window);
        Out out;
        uint64_t t = 1000;
        for (size_t i = 0; i < n; ++i) {
            uint64_t gap = gaps[i] % window;
            k.Expire(t + gap - (gap > 0 ? 1 : 0));
            t += gap;
            k.Feed(static_cast<uint8_t>(bytes[i]), t);
            CheckWaiting(k, t, window);
            Drain(k, out);
        }
        k.Expire(t + window);
        Check(!k.Pending());
        Drain(k, out);
        Check(out == whole);
    }

    // Any gaps, the clock looked at before each byte, as a line does.
    {
        KeyNormaliser k(window);
        Out out;
        uint64_t t = 0;
        for (size_t i = 0; i < n; ++i) {
            t += gaps[i] % (2 * window + 1);
            k.Expire(t);
            CheckWaiting(k, t, window);
            Drain(k, out);
            k.Feed(static_cast<uint8_t>(bytes[i]), t);
            CheckWaiting(k, t, window);
            Drain(k, out);
        }
        k.Expire(t + window);
        Check(!k.Pending());
        Drain(k, out);
        // Every key the library gets is no longer than what was received for it.
        Check(out.size() <= n);
        if (bytes.find('\x1B') == std::string_view::npos) {
            Out same;
            for (char c : bytes)
                same.push_back(static_cast<uint8_t>(c));
            Check(out == same);
        }
    }

    Out line_only;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (whole[i] == 27 && i + 2 < whole.size() && whole[i + 1] == '[' && whole[i + 2] == 'M')
            i += 2;
        else
            line_only.push_back(whole[i]);
    }
    Check(line_only == FromConsole(bytes, window));
    return 0;
}
