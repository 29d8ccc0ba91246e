// Screen buffer: creation and its failures, the active screen, TextXY.
#include <algorithm>
#include <string>
#include <vector>

#include "core_test.h"
#include "screen_text.h"

namespace coretest {
namespace {

class ScreenTest : public CoreTest {};

using Rows = std::vector<std::string>;

// A cell is 16 bits, the attribute in the high byte and the character in the low one: 0x74B0 is
// character 0xB0 in attribute 0x74.
TEST_F(ScreenTest, NewScreenHoldsTheFillCellEverywhere)
{
    Screen* s = CreateScreen(0x74B0);
    ASSERT_NE(s, nullptr);
    // One block of 2000 cells at 2 bytes each, so index 1999 below is the last cell.
    EXPECT_EQ(TestHeap::requests, (std::vector<size_t>{4000}));
    EXPECT_EQ(malloctable[0], s);
    int other = 0;
    for (int i = 0; i < kScreenCells; ++i)
        other += s[i] != 0x74B0;
    EXPECT_EQ(other, 0);
    EXPECT_EQ(s[0], 0x74B0);
    EXPECT_EQ(s[1999], 0x74B0);
    EXPECT_TRUE(plat.console.empty());
    mfree(s);
}

TEST_F(ScreenTest, RefusedScreenPrintsItsMessageAndLeavesTheActiveScreen)
{
    Screen* desk = Desk(0x0720);
    SetActiveScreen(desk);
    TestHeap::RefuseAll();
    // The message waits for a key; this one answers it, and getch_calls below shows that just one
    // was read.
    plat.Key(' ');

    EXPECT_EQ(CreateScreen(0x74B0), nullptr);

    EXPECT_EQ(plat.lines, (std::vector<std::string>{"\r\nMalloc Failed ... CreateScreen()"}));
    EXPECT_EQ(plat.getch_calls, 1);
    EXPECT_EQ(GetActiveScreen(), desk);
    // Desk screens do not count as live blocks, so 0 means the refused request left nothing
    // behind.
    EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(ScreenTest, ScreenOnAFullTableShowsBothMessages)
{
    for (int i = 0; i < kMallocSlots; ++i)
        ASSERT_NE(mmalloc(4), nullptr);
    // Two messages, each waiting for its own key: the full table's first, then CreateScreen's.
    plat.Keys("ab");

    EXPECT_EQ(CreateScreen(0x74B0), nullptr);

    EXPECT_EQ(plat.lines,
              (std::vector<std::string>{support::kTableFull16, "\r\nMalloc Failed ... CreateScreen()"}));
    EXPECT_EQ(plat.getch_calls, 2);
    EXPECT_EQ(TestHeap::Live(), 16u);
}

TEST_F(ScreenTest, ActiveScreenIsWhatWasLastSet)
{
    EXPECT_EQ(GetActiveScreen(), nullptr);
    SetActiveScreen(nullptr);
    EXPECT_EQ(GetActiveScreen(), nullptr);
    Screen* a = Desk(0);
    Screen* b = Desk(0);
    SetActiveScreen(a);
    EXPECT_EQ(GetActiveScreen(), a);
    SetActiveScreen(b);
    EXPECT_EQ(GetActiveScreen(), b);
    SetActiveScreen(nullptr);
    EXPECT_EQ(GetActiveScreen(), nullptr);
    EXPECT_TRUE(TestHeap::requests.empty());
}

TEST_F(ScreenTest, TextStopsAtTheRightEdgeAndNeverWraps)
{
    Screen* s = Desk(0x0720);
    // Columns 75 to 79 take 01234; 56789 would run on into row 4, which must stay blank.
    TextXY(s, 75, 3, 0x1E, "0123456789");
    EXPECT_EQ(Text(s, 70, 3, 79, 4), (Rows{"     01234", "          "}));
    EXPECT_EQ(Attrs(s, 70, 3, 79, 4, {{0x07, '.'}, {0x1E, 'Y'}}), (Rows{".....YYYYY", ".........."}));
}

TEST_F(ScreenTest, TextReplacesBothBytesOfEachCell)
{
    Screen* s = Desk(0x74B0);
    TextXY(s, 0, 0, 0x1B, "Hi");
    EXPECT_EQ(s[0], 0x1B48);
    EXPECT_EQ(s[1], 0x1B69);
    EXPECT_EQ(s[2], 0x74B0);
}

TEST_F(ScreenTest, TextOnTheLastRowIsWrittenAndBelowItIsNot)
{
    Screen* s = Desk(0x0720);
    TextXY(s, 0, 24, 0x07, "last");
    EXPECT_EQ(Text(s, 0, 24, 5, 24), (Rows{"last  "}));

    Screen* before = Desk(0);
    std::copy(s, s + kScreenCells, before);
    // Row 25 would begin at cell 2000, just past the buffer, and column 80 of row 0 would be cell
    // 80, the start of row 1, unless each coordinate is checked by itself.
    TextXY(s, 0, 25, 0x07, "gone");
    TextXY(s, 80, 0, 0x07, "gone");
    TextXY(s, 0, 0, 0x07, "");
    TextXY(nullptr, 0, 0, 0x07, "gone");
    EXPECT_TRUE(std::equal(s, s + kScreenCells, before));
}

// Cells at negative coordinates are skipped like those beyond the edges; the
// part of the text that lies on the screen is written where it falls.
TEST_F(ScreenTest, TextAtNegativeCoordinatesWritesOnlyWhatLiesOnTheScreen)
{
    Screen* s = Desk(0x0720);
    // The letters a, b and c fall at columns -3 to -1. As a plain index, a would be cell 2 * 80 -
    // 3 = 157, column 77 of row 1, hence the check of that row's end.
    TextXY(s, -3, 2, 0x07, "abcdef");
    EXPECT_EQ(Text(s, 0, 2, 4, 2), (Rows{"def  "}));
    EXPECT_EQ(Text(s, 77, 1, 79, 1), (Rows{"   "})) << "nothing lands at the end of the row above";

    Screen* before = Desk(0);
    std::copy(s, s + kScreenCells, before);
    TextXY(s, 0, -1, 0x07, "gone");
    // The ends of the 16-bit range, where adding an offset or multiplying by the row width would
    // overflow 16 bits.
    TextXY(s, -32768, 0, 0x07, "gone");
    TextXY(s, 5, -32768, 0x07, "gone");
    TextXY(s, 32767, 32767, 0x07, "gone");
    EXPECT_TRUE(std::equal(s, s + kScreenCells, before));
}

}  // namespace
}  // namespace coretest
