// Random bytes into a terminal model, its low bytes taken as controls or as
// text; the lean update from a state seen earlier in the same stream,
// applied to a second model, must reproduce it, with REP and ECH declared or
// not, the pen as the update left it. Along the way the model is
// inside or outside a sequence exactly where the output's scanner says it
// is, and a byte the scanner calls text becomes the cell the model writes.
// Then the stream in pieces, an update after each: updates that look only
// at the rows that changed must send what updates comparing every row send.
// The terminal's window is the screen's or larger, with margins.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "term_compare.h"
#include "term_model.h"
#include "text_bytes.h"
#include "wire_lean.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Window {
    int cols, rows;
};

// A model of `rows` in a window of the screen's size (0 x 0) or larger.
plat::TermModel Model(int rows, plat::LowBytes low, Window w)
{
    plat::TermModel m(rows, low);
    if (w.cols != 0)
        m.SetWindow(w.cols, w.rows);
    return m;
}

void CheckScan(const plat::TermModel& start, std::span<const uint8_t> bytes)
{
    plat::TermModel m = start;
    plat::SequenceScan scan;
    for (uint8_t b : bytes) {
        Check(scan.AtGround() == m.AtGround());
        const bool text = scan.Take(b) && plat::IsText(b, m.Low());
        const bool wraps = m.PendingWrap();
        const int row = m.Row(), col = m.Col();
        m.Feed(b);
        if (text)
            Check(wraps ? m.At(m.Row(), 0).ch == b : m.At(row, col).ch == b);
    }
    Check(scan.AtGround() == m.AtGround());
}

// Updates after each piece of the stream, the pieces cut where the stream's
// bytes say: tracked, tracked comparing every row, and the plain update.
void CheckTracked(int rows, plat::LowBytes low, Window w, std::span<const uint8_t> bytes, plat::TermCaps caps)
{
    constexpr plat::CharCosts kCosts = plat::OneBytePerChar();
    struct Pair {
        plat::TermModel want, shown;
        plat::LeanTrack track;
    };
    Pair tracked{Model(rows, low, w), Model(rows, low, w), {}};
    Pair full = tracked;
    full.track.CompareAll(true);
    plat::TermModel want = Model(rows, low, w), shown = Model(rows, low, w);
    size_t from = 0;
    for (size_t i = 0; i <= bytes.size(); ++i) {
        // A byte 0xFE ends a piece, and the end of the stream.
        if (i < bytes.size() && bytes[i] != 0xFE)
            continue;
        const std::span<const uint8_t> piece = bytes.subspan(from, i - from);
        from = i + 1;
        tracked.want.Feed(piece);
        full.want.Feed(piece);
        want.Feed(piece);
        // The byte after the cut: 0xFD repaints.
        const bool repaint = i + 1 < bytes.size() && bytes[i + 1] == 0xFD;
        std::string out[3];
        if (repaint) {
            tracked.track.Repaint(tracked.shown, tracked.want, out[0], kCosts, caps);
            full.track.Repaint(full.shown, full.want, out[1], kCosts, caps);
            plat::LeanRepaint(shown, want, out[2], kCosts, caps);
        } else {
            tracked.track.Update(tracked.shown, tracked.want, out[0], kCosts, caps);
            full.track.Update(full.shown, full.want, out[1], kCosts, caps);
            plat::LeanUpdate(shown, want, out[2], kCosts, caps);
        }
        tracked.want.ClearUnknown();
        full.want.ClearUnknown();
        want.ClearUnknown();
        Check(out[0] == out[1] && out[0] == out[2]);
        Check(ShowsSame(tracked.shown, tracked.want) && tracked.shown.Pen() == shown.Pen());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int rows = 1 + (data[0] & 0x7F) % plat::TermModel::kMaxRows;
    const plat::LowBytes low = (data[0] & 0x80) != 0 ? plat::LowBytes::kGlyphs : plat::LowBytes::kControls;
    const size_t split = 2 + (size - 2) * data[1] / 256;
    const std::span<const uint8_t> bytes(data + 2, size - 2);
    constexpr Window kWindows[8] = {{0, 0}, {80, 25}, {81, 24}, {120, 30}, {200, 60}, {80, 40}, {100, 24}, {0, 0}};
    const Window window = kWindows[(data[1] >> 2) & 7];

    CheckScan(Model(rows, low, window), bytes);

    plat::TermModel earlier = Model(rows, low, window);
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
    CheckTracked(rows, low, window, bytes, {(data[1] & 1) != 0, (data[1] & 1) != 0, (data[1] & 2) != 0});
    return 0;
}
