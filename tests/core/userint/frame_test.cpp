// Window frames: borders, titles, fills and shadows as painted into the
// screen.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core_test.h"
#include "screen_text.h"

namespace coretest {
namespace {

using Rows = std::vector<std::string>;

// The middle piece is a string and not a char, because a box glyph takes several bytes in UTF-8.
std::string Row(const char* first, const char* mid, int n, const char* last)
{
    std::string s = first;
    for (int i = 0; i < n; ++i)
        s += mid;
    return s + last;
}

// Gives each test a desktop of shade characters in attribute 0x74 and keeps the windows opened
// through Open, so that they are closed newest first before the base class tears down.
class FrameTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        desk = Desk(0x74B0);
    }
    Window* Open(int16_t l, int16_t t, int16_t r, int16_t b)
    {
        Window* w = WinOpen(desk, l, t, r, b);
        // An EXPECT, since gtest's fatal ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_NE(w, nullptr);
        windows.push_back(w);
        return w;
    }
    void TearDown() override
    {
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            WinFastClose(*it);
        CoreTest::TearDown();
    }
    // A snapshot by value, which later painting does not touch.
    std::vector<Cell> Copy() const { return std::vector<Cell>(desk, desk + kScreenCells); }

    // True when no Cell outside the rectangle differs from `before`.
    bool OnlyInside(const std::vector<Cell>& before, int l, int t, int r, int b) const
    {
        // Looks only at cells outside the rectangle; what happens inside it does not matter to the
        // result.
        for (int row = 0; row < kScreenRows; ++row)
            for (int col = 0; col < kScreenCols; ++col)
                if ((col < l || col > r || row < t || row > b) && desk[row * 80 + col] != before[static_cast<size_t>(row * 80 + col)])
                    return false;
        return true;
    }

    Screen* desk = nullptr;
    std::vector<Window*> windows;
};

TEST_F(FrameTest, SingleFrameWithShadowOverTheDesktop)
{
    Window* w = Open(10, 5, 30, 9);
    // Style 5 is the single border (1) plus the shadow (4). The shadow takes the window's last
    // column and row, so the frame spans only columns 10 to 29 and rows 5 to 8.
    WinClear(w, "", ' ', 0x1F, 5);
    EXPECT_EQ(Text(desk, 9, 4, 31, 10), (Rows{
        "░░░░░░░░░░░░░░░░░░░░░░░",
        "░┌──────────────────┐░░",
        "░│                  │░░",
        "░│                  │░░",
        "░└──────────────────┘░░",
        "░░░░░░░░░░░░░░░░░░░░░░░",
        "░░░░░░░░░░░░░░░░░░░░░░░",
    }));
    // The shadow is visible only in the attributes. It starts one row below the top and one column
    // in from the left.
    EXPECT_EQ(Attrs(desk, 9, 4, 31, 10, {{0x74, '.'}, {0x1F, 'W'}, {0x07, 's'}}), (Rows{
        ".......................",
        ".WWWWWWWWWWWWWWWWWWWW..",
        ".WWWWWWWWWWWWWWWWWWWWs.",
        ".WWWWWWWWWWWWWWWWWWWWs.",
        ".WWWWWWWWWWWWWWWWWWWWs.",
        "..ssssssssssssssssssss.",
        ".......................",
    }));
    EXPECT_TRUE(plat.console.empty()) << "painting sends nothing";
}

TEST_F(FrameTest, DesktopHeaderIsASingleLineBox)
{
    Window* w = Open(0, 0, 79, 2);
    WinClear(w, "", ' ', 0x47, 1);
    EXPECT_EQ(Text(desk, 0, 0, 79, 3), (Rows{
        Row("┌", "─", 78, "┐"),
        Row("│", " ", 78, "│"),
        Row("└", "─", 78, "┘"),
        Row("░", "░", 78, "░"),
    }));
    EXPECT_EQ(Attrs(desk, 0, 0, 79, 3, {{0x47, 'h'}, {0x74, '.'}}),
              (Rows{std::string(80, 'h'), std::string(80, 'h'), std::string(80, 'h'), std::string(80, '.')}));
}

