// Gauges: the box, the bar and the percentage at every step from 0 to 100,
// only the cells that changed sent at each, the text replaced, percentages
// out of range clamped, and the arguments that draw nothing. What is sent
// is fed into a real terminal emulator, which must show the buffer.
#include "terminal.h"
#include "ui_fixture.h"
#include "korvel/dialogs.h"

namespace {

// Opens gauges on a fake console and checks them in up to three ways: the screen buffer against
// rows built by Drawn, the bytes sent against a string worked out from the percentage, and a
// terminal fed those bytes against the buffer. The terminal keeps its state from check to check,
// so output has to reach it once and in order, which is what Drain is for. A test that wants the
// raw bytes of a step takes them before the next terminal check empties them. The string here is
// the pen the box's cells are expected in.
const std::string kA6F = "\x1B[m\x1B[37m\x1B[46m\x1B[1m";

// At (10, 8), 30 columns: a bar of 20 cells; columns 10 to 39, rows 8 to 12.
constexpr Rect kBox{10, 8, 39, 12};
constexpr int kBar = 20;

// The box's rows as text for a percentage and a text.
std::vector<std::string> Drawn(int percent, const std::string& text)
{
    // Integer division rounds down, so a cell fills only when its whole 5 % is reached: 4 gives 0
    // cells, 5 gives 1, 99 gives 19.
    const int full = percent * kBar / 100;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%3d%%", percent);
    // The text has 25 cells, the box's 30 less two frame lines, two blanks and the shadow. Longer
    // texts are cut and shorter ones padded, as the gauge is expected to do.
    std::string t = text.substr(0, 25);
    t.resize(25, ' ');
    return {
        "┌─[ Update ]" + Repeat("─", 16) + "┐░",
        "│ " + t + " │░",
        "│ " + Repeat("█", full) + Repeat("░", kBar - full) + " " + digits + " │░",
        "└" + Repeat("─", 27) + "┘░",
        Repeat("░", 30),
    };
}

class GaugeTest : public UiTest {
protected:
    // The terminal, fed everything sent so far, shows the buffer's box.
    // What was sent since the last call, fed to the terminal.
    std::string Drain()
    {
        // Takes the pending output away as it reads it, so a second call without drawing in
        // between gives an empty string.
        std::string sent = Sent();
        term.Feed(sent);
        return sent;
    }

    void ExpectTerminalShowsTheBuffer(const Rect& r = kBox)
    {
        Drain();
        const ScreenCells now = Now();
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x) {
                const e2e::Look want = e2e::Rendered(now[static_cast<size_t>(y * kScreenCols + x)], true);
                // A failed ASSERT leaves this helper only; the calling test carries on with its
                // next line.
                ASSERT_EQ(term.At(y, x), want) << "row " << y << ", column " << x;
            }
    }

    e2e::Terminal term;
};

