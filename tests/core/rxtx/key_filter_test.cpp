#include "ui_fixture.h"

namespace {

using KeyFilterTest = UiTest;

// A full repaint of the background screen: every row of 0xB0 cells, the
// attribute sent once, then the cursor put back where GoToXY last left it.
std::string Repaint(const char* attr)
{
    std::string s = "\x1B[1;1H" + std::string(attr) + "\xB0" + std::string(79, '\xB0');
    for (int r = 2; r <= 24; ++r)
        s += "\x1B[" + std::to_string(r) + ";1H" + std::string(80, '\xB0');
    return s + "\x1B[0;0H";
}

TEST_F(KeyFilterTest, RxByteRepaintsOnCtrlBTwiceAndEndsInTheStartingMode)
{
    Press({2, 2, 'x'});
    EXPECT_EQ(RxByte(), 'x');
    EXPECT_EQ(Colormode, 1);
    EXPECT_EQ(Sent(), Repaint("\x1B[m") + Repaint("\x1B[m\x1B[34m\x1B[47m"));
}

TEST_F(KeyFilterTest, RxByteRepaintsOnCtrlLAndCtrlRWithoutTouchingTheMode)
{
    Press({12, 18, 13});
    EXPECT_EQ(RxByte(), 13);
    EXPECT_EQ(Colormode, 1);
    const std::string colour = Repaint("\x1B[m\x1B[34m\x1B[47m");
    EXPECT_EQ(Sent(), colour + colour);
}

TEST_F(KeyFilterTest, RxByteWithoutActiveScreenSendsNothingAndKeepsReading)
{
    SetActiveScreen(nullptr);
    Press({12, 2, 27});
    EXPECT_EQ(RxByte(), 27);
    EXPECT_EQ(Colormode, 0);
    EXPECT_EQ(Sent(), "");
}

TEST_F(KeyFilterTest, RxMenuItemReportsControlKeysAsRefreshAndSendsNothing)
{
    Press({2, 12, 18});
    EXPECT_EQ(RxMenuItem(), kKeyRefresh);
    EXPECT_EQ(Colormode, 0);
    EXPECT_EQ(RxMenuItem(), kKeyRefresh);
    EXPECT_EQ(RxMenuItem(), kKeyRefresh);
    EXPECT_EQ(Colormode, 0);
    EXPECT_EQ(Sent(), "");
}

TEST_F(KeyFilterTest, CtrlBTurnsAnyNonZeroModeIntoZero)
{
    Colormode = 5;
    Press({2});
    EXPECT_EQ(RxMenuItem(), kKeyRefresh);
    EXPECT_EQ(Colormode, 0);
}

TEST_F(KeyFilterTest, OtherKeysPassThroughBothFilters)
{
    const KeyCode keys[] = {27, 26, 13, kKeyUp, kKeyDown, kKeyRight, kKeyLeft};
    for (KeyCode k : keys) {
        Press({k, k});
        EXPECT_EQ(RxByte(), k);
        EXPECT_EQ(RxMenuItem(), k);
    }
    EXPECT_EQ(Sent(), "");
}

}  // namespace
