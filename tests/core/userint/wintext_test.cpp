// Window text: WinPairXY and WinTextXY, clipped to the window's right edge
// and bottom row, and never outside the screen.
#include <string>
#include <vector>

#include "core_test.h"
#include "screen_text.h"

namespace coretest {
namespace {

using Rows = std::vector<std::string>;

// A single-line frame (10,5)-(20,9) in attribute 0x1F on the desktop.
class WinTextTest : public CoreTest {
protected:
    // The frame gives the tests fixed landmarks: relative (0,0) is its corner at (10,5), and
    // relative (1,1) is the first interior cell at (11,6).
    void SetUp() override
    {
        CoreTest::SetUp();
        desk = Desk(0x74B0);
        win = WinOpen(desk, 10, 5, 20, 9);
        ASSERT_NE(win, nullptr);
        WinClear(win, "", ' ', 0x1F, 1);
    }
    // This also runs when the assertion in SetUp fails; win is null then, which WinFastClose
    // ignores. The window goes before the base class undoes its own set-up.
    void TearDown() override
    {
        WinFastClose(win);
        CoreTest::TearDown();
    }
    std::vector<Cell> Copy() const { return std::vector<Cell>(desk, desk + kScreenCells); }

    Screen* desk = nullptr;
    Window* win = nullptr;
};

TEST_F(WinTextTest, TextStopsBeforeTheRightEdge)
{
    // The text starts in column 11 and the right edge is column 20, so nine of the sixteen
    // characters fit and the frame survives.
    WinPairXY(win, 1, 1, 0x4E, "0123456789ABCDEF");
    EXPECT_EQ(Text(desk, 9, 5, 21, 7), (Rows{"░┌─────────┐░", "░│012345678│░", "░│         │░"}));
    EXPECT_EQ(Attrs(desk, 9, 6, 21, 6, {{0x74, '.'}, {0x1F, 'w'}, {0x4E, 'Y'}}), (Rows{".wYYYYYYYYYw."}));
}

TEST_F(WinTextTest, TextThatJustFitsReachesTheColumnBeforeTheEdge)
{
    WinTextXY(win, 1, 1, "123456789");
    WinTextXY(win, 1, 2, "123456789X");
    EXPECT_EQ(Text(desk, 10, 6, 20, 7), (Rows{"│123456789│", "│123456789│"}));
}

TEST_F(WinTextTest, BottomRowIsWrittenAndNothingBelowIt)
{
    // Relative row 4 is the bottom row 9. It counts as writable, so the text replaces part of the
    // frame there, unlike at the right edge.
    WinPairXY(win, 1, 4, 0x1F, "bot");
    EXPECT_EQ(Text(desk, 10, 9, 20, 9), (Rows{"└bot──────┘"}));
    const auto before = Copy();
    WinPairXY(win, 1, 5, 0x1F, "gone");
    WinTextXY(win, 1, 5, "gone");
    EXPECT_EQ(Copy(), before);
}

TEST_F(WinTextTest, StartAtOrBeyondTheRightEdgeWritesNothing)
{
    const auto before = Copy();
    // Relative column 10 is the right edge itself, and 11 lies beyond it.
    WinPairXY(win, 10, 1, 0x1F, "gone");
    WinTextXY(win, 11, 1, "gone");
    WinPairXY(win, 1, 1, 0x1F, "");
    WinPairXY(nullptr, 1, 1, 0x1F, "gone");
    WinTextXY(nullptr, 1, 1, "gone");
    EXPECT_EQ(Copy(), before);
    // Column 19 is the last writable one, so 'a' is stored and 'b' would fall on the edge.
    WinPairXY(win, 9, 1, 0x1F, "ab");
    EXPECT_EQ(Text(desk, 18, 6, 20, 6), (Rows{" a│"}));
}

TEST_F(WinTextTest, TextKeepsTheInteriorAttributeAndPairSetsItsOwn)
{
    WinClear(win, "", ' ', 0x1B, 1);
    // WinTextXY has no attribute parameter; it replaces the character and keeps the cell's high
    // byte.
    WinTextXY(win, 1, 1, "keep");
    WinPairXY(win, 1, 2, 0x4E, "own");
    EXPECT_EQ(Text(desk, 11, 6, 15, 7), (Rows{"keep ", "own  "}));
    EXPECT_EQ(Attrs(desk, 11, 6, 15, 7, {{0x1B, 'w'}, {0x4E, 'Y'}}), (Rows{"wwwww", "YYYww"}));
    EXPECT_TRUE(plat.console.empty());
}

TEST_F(WinTextTest, StatusLineTakesTextFromColumnZeroUpToColumn78)
{
    Window* status = WinOpen(desk, 0, 23, 79, 23);
    ASSERT_NE(status, nullptr);
    WinClear(status, "", ' ', 0x46, 0);
    // The right edge stays reserved even without a frame: 79 characters fill columns 0 to 78, and
    // column 79 keeps the blank in 0x46.
    WinPairXY(status, 0, 0, 0x4E, std::string(100, '#').c_str());
    EXPECT_EQ(Text(desk, 0, 23, 79, 23), (Rows{std::string(79, '#') + " "}));
    EXPECT_EQ(desk[23 * 80 + 79], 0x4620);
    WinFastClose(status);
}

// Relative positions left of or above the window are written where they fall
// on the screen; cells beyond the screen's edges are skipped.
TEST_F(WinTextTest, NegativePositionsStayOnTheScreen)
{
    // Relative (-3,-2) is screen cell (7,3), outside the window but on the screen, so it is
    // written.
    WinPairXY(win, -3, -2, 0x2E, "up");
    EXPECT_EQ(Text(desk, 6, 3, 9, 3), (Rows{"░up░"}));

    Window* corner = WinOpen(desk, 0, 0, 10, 4);
    ASSERT_NE(corner, nullptr);
    WinClear(corner, "", ' ', 0x1F, 0);
    // The window starts at column 0, so 'a' and 'b' fall on columns -2 and -1 and are skipped.
    WinTextXY(corner, -2, 1, "abcdef");
    EXPECT_EQ(Text(desk, 0, 1, 5, 1), (Rows{"cdef  "}));

    const auto before = Copy();
    WinPairXY(corner, 1, -1, 0x1F, "gone");
    WinTextXY(corner, -32768, 2, "gone");
    WinPairXY(corner, 1, -32768, 0x1F, "gone");
    EXPECT_EQ(Copy(), before);
    WinFastClose(corner);
}

TEST_F(WinTextTest, WindowAtTheBottomRightCornerNeverWritesPastTheScreen)
{
    Window* w = WinOpen(desk, 70, 20, 79, 24);
    ASSERT_NE(w, nullptr);
    WinClear(w, "", ' ', 0x1F, 1);
    const auto before = Copy();
    // Relative row 5 is screen row 25, just below the last one.
    WinPairXY(w, 5, 5, 0x1F, "gone");
    WinTextXY(w, 5, 32767, "gone");
    EXPECT_EQ(Copy(), before);
    // Columns 71 to 78 take eight characters, and both corners of the frame remain.
    WinPairXY(w, 1, 4, 0x1F, std::string(40, '=').c_str());
    EXPECT_EQ(Text(desk, 70, 24, 79, 24), (Rows{"└========┘"}));
    WinFastClose(w);
}

}  // namespace
}  // namespace coretest