TEST_F(FrameTest, StatusLineIsARowOfSpacesWithItsTitleFromTheThirdColumn)
{
    Window* w = Open(0, 23, 79, 23);
    WinClear(w, "", ' ', 0x46, 0);
    EXPECT_EQ(Text(desk, 0, 22, 79, 24), (Rows{Row("░", "░", 78, "░"), std::string(80, ' '), Row("░", "░", 78, "░")}));
    EXPECT_EQ(Attrs(desk, 0, 23, 79, 23, {{0x46, 's'}}), (Rows{std::string(80, 's')}));

    WinClear(w, "? Help", ' ', 0x46, 0);
    EXPECT_EQ(Text(desk, 0, 23, 11, 23), (Rows{"  ? Help    "}));
}

TEST_F(FrameTest, DoubleFrameWithTheLongestTitleItCanShow)
{
    Window* w = Open(0, 0, 17, 3);
    // A title starts at the third column and may take the window's width less five: 18-5 = 13,
    // just the length of this one.
    WinClear(w, "[ Main Menu ]", '.', 0x70, 2);
    EXPECT_EQ(Text(desk, 0, 0, 18, 4), (Rows{
        "╔═[ Main Menu ]══╗░",
        "║................║░",
        "║................║░",
        "╚════════════════╝░",
        "░░░░░░░░░░░░░░░░░░░",
    }));
}

