/*
 * Draws a four-line menu into a window of the screen buffer with MenuUpdate, then reads the cells
 * back, text and attributes separately. The fixture first opens and clears the window at the place
 * the menu names, so each test starts from an empty frame. Attribute bytes are mapped to letters,
 * which lets the look of a row be compared as a string. The display hook notes its own calls and
 * how often the status hook had run by then, which gives the order of the two.
 */
#include "ui_fixture.h"

namespace {

int g_display_calls = 0;
Window* g_display_win = nullptr;
// Starts at -1 because 0 is a real result: the display hook ran before any status call.
int g_status_calls_seen_by_display = -1;

void RecordDisplay(Window* win)
{
    ++g_display_calls;
    g_display_win = win;
    g_status_calls_seen_by_display = g_status_calls;
}

// The number is the index of the hot letter in the text, counted from 0: 1 in " Open " is the O.
// The separator's -1 gives it no hot letter.
MenuItem g_items[] = {
    {" Open ", 1, nullptr},
    {" Save ", 1, nullptr},
    {"------", -1, nullptr},
    {" Quit ", 1, nullptr},
};

// Two menu attributes share the letters. From 0x47, flipping bit 3 gives the hot letter 0x4F,
// flipping bit 7 the highlight 0xC7, and flipping both 0xCF; 0xE0 gives 0xE8, 0x60 and 0x68 the
// same way.
const std::map<uint8_t, char> kLegend = {{0x47, '.'}, {0x4F, 'B'}, {0xC7, '#'}, {0xCF, 'H'},
                                         {0xE0, '.'}, {0xE8, 'B'}, {0x60, '#'}, {0x68, 'H'}};

class MenuUpdateTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        g_display_calls = 0;
        g_display_win = nullptr;
        g_status_calls_seen_by_display = -1;
        win = WinOpen(screen, 10, 4, 17, 9);
        WinClear(win, "", ' ', 0x47, 2);
    }

    std::vector<std::string> LineAttrs() { return Attrs(Now(), kLines, kLegend); }

    // The inside of the frame: the window (10, 4)-(17, 9) less its border, six columns by four
    // lines.
    static constexpr Rect kLines{11, 5, 16, 8};
    Menu menu{10, 4, "", 4, g_items, RecordDisplay, 0x47, 2, nullptr};
    Window* win = nullptr;
};

TEST_F(MenuUpdateTest, DrawsLinesHighlightAndHotLettersInTheOtherIntensity)
{
    MenuUpdate(win, &menu, 1);

    EXPECT_EQ(Text(Now(), {10, 4, 17, 9}), (std::vector<std::string>{
                                               "╔══════╗",
                                               "║ Open ║",
                                               "║ Save ║",
                                               "║------║",
                                               "║ Quit ║",
                                               "╚══════╝",
                                           }));
    EXPECT_EQ(LineAttrs(), (std::vector<std::string>{".B....", "#H####", "......", ".B...."}));
    EXPECT_EQ(gUserChoice, 1);
    EXPECT_EQ(g_display_calls, 1);
    EXPECT_EQ(g_display_win, win);
    EXPECT_EQ(g_status_calls, 0) << "no status window, no status line";
    EXPECT_EQ(Sent(), "") << "drawing sends nothing";
}

// 0xE0 already has bit 7 set, so highlighting must clear it; merely setting the bit would leave
// the line looking plain.
TEST_F(MenuUpdateTest, HighlightInvertsBitSevenEitherWay)
{
    menu.attr = 0xE0;
    MenuUpdate(win, &menu, 3);
    // 0xE0 plain with hot letter 0xE8; highlighted 0x60 with 0x68.
    EXPECT_EQ(LineAttrs(), (std::vector<std::string>{".B....", ".B....", "......", "#H####"}));
}

