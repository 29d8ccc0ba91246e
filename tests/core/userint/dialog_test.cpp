/*
 * Drives the pop-up boxes with queued keys and checks what they return, paint and send. Keys are
 * queued before a box is called, because the call comes back only once the box has closed. The
 * fixture then offers the screen as it stood at each key read and the output cut into steps at
 * those reads, so step 0 is the opening and step 1 is the answer to the first key. Most tests also
 * compare the screen before and after, and count live blocks. The last group takes away the active
 * screen or the memory and expects the same failure from each kind of box.
 */
#include <functional>

#include "ui_fixture.h"

namespace {

// Pen sequences named after the attribute they stand for. The high digit gives the background and
// the low one the foreground: 0x6F is 46 for the 6, and 37 plus bold for the F, which is 7 with
// the bright bit. 0xE0 goes out as plain reverse video.
const std::string kA6F = "\x1B[m\x1B[37m\x1B[46m\x1B[1m";
const std::string kA60 = "\x1B[m\x1B[30m\x1B[46m";
const std::string kAE0 = "\x1B[m\x1B[7m";

std::string Sp(int n) { return std::string(static_cast<size_t>(n), ' '); }

// In the pictures below, 'o' is the box, '-' the button not chosen, '#' the chosen one, 's' the
// shadow and 'd' the desktop.
const std::map<uint8_t, char> kChoiceLegend = {{0x6F, 'o'}, {0x60, '-'}, {0xE0, '#'}, {0x07, 's'}, {0x74, 'd'}};

const char* const kQuestion30 = "Switch to black and white now?";
const char* const kQuestion23 = "Status line on or off ?";

using DialogTest = UiTest;

TEST_F(DialogTest, YesNoBoxStartingOnNo)
{
    const ScreenCells before = Now();
    Press({13});

    EXPECT_EQ(WinYesNoBox(0, 35, 10, kQuestion30), 'N');

    // The width follows the question: 30 characters, two frame columns and one shadow column make
    // 33, so the box runs from 35 to 67.
    const Rect box{35, 10, 67, 15};
    EXPECT_EQ(Text(fake.at_key[0], box), (std::vector<std::string>{
                                             "┌" + Repeat("─", 30) + "┐░",
                                             "│Switch to black and white now?│░",
                                             "│" + Sp(30) + "│░",
                                             "│       " " Yes " "      " " No " "        │░",
                                             "└" + Repeat("─", 30) + "┘░",
                                             Repeat("░", 33),
                                         }));
    // The shadow keeps the desktop's shade character, so only the attributes tell the two apart.
    // The top right and bottom left corners stay desktop.
    EXPECT_EQ(Attrs(fake.at_key[0], box, kChoiceLegend), (std::vector<std::string>{
                                                             std::string(32, 'o') + "d",
                                                             std::string(32, 'o') + "s",
                                                             std::string(32, 'o') + "s",
                                                             "oooooooo-----oooooo####ooooooooos",
                                                             std::string(32, 'o') + "s",
                                                             "d" + std::string(32, 's'),
                                                         }));
    // The window goes out first without its buttons, then the button row
    // (inner columns and the frame's right edge) alone, then the cursor is
    // parked.
    const std::string buttons =
        Pos(14, 37) + kA6F + Sp(7) + kA60 + " Yes " + kA6F + Sp(6) + kAE0 + " No " + kA6F + Sp(8) + "\xB3";
    // The button row begins at terminal row 14, column 37. Terminal positions count from 1, so
    // this is screen row 13, column 36, just inside the frame.
    const std::string opening = Steps()[0];
    ASSERT_GT(opening.size(), buttons.size() + kPark.size());
    EXPECT_EQ(fake::Escaped(opening.substr(opening.size() - buttons.size() - kPark.size())),
              fake::Escaped(buttons + kPark));
    // The first "Yes" in the whole opening lies in its tail, which proves that the window went out
    // before without the button.
    EXPECT_EQ(opening.find("Yes"), opening.size() - buttons.size() - kPark.size() + buttons.find("Yes"));
    EXPECT_EQ(Now(), before);
    // One block is also the count when no window could be opened, as the failure tests show, so
    // the box has released its own memory.
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_F(DialogTest, OnOffBoxStartingOnOn)
{
    Press({13});

    // 'N' stands for On here and for No in the other box; Off is 'F'.
    EXPECT_EQ(WinOnOffBox(1, 35, 10, kQuestion23), 'N');

    // With 23 characters in the question the box is 26 columns wide and ends at column 60.
    EXPECT_EQ(Text(fake.at_key[0], {35, 13, 60, 13})[0], "│     " " ON " "    " " OFF " "     │░");
    EXPECT_EQ(Attrs(fake.at_key[0], {35, 13, 60, 13}, kChoiceLegend)[0], "oooooo####oooo-----oooooos");
}

enum class Box { YesNo, OnOff };

struct ChoiceCase {
    const char* name;
    Box box;
    // For the Yes/No box 1 starts on Yes, while 0 and 2 start on No. For the On/Off box 1 starts
    // on On and 0 on Off.
    int16_t deflt;
    std::vector<KeyCode> keys;
    // The letter of the chosen side, or -1 when the box was cancelled.
    int16_t result;
};

// gtest finds this through the parameter's namespace and prints the name instead of the struct's
// raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class ChoiceKeysTest : public UiTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceKeysTest, KeysPickASideAndEveryKeyKeepingTheBoxResendsTheButtons)
{
    const ChoiceCase& c = GetParam();
    for (KeyCode k : c.keys)
        Press({k});
    const ScreenCells before = Now();

    int16_t r = c.box == Box::YesNo ? WinYesNoBox(c.deflt, 35, 10, kQuestion30) : WinOnOffBox(c.deflt, 35, 10, kQuestion23);

    EXPECT_EQ(r, c.result);
    const auto steps = Steps();
    // One step comes before the first key and one after each key. The loop leaves out the last
    // step, because its key closes the box and no buttons are sent again.
    ASSERT_EQ(steps.size(), c.keys.size() + 1);
    for (size_t i = 1; i < c.keys.size(); ++i) {
        // The position sequence is 8 bytes long. It is the same for both kinds of box, since both
        // open at column 35, row 10. Keys without a meaning, such as 'x', must resend the row too.
        EXPECT_EQ(steps[i].substr(0, 8), Pos(14, 37)) << "key " << i;
        EXPECT_EQ(steps[i].substr(steps[i].size() - kPark.size()), kPark) << "key " << i;
    }
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
}

// Picks only move the choice, so the last one before Enter counts: y, n, Y, Enter gives 'Y'.
// Escape (27) and Ctrl-Z (26) give -1 whatever was picked before.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChoiceKeysTest,
    ::testing::Values(
        ChoiceCase{"yes_no_enter_at_once_on_no", Box::YesNo, 0, {13}, 'N'},
        ChoiceCase{"yes_no_default_1_starts_on_yes", Box::YesNo, 1, {13}, 'Y'},
        ChoiceCase{"yes_no_default_2_starts_on_no", Box::YesNo, 2, {13}, 'N'},
        ChoiceCase{"yes_no_left_picks_yes", Box::YesNo, 0, {kKeyLeft, 13}, 'Y'},
        ChoiceCase{"yes_no_right_picks_no", Box::YesNo, 1, {kKeyRight, 13}, 'N'},
        ChoiceCase{"yes_no_letters_either_case", Box::YesNo, 0, {'y', 'n', 'Y', 13}, 'Y'},
        ChoiceCase{"yes_no_N_picks_no", Box::YesNo, 1, {'N', 13}, 'N'},
        ChoiceCase{"yes_no_y_then_escape_cancels", Box::YesNo, 0, {'y', 27}, -1},
        ChoiceCase{"yes_no_ctrl_z_cancels", Box::YesNo, 1, {26}, -1},
        ChoiceCase{"yes_no_f_and_other_keys_do_nothing", Box::YesNo, 1, {'f', 'x', kKeyUp, 13}, 'Y'},
        ChoiceCase{"on_off_enter_at_once_on_on", Box::OnOff, 1, {13}, 'N'},
        ChoiceCase{"on_off_default_0_starts_on_off", Box::OnOff, 0, {13}, 'F'},
        ChoiceCase{"on_off_f_picks_off", Box::OnOff, 1, {'f', 13}, 'F'},
        ChoiceCase{"on_off_n_picks_on", Box::OnOff, 0, {'n', 13}, 'N'},
        ChoiceCase{"on_off_N_and_F_upper_case", Box::OnOff, 0, {'N', 'F', 'N', 13}, 'N'},
        ChoiceCase{"on_off_left_picks_on", Box::OnOff, 0, {kKeyLeft, 13}, 'N'},
        ChoiceCase{"on_off_right_picks_off", Box::OnOff, 1, {kKeyRight, 13}, 'F'},
        ChoiceCase{"on_off_y_does_nothing", Box::OnOff, 0, {'y', 'Y', 13}, 'F'},
        ChoiceCase{"on_off_escape_cancels", Box::OnOff, 1, {'f', 27}, -1}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, CtrlBInsideABoxRepaintsTheWholeScreenInTheNewModeAndKeepsItOpen)
{
    // 2 is the code of Ctrl-B. It does not end the box, so the Enter after it is needed for the
    // call to return.
    Press({2, 13});

    EXPECT_EQ(WinYesNoBox(0, 35, 10, kQuestion30), 'N');

    EXPECT_EQ(Colormode, 0);
    const std::string step = Steps()[1];
    // The whole screen in black and white, the box included, and the cursor
    // put back where it was parked; the box goes on reading.
    const std::string first_row = Pos(1, 1) + "\x1B[m" + Repeat("\xB0", 80) + Pos(2, 1);
    // One pen reset serves all 80 cells of the row, as the pen is sent only where it changes. Then
    // the cursor is placed at the start of the next row.
    EXPECT_EQ(fake::Escaped(step.substr(0, first_row.size())), fake::Escaped(first_row));
    const std::string text_row = Pos(12, 1) + Repeat("\xB0", 35) + "\x1B[m\x1B[1m" "\xB3" "Switch to black and white now?" "\xB3";
    // No pen sequence stands between the row's position and its first 35 cells: the row before
    // ended on a plain cell, and in black and white desktop and shadow are both plain.
    EXPECT_NE(step.find(text_row), std::string::npos);
    const std::string button_row = Pos(14, 1) + Repeat("\xB0", 35) + "\x1B[m\x1B[1m" "\xB3" + Sp(7) + "\x1B[m" +
                                   " Yes " + "\x1B[m\x1B[1m" + Sp(6) + "\x1B[m\x1B[7m" + " No " + "\x1B[m\x1B[1m" + Sp(8) +
                                   "\xB3" "\x1B[m" "\xB0";
    EXPECT_NE(step.find(button_row), std::string::npos);
    const std::string tail = Pos(24, 1) + Repeat("\xB0", 80) + kPark;
    // The repaint ends with terminal row 24, and parking must come after it, or the cursor would
    // be left at the end of that row.
    EXPECT_EQ(fake::Escaped(step.substr(step.size() - tail.size())), fake::Escaped(tail));
    EXPECT_EQ(Text(fake.at_key[1], {35, 11, 67, 11})[0], "│Switch to black and white now?│░");
}

// "Ok?" gives a window of 3+2+1 = 6 columns, 40 to 45, too narrow for two buttons side by side.
// The picture is taken before the Left key, while No is still the choice.
TEST_F(DialogTest, ButtonsOfAVeryShortQuestionStayInsideTheWindow)
{
    const ScreenCells before = Now();
    Press({kKeyLeft, 13});

    EXPECT_EQ(WinYesNoBox(0, 40, 10, "Ok?"), 'Y');

    const ScreenCells& shown = fake.at_key[0];
    for (int r = 0; r < kScreenRows; ++r) {
        for (int c = 0; c < kScreenCols; ++c) {
            // Cells of the window itself may change; each cell around it must keep its value.
            if (c >= 40 && c <= 45 && r >= 10 && r <= 15)
                continue;
            const auto i = static_cast<size_t>(r * kScreenCols + c);
            ASSERT_EQ(shown[i], before[i]) << "column " << c << " row " << r;
        }
    }
    // The right button, drawn last, covers the left one and is cut before
    // the window's last column.
    EXPECT_EQ(Text(shown, {40, 13, 45, 13})[0], "  No ░");
    EXPECT_EQ(Now(), before);
}

const std::map<uint8_t, char> kMessageLegend = {{0x1B, 'm'}, {0x07, 's'}, {0x74, 'd'}};

TEST_F(DialogTest, MessageBoxShowsTheTextAndReturnsTheKey)
{
    const ScreenCells before = Now();
    Press({'a'});

    // The window spans columns 10 to 19: a frame column, six characters, one space, the other
    // frame column and the shadow.
    EXPECT_EQ(WinMessage(10, 5, "Info", "Saved."), 'a');

    EXPECT_EQ(Text(fake.at_key[0], {10, 5, 19, 8}), (std::vector<std::string>{
                                                         "┌─Info──┐░",
                                                         "│Saved. │░",
                                                         "└───────┘░",
                                                         "░░░░░░░░░░",
                                                     }));
    EXPECT_EQ(Attrs(fake.at_key[0], {10, 5, 19, 8}, kMessageLegend),
              (std::vector<std::string>{"mmmmmmmmmd", "mmmmmmmmms", "mmmmmmmmms", "dsssssssss"}));
    // The cursor waits on the text's last character.
    const std::string opening = Steps()[0];
    // The full stop is at screen column 16, row 6, which the terminal counts as column 17, row 7.
    // That sequence is 7 bytes long.
    EXPECT_EQ(fake::Escaped(opening.substr(opening.size() - 7)), fake::Escaped(Pos(7, 17)));
    EXPECT_EQ(Now(), before);
}

TEST_F(DialogTest, MessageBoxWithoutTitleHasAPlainTopBorder)
{
    Press({27});
    // Escape comes back as the key itself, not as -1 as in the choice boxes.
    EXPECT_EQ(WinMessage(10, 5, "", "Saved."), 27);
    EXPECT_EQ(Text(fake.at_key[0], {10, 5, 19, 5})[0], "┌───────┐░");
}

TEST_F(DialogTest, WideMessageBoxAndItsKeys)
{
    const std::string text(69, 'w');
    // Two boxes share this queue. The first takes ^L (12), which only repaints, and closes on
    // Escape; the second closes on 'a'.
    Press({12, 27, 'a'});

    EXPECT_EQ(WinMessage(5, 9, "", text.c_str()), 27);
    EXPECT_EQ(WinMessage(5, 9, "", text.c_str()), 'a');

    const auto steps = Steps();
    // Window 5..77 by 9..12; the cursor goes to terminal column 75, row 11.
    EXPECT_EQ(Text(fake.at_key[0], {4, 10, 78, 10})[0], "░│" + text + " │░░");
    EXPECT_EQ(Text(fake.at_key[0], {4, 12, 78, 12})[0], "░░" + Repeat("░", 73));
    // The shadow row starts one column in from the window's left edge, so column 5 still has the
    // desktop's attribute and 's' runs from 6 to 77.
    EXPECT_EQ(Attrs(fake.at_key[0], {4, 12, 78, 12}, kMessageLegend)[0], "dd" + std::string(72, 's') + "d");
    EXPECT_EQ(fake::Escaped(steps[0].substr(steps[0].size() - 8)), fake::Escaped(Pos(11, 75)));
    // ^L repaints the whole screen with the box on it and the box stays open.
    EXPECT_EQ(fake::Escaped(steps[1].substr(0, 6)), fake::Escaped(Pos(1, 1)));
    // Step 1 answers the ^L. Finding the text in it shows that the repaint was made with the box
    // still open.
    EXPECT_NE(steps[1].find(text), std::string::npos);
    EXPECT_EQ(fake::Escaped(steps[1].substr(steps[1].size() - 8)), fake::Escaped(Pos(11, 75)));
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_F(DialogTest, KeyboardHelpShowsTheCommandsAndReturnsZeroOnAnyKey)
{
    const ScreenCells before = Now();
    // One key for each of the three calls. Unlike the message box, the help returns 0 whatever key
    // closed it.
    Press({27, 'q', kKeyDown});

    EXPECT_EQ(MenuHelp(), 0);
    EXPECT_EQ(MenuHelp(), 0);
    EXPECT_EQ(MenuHelp(), 0);

    EXPECT_EQ(Text(fake.at_key[0], {1, 12, 78, 21}),
              (std::vector<std::string>{
                  "┌─Menu Keyboard Commands" + Repeat("─", 52) + "┐░",
                  "│" + Sp(75) + "│░",
                  "│  CURSOR MOVEMENT ....... Up and Down arrow keys  <or>  highlighted HotKey │░",
                  "│  SELECT MENU ITEM ...... Enter key" + Sp(40) + "│░",
                  "│  CLOSE WINDOW .......... ^Z  <or>  Escape key" + Sp(29) + "│░",
                  "│  REFRESH SCREEN ........ ^L  <or>  ^R" + Sp(37) + "│░",
                  "│  B/W OR COLOR .......... ^B" + Sp(47) + "│░",
                  "│" + Sp(75) + "│░",
                  "└" + Repeat("─", 75) + "┘░",
                  Repeat("░", 78),
              }));
    EXPECT_EQ(Attrs(fake.at_key[0], {1, 14, 78, 14}, kMessageLegend)[0], std::string(77, 'm') + "s");
    // No cursor placement: the opening ends with the window's own colours.
    const std::string opening = Steps()[0];
    // The two colour sequences are 5 bytes each, and the next check makes sure that the cursor was
    // not parked anywhere in the opening.
    EXPECT_EQ(fake::Escaped(opening.substr(opening.size() - 10)), fake::Escaped("\x1B[33m\x1B[41m"));
    EXPECT_EQ(opening.find(kPark), std::string::npos);
    EXPECT_EQ(Now(), before);
}

// Every box and the menu loop fail the same way when their window cannot open.
struct Opener {
    const char* name;
    // Wraps each call with its arguments, so that one test body can run boxes with different
    // parameters.
    std::function<int16_t()> run;
};

void PrintTo(const Opener& o, std::ostream* os) { *os << o.name; }

// The menu lives at namespace scope because the entry below captures nothing and passes its
// address when the test runs.
MenuItem g_items[] = {{" One ", 1, nullptr}};
Menu g_menu{10, 4, "", 1, g_items, nullptr, 0x47, 2, nullptr};

const std::vector<Opener> kOpeners = {
    {"MenuOpen", [] { return MenuOpen(&g_menu); }},
    {"WinMessage", [] { return WinMessage(10, 5, "Info", "Saved."); }},
    {"WinYesNoBox", [] { return WinYesNoBox(1, 35, 10, kQuestion30); }},
    {"WinOnOffBox", [] { return WinOnOffBox(1, 35, 10, kQuestion23); }},
    {"MenuHelp", [] { return MenuHelp(); }},
};

class WindowFailureTest : public UiTest, public ::testing::WithParamInterface<Opener> {
protected:
    // The test heap goes first, so that the base class cleans up with the normal one. The test
    // without an active screen never installs it, so Uninstall must also work then.
    void TearDown() override
    {
        support::TestHeap::Uninstall();
        UiTest::TearDown();
    }
};

TEST_P(WindowFailureTest, NoActiveScreenReturnsMinusOneWithoutDrawingOrReading)
{
    SetActiveScreen(nullptr);
    const ScreenCells before = Now();

    EXPECT_EQ(GetParam().run(), -1);

    EXPECT_EQ(fake.console, "");
    // No key is queued, and none may be asked for: the box has to give up before its read loop.
    EXPECT_EQ(fake.getch_calls, 0);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_P(WindowFailureTest, NoMemoryForTheRecordReturnsMinusOneAfterTheMessage)
{
    support::TestHeap::Install();
    support::TestHeap::RefuseAll();
    // Without this key the pause would have nothing to read. The count of one read below shows
    // that the box itself never got as far as waiting.
    fake.Key('k');  // the key that ends the message's pause

    EXPECT_EQ(GetParam().run(), -1);

    EXPECT_EQ(fake.lines, (std::vector<std::string>{"\r\nMalloc Failed ... WinOpen(open win)"}));
    EXPECT_EQ(fake.console, "");
    EXPECT_EQ(fake.getch_calls, 1);
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_P(WindowFailureTest, NoMemoryForTheSaveAreaReturnsMinusOneAfterTheMessage)
{
    support::TestHeap::Install();
    // The first allocation, the window's record, succeeds and the second, the save area, is
    // refused. The block count at the end shows that the record was released again.
    support::TestHeap::RefuseAfter(1);
    fake.Key('k');

    EXPECT_EQ(GetParam().run(), -1);

    EXPECT_EQ(fake.lines, (std::vector<std::string>{"\r\nMalloc Failed ... WinOpen(save screen)"}));
    EXPECT_EQ(fake.console, "");
    EXPECT_EQ(fake.getch_calls, 1);
    EXPECT_EQ(LiveBlocks(), 1);
}

INSTANTIATE_TEST_SUITE_P(Boxes, WindowFailureTest, ::testing::ValuesIn(kOpeners),
                         [](const ::testing::TestParamInfo<Opener>& info) { return std::string(info.param.name); });

}  // namespace
