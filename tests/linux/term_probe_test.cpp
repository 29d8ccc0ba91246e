// Asking a line's terminal what it does: which bytes are its answers and
// which are keys, when the probe is over, and what a set of answers decides.
#include "term_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"

namespace {

using plat::Decide;
using plat::ProbeAnswers;
using plat::ProbeReader;

// Bytes that come at a time after the request (ms).
struct Arrival {
    // Counted from the request, not absolute: the loop adds the reader's start of 1000, so 5 here
    // is fed as 1005.
    uint64_t at_ms;
    std::string bytes;
};

// One conversation with the terminal and what the reader must make of it. A null expectation means
// that answer must be missing, and keys holds every byte that must be handed on, in the order it
// came.
struct ReadCase {
    const char* what;
    std::vector<Arrival> arrivals;
    const char* after_rep;  // "row;col", or null for none
    const char* da;
    const char* corner;
    std::string keys;
    bool done_early;  // over before the wait
};

// Gives a report as "row;col", or "none" when there isn't one. The null expectations are turned
// into the same "none", so one string comparison covers both cases and a failure prints readably.
std::string Show(const std::optional<plat::CursorReport>& c)
{
    return c ? std::to_string(c->row) + ";" + std::to_string(c->col) : "none";
}

constexpr unsigned kWait = 300;
// The first two differ only in the column: Decide takes column 3 as a working REP and column 2 as
// none. kSize has the same form as a cursor report, so the reader has to tell the two apart by
// their order.
const std::string kRep = "\x1B[1;3R", kNoRep = "\x1B[1;2R", kVt100 = "\x1B[?1;2c", kVt220 = "\x1B[?62;22c",
                  kSize = "\x1B[24;80R";

TEST(ProbeReader, TakesOutTheAnswersAndHandsOnEverythingElseInOrder)
{
    using namespace std::string_literals;
    // The garbage strings carry the s suffix because they hold a zero byte, at which a plain
    // literal would end when made into a std::string.
    const std::vector<ReadCase> cases = {
        {"all three at once", {{2, kRep + kVt220 + kSize}}, "1;3", "62;22", "24;80", "", true},
        {"one by one", {{1, kNoRep}, {5, kVt100}, {9, kSize}}, "1;2", "1;2", "24;80", "", true},
        {"split across reads", {{1, "\x1B[1"}, {2, ";3R\x1B"}, {3, "[?6"}, {4, "4;1c\x1B[43;13"}, {5, "2R"}},
         "1;3", "64;1", "43;132", "", true},
        {"silent", {}, nullptr, nullptr, nullptr, "", false},
        {"DA1 only", {{3, kVt100}}, nullptr, "1;2", nullptr, "", false},
        {"keys before, between and after", {{1, "a" + kRep + "\x1B[B" + kVt220 + "b"}, {4, kSize + "c"}},
         "1;3", "62;22", "24;80", "a\x1B[Bbc", true},
        {"keys after the last answer, and an Escape still open", {{1, kRep + kVt220 + kSize + "x\x1B"}}, "1;3",
         "62;22", "24;80", "x\x1B", true},
        {"an answer cut off by the wait is dropped", {{1, kRep + kVt100 + "\x1B[24;"}}, "1;3", "1;2", nullptr, "",
         false},
        {"Escape and [ cut off by the wait are dropped too", {{1, "\x1B["}}, nullptr, nullptr, nullptr, "", false},
        {"a key that looks like no answer", {{1, "\x1B[1;5A\x1BOP\x1B[23~"}}, nullptr, nullptr, nullptr,
         "\x1B[1;5A\x1BOP\x1B[23~", false},
        {"garbage", {{1, "\xFF\x00\x1B\x1B[?x\x7F"s}}, nullptr, nullptr, nullptr, "\xFF\x00\x1B\x1B[?x\x7F"s, false},
        {"a cursor report of row 0 is no answer", {{1, "\x1B[0;3R"}}, nullptr, nullptr, nullptr, "\x1B[0;3R", false},
        {"a third cursor report is a key's sequence", {{1, kRep + kSize + "\x1B[5;5R"}}, "1;3", nullptr, "24;80",
         "\x1B[5;5R", false},
        {"DA1 without ? is no answer", {{1, "\x1B[1;2c"}}, nullptr, nullptr, nullptr, "\x1B[1;2c", false},
        {"a second DA1 is handed on", {{1, kVt100 + kVt220}}, nullptr, "1;2", nullptr, kVt220, false},
        {"a control byte inside an answer ends it", {{1, "\x1B[24\r;80R"}}, nullptr, nullptr, nullptr,
         "\x1B[24\r;80R", false},
        {"parameters longer than any answer's", {{1, "\x1B[" + std::string(60, '1') + "R"}}, nullptr, nullptr,
         nullptr, "\x1B[" + std::string(60, '1') + "R", false},
        {"late answers are no answers", {{kWait, kRep + kVt220 + kSize}}, nullptr, nullptr, nullptr, "", false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock starts at 1000 rather than 0, so the wait has to be measured from the start
        // and ends at 1300.
        ProbeReader r(1000, kWait);
        bool early = false;
        for (const Arrival& a : c.arrivals) {
            // Bytes that come once the probe is over are not fed to it. In the last case they
            // arrive at 1300, when Done is already true, so there are neither answers nor keys.
            if (r.Done(1000 + a.at_ms))
                break;
            for (char b : a.bytes)
                r.Feed(static_cast<uint8_t>(b), 1000 + a.at_ms);
            // Looked at after each arrival, and kept once true. The arrivals fed here all come
            // before 1300, so true can only mean that the answers were complete.
            early = early || r.Done(1000 + a.at_ms);
        }
        EXPECT_EQ(early, c.done_early);
        // With the wait over, the probe has to be done whatever did or didn't come.
        EXPECT_TRUE(r.Done(1000 + kWait));
        // Settles a sequence still open, so it has to come before the answers and keys are
        // compared. A cut-off "ESC [ 24 ;" is dropped, but an Escape that follows a complete set
        // is handed on as a key.
        r.Finish();
        const ProbeAnswers& got = r.answers();
        EXPECT_EQ(Show(got.after_rep), c.after_rep ? c.after_rep : "none");
        EXPECT_EQ(got.da.value_or("none"), c.da ? c.da : "none");
        EXPECT_EQ(Show(got.corner), c.corner ? c.corner : "none");
        // Both sides are escaped so that a mismatch in control bytes can be read in the failure
        // message.
        EXPECT_EQ(fake::Escaped(r.keys()), fake::Escaped(c.keys));
    }
}

TEST(ProbeReader, TheTimeTakenIsUntilTheLastAnswer)
{
    // The last answer comes at 512 and the start was 500, which gives the 12 ms expected below.
    // The two answers at 503 don't settle the time.
    ProbeReader r(500, kWait);
    for (char b : kRep + kVt100)
        r.Feed(static_cast<uint8_t>(b), 503);
    for (char b : "x" + kSize)
        r.Feed(static_cast<uint8_t>(b), 512);
    // Over at 512, long before the wait ends at 800, because the third answer is in; the x typed
    // before it doesn't get in the way.
    EXPECT_TRUE(r.Done(512));
    EXPECT_EQ(r.answered_ms(), 12u);
    // The edge of the wait with no answers at all: 799 is 299 ms after the start and still inside
    // it, 800 is exactly 300 ms and outside.
    EXPECT_FALSE(ProbeReader(500, kWait).Done(799));
    EXPECT_TRUE(ProbeReader(500, kWait).Done(800));
}

// An answer the wait cut off: its rest, when it comes soon after, is
// swallowed up to its final byte, and what follows is a key again.
TEST(ProbeReader, TheRestOfAnAnswerCutOffIsSwallowedNotTyped)
{
    // The bytes in cut reach the reader before Finish, those in rest go to the AnswerRest
    // afterwards, and typed is what must be left over as keys.
    struct Case {
        const char* what;
        std::string cut, rest;
        uint64_t rest_at_ms;
        std::string typed;
    };
    // In the first case the reader is left with "ESC [ ? 6". The rest "2;22c" is swallowed up to
    // its final c, and only the x counts as typed. The carriage return in the last case is not
    // swallowed, and it ends the swallowing for the bytes after it too.
    const std::vector<Case> cases = {
        {"cut in its parameters", kRep + "\x1B[?6", "2;22cx", 350, "x"},
        {"cut after ESC [", "\x1B[", "24;80R\x1B[Ax", 350, "\x1B[Ax"},
        {"cut after ESC", "\x1B", "[24;80Rx", 350, "x"},
        {"after ESC, no answer comes", "\x1B", "x", 350, "x"},
        {"a rest that comes too late is keys", "\x1B[?6", "2cx", 600, "2cx"},
        {"nothing cut off", kRep, "2cx", 350, "2cx"},
        {"a control byte ends the rest", "\x1B[24", "\r;80R", 350, "\r;80R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeReader r(0, kWait);
        for (char b : c.cut)
            r.Feed(static_cast<uint8_t>(b), 10);
        r.Finish();
        // Nothing may show up as a key here: the cut sequence is dropped, and a whole kRep is an
        // answer.
        EXPECT_EQ(r.keys(), "");
        // The limit is 600 with a start of 0, so a rest at 350 is still swallowed while one at 600
        // comes too late and is typed.
        plat::AnswerRest rest = r.Rest(2 * kWait);
        std::string typed;
        for (char b : c.rest)
            if (!rest.Swallows(static_cast<uint8_t>(b), c.rest_at_ms))
                typed += b;
        EXPECT_EQ(fake::Escaped(typed), fake::Escaped(c.typed));
        // Closed by the end in every case, whether by a final byte, a key, the time limit or
        // because nothing was cut off.
        EXPECT_FALSE(rest.open());
    }
}

// The terminal's raw answers, and the capabilities, size and log text that Decide must derive from
// them.
struct DecideCase {
    const char* what;
    std::string answers;
    bool rep, ech;
    int cols, rows;
    std::string text;
};

TEST(ProbeVerdict, OnlyAWholeSetOfAnswersChangesTheBaseline)
{
    // Reports give the row first and the size gives columns first, so "50;132" becomes 132x50. A
    // missing DA1 leaves REP off even though the REP test passed, but the size is still taken;
    // with no size report it stays 0 by 0.
    const std::vector<DecideCase> cases = {
        {"libvterm: REP, a VT100", kRep + kVt100 + kSize, true, false, 80, 24,
         "the terminal answered in 7 ms: REP, no ECH (DA1 ?1;2), 80x24"},
        {"xterm: REP, a VT420", kRep + "\x1B[?64;1;2;6;9;15;18;21;22c" + "\x1B[50;132R", true, true, 132, 50,
         "the terminal answered in 7 ms: REP, ECH (DA1 ?64;1;2;6;9;15;18;21;22), 132x50"},
        {"a VT220 without REP", kNoRep + kVt220 + kSize, false, true, 80, 24,
         "the terminal answered in 7 ms: no REP, ECH (DA1 ?62;22), 80x24"},
        {"a repeat too many is no REP", "\x1B[1;4R" + kVt220 + kSize, false, true, 80, 24,
         "the terminal answered in 7 ms: no REP, ECH (DA1 ?62;22), 80x24"},
        {"a VT102", kRep + "\x1B[?6c" + kSize, true, false, 80, 24,
         "the terminal answered in 7 ms: REP, no ECH (DA1 ?6), 80x24"},
        {"80 x 20", kRep + kVt220 + "\x1B[20;80R", true, true, 80, 20,
         "the terminal answered in 7 ms: REP, ECH (DA1 ?62;22), 80x20"},
        {"silent", "", false, false, 0, 0, "the terminal did not answer in 300 ms: no REP, no ECH"},
        {"DA1 only", kVt220, false, false, 0, 0, "the terminal answered only DA1 ?62;22 in 300 ms: no REP, no ECH"},
        {"no DA1", kRep + kSize, false, false, 80, 24,
         "the terminal answered only the REP test, its size, 80x24 in 300 ms: no REP, no ECH"},
    };
    for (const DecideCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeReader r(0, kWait);
        // All bytes come at 7 with a start of 0, hence the "7 ms" in the texts of the complete
        // sets.
        for (char b : c.answers)
            r.Feed(static_cast<uint8_t>(b), 7);
        r.Finish();
        // Only a complete set has a time of its own. Otherwise the whole wait was spent, and the
        // text says 300 ms even though some answers came at 7.
        const plat::ProbeVerdict v = Decide(r.answers(), r.answers().Complete() ? r.answered_ms() : kWait, kWait);
        EXPECT_EQ(v.caps.rep, c.rep);
        EXPECT_EQ(v.caps.ech, c.ech);
        EXPECT_EQ(v.cols, c.cols);
        EXPECT_EQ(v.rows, c.rows);
        EXPECT_EQ(v.text, c.text);
    }
}

}  // namespace