TEST_F(FrameTest, LongTitleIsStoredAsThirtyOneCharactersAndCutToTheWindow)
{
    const char* title = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    Window* w = Open(10, 5, 30, 9);
    WinClear(w, title, ' ', 0x1F, 1);
    // The stored title is 26 letters and 5 digits, longer than the 16 characters that the window
    // shows.
    EXPECT_STREQ(w->title, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    EXPECT_EQ(Text(desk, 10, 5, 30, 5), (Rows{"┌─ABCDEFGHIJKLMNOP──┐"}));

    Window* shadowed = Open(40, 5, 60, 9);
    WinClear(shadowed, title, ' ', 0x1F, 5);
    // The shadow column counts as width here: 21-5 = 16 characters in both windows, which leaves
    // one dash after the title instead of two.
    EXPECT_EQ(Text(desk, 40, 5, 60, 5), (Rows{"┌─ABCDEFGHIJKLMNOP─┐░"}));
}

TEST_F(FrameTest, NarrowWindowsShowOneTitleCharacterOrNone)
{
    Window* six = Open(0, 0, 5, 2);
    WinClear(six, "XYZ", ' ', 0x1F, 1);
    Window* five = Open(10, 0, 14, 2);
    WinClear(five, "XYZ", ' ', 0x1F, 1);
    // By the same rule six columns leave 6-5 = 1 character, and five leave none.
    EXPECT_EQ(Text(desk, 0, 0, 5, 0), (Rows{"┌─X──┐"}));
    EXPECT_EQ(Text(desk, 10, 0, 14, 0), (Rows{"┌───┐"}));
}

TEST_F(FrameTest, BorderKindThreePaintsAsKindZeroAndStyleSevenAsStyleFour)
{
    Window* w = Open(10, 5, 20, 9);
    WinClear(w, "Hi", '*', 0x1F, 0);
    const auto kind0 = Copy();
    EXPECT_EQ(Text(desk, 10, 5, 20, 9), (Rows{"  Hi       ", " ********* ", " ********* ", " ********* ", "           "}));
    // The same window is cleared again in the same place, so the two copies can be compared cell
    // by cell. Kind 0 has blanks for a border but still shows its title.
    WinClear(w, "Hi", '*', 0x1F, 3);
    EXPECT_EQ(Copy(), kind0);


    Window* v = Open(40, 5, 50, 9);
    WinClear(v, "Hi", '*', 0x1F, 4);
    const auto style4 = Copy();
    // 7 is the shadow bit 4 plus border kind 3, and kind 3 paints as no border.
    WinClear(v, "Hi", '*', 0x1F, 7);
    EXPECT_EQ(Copy(), style4);
    EXPECT_EQ(Text(desk, 40, 5, 50, 9), (Rows{"  Hi      ░", " ******** ░", " ******** ░", "          ░", "░░░░░░░░░░░"}));
}

TEST_F(FrameTest, ShadowKeepsCharactersAndSparesTheTwoOuterCorners)
{
    // The letters must be in place before the clear, since the shadow recolours what it finds
    // there.
    TextXY(desk, 20, 6, 0x2E, "A");   // under the shadow column
    TextXY(desk, 15, 9, 0x2E, "B");   // under the shadow row
    TextXY(desk, 20, 5, 0x2E, "C");   // (R, T)
    TextXY(desk, 10, 9, 0x2E, "D");   // (L, B)
    Window* w = Open(10, 5, 20, 9);
    WinClear(w, "", ' ', 0x1F, 5);
    // 'A' is 0x41: the character stays and only the attribute above it turns from 0x2E to 0x07.
    // The two corner cells below keep both.
    EXPECT_EQ(desk[6 * 80 + 20], 0x0741);
    EXPECT_EQ(desk[9 * 80 + 15], 0x0742);
    EXPECT_EQ(desk[5 * 80 + 20], 0x2E43);
    EXPECT_EQ(desk[9 * 80 + 10], 0x2E44);
}

TEST_F(FrameTest, OneRowWindowWithShadowChangesAllButItsLastColumn)
{
    TextXY(desk, 20, 23, 0x2E, "Z");
    Window* w = Open(10, 23, 20, 23);
    const auto before = Copy();
    WinClear(w, "ab", ' ', 0x1F, 5);
    // The only row is both top and bottom. It is painted as the top edge in columns 10 to 19, and
    // the corner cell at column 20 is spared, so no shadow shows.
    EXPECT_EQ(Text(desk, 9, 23, 21, 23), (Rows{"░┌─ab─────┐Z░"}));
    EXPECT_EQ(desk[23 * 80 + 20], 0x2E5A);
    EXPECT_TRUE(OnlyInside(before, 10, 23, 19, 23));
}

TEST_F(FrameTest, ThreeRowWindowWithShadowHasNoInterior)
{
    Window* w = Open(0, 0, 5, 2);
    WinClear(w, "", ' ', 0x1F, 5);
    // The shadow takes the last of the three rows, so the top and bottom edges meet with no fill
    // between them.
    EXPECT_EQ(Text(desk, 0, 0, 5, 2), (Rows{"┌───┐░", "└───┘░", "░░░░░░"}));
    EXPECT_EQ(Attrs(desk, 0, 0, 5, 2, {{0x74, '.'}, {0x1F, 'W'}, {0x07, 's'}}),
              (Rows{"WWWWW.", "WWWWWs", ".sssss"}));
}

// Shapes the layout does not foresee: whatever is painted stays inside the
// window's rectangle.
TEST_F(FrameTest, TinyWindowsPaintOnlyInsideTheirRectangle)
{
    struct Shape {
        int16_t l, t, r, b;
        uint8_t style;
    };
    // Widths from two to six columns with one to three rows, including sizes where taking off the
    // frame and shadow leaves nothing to fill.
    for (Shape sh : {Shape{10, 5, 11, 7, 1}, Shape{10, 5, 12, 7, 2}, Shape{10, 5, 11, 7, 5},
                     Shape{10, 5, 12, 6, 5}, Shape{10, 5, 15, 6, 5}, Shape{10, 5, 11, 5, 5},
                     Shape{10, 5, 12, 5, 6}}) {
        SCOPED_TRACE(testing::Message() << sh.l << "," << sh.t << "-" << sh.r << "," << sh.b << " style "
                                        << int(sh.style));
        const auto before = Copy();
        Window* w = WinOpen(desk, sh.l, sh.t, sh.r, sh.b);
        ASSERT_NE(w, nullptr);
        WinClear(w, "Title", '.', 0x1F, sh.style);
        EXPECT_TRUE(OnlyInside(before, sh.l, sh.t, sh.r, sh.b));
        WinClose(w);
        // Closing must put back the cells under the window. This also gives the next shape an
        // untouched desktop.
        EXPECT_EQ(Copy(), before);
    }
    Window* two = Open(0, 0, 1, 2);
    WinClear(two, "Title", ' ', 0x1F, 1);
    Window* three = Open(5, 0, 7, 2);
    WinClear(three, "Title", ' ', 0x1F, 1);
    // At two and three columns the title has no room and is dropped. The narrower window is two
    // borders side by side.
    EXPECT_EQ(Text(desk, 0, 0, 7, 2), (Rows{"┌┐░░░┌─┐", "││░░░│ │", "└┘░░░└─┘"}));
}

// A shadowed window two rows high is its top edge and its shadow row.
TEST_F(FrameTest, TwoRowWindowWithShadowIsItsTopEdgeAndShadow)
{
    Window* w = Open(10, 5, 15, 6);
    WinClear(w, "", ' ', 0x1F, 5);
    EXPECT_EQ(Text(desk, 10, 5, 15, 6), (Rows{"┌───┐░", "░░░░░░"}));
    EXPECT_EQ(Attrs(desk, 10, 5, 15, 6, {{0x74, '.'}, {0x1F, 'W'}, {0x07, 's'}}), (Rows{"WWWWW.", ".sssss"}));
}

TEST_F(FrameTest, ClearStoresItsFieldsAndWipesEarlierText)
{
    Window* w = Open(10, 5, 20, 9);
    EXPECT_STREQ(w->title, "") << "fields are empty until the first clear";
    EXPECT_EQ(w->fill, 0);
    EXPECT_EQ(w->attr, 0);
    EXPECT_EQ(w->style, 0);

    WinClear(w, "One", ' ', 0x1F, 1);
    // Text in the interior gives the next clear something to wipe.
    WinTextXY(w, 1, 1, "text");
    // The low bits of 0xF9 are 1, a single border, and the bit for 4 is clear, so there is no
    // shadow. The upper bits change nothing in the picture.
    WinClear(w, "Two", '-', 0x2E, 0xF9);
    EXPECT_STREQ(w->title, "Two");
    EXPECT_EQ(w->fill, '-');
    EXPECT_EQ(w->attr, 0x2E);
    EXPECT_EQ(w->style, 0xF9) << "unused style bits are kept";
    EXPECT_EQ(Text(desk, 10, 5, 20, 7), (Rows{"┌─Two─────┐", "│---------│", "│---------│"}));
    EXPECT_TRUE(plat.console.empty());

    // Wiping a window with its own stored title keeps that title.
    WinTextXY(w, 1, 1, "text");
    // The title passed in is the window's own buffer, so a clear that emptied the field before
    // reading its argument would lose it.
    WinClear(w, w->title, ' ', 0x1F, 1);
    EXPECT_STREQ(w->title, "Two");
    EXPECT_EQ(Text(desk, 10, 5, 20, 6), (Rows{"┌─Two─────┐", "│         │"}));

    // A null window must be accepted; the test passes here simply by getting past the call.
    WinClear(nullptr, "x", ' ', 0x1F, 1);
}

TEST_F(FrameTest, WindowSentBeforeAnyClearHasNoShadowColours)
{
    Colormode = 1;
    // Two cells in one row. With its fields still zero the window has no shadow style, so its last
    // column goes out like the first, in the desktop's 0x74: foreground 34, background 47.
    Window* w = Open(0, 0, 1, 0);
    WinTx(w);
    EXPECT_BYTES(plat.console, "\x1B[1;1H" "\x1B[m\x1B[34m\x1B[47m" "\xB0\xB0");
}

}  // namespace
}  // namespace coretest