TEST_F(GaugeTest, OpensAtZeroAndEveryStepSendsOnlyTheCellsThatChanged)
{
    // Taken before the gauge opens, to prove after the close that the cells under it came back.
    const ScreenCells before = Now();
    GaugeBox g;

    ASSERT_EQ(WinGaugeOpen(&g, 10, 8, 30, "[ Update ]", "Writing the image"), 0);

    EXPECT_EQ(Text(Now().data(), kBox), Drawn(0, "Writing the image"));
    EXPECT_EQ(g.percent, 0);
    EXPECT_EQ(g.bar, kBar);
    ExpectTerminalShowsTheBuffer();
    EXPECT_EQ(fake.getch_calls, 0) << "a gauge reads no key";
    for (int p = 1; p <= 100; ++p) {
        const size_t delays = fake.delays.size();
        ASSERT_EQ(WinGaugeSet(&g, static_cast<int16_t>(p)), 0);
        EXPECT_EQ(Text(Now().data(), kBox), Drawn(p, "Writing the image")) << p << "%";
        EXPECT_EQ(fake.delays.size(), delays + 1) << "what a step sent goes out at once";
        // Copied here because the terminal check on the next line drains the console.
        const std::string sent = fake.console;
        ExpectTerminalShowsTheBuffer();
        // The bar's new cell, when there is one, and the digits that changed.
        const int full = p * kBar / 100;
        // True when this step completes a cell: at 5 the count goes from 0 to 1, at 6 it stays 1.
        const bool cell = full != (p - 1) * kBar / 100;
        // Units alone change on most steps. At a multiple of ten the tens change too (19 to 20
        // sends "20"), and at 100 all three digits do.
        std::string digits = p == 100 ? "100" : (p % 10 == 0 ? std::to_string(p) : std::to_string(p % 10));
        // The digits end at column 35, counted from 0, with the percent sign after them. One digit
        // starts at 35 and two at 34; Pos counts from 1, hence the + 1 where it is used.
        const int digits_col = 10 + 2 + kBar + 1 + 3 - static_cast<int>(digits.size());
        std::string want;
        if (p == 100)  // the last cell and the digits, a space apart, as one
            want = Pos(11, 32) + kA6F + "\xDB 100";
        else if (cell)
            want += Pos(11, 10 + 2 + full) + kA6F + "\xDB";
        if (p != 100)
            want += Pos(11, digits_col + 1) + kA6F + digits;
        EXPECT_BYTES(sent, want) << p << "%";
    }
    EXPECT_EQ(fake.getch_calls, 0);

    WinGaugeClose(&g);
    EXPECT_EQ(g.win, nullptr);
    EXPECT_EQ(Now(), before);
    ExpectTerminalShowsTheBuffer();
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_F(GaugeTest, PercentagesOutOfRangeAreClampedAndTheSameOneSendsNothing)
{
    GaugeBox g;
    ASSERT_EQ(WinGaugeOpen(&g, 10, 8, 30, "[ Update ]", ""), 0);
    // Throws away the opening's bytes, so that the empty string expected below speaks for the two
    // calls alone.
    Drain();

    EXPECT_EQ(WinGaugeSet(&g, 0), 0);
    EXPECT_EQ(WinGaugeSet(&g, -40), 0);
    EXPECT_EQ(Drain(), "") << "0 % already shown";
    EXPECT_EQ(WinGaugeSet(&g, 250), 0);
    EXPECT_EQ(g.percent, 100);
    EXPECT_EQ(Text(Now().data(), kBox), Drawn(100, ""));
    EXPECT_EQ(WinGaugeSet(&g, 100), 0);
    EXPECT_EQ(WinGaugeSet(&g, INT16_MAX), 0);
    ExpectTerminalShowsTheBuffer();
    EXPECT_EQ(Drain(), "");
    // Also takes the bar backwards, from full to empty, so filled cells must be cleared again.
    EXPECT_EQ(WinGaugeSet(&g, INT16_MIN), 0);
    EXPECT_EQ(Text(Now().data(), kBox), Drawn(0, ""));
    WinGaugeClose(&g);
}

TEST_F(GaugeTest, ANewTextSendsTheCellsThatDifferAndIsCutToTheBox)
{
    GaugeBox g;
    ASSERT_EQ(WinGaugeOpen(&g, 10, 8, 30, "[ Update ]", "Block 1 of 64"), 0);
    Drain();

    EXPECT_EQ(WinGaugeText(&g, "Block 2 of 64"), 0);
    // The two texts differ at index 6. The text starts at column 12, so the cell is column 18,
    // which Pos counts as 19.
    EXPECT_BYTES(Drain(), Pos(10, 19) + kA6F + "2");
    EXPECT_EQ(WinGaugeText(&g, "Verifying"), 0);
    EXPECT_EQ(Text(Now().data(), kBox), Drawn(0, "Verifying"));
    ExpectTerminalShowsTheBuffer();

    EXPECT_EQ(WinGaugeText(&g, "A text much longer than the box is wide, cut at its frame"), 0);
    // Both strings share their first 25 characters, "A text much longer than t", and Drawn cuts
    // there as well.
    EXPECT_EQ(Text(Now().data(), kBox), Drawn(0, "A text much longer than the box is wide"));
    EXPECT_EQ(WinGaugeText(&g, nullptr), 0);
    EXPECT_EQ(Text(Now().data(), kBox), Drawn(0, ""));
    ExpectTerminalShowsTheBuffer();
    WinGaugeClose(&g);
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_F(GaugeTest, AClosedGaugeTakesNoCalls)
{
    GaugeBox g;
    // Without a title the top border is an unbroken line, and a null text is accepted too.
    ASSERT_EQ(WinGaugeOpen(&g, 10, 8, 30, nullptr, nullptr), 0);
    EXPECT_EQ(Text(Now().data(), {10, 8, 39, 8})[0], "┌" + Repeat("─", 27) + "┐░");
    WinGaugeClose(&g);
    Drain();

    EXPECT_EQ(WinGaugeSet(&g, 50), -1);
    EXPECT_EQ(WinGaugeText(&g, "x"), -1);
    // Closing a closed gauge, or a null one, must be harmless and send nothing.
    WinGaugeClose(&g);
    WinGaugeClose(nullptr);
    EXPECT_EQ(WinGaugeSet(nullptr, 50), -1);
    EXPECT_EQ(WinGaugeText(nullptr, "x"), -1);
    EXPECT_EQ(Drain(), "");
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_F(GaugeTest, OnceTheSessionHasEndedSettingTheGaugeSaysSo)
{
    GaugeBox g;
    ASSERT_EQ(WinGaugeOpen(&g, 10, 8, 30, "[ Update ]", "Writing"), 0);
    fake.ended = true;
    // The result reports the ended session, yet the call still updates the record; a caller can't
    // take this code to mean that nothing was done.
    EXPECT_EQ(WinGaugeSet(&g, 40), kResultHangup);
    EXPECT_EQ(g.percent, 40) << "the gauge still follows the program";
    EXPECT_EQ(WinGaugeText(&g, "Verifying"), kResultHangup);
    WinGaugeClose(&g);
    EXPECT_EQ(g.win, nullptr);
    EXPECT_EQ(LiveBlocks(), 1);
}

struct BadGauge {
    const char* name;
    int16_t x, y, width;
    bool screen;
};

// Makes GoogleTest print the case's name in a failure rather than the raw bytes of the struct.
void PrintTo(const BadGauge& c, std::ostream* os) { *os << c.name; }

class GaugeArgumentsTest : public UiTest, public ::testing::WithParamInterface<BadGauge> {};

TEST_P(GaugeArgumentsTest, DrawsNothingAndLeavesTheRecordClosed)
{
    const BadGauge& c = GetParam();
    if (!c.screen)
        SetActiveScreen(nullptr);
    const ScreenCells before = Now();
    // Filled with a bogus window and numbers, so the null window checked below can come only from
    // the failed open. The pointer must not be followed.
    GaugeBox g{reinterpret_cast<Window*>(1), 7, 7};

    EXPECT_EQ(WinGaugeOpen(&g, c.x, c.y, c.width, "[ Update ]", "text"), -1);

    EXPECT_EQ(g.win, nullptr);
    EXPECT_EQ(WinGaugeSet(&g, 10), -1);
    EXPECT_EQ(fake.console, "");
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
}

// A gauge needs 10 columns besides its bar, so a width of 10 leaves no cell for it. From column
// 51, 30 columns would end at 80, one past the last; from row 21, five rows would end at 25, also
// one past.
INSTANTIATE_TEST_SUITE_P(Cases, GaugeArgumentsTest,
                         ::testing::Values(BadGauge{"too_narrow", 10, 8, 10, true},
                                           BadGauge{"negative_width", 10, 8, -30, true},
                                           BadGauge{"wider_than_the_screen", 0, 8, 81, true},
                                           BadGauge{"past_the_right_edge", 51, 8, 30, true},
                                           BadGauge{"past_the_bottom", 10, 21, 30, true},
                                           BadGauge{"left_of_the_screen", -1, 8, 30, true},
                                           BadGauge{"no_active_screen", 10, 8, 30, false}),
                         [](const ::testing::TestParamInfo<BadGauge>& info) { return std::string(info.param.name); });

TEST_F(GaugeTest, TheWidestAndTheNarrowestGauge)
{
    GaugeBox g;
    ASSERT_EQ(WinGaugeOpen(&g, 0, 20, 80, "", "all"), 0);
    // The bar is the width less 10: 80 gives 70 here, and 11 gives 1 further down.
    EXPECT_EQ(g.bar, 70);
    EXPECT_EQ(WinGaugeSet(&g, 50), 0);
    EXPECT_EQ(Text(Now().data(), {0, 22, 79, 22})[0], "│ " + Repeat("█", 35) + Repeat("░", 35) + "  50% │░");
    WinGaugeClose(&g);

    ASSERT_EQ(WinGaugeOpen(&g, 0, 0, 11, "", "a text"), 0);
    EXPECT_EQ(g.bar, 1);
    EXPECT_EQ(WinGaugeSet(&g, 99), 0);
    // With one cell, 99 * 1 / 100 is 0, so the bar stays empty until 100.
    EXPECT_EQ(Text(Now().data(), {0, 0, 10, 2}),
              (std::vector<std::string>{"┌────────┐░", "│ a text │░", "│ ░  99% │░"}));
    EXPECT_EQ(WinGaugeSet(&g, 100), 0);
    EXPECT_EQ(Text(Now().data(), {0, 2, 10, 2})[0], "│ █ 100% │░");
    WinGaugeClose(&g);
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_F(GaugeTest, NoMemoryDrawsNothing)
{
    support::TestHeap::Install();
    support::TestHeap::RefuseAll();
    // A key is queued because the message about failed memory waits for one.
    fake.Key('k');
    GaugeBox g;
    EXPECT_EQ(WinGaugeOpen(&g, 10, 8, 30, "", ""), -1);
    EXPECT_EQ(g.win, nullptr);
    EXPECT_EQ(fake.console, "");
    support::TestHeap::Uninstall();
    EXPECT_EQ(LiveBlocks(), 1);
}

}  // namespace
