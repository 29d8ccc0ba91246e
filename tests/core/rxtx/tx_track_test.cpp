// Following the bytes sent: where they leave the cursor and the pen, what is
// given up as unknown, and that the restore text brings a state back.
#include <gtest/gtest.h>

#include <string>

#include "tx_track.h"

namespace {

using tx::TxPen;
using tx::TxState;
using tx::TxTracker;

// Feeds a fresh tracker one byte at a time and returns where it ends. The loop variable is
// unsigned, so a byte such as 0xB0 arrives as 176 and not as a negative char.
TxState Follow(const std::string& bytes)
{
    TxTracker t;
    for (unsigned char b : bytes)
        t.Byte(b);
    return t.State();
}

// Only the known flag of this pen matters: the table test skips flags and colours when it is
// false.
constexpr TxPen kUnknownPen{};
constexpr TxPen kPlain{true, 0, TxPen::kDefault, TxPen::kDefault};

struct Case {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string bytes;
    // Zero is free to mean unknown because terminal rows and columns count from 1.
    int row, col;  // 0: unknown
    TxPen pen;
};

class TxTrackTest : public ::testing::TestWithParam<Case> {};

TEST_P(TxTrackTest, FollowsWhatTheBytesDo)
{
    const Case& c = GetParam();
    const TxState s = Follow(c.bytes);
    // A whole text at once follows as its bytes one by one.
    TxTracker whole;
    // Text is handed a C string, so a case with a zero byte in it would be cut short here but not
    // in Follow.
    whole.Text(c.bytes.c_str());
    EXPECT_EQ(whole.State(), s);
    // Row and column are folded to 0 when the position is unknown, so leftover numbers in the
    // state cannot fail a case.
    EXPECT_EQ(s.PositionKnown() ? s.row : 0, c.row);
    EXPECT_EQ(s.PositionKnown() ? s.col : 0, c.col);
    EXPECT_EQ(s.pen.known, c.pen.known);
    if (c.pen.known) {
        EXPECT_EQ(s.pen.flags, c.pen.flags);
        EXPECT_EQ(s.pen.fg, c.pen.fg);
        EXPECT_EQ(s.pen.bg, c.pen.bg);
    }
}

// Row 5, column 11 is the start of many cases. The tab case goes from 11 to the next stop, 17. The
// relative moves give row 5-3+1 = 3 and column 11+2-1 = 12. A carriage return inside a sequence
// acts at once, so column 1 plus 2 gives 3.
const std::string kAt = "\x1B[5;11H";

INSTANTIATE_TEST_SUITE_P(
    Table, TxTrackTest,
    ::testing::Values(
        Case{"nothing_sent", "", 0, 0, kUnknownPen},
        Case{"position", kAt, 5, 11, kUnknownPen},
        Case{"home", "\x1B[H", 1, 1, kUnknownPen},
        Case{"echo_advances", kAt + "abc\xB0", 5, 15, kUnknownPen},
        Case{"rub_out", kAt + "ab\b \b", 5, 12, kUnknownPen},
        Case{"backspace_stops_at_the_margin", "\x1B[2;1H\b\b", 2, 1, kUnknownPen},
        Case{"carriage_return", kAt + "\r", 5, 1, kUnknownPen},
        Case{"line_feed_may_scroll", kAt + "\n", 0, 0, kUnknownPen},
        Case{"other_control_byte", kAt + "\x01", 0, 0, kUnknownPen},
        Case{"bell_and_shifts", kAt + "\a\x0E\x0F", 5, 11, kUnknownPen},
        Case{"tab", kAt + "\t", 5, 17, kUnknownPen},
        Case{"erases_and_modes_stay", kAt + "\x1B[2J\x1B[K\x1B[?25l\x1B[?25h", 5, 11, kUnknownPen},
        Case{"relative_moves", kAt + "\x1B[3A\x1B[2C\x1B[B\x1B[D", 3, 12, kUnknownPen},
        Case{"charset_designation", kAt + "\x1B(0q\x1B(B", 5, 12, kUnknownPen},
        Case{"scroll_region_forgets", kAt + "\x1B[5;6r", 0, 0, kUnknownPen},
        Case{"saved_and_restored", "\x1B[2;3H\x1B" "7" + kAt + "\x1B" "8", 2, 3, kUnknownPen},
        Case{"restored_unknown", "\x1B" "7" + kAt + "\x1B" "8", 0, 0, kUnknownPen},
        Case{"control_inside_a_sequence", kAt + "\x1B[\r2C", 5, 3, kUnknownPen},
        Case{"reset", "\x1B[m", 0, 0, kPlain},
        Case{"reverse_bold", "\x1B[m\x1B[7m\x1B[1m", 0, 0, TxPen{true, TxPen::kReverse | TxPen::kBold, -1, -1}},
        Case{"colours", "\x1B[m\x1B[37m\x1B[44m", 0, 0, TxPen{true, 0, 7, 4}},
        Case{"one_sequence", "\x1B[0;1;33;44m", 0, 0, TxPen{true, TxPen::kBold, 3, 4}},
        Case{"attributes_off", "\x1B[0;1;4;5;7;31;41m\x1B[22;24;25;27;39;49m", 0, 0, kPlain},
        Case{"before_a_reset_unknown", "\x1B[1m", 0, 0, kUnknownPen},
        Case{"a_look_not_followed", "\x1B[m\x1B[38;5;200m", 0, 0, kUnknownPen},
        Case{"full_reset", kAt + "\x1B[7m\x1B" "c", 1, 1, kPlain}),
    [](const auto& info) { return std::string(info.param.name); });

// From every state of the table to every other known one: the restore text
// brings it back exactly, and nothing is written for a state unchanged.
TEST(TxTrackRestore, TakesTheTerminalBackToTheStateItWasIn)
{
    // Histories with different parts known: nothing, the pen alone, both, the pen alone again
    // because a line feed gives up the position, and both once more, ending at column 12 after the
    // rub-out.
    const std::string starts[] = {"",
                                  "\x1B[m",
                                  "\x1B[24;1H\x1B[m\x1B[7m",
                                  "\x1B[1;70H\x1B[m\x1B[30m\x1B[47m\x1B[1mtick\r\n",
                                  "\x1B[6;11H\x1B[0;1;4;5;36;41mab\b \b"};
    for (const std::string& a : starts)
        for (const std::string& b : starts) {
            TxTracker t;
            for (unsigned char ch : a)
                t.Byte(ch);
            const TxState was = t.State();
            char same[TxTracker::kRestoreMax];
            // Restore returns the end of what it wrote, so getting the start back means an empty
            // text.
            EXPECT_EQ(t.Restore(was, same), same) << "from and to " << a;
            for (unsigned char ch : b)
                t.Byte(ch);
            char back[TxTracker::kRestoreMax];
            t.Restore(was, back);
            // The tracker itself follows the restore text, which must therefore end in a zero
            // byte.
            for (const char* p = back; *p != '\0'; ++p)
                t.Byte(static_cast<uint8_t>(*p));
            const TxState now = t.State();
            SCOPED_TRACE("from " + b + " back to " + a + " with " + back);
            // A part that was unknown has no value to return to, so it is not compared.
            if (was.PositionKnown()) {
                EXPECT_EQ(now.row, was.row);
                EXPECT_EQ(now.col, was.col);
            }
            if (was.pen.known) {
                EXPECT_EQ(now.pen, was.pen);
            }
        }
}

TEST(TxTrackRestore, TheLongestRestoreFits)
{
    TxTracker t;
    for (unsigned char ch : std::string("\x1B[9999;9999H\x1B[0;1;4;5;7;37;47m"))
        t.Byte(ch);
    const TxState was = t.State();
    // Going home with a plain pen makes position, attributes and both colours differ, which forces
    // each of them into the restore text.
    for (unsigned char ch : std::string("\x1B[H\x1B[m"))
        t.Byte(ch);
    char back[TxTracker::kRestoreMax];
    const char* end = t.Restore(was, back);
    EXPECT_EQ(std::string(back), "\x1B[9999;9999H\x1B[m\x1B[7m\x1B[37m\x1B[47m\x1B[4m\x1B[5m\x1B[1m");
    // The text above is 41 bytes long; the strict comparison keeps room for its ending zero.
    EXPECT_LT(end - back, TxTracker::kRestoreMax);
}

}  // namespace
