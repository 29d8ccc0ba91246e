// Window lifecycle and transmission: opening and its refusals and failures,
// closing with and without restoring, sending a window or one of its lines.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "core_test.h"
#include "screen_text.h"

namespace coretest {
namespace {

using Rows = std::vector<std::string>;

// Opens, draws, closes and transmits windows over a screen buffer, then checks what each call left
// behind: the buffer's cells, the console bytes, the heap's log of requests and the slots of the
// allocation table. Lettered and Copy serve the save and restore checks: one makes a misplaced
// column visible, the other takes a snapshot to compare after a close. Tests that open a window
// successfully also close it, since its record and save area stay allocated until then.
class WindowTest : public CoreTest {
protected:
    // Each cell shows its column as a letter, so that sent text tells where
    // it came from.
    Screen* Lettered()
    {
        Screen* s = Desk(0x0720);
        // Column 10 gives 'k', so its cell is 0x076B, and column 26 starts at 'a' again. All rows
        // come out alike, so a test that must tell rows apart has to plant a cell of its own.
        for (int r = 0; r < kScreenRows; ++r)
            for (int c = 0; c < kScreenCols; ++c)
                s[r * 80 + c] = static_cast<Cell>(0x0700 | ('a' + c % 26));
        return s;
    }
    std::vector<Cell> Copy(const Screen* s) const { return std::vector<Cell>(s, s + kScreenCells); }
};

// --- WinOpen ----------------------------------------------------------------

struct Rect {
    int16_t left, top, right, bottom;
    // GoogleTest finds this by argument lookup and uses it to print the parameter, which would
    // otherwise appear as raw bytes.
    friend void PrintTo(const Rect& r, std::ostream* os)
    {
        *os << r.left << "_" << r.top << "_" << r.right << "_" << r.bottom;
    }
};

class RefusedRectTest : public WindowTest, public ::testing::WithParamInterface<Rect> {};

TEST_P(RefusedRectTest, IsRefusedSilentlyWithoutAllocating)
{
    const Rect& r = GetParam();
    Screen* s = Desk(0x74B0);
    EXPECT_EQ(WinOpen(s, r.left, r.top, r.right, r.bottom), nullptr);
    // Silence sets a bad rectangle apart from a failed allocation, which prints a message and
    // waits for a key.
    EXPECT_TRUE(plat.lines.empty());
    EXPECT_TRUE(TestHeap::requests.empty());
    EXPECT_EQ(LiveBlocks(), 0);
}

// These lie wholly on the screen, so only their shape can get them refused. Left must be strictly
// less than right, while top may equal bottom.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RefusedRectTest,
    ::testing::Values(Rect{10, 5, 10, 8},   // one column
                      Rect{10, 5, 9, 8},    // right of left
                      Rect{0, 6, 79, 5}));  // bottom above top

// Columns run from 0 to 79 and rows from 0 to 24, so 80 and 25 are the first values past the edge.
// The widest case spans 65536 columns, which a 16-bit width would wrap to 0.
INSTANTIATE_TEST_SUITE_P(
    OffTheScreen, RefusedRectTest,
    ::testing::Values(Rect{-1, 0, 10, 5}, Rect{0, -1, 10, 5}, Rect{70, 0, 80, 5}, Rect{0, 20, 10, 25},
                      Rect{79, 24, 80, 24}, Rect{100, 30, 120, 40}, Rect{-32768, -32768, 32767, 32767},
                      Rect{-20, -5, -10, -1}));

TEST_F(WindowTest, NullScreenIsRefusedSilentlyWithoutAllocating)
{
    EXPECT_EQ(WinOpen(nullptr, 0, 0, 10, 5), nullptr);
    EXPECT_TRUE(plat.lines.empty());
    EXPECT_TRUE(TestHeap::requests.empty());
}

TEST_F(WindowTest, OpenRecordsTheRectangleAndSavesTheCoveredCells)
{
    Screen* s = Lettered();
    // A unique cell in the middle row shows that rows are saved in order: row 6, column 11 must
    // land at index (6 - 5) * 4 + (11 - 10) = 5 of the save area.
    s[6 * 80 + 11] = 0x1E58;
    const auto before = Copy(s);

    Window* w = WinOpen(s, 10, 5, 13, 7);

    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->left, 10);
    EXPECT_EQ(w->top, 5);
    EXPECT_EQ(w->right, 13);
    EXPECT_EQ(w->bottom, 7);
    EXPECT_EQ(w->screen, s);
    EXPECT_EQ(w->reserved, nullptr);
    // The record is requested first, then the save area: 4 columns of 2-byte cells over 3 rows, 24
    // bytes. The failure tests below depend on this order.
    EXPECT_EQ(TestHeap::requests, (std::vector<size_t>{sizeof(Window), 4 * 2 * 3}));
    EXPECT_EQ(malloctable[0], w);
    EXPECT_EQ(malloctable[1], w->save);
    // The save area is packed at the window's own width, without the screen's stride of 80 cells.
    const std::vector<Cell> saved(w->save, w->save + 12);
    EXPECT_EQ(saved, (std::vector<Cell>{0x076B, 0x076C, 0x076D, 0x076E,
                                        0x076B, 0x1E58, 0x076D, 0x076E,
                                        0x076B, 0x076C, 0x076D, 0x076E}));
    EXPECT_EQ(Copy(s), before) << "opening only reads the screen";
    EXPECT_TRUE(plat.console.empty());
    WinFastClose(w);
}

