/*
 * Queues scripted keys with Press, reads them through RxByte or RxMenuItem, and compares the
 * returned key with the bytes sent, the resulting Colormode and the platform calls in the fake's
 * log. RxByte handles ^B, ^L and ^R by repainting the active screen and reads on until another key
 * comes. RxMenuItem returns the same three as kKeyRefresh and sends nothing, so the drawing is
 * left to its caller. ^B switches Colormode in both.
 */
#include "ui_fixture.h"

namespace {

using KeyFilterTest = UiTest;

// A full repaint of the background screen: every row of 0xB0 cells, the
// attribute sent once, then the cursor put back where GoToXY last left it.
std::string Repaint(const char* attr)
{
    // Row 1 is built apart because the attribute comes between its cursor move and its cells; 1 +
    // 79 gives the same 80 cells as in rows 2 to 24.
    std::string s = "\x1B[1;1H" + std::string(attr) + "\xB0" + std::string(79, '\xB0');
    for (int r = 2; r <= 24; ++r)
        s += "\x1B[" + std::to_string(r) + ";1H" + std::string(80, '\xB0');
    return s + "\x1B[0;0H";
}

TEST_F(KeyFilterTest, RxByteRepaintsOnCtrlBTwiceAndEndsInTheStartingMode)
{
    // The first ^B takes Colormode from 1 to 0, so that repaint carries the bare reset; the second
    // restores 1 and with it the colour attributes.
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
    // Without a screen ^L has no effect, but ^B still switches Colormode from 1 to 0.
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
    // With 5, a switch made by flipping the lowest bit would leave 4, and one made by subtracting
    // from 1 would leave -4.
    Colormode = 5;
    Press({2});
    EXPECT_EQ(RxMenuItem(), kKeyRefresh);
    EXPECT_EQ(Colormode, 0);
}

std::vector<fake::SeamCall> Invalidations(const std::vector<fake::SeamCall>& calls)
{
    std::vector<fake::SeamCall> got;
    for (const auto& c : calls)
        if (c.kind == fake::SeamCall::kInvalidate)
            got.push_back(c);
    return got;
}

// Each repaint of RxByte's is told to the platform before its first byte,
// so that one that sends only changes sends it whole.
TEST_F(KeyFilterTest, RxByteTellsThePlatformBeforeEachRepaint)
{
    Press({12, 2, 18, 'x'});
    EXPECT_EQ(RxByte(), 'x');
    const std::string colour = Repaint("\x1B[m\x1B[34m\x1B[47m"), mono = Repaint("\x1B[m");
    EXPECT_EQ(Sent(), colour + mono + mono);
    const std::vector<fake::SeamCall> told = Invalidations(fake.seam);
    ASSERT_EQ(told.size(), 3u);
    // The third repaint starts after one colour and one mono repaint, since ^B had already cleared
    // the mode when ^R came.
    const size_t starts[] = {0, colour.size(), colour.size() + mono.size()};
    for (size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].port, kPortConsole);
        EXPECT_EQ(told[i].sent, starts[i]) << "repaint " << i;
    }
}

TEST_F(KeyFilterTest, RxMenuItemTellsThePlatformThatTheRefreshRepaintFollows)
{
    Press({2, 'a', 12, 13, 18});
    std::vector<size_t> told_after;
    for (int i = 0; i < 5; ++i) {
        RxMenuItem();
        told_after.push_back(Invalidations(fake.seam).size());
    }
    // The counts are running totals, so 'a' and 13 show as a repeated 1 and 2.
    EXPECT_EQ(told_after, (std::vector<size_t>{1, 1, 2, 2, 3})) << "told for ^B, ^L and ^R only";
    EXPECT_EQ(Sent(), "");
}

TEST_F(KeyFilterTest, TheFiltersTellThePlatformOfTheLineInUse)
{
    // ^L goes to RxMenuItem and ^B to RxByte, so both filters have to name 0x2F8 instead of the
    // console.
    fake.base = 0x2F8;
    SetCOM(1, 12);
    fake.ReceiveNow("\x0C\x02z");
    EXPECT_EQ(RxMenuItem(), kKeyRefresh);
    EXPECT_EQ(RxByte(), 'z');
    const std::vector<fake::SeamCall> told = Invalidations(fake.seam);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].port, 0x2F8);
    EXPECT_EQ(told[1].port, 0x2F8);
}

TEST_F(KeyFilterTest, OtherKeysPassThroughBothFilters)
{
    const KeyCode keys[] = {27, 26, 13, kKeyUp, kKeyDown, kKeyRight, kKeyLeft};
    for (KeyCode k : keys) {
        // Queued twice because each filter takes one copy.
        Press({k, k});
        EXPECT_EQ(RxByte(), k);
        EXPECT_EQ(RxMenuItem(), k);
    }
    EXPECT_EQ(Sent(), "");
}

}  // namespace
