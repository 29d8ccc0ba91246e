// A long random walk through the whole program, on the console and on a
// serial line, where at every wait for a key a second terminal fed only the
// lean encoder's output shows what the terminal fed the library's own output
// shows.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bytes.h"
#include "korvel.h"
#include "korvel_run.h"
#include "term_model.h"
#include "wire_lean.h"

namespace {

using namespace e2e;

// A blank shows only its background, or its foreground when reversed.
bool ShowsSame(const Look& a, const Look& b)
{
    const bool blank_a = a.ch == U' ' || a.ch == 0xA0;
    const bool blank_b = b.ch == U' ' || b.ch == 0xA0;
    if (blank_a && blank_b) {
        if (a.reverse != b.reverse)
            return false;
        return a.reverse ? a.fg == b.fg && a.bold == b.bold : a.bg == b.bg;
    }
    return a == b;
}

// A terminal window: columns and rows.
struct Window {
    int cols = kTermCols;
    int rows = kTermRows;
};

class LeanMirror {
public:
    LeanMirror(KorvelRun& run, plat::TermCaps caps, Window window)
        : run_(run), caps_(caps), pass_(window.rows, window.cols), term_(window.rows, window.cols),
          other_(window.cols != kTermCols || window.rows != kTermRows)
    {
        shown_.MarkUnknown();
        SetWindow(want_, window);
        SetWindow(shown_, window);
    }

    // What a flush point does: bring the lean terminal up to the model.
    void Flush(bool refresh)
    {
        const std::string& sent = run_.Sent();
        const std::string_view fresh = std::string_view(sent).substr(fed_);
        want_.Feed(std::span(reinterpret_cast<const uint8_t*>(fresh.data()), fresh.size()));
        pass_.Feed(fresh);
        fed_ = sent.size();
        unknown_ += want_.Unknown();
        std::string out;
        if (refresh)
            plat::LeanRepaint(shown_, want_, out, kCosts, caps_);
        else
            plat::LeanUpdate(shown_, want_, out, kCosts, caps_);
        reps += support::CsiCount(out, 'b');
        erases += support::CsiCount(out, 'X');
        want_.ClearUnknown();
        lean_bytes += out.size();
        term_.Feed(out);
        ++flushes;
        Compare();
    }

    // The user resizes the window: both modes repaint from the model, as
    // the platform does when it learns the new size.
    void Resize(Window window)
    {
        other_ = true;
        pass_.Resize(window.rows, window.cols);
        term_.Resize(window.rows, window.cols);
        SetWindow(want_, window);
        SetWindow(shown_, window);
        shown_.MarkUnknown();
        std::string out;
        plat::LeanRepaint(shown_, want_, out, kCosts, caps_);
        pass_.Feed(out);
        term_.Feed(out);
        ++resizes;
        Compare();
    }

    // At the program's start the terminal holds what an earlier run left.
    void Restart() { fed_ = run_.Sent().size(); }

    size_t lean_bytes = 0;
    int reps = 0;    // REP sequences sent
    int erases = 0;  // ECH sequences sent
    int flushes = 0;
    int resizes = 0;
    int mismatches = 0;
    int unknown_ = 0;
    std::string first_mismatch;

private:
    static void SetWindow(plat::TermModel& m, Window w) { m.SetWindow(w.cols, w.rows); }

    // The library's own output: the program's terminal in the usual
    // window, one of the window's size fed the same bytes in another.
    const Terminal& Pass() const { return other_ ? pass_ : run_.term; }