TEST_F(MenuUpdateTest, NoChoiceKeepsTheRememberedLineButRunsBothHooksDisplayFirst)
{
    StatusWin = WinOpen(screen, 0, 23, 79, 23);
    WinClear(StatusWin, "", ' ', 0x46, 0);
    // No line has index 5, so finding it afterwards shows that -1 was not stored over it.
    gUserChoice = 5;

    MenuUpdate(win, &menu, -1);

    EXPECT_EQ(gUserChoice, 5);
    EXPECT_EQ(LineAttrs(), (std::vector<std::string>{".B....", ".B....", "......", ".B...."}));
    EXPECT_EQ(g_display_calls, 1);
    EXPECT_EQ(g_status_calls, 1);
    EXPECT_EQ(g_status_calls_seen_by_display, 0);
}

TEST_F(MenuUpdateTest, ChoiceBeyondTheLinesIsRememberedWithoutHighlight)
{
    MenuUpdate(win, &menu, 7);
    EXPECT_EQ(gUserChoice, 7);
    EXPECT_EQ(LineAttrs(), (std::vector<std::string>{".B....", ".B....", "......", ".B...."}));
}

TEST_F(MenuUpdateTest, NullWindowDrawsNothingAndCallsNoHook)
{
    // With a status window open the status hook could run, so its count of 0 is due to the null
    // window.
    StatusWin = WinOpen(screen, 0, 23, 79, 23);
    gUserChoice = 2;
    const ScreenCells before = Now();

    MenuUpdate(nullptr, &menu, 1);

    EXPECT_EQ(Now(), before);
    EXPECT_EQ(gUserChoice, 2);
    EXPECT_EQ(g_display_calls, 0);
    EXPECT_EQ(g_status_calls, 0);
}

TEST_F(MenuUpdateTest, ZeroLinesDrawNothingButTheHooksRun)
{
    StatusWin = WinOpen(screen, 0, 23, 79, 23);
    WinClear(StatusWin, "", ' ', 0x46, 0);
    const ScreenCells before = Now();
    menu.count = 0;

    MenuUpdate(win, &menu, 0);

    EXPECT_EQ(Text(Now(), {10, 4, 17, 9}), Text(before, {10, 4, 17, 9}));
    EXPECT_EQ(g_display_calls, 1);
    EXPECT_EQ(g_status_calls, 1);
}

// The window has three inner columns, 31 to 33. Hot letter 5 of " Longer" would fall on column 36
// and is dropped, while hot letter 2 of " Ab" lands on 33, the last one inside.
TEST_F(MenuUpdateTest, LongTextIsCutAtTheBorderAndAHotLetterBeyondIsNotDrawn)
{
    MenuItem items[] = {{" Longer", 5, nullptr}, {" Ab", 2, nullptr}};
    Menu narrow{10, 4, "", 2, items, nullptr, 0x47, 2, nullptr};
    Window* small = WinOpen(screen, 30, 4, 34, 7);
    WinClear(small, "", ' ', 0x47, 2);

    MenuUpdate(small, &narrow, -1);

    EXPECT_EQ(Text(Now(), {30, 4, 35, 7}), (std::vector<std::string>{
                                               "╔═══╗░",
                                               "║ Lo║░",
                                               "║ Ab║░",
                                               "╚═══╝░",
                                           }));
    EXPECT_EQ(Attrs(Now(), {31, 5, 33, 6}, kLegend), (std::vector<std::string>{"...", "..B"}));
}

// MenuUpdate does not blank the row first: " Op" covers "abc", and "def" stays in its old
// attribute 0x1B. Menu texts must be padded to equal width to replace each other fully.
TEST_F(MenuUpdateTest, ShortTextLeavesTheRestOfItsRowAlone)
{
    WinPairXY(win, 1, 1, 0x1B, "abcdef");
    MenuItem items[] = {{" Op", 1, nullptr}};
    Menu shorter{10, 4, "", 1, items, nullptr, 0x47, 2, nullptr};

    MenuUpdate(win, &shorter, -1);

    EXPECT_EQ(Text(Now(), {11, 5, 16, 5}), (std::vector<std::string>{" Opdef"}));
    EXPECT_EQ(Attrs(Now(), {11, 5, 16, 5}, {{0x47, '.'}, {0x4F, 'B'}, {0x1B, 'm'}}),
              (std::vector<std::string>{".B.mmm"}));
}

}  // namespace
