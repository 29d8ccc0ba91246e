// Parts of the demonstration on their own: the status line, the menu tables
// and the Pick List value text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_platform.h"
#include "korvel.h"
#include "korvel_run.h"

namespace {

TEST(StatusLine, TextsTakeTheWindowsAttributeWithoutAndWithBoldAndFollowTheMode)
{
    e2e::InFreshProcess([] {
        fake::FakePlatform fake;
        SetCOM(4, 12);
        mMallocInit();
        Screen* screen = CreateScreen(0x74B0);
        ASSERT_NE(screen, nullptr);

        StatusLineOpen(screen);
        ASSERT_NE(StatusWin, nullptr);
        EXPECT_EQ(fake.console, "") << "opening only paints";
        // The buffer counts rows from 0 and the terminal from 1, so row 23 here is the 24 in the
        // cursor sequences below.
        for (int c = 0; c < 80; ++c)
            ASSERT_EQ(screen[23 * 80 + c], 0x4620) << c;

        Colormode = 1;
        StatusLineFunction();
        // The texts fill the 80 columns: 17 for the help hint and bar, 10 for the mode, one blank,
        // 5 for the second bar and 47 blanks.
        EXPECT_EQ(fake::Escaped(fake.console),
                  fake::Escaped("\x1B[24;1H" "\x1B[m\x1B[36m\x1B[44m" "  ? for Help  \xB3  "
                                "\x1B[m\x1B[36m\x1B[44m\x1B[1m" "Color Mode"
                                "\x1B[m\x1B[36m\x1B[44m" " " "  \xB3  " + std::string(47, ' ')));

        // Another attribute in the record: bold cleared and set on it.
        fake.console.clear();
        // Bold is bit 0x08 of the attribute: 0x1B gives 0x13 for the plain texts and stays 0x1B
        // for the mode name, which covers columns 17 to 26.
        StatusWin->attr = 0x1B;
        Colormode = 0;
        StatusLineFunction();
        EXPECT_EQ(screen[23 * 80 + 0], 0x1320);
        EXPECT_EQ(screen[23 * 80 + 17], 0x1B00 | 'B');
        EXPECT_EQ(screen[23 * 80 + 26], 0x1B00 | 'e');
        EXPECT_EQ(screen[23 * 80 + 28], 0x1320);
        EXPECT_EQ(screen[23 * 80 + 27], 0x4620) << "column 27 keeps the fill";
        EXPECT_EQ(fake::Escaped(fake.console),
                  fake::Escaped("\x1B[24;1H" "\x1B[m" "  ? for Help  \xB3  " "\x1B[m\x1B[1m" "B & W Mode"
                                "\x1B[m" " " "\x1B[m" "  \xB3  " "\x1B[m" + std::string(47, ' ')));

        fake.console.clear();
        StatusLineClose();
        EXPECT_EQ(StatusWin, nullptr);
        EXPECT_EQ(screen[23 * 80 + 0], 0x74B0) << "the background is back";
        // With Colormode 0 the colours of 0x74 are not sent, only a reset and the row's 80
        // characters.
        EXPECT_EQ(fake::Escaped(fake.console), fake::Escaped("\x1B[24;1H" "\x1B[m" + std::string(80, '\xB0')));

        fake.console.clear();
        StatusLineFunction();
        EXPECT_EQ(fake.console, "") << "no status line, nothing written or sent";
        mfree(screen);
    });
}

TEST(PickListValueText, NoneForZeroAndAnySixteenBitValueInFull)
{
    struct Case {
        int16_t value;
        const char* text;
    };
    // The value -32768 has no positive counterpart in sixteen bits, so negating it first would not
    // work; its text is also the longest, at six characters.
    for (Case c : {Case{0, "None"}, Case{3, "3"}, Case{-1, "-1"}, Case{32767, "32767"}, Case{-32768, "-32768"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_STREQ(PickListValueText(c.value).data(), c.text);
    }
}

// Every line of a menu is as wide as the menu's window is laid out for, and
// the hot letter of each choice is the one its line promises.
void ExpectLines(const Menu& menu, size_t width, const char* hot_letters)
{
    // Stops on a wrong count, since the loop reads one letter for each line. A '.' stands for a
    // line without a hot letter, whose hotkey is negative; otherwise hotkey is the letter's index
    // in the text.
    ASSERT_EQ(std::strlen(hot_letters), static_cast<size_t>(menu.count));
    for (int i = 0; i < menu.count; ++i) {
        SCOPED_TRACE(i);
        const MenuItem& item = menu.items[i];
        EXPECT_EQ(std::strlen(item.text), width);
        if (hot_letters[i] == '.')
            EXPECT_LT(item.hotkey, 0);
        else
            EXPECT_EQ(item.text[item.hotkey], hot_letters[i]);
    }
}

TEST(MenuTables, LineWidthsAndHotLetters)
{
    ExpectLines(mainmenu, 24, "123.S.D.x");
    ExpectLines(submenu, 32, "..SCP.C.D");
    ExpectLines(picklistmenu, 6, "N1234");
    // DisplayOnlyAfterRefresh in korvel_run.cpp uses the same width of 32 and must change with it.
    ExpectLines(displaymenu, 32, ".....");
}

}  // namespace