    void Compare()
    {
        const Terminal& pass = Pass();
        std::string report;
        int bad = 0;
        for (int r = 0; r < pass.Rows(); ++r)
            for (int c = 0; c < pass.Cols(); ++c)
                if (!ShowsSame(pass.At(r, c), term_.At(r, c)) && ++bad <= 8)
                    report += "  row " + std::to_string(r) + " col " + std::to_string(c) + ": pass " +
                              Describe(pass.At(r, c)) + ", lean " + Describe(term_.At(r, c)) + "\n";
        if (pass.CursorRow() != term_.CursorRow() || pass.CursorCol() != term_.CursorCol()) {
            ++bad;
            report += "  cursor: pass " + std::to_string(pass.CursorRow()) + "," + std::to_string(pass.CursorCol()) +
                      ", lean " + std::to_string(term_.CursorRow()) + "," + std::to_string(term_.CursorCol()) + "\n";
        }
        if (bad == 0)
            return;
        if (++mismatches == 1)
            first_mismatch = "flush " + std::to_string(flushes) + " in " + std::to_string(pass.Cols()) + "x" +
                             std::to_string(pass.Rows()) + ", " + std::to_string(bad) + " differences\n" + report +
                             "pass:\n" + Rows(pass) + "lean:\n" + Rows(term_);
    }

    static std::string Rows(const Terminal& t)
    {
        std::string s;
        for (int r = 0; r < t.Rows(); ++r)
            s += t.Text(r) + "\n";
        return s;
    }

