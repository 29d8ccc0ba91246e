// Mouse keys where the platform reports them: a click on a menu line
// highlights it and a click on the highlighted line chooses it, the wheel
// moves the highlight, a click on a choice box's button chooses it; clicks
// anywhere else, and in any other key read, do nothing. Without reports the
// same codes are keys as before.
#include "ui_fixture.h"

#include "korvel/rxtx.h"

namespace {

std::vector<int16_t> g_trace;
void Trace(Window*) { g_trace.push_back(gUserChoice); }

// At (10,4), single border with a shadow: lines on rows 5 to 8, columns 11
// to 16; line 2 a separator.
MenuItem g_items[] = {{" Open ", 1, nullptr}, {" Save ", 1, nullptr}, {"------", -1, nullptr}, {" Quit ", 1, nullptr}};
Menu g_menu{10, 4, "", 4, g_items, Trace, 0x47, 1 | kStyleShadow, nullptr};

class MouseTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        g_trace.clear();
        fake.mouse = true;
    }
};

TEST_F(MouseTest, AClickHighlightsALineAndASecondClickOnItChoosesIt)
{
    fake.Click(12, 6);  // Save
    fake.Click(16, 6);  // Save again, at its last column
    EXPECT_EQ(MenuOpen(&g_menu), 1);
    EXPECT_EQ(g_trace, (std::vector<int16_t>{0, 1}));
    int16_t col = 0, row = 0;
    RxMouseCell(&col, &row);
    EXPECT_EQ(col, 16);
    EXPECT_EQ(row, 6);
}

TEST_F(MouseTest, AClickElsewhereDoesNothing)
{
    struct Case {
        const char* where;
        int col, row;
    };
    for (const Case& c : {Case{"the separator", 12, 7}, Case{"the frame's left edge", 10, 5},
                          Case{"the frame's right edge", 17, 5}, Case{"the shadow", 18, 6},
                          Case{"the frame's top", 12, 4}, Case{"the frame's bottom", 12, 9},
                          Case{"the desktop", 40, 20}}) {
        SCOPED_TRACE(c.where);
        g_trace.clear();
        fake.Click(c.col, c.row);
        Press({13});
        EXPECT_EQ(MenuOpen(&g_menu), 0) << "Enter still chooses the first line";
        EXPECT_EQ(g_trace, (std::vector<int16_t>{0}));
    }
}

TEST_F(MouseTest, TheWheelMovesTheHighlightAsTheCursorKeysDo)
{
    fake.Wheel(false, 40, 20);  // anywhere
    fake.Wheel(false, 40, 20);  // over the separator to Quit
    fake.Wheel(true, 12, 5);
    Press({13});
    EXPECT_EQ(MenuOpen(&g_menu), 1);
    EXPECT_EQ(g_trace, (std::vector<int16_t>{0, 1, 3, 1}));
}

// A menu taller than the screen: the line clicked is the one shown there.
TEST_F(MouseTest, InALongMenuAClickTakesTheLineShownAndTheWheelTurnsTheLines)
{
    static char texts[60][12];
    static MenuItem items[60];
    for (int i = 0; i < 60; ++i) {
        std::snprintf(texts[i], sizeof texts[i], " line %02d ", i);
        items[i] = {texts[i], 1, nullptr};
    }
    Menu tall{5, 1, "", 60, items, Trace, 0x47, 1, nullptr};
    for (int i = 0; i < 30; ++i)
        fake.Wheel(false, 7, 10);
    fake.Click(7, 3);  // the second line shown
    fake.Click(7, 3);
    const int16_t got = MenuOpen(&tall);
    ASSERT_GE(g_trace.size(), 31u);
    EXPECT_EQ(g_trace[30], 30) << "the wheel moved the highlight down 30 lines";
    EXPECT_GT(got, 1) << "the lines turned: the second row shows a later line";
    EXPECT_EQ(got, g_trace.back());
    // The screen as the last click was read: the line chosen on that row.
    EXPECT_EQ(Text(fake.at_key.back(), {6, 3, 14, 3})[0], texts[got]);
}

TEST_F(MouseTest, AClickOnAChoiceBoxsButtonChoosesIt)
{
    // The Yes/No box at (35,10), 30 characters: Yes at columns 43 to 47,
    // No at 54 to 57 of row 13.
    const char* q = "Switch to black and white now?";
    struct Case {
        const char* what;
        std::vector<int> clicks;  // col, row pairs
        int16_t want;
    };
    for (const Case& c : {Case{"No", {54, 13}, 'N'}, Case{"No's last column", {57, 13}, 'N'},
                          Case{"Yes", {43, 13}, 'Y'}, Case{"between the buttons, then No", {50, 13, 55, 13}, 'N'},
                          Case{"the question, then Yes", {40, 11, 47, 13}, 'Y'}}) {
        SCOPED_TRACE(c.what);
        for (size_t i = 0; i < c.clicks.size(); i += 2)
            fake.Click(c.clicks[i], c.clicks[i + 1]);
        EXPECT_EQ(WinYesNoBox(1, 35, 10, q), c.want);
    }
    // ON at columns 41 to 44 of a 23-character box at 35, OFF at 49 to 53.
    fake.Click(47, 13);  // between them
    fake.Click(50, 13);
    EXPECT_EQ(WinOnOffBox(1, 35, 10, "Status line on or off ?"), 'F');
}

// Other key reads pass over mouse keys, as over keys never typed.
TEST_F(MouseTest, AMessageBoxAndLineInputPassOverMouseKeys)
{
    fake.Click(10, 10);
    fake.Wheel(true, 10, 10);
    Press({'a'});
    EXPECT_EQ(WinMessage(5, 5, "", "Press a key"), 'a');
    fake.Click(10, 10);
    Press({'o', 'k', 13});
    char line[16] = {15};
    EXPECT_STREQ(RxString(line), "ok");
}

// Without reports the codes are keys as they always were, their bytes too.
TEST_F(MouseTest, WithoutMouseReportsTheCodesAreKeysAsBefore)
{
    // With reports, a plain key read passes over the click (and takes its cell).
    fake.Click(3, 4);
    Press({'z'});
    EXPECT_EQ(RxChar(), 'z');
    fake.mouse = false;
    fake.Click(12, 6);
    EXPECT_EQ(RxChar(), kKeyMouseClick);
    EXPECT_EQ(RxChar(), 13);  // the column, 12 + 1
    EXPECT_EQ(RxChar(), 7);
    int16_t col = 0, row = 0;
    RxMouseCell(&col, &row);
    EXPECT_EQ(col, 3) << "no mouse key was read since the one passed over";
    EXPECT_EQ(row, 4);
}

// On a line the mouse keys come as ESC [ and the code, then the cell.
TEST_F(MouseTest, OnALineTheMouseKeysComeAfterEscAndBracket)
{
    SetCOM(0, 12);
    fake.ReceiveNow("\x1B[\xF0\x0D\x07" "\x1B[\xF0\x0D\x07");
    EXPECT_EQ(MenuOpen(&g_menu), 1);
    SetCOM(kPortConsole, 12);
}

}  // namespace