TEST_F(WindowTest, OneRowWindowIsAccepted)
{
    Screen* s = Lettered();
    Window* w = WinOpen(s, 0, 23, 79, 23);
    ASSERT_NE(w, nullptr);
    // 80 columns * 1 row * 2 bytes. Both edge columns are included, so the width is right - left +
    // 1.
    EXPECT_EQ(TestHeap::requests, (std::vector<size_t>{sizeof(Window), 160}));
    EXPECT_TRUE(std::equal(w->save, w->save + 80, s + 23 * 80));
    WinFastClose(w);
}

TEST_F(WindowTest, WholeScreenWindowSavesAllCells)
{
    Screen* s = Lettered();
    Window* w = WinOpen(s, 0, 0, 79, 24);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(TestHeap::requests.back(), 4000u);
    EXPECT_TRUE(std::equal(w->save, w->save + kScreenCells, s));
    WinFastClose(w);
}

TEST_F(WindowTest, RefusedRecordPrintsItsMessageAndAllocatesNothing)
{
    Screen* s = Desk(0x74B0);
    TestHeap::RefuseRequest(1);
    // The failure message waits for a key, so one must be queued for each message expected.
    plat.Key(' ');
    EXPECT_EQ(WinOpen(s, 10, 5, 30, 9), nullptr);
    EXPECT_EQ(plat.lines, (std::vector<std::string>{"\r\nMalloc Failed ... WinOpen(open win)"}));
    EXPECT_EQ(plat.getch_calls, 1);
    EXPECT_EQ(TestHeap::requests.size(), 1u);
    EXPECT_EQ(TestHeap::Live(), 0u);
    EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(WindowTest, RefusedSaveAreaReleasesTheRecordAgain)
{
    Screen* s = Desk(0x74B0);
    // An unrelated block taken first shows that the clean-up releases only what WinOpen itself
    // took.
    void* other = mmalloc(10);
    const auto table = Table();
    // The count starts at this call, so the earlier mmalloc is not included: request 1 is the
    // record and request 2 the save area.
    TestHeap::RefuseRequest(2);
    plat.Key(' ');

    EXPECT_EQ(WinOpen(s, 10, 5, 30, 9), nullptr);

    EXPECT_EQ(plat.lines, (std::vector<std::string>{"\r\nMalloc Failed ... WinOpen(save screen)"}));
    EXPECT_EQ(plat.getch_calls, 1);
    // Refused requests are logged too. The last is 30 - 10 + 1 = 21 columns by 9 - 5 + 1 = 5 rows
    // of 2-byte cells, 210 bytes.
    EXPECT_EQ(TestHeap::requests, (std::vector<size_t>{10, sizeof(Window), 21 * 2 * 5}));
    EXPECT_EQ(TestHeap::released.size(), 1u);
    EXPECT_EQ(TestHeap::Live(), 1u);
    EXPECT_TRUE(TestHeap::IsLive(other));
    EXPECT_EQ(Table(), table);
}

TEST_F(WindowTest, FullTableRefusesTheRecordWithTwoMessages)
{
    Screen* s = Desk(0x74B0);
    for (int i = 0; i < 16; ++i)
        ASSERT_NE(mmalloc(4), nullptr);
    // One key for the allocator's own message about the full table and one for WinOpen's.
    plat.Keys("12");

    EXPECT_EQ(WinOpen(s, 10, 5, 30, 9), nullptr);

    EXPECT_EQ(plat.lines, (std::vector<std::string>{support::kTableFull16,
                                                     "\r\nMalloc Failed ... WinOpen(open win)"}));
    EXPECT_EQ(plat.getch_calls, 2);
    EXPECT_EQ(TestHeap::Live(), 16u);
    EXPECT_EQ(LiveBlocks(), 16);
}

// Two blocks a window: a table of 16 holds eight windows, one of 40 twenty,
// each closed in turn putting back what it covered.
TEST_F(WindowTest, TwentyWindowsOpenWithALargerTable)
{
    Screen* s = Desk(0x74B0);
    const std::vector<Cell> before(s, s + kScreenCells);
    ASSERT_EQ(mMallocSlots(40), 0);
    mMallocInit();
    std::vector<Window*> open;
    for (int16_t i = 0; i < 20; ++i) {
        // Each window is shifted by one row and column and so overlaps the one before; the last
        // reaches column 49 and row 23, still on the screen.
        open.push_back(WinOpen(s, i, i, static_cast<int16_t>(i + 30), static_cast<int16_t>(i + 4)));
        ASSERT_NE(open.back(), nullptr) << "window " << i;
        WinClear(open.back(), "", '*', 0x17, 1);
    }
    EXPECT_EQ(LiveBlocks(), 16) << "the first 16 slots";
    EXPECT_TRUE(plat.lines.empty());
    // Newest first, because each save area holds cells painted by the windows opened before it.
    for (auto w = open.rbegin(); w != open.rend(); ++w)
        WinClose(*w);
    EXPECT_EQ(std::vector<Cell>(s, s + kScreenCells), before);
    EXPECT_EQ(TestHeap::Live(), 1u) << "the table's own slots past the 16th";
    EXPECT_EQ(mMallocSlots(kMallocSlots), 0);
    EXPECT_EQ(TestHeap::Live(), 0u);
}

TEST_F(WindowTest, RecordAsSixteenthBlockFailsOnTheSaveAreaAndLeavesFifteenLive)
{
    Screen* s = Desk(0x74B0);
    // Fifteen blocks leave one free slot: the record takes it and the save area finds none.
    for (int i = 0; i < 15; ++i)
        ASSERT_NE(mmalloc(4), nullptr);
    const auto table = Table();
    plat.Keys("12");

    EXPECT_EQ(WinOpen(s, 10, 5, 30, 9), nullptr);

    EXPECT_EQ(plat.lines, (std::vector<std::string>{support::kTableFull16,
                                                     "\r\nMalloc Failed ... WinOpen(save screen)"}));
    EXPECT_EQ(plat.getch_calls, 2);
    EXPECT_EQ(TestHeap::Live(), 15u);
    EXPECT_EQ(LiveBlocks(), 15);
    EXPECT_EQ(Table(), table);
    EXPECT_EQ(TestHeap::released.size(), 2u) << "the refused save area and the record";
}

// --- WinClose, WinFastClose -------------------------------------------------

TEST_F(WindowTest, CloseRestoresTheScreenSendsTheRectangleAndReleasesBoth)
{
    Screen* s = Lettered();
    const auto before = Copy(s);
    Window* w = WinOpen(s, 2, 1, 4, 2);
    ASSERT_NE(w, nullptr);
    WinClear(w, "", ' ', 0x1F, 1);
    WinPairXY(w, 1, 1, 0x4E, "!");

    WinClose(w);

    EXPECT_EQ(Copy(s), before);
    // Cursor positions count from 1, so row 1, column 2 is sent as 2;3. The reset appears once
    // because the attribute does not change between the rows. Nothing comes before it, as WinClear
    // and WinPairXY only write to the buffer.
    EXPECT_BYTES(plat.console, "\x1B[2;3H" "\x1B[m" "cde" "\x1B[3;3H" "cde");
    EXPECT_EQ(TestHeap::Live(), 0u);
    EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(WindowTest, FastCloseLeavesTheWindowOnTheScreenAndSendsNothing)
{
    Screen* s = Lettered();
    Window* w = WinOpen(s, 2, 1, 5, 2);
    ASSERT_NE(w, nullptr);
    WinClear(w, "", '.', 0x1F, 2);

    WinFastClose(w);

    // The area read is one cell larger than the window on every side, so a frame drawn outside its
    // rectangle would show.
    EXPECT_EQ(Text(s, 1, 0, 6, 3), (Rows{"bcdefg", "b╔══╗g", "b╚══╝g", "bcdefg"}));
    EXPECT_TRUE(plat.console.empty());
    EXPECT_EQ(TestHeap::Live(), 0u);
    EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(WindowTest, NestedWindowsClosedInReverseOrderRestoreTheScreen)
{
    Screen* s = Lettered();
    const auto before = Copy(s);
    Window* a = WinOpen(s, 0, 0, 9, 4);
    WinClear(a, "A", ' ', 0x1F, 1);
    const auto with_a = Copy(s);
    // The two overlap in columns 5 to 9 of rows 2 to 4, so b saves part of a. Closing a first
    // would let b put those cells of a back on the screen afterwards.
    Window* b = WinOpen(s, 5, 2, 14, 6);
    WinClear(b, "B", ' ', 0x2F, 6);

    WinClose(b);
    EXPECT_EQ(Copy(s), with_a);
    WinClose(a);
    EXPECT_EQ(Copy(s), before);
    EXPECT_EQ(TestHeap::Live(), 0u);
}

TEST_F(WindowTest, NullWindowIsIgnored)
{
    WinClose(nullptr);
    WinFastClose(nullptr);
    WinTx(nullptr);
    WinTxLine(nullptr, 0);
    EXPECT_TRUE(plat.console.empty());
    EXPECT_TRUE(TestHeap::released.empty());
    EXPECT_TRUE(plat.lines.empty());
}

// --- WinTx, WinTxLine -------------------------------------------------------

// (2,1)-(6,3), style 5, attribute 0x1B on the desktop: the frame is
// columns 2 to 5 of rows 1 and 2, the shadow column 6 and row 3.
class ShadowedWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        desk = Desk(0x74B0);
        win = WinOpen(desk, 2, 1, 6, 3);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use win
        // without checking it.
        ASSERT_NE(win, nullptr);
        WinClear(win, "", ' ', 0x1B, 5);
    }
    Screen* desk = nullptr;
    Window* win = nullptr;
};

TEST_F(ShadowedWindowTest, ColourEndsWithTheWindowColours)
{
    Colormode = 1;
    WinTx(win);
    // Attribute 0x1B splits into background 1, sent as 41, and foreground 11, sent as 33 plus bold
    // for the bright bit; the desktop's 0x74 gives 34 and 47. The shadow keeps the character
    // beneath and changes only its colours to 37 on 40. It starts one row down and one column in,
    // so the top right and bottom left cells still show the desktop.
    EXPECT_BYTES(plat.console,
                 "\x1B[2;3H" "\x1B[m\x1B[33m\x1B[41m\x1B[1m" "\xDA\xC4\xC4\xBF" "\x1B[m\x1B[34m\x1B[47m" "\xB0"
                 "\x1B[3;3H" "\x1B[m\x1B[33m\x1B[41m\x1B[1m" "\xC0\xC4\xC4\xD9" "\x1B[m\x1B[37m\x1B[40m" "\xB0"
                 "\x1B[4;3H" "\x1B[m\x1B[34m\x1B[47m" "\xB0" "\x1B[m\x1B[37m\x1B[40m" "\xB0\xB0\xB0\xB0"
                 "\x1B[33m\x1B[41m");
    WinFastClose(win);
}

TEST_F(ShadowedWindowTest, BlackAndWhiteEndsWithTheRectangle)
{
    WinTx(win);
    // With Colormode at 0 only the reset and bold are sent. A change of attribute still sends a
    // reset, even between desktop and shadow, which then look the same.
    EXPECT_BYTES(plat.console,
                 "\x1B[2;3H" "\x1B[m\x1B[1m" "\xDA\xC4\xC4\xBF" "\x1B[m" "\xB0"
                 "\x1B[3;3H" "\x1B[m\x1B[1m" "\xC0\xC4\xC4\xD9" "\x1B[m" "\xB0"
                 "\x1B[4;3H" "\x1B[m" "\xB0" "\x1B[m" "\xB0\xB0\xB0\xB0");
    WinFastClose(win);
}

TEST_F(ShadowedWindowTest, CloseSendsTheRestoredCellsAndTheWindowColours)
{
    Colormode = 1;
    WinClose(win);
    // All 15 restored cells share one attribute, so its colours are sent only before the first
    // row.
    EXPECT_BYTES(plat.console, "\x1B[2;3H" "\x1B[m\x1B[34m\x1B[47m" "\xB0\xB0\xB0\xB0\xB0"
                               "\x1B[3;3H" "\xB0\xB0\xB0\xB0\xB0"
                               "\x1B[4;3H" "\xB0\xB0\xB0\xB0\xB0"
                               "\x1B[33m\x1B[41m");
}

TEST_F(WindowTest, LineSendsTheInteriorOfOneRowOnly)
{
    Screen* s = Lettered();
    Window* w = WinOpen(s, 10, 5, 30, 9);
    ASSERT_NE(w, nullptr);
    w->style = 4;  // a shadow bit changes nothing for a line
    Colormode = 1;

    WinTxLine(w, 0);
    // Line n is screen row top + 1 + n, so this is row 9, the window's bottom row: a line is not
    // held to the interior's height.
    WinTxLine(w, 3);

    // Columns 11 to 29, the 19 cells between the side borders, run from 'l' through 'z' to 'd'.
    // Each call sends its attribute afresh, and no window colours follow as they do after WinTx.
    EXPECT_BYTES(plat.console, "\x1B[7;12H" "\x1B[m\x1B[37m\x1B[40m" "lmnopqrstuvwxyzabcd"
                               "\x1B[10;12H" "\x1B[m\x1B[37m\x1B[40m" "lmnopqrstuvwxyzabcd");
    WinFastClose(w);
}

TEST_F(WindowTest, LineOutsideTheScreenSendsNothing)
{
    Screen* s = Lettered();
    Window* w = WinOpen(s, 0, 20, 10, 24);
    ASSERT_NE(w, nullptr);
    WinTxLine(w, 4);      // row 25
    WinTxLine(w, -30);    // above row 0
    // 20 + 1 + 32767 is more than 16 bits can hold, so this also covers a row number that would
    // wrap.
    WinTxLine(w, 32767);  // far below
    EXPECT_TRUE(plat.console.empty());
    WinFastClose(w);
}

}  // namespace
}  // namespace coretest