    static constexpr plat::CharCosts kCosts = plat::OneBytePerChar();
    KorvelRun& run_;
    plat::TermCaps caps_;
    plat::TermModel want_{kTermRows};
    plat::TermModel shown_{kTermRows};
    Terminal pass_;
    Terminal term_;
    bool other_;
    size_t fed_ = 0;
};

struct WalkCase {
    const char* name;
    KorvelRun::Line line;
    std::initializer_list<std::optional<int16_t>> answers;
    plat::TermCaps caps = {};
    // The window, and those it is resized to in turn every 250 flushes.
    Window window = {};
    std::vector<Window> resizes = {};
};

void LeanWalk(const WalkCase& c)
{
    SCOPED_TRACE(c.name);
    InFreshProcess([&c] {
        std::vector<Keys> table = {kUp, kUp, kDown, kDown, kDown, kLeft, kRight, kEnter, kEnter, kEnter, kEnter,
                                   kEscape, kEscape, kCtrlZ, kCtrlB, kCtrlB, kCtrlL, kCtrlL, Keys{18}, Text("?"),
                                   Text("+"), Text("-")};
        for (char ch : std::string("123SsDdXxCcPpNn4YyFfk"))
            table.push_back(Text(std::string(1, ch)));
        std::mt19937 rng(9191);
        constexpr int kBudget = 4000;
        int sent = 0;
        bool closing = false;
        bool refresh = false;
        int colour_waits = 0;
        int mono_waits = 0;
        KorvelRun run(c.line);
        LeanMirror mirror(run, c.caps, c.window);
        size_t next_window = 0;
        run.at_wait = [&] {
            if (run.TypedAhead())
                return;  // keys typed ahead: no flush before they are read
            run.fake.ClearLog();  // the line's register log would only grow
            mirror.Flush(refresh);
            if (next_window < c.resizes.size() && mirror.flushes % 250 == 0)
                mirror.Resize(c.resizes[next_window++]);
            refresh = false;
            (Colormode != 0 ? colour_waits : mono_waits) += 1;
            if (sent < kBudget) {
                // Now and then several cursor keys arrive together; they
                // never end the program with keys unread.
                if (rng() % 6 == 0) {
                    const Keys moves[] = {kUp, kDown, kLeft, kRight};
                    for (int i = 2 + static_cast<int>(rng() % 8); i > 0; --i, ++sent)
                        run.Type(moves[rng() % 4]);
                } else {
                    const Keys& keys = table[rng() % table.size()];
                    run.Type(keys);
                    for (int k : keys)
                        refresh = refresh || k == 12 || k == 18;
                    ++sent;
                }
            } else if (!closing) {
                closing = true;
                for (int i = 0; i < 6; ++i)
                    run.Type(kEscape);
                run.Type(Text("x\r\r"));
            }
        };
        while (!closing) {
            mirror.Restart();
            ASSERT_EQ(run.Run(c.answers), -1);
            mirror.Flush(false);  // at exit
            if (mirror.mismatches > 0)
                break;
        }
        EXPECT_EQ(mirror.mismatches, 0) << mirror.first_mismatch;
        EXPECT_EQ(mirror.resizes, static_cast<int>(c.resizes.size()));
        EXPECT_EQ(mirror.unknown_, 0) << "the library sent something the model does not follow";
        EXPECT_GT(colour_waits, 100);
        EXPECT_GT(mono_waits, 100) << "the walk reaches black and white";
        EXPECT_LT(mirror.lean_bytes, run.Sent().size()) << "lean sends less than the library";
        if (c.caps.rep)
            EXPECT_GT(mirror.reps, 100) << "the walk sends REP";
        else
            EXPECT_EQ(mirror.reps, 0) << "REP only where declared";
        if (c.caps.ech)
            EXPECT_GT(mirror.erases, 10) << "the walk sends ECH";
        else
            EXPECT_EQ(mirror.erases, 0) << "ECH only where declared";
        if (c.line == KorvelRun::Line::kCom1) {
            EXPECT_EQ(run.fake.getch_calls, 0) << "every key came over the line";
            EXPECT_TRUE(run.fake.console.empty()) << "nothing reaches the local screen";
        }
        std::printf("lean walk, %s: %d keys, %d flushes, pass %zu bytes, lean %zu bytes, %d REP, %d ECH\n", c.name,
                    sent, mirror.flushes, run.Sent().size(), mirror.lean_bytes, mirror.reps, mirror.erases);
    });
}

TEST(KorvelLeanWalk, LeanOutputShowsWhatThePassOutputShowsAtEveryWait)
{
    LeanWalk({"console", KorvelRun::Line::kConsole, {1}});
}

// The keys come in as the remote terminal's bytes, and a wait is the program
// polling the line with nothing received.
TEST(KorvelLeanWalk, OnASerialLineLeanOutputShowsWhatThePassOutputShowsAtEveryWait)
{
    LeanWalk({"serial line", KorvelRun::Line::kCom1, {2, 1}});
}

// A terminal declared to have REP and ECH (libvterm follows both), 80
// columns wide so that full rows wrap, and one of another width.
TEST(KorvelLeanWalk, WithRepAndEchLeanOutputShowsWhatThePassOutputShowsAtEveryWait)
{
    LeanWalk({"console, REP and ECH", KorvelRun::Line::kConsole, {1}, {true, true, true}});
    LeanWalk({"serial line, REP and ECH", KorvelRun::Line::kCom1, {2, 1}, {true, true, false}});
    LeanWalk({"console, REP only", KorvelRun::Line::kConsole, {1}, {true, false, true}});
}

// Beyond 80 columns and the screen's rows the terminal shows what the
// library's erases painted there; lean output paints the same, and again
// after the window is resized.
TEST(KorvelLeanWalk, InALargerWindowLeanOutputShowsWhatThePassOutputShowsThereToo)
{
    const plat::TermCaps wide{true, true, false};
    LeanWalk({"console, 80x25", KorvelRun::Line::kConsole, {1}, {false, false, true}, {80, 25}});
    LeanWalk({"serial line, 120x30", KorvelRun::Line::kCom1, {2, 1}, {}, {120, 30}});
    LeanWalk({"console, 200x60, REP and ECH", KorvelRun::Line::kConsole, {1}, wide, {200, 60}});
    LeanWalk({"console, resized", KorvelRun::Line::kConsole, {1}, {},
              {80, 24}, {{120, 30}, {80, 25}, {200, 60}, {81, 24}, {80, 24}, {132, 43}}});
    LeanWalk({"serial line, resized, REP and ECH", KorvelRun::Line::kCom1, {2, 1}, wide,
              {120, 30}, {{80, 25}, {100, 24}, {80, 24}, {200, 60}}});
}

}  // namespace
