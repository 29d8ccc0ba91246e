// Every flow of the demonstration, run whole on the fakes. At each wait for a
// key the emulated terminal agrees with the Screen buffer (checked by the
// harness); the checks here read what the terminal shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "korvel.h"
#include "bytes.h"
#include "korvel_run.h"
#include "test_heap.h"

namespace {

using namespace e2e;

// Joins the rows with a newline after each one, the last included, because the row strings
// compared with TermRows() end that way. An empty list gives an empty string.
std::string Rows(std::initializer_list<const char*> rows)
{
    std::string s;
    for (const char* r : rows)
        s += std::string(r) + "\n";
    return s;
}

using support::kPark;
using support::Repeat;

// Works from the main menu only: x moves the highlight to Exit, the first Enter opens the
// confirmation box, and the second accepts Yes, which is highlighted when the box opens. Flows
// that end inside a dialog or sub-menu must send the keys that close it first.
const Keys kExitYes = Text("x") + kEnter + kEnter;
// The screen is erased twice: once after the attribute reset, then again after bold, white
// background and blue foreground are set, so the second erase runs with the new colours in force.
// The exit string differs only in using a black background and white foreground.
const std::string kClearAtStart = "\x1B[m\x1B[2J\x1B[1;1H" "\x1B[1m\x1B[47m\x1B[34m\x1B[2J";
const std::string kClearAtExit = "\x1B[m\x1B[2J\x1B[1;1H" "\x1B[1m\x1B[40m\x1B[37m\x1B[2J";
// Fills the 80 columns exactly: 14 for the help hint, a bar, 15 for the mode, a bar and 49 blanks.
// The mode text therefore starts at column 14 + 1 + 2 = 17, the cell that the attribute checks
// look at.
const std::string kStatusColour =
    "  ? for Help  │  Color Mode   │                                                 \n";
// "B & W Mode" is ten characters long, like "Color Mode", so nothing after it shifts when the mode
// changes.
const std::string kStatusBlackAndWhite =
    "  ? for Help  │  B & W Mode   │                                                 \n";
const std::string kBackgroundRow = Repeat("░", 80) + "\n";

// Columns 3 to 29, rows 5 to 16: the main menu with its shadow.
const std::string kMainMenu =
    "╔═[ Main Menu ]" + Repeat("═", 10) + "╗░\n" +
    Rows({
        "║ 1. WinMessage examples ║░",
        "║ 2. WinYesNo example    ║░",
        "║ 3. WinOnOff example    ║░",
    }) +
    "║" + Repeat("─", 24) + "║░\n" +
    "║  Sub Menu...           ║░\n" +
    "║" + Repeat("─", 24) + "║░\n" +
    "║  Display-Only Menus    ║░\n" +
    "║" + Repeat("─", 24) + "║░\n" +
    "║  Exit                  ║░\n" +
    "╚" + Repeat("═", 24) + "╝░\n" +
    Repeat("░", 27) + "\n";

// Columns 5 to 38, rows 6 to 16: the sub-menu's frame and lines.
std::string SubMenuRows(const char* status, const char* colour, const char* pick)
{
    // The box characters take three bytes each in UTF-8, so a line needs 3 + 16 + 16 + 3 + 1 bytes
    // and a terminator, 40 in all, well within 64. The %-16s pads by bytes, so the values must be
    // ASCII and at most 16 long; the label and the value then fill the 32 columns between the
    // borders.
    char values[3][64];
    std::snprintf(values[0], sizeof values[0], "║ Status Line  : %-16s║\n", status);
    std::snprintf(values[1], sizeof values[1], "║ Color Mode   : %-16s║\n", colour);
    std::snprintf(values[2], sizeof values[2], "║ Pick List    : %-16s║\n", pick);
    const std::string rule = "║" + Repeat("─", 32) + "║\n";
    return "╔" + Repeat("═", 32) + "╗\n" +
           "║>>This area avail for headings<<║\n" +
           "║" + Repeat("═", 32) + "║\n" +
           values[0] + values[1] + values[2] + rule +
           "║ Context-Sensitive Help         ║\n" + rule +
           "║ Display-Only Menus             ║\n" +
           "╚" + Repeat("═", 32) + "╝\n";
}

// Columns 5 to 38, rows 8 to 14: the display-only menu.
std::string DisplayMenuRows(const char* status, const char* colour, const char* pick)
{
    // Uses the same labels and widths as SubMenuRows(), so a value begins at column 22 in both
    // menus: the border is at 5 and the 16-character label runs from 6 to 21.
    char values[3][64];
    std::snprintf(values[0], sizeof values[0], "│ Status Line  : %-16s│\n", status);
    std::snprintf(values[1], sizeof values[1], "│ Color Mode   : %-16s│\n", colour);
    std::snprintf(values[2], sizeof values[2], "│ Pick List    : %-16s│\n", pick);
    return "┌" + Repeat("─", 32) + "┐\n" +
           "│    Item      |    Value        │\n" +
           "│" + Repeat("═", 32) + "│\n" +
           values[0] + values[1] + values[2] +
           "└" + Repeat("─", 32) + "┘\n";
}

// Whether a stretch of a terminal row is shown in reverse video throughout.
bool Reversed(const KorvelRun& run, int row, int left, int right)
{
    // Both ends are included, and an empty range (left greater than right) gives true. A false
    // result means that at least one cell is plain, not that all of them are.
    for (int c = left; c <= right; ++c)
        if (!run.TermAt(row, c).reverse)
            return false;
    return true;
}

// The first bytes sent are compared exactly, then the picture that results. The header appears in
// both: it is painted, wiped by the start-up clear, and is on the screen again once the desktop is
// drawn.
TEST(KorvelStartUp, PaintsTheHeaderThenClearsThenShowsDesktopMainMenuAndStatusLine)
{
    InFreshProcess([] {
        KorvelRun run;
        // At() only queues a check together with the keys to send after it; nothing runs until
        // Run() below. The check is called while the program waits for a key, so it sees the
        // screen produced by all the keys before it.
        run.At([&] {
            const std::string& sent = run.fake.console;
            // These are the raw bytes on the wire, with line-drawing characters in code page 437:
            // \xDA, \xC4 and \xBF are the top border, \xB3 the bar. TermRows() gives the same
            // cells as Unicode text, so the two forms can't be compared directly. Each border row
            // is 1 + 78 + 1 = 80 cells.
            const std::string header =
                "\x1B[1;1H" "\x1B[m\x1B[37m\x1B[44m" "\xDA" + std::string(78, '\xC4') + "\xBF" +
                "\x1B[2;1H" "\xB3" "\x1B[m\x1B[36m\x1B[44m"
                "  Character Based Text Window UI  \xB3  Attractive RS-232 & Telnet Applications "
                "\x1B[m\x1B[37m\x1B[44m" " " "\xB3" +
                "\x1B[3;1H" "\xC0" + std::string(78, '\xC4') + "\xD9";
            // Only the front of the stream is cut out, because the desktop, menu and status line
            // follow it. Comparing the two strings joined together also proves that nothing is
            // sent between the header and the clear.
            EXPECT_EQ(fake::Escaped(sent.substr(0, header.size() + kClearAtStart.size())),
                      fake::Escaped(header + kClearAtStart));
            EXPECT_EQ(run.TermRows(0, 4), Rows({
                "┌──────────────────────────────────────────────────────────────────────────────┐",
                "│  Character Based Text Window UI  │  Attractive RS-232 & Telnet Applications  │",
                "└──────────────────────────────────────────────────────────────────────────────┘",
            }) + kBackgroundRow + kBackgroundRow);
            EXPECT_EQ(run.TermRows(5, 16, 3, 29), kMainMenu);
            EXPECT_EQ(run.TermRows(17, 22), Repeat(kBackgroundRow.c_str(), 6));
            EXPECT_EQ(run.TermRows(23, 23), kStatusColour);
            // The menu's borders are at columns 3 and 28, so a highlight covers the 24 cells from
            // 4 to 27.
            EXPECT_TRUE(Reversed(run, 6, 4, 27)) << "the first line is highlighted";
            // A Look holds the character, foreground, background, bold and reverse. The colours
            // are -1 here because the highlight is sent as a reset followed by reverse video, with
            // no colour set; the plain lines below carry 7 on 4, white on blue.
            EXPECT_EQ(run.TermAt(6, 5), (Look{U'1', -1, -1, true, true})) << "hot letter, bold and reverse";
            EXPECT_EQ(run.TermAt(7, 5), (Look{U'2', 7, 4, true, false}));
            EXPECT_EQ(run.TermAt(10, 4), (Look{U' ', 7, 4, false, false}));
            EXPECT_EQ(run.TermAt(3, 0), (Look{U'░', 4, 7, false, false})) << "blue on white";
            EXPECT_EQ(run.TermAt(16, 10), (Look{U'░', 7, 0, false, false})) << "shadow, grey on black";
            EXPECT_EQ(run.TermAt(23, 17), (Look{U'C', 6, 4, true, false})) << "mode text in bold";
            EXPECT_EQ(run.TermAt(23, 0), (Look{U' ', 6, 4, false, false}));
            // With no dialog open, the cursor rests at the start of the status line's row while
            // the program waits.
            EXPECT_EQ(run.term.CursorRow(), 23);
            EXPECT_EQ(run.term.CursorCol(), 0);
            // An exact count catches extra or repeated output that leaves the picture unchanged
            // and so passes the checks above. A deliberate change to the painting has to update
            // this number.
            EXPECT_EQ(sent.size(), 3529u) << "start-up paint up to the first key wait";
        }, kExitYes);
        EXPECT_EQ(run.Run({1}), -1);
    });
}

TEST(KorvelMainMenu, OneDownKeySendsTheStatusLineAndTheTwoChangedLines)
{
    InFreshProcess([] {
        KorvelRun run;
        run.Press(kDown).At([&] {
            // Cursor positions in escape sequences count from 1 while the checks count from 0:
            // \x1B[24;1H is row 23, and \x1B[7;5H is row 6, column 4, the first cell inside the
            // menu's left border. The order matters too, since the whole string is compared.
            const std::string expected =
                // the status line, rewritten by the menu drawing
                "\x1B[24;1H" "\x1B[m\x1B[36m\x1B[44m" "  ? for Help  \xB3  "
                "\x1B[m\x1B[36m\x1B[44m\x1B[1m" "Color Mode"
                "\x1B[m\x1B[36m\x1B[44m" " " "  \xB3  " + std::string(47, ' ') +
                // line 0 back to normal, hot letter bold, up to the right border
                "\x1B[7;5H" "\x1B[m\x1B[37m\x1B[44m" " " "\x1B[m\x1B[37m\x1B[44m\x1B[1m" "1"
                "\x1B[m\x1B[37m\x1B[44m" ". WinMessage examples " "\xBA"
                // line 1 highlighted, hot letter bold as well
                "\x1B[8;5H" "\x1B[m\x1B[7m" " " "\x1B[m\x1B[7m\x1B[1m" "2"
                "\x1B[m\x1B[7m" ". WinYesNo example    " "\x1B[m\x1B[37m\x1B[44m" "\xBA" +
                kPark;
            // Waits are numbered from 1. The first follows the start-up paint and the second
            // follows the Down key, so this is everything that one key caused to be sent.
            std::string sent = run.BytesBetween(1, 2);
            EXPECT_EQ(fake::Escaped(sent), fake::Escaped(expected));
            EXPECT_TRUE(Reversed(run, 7, 4, 27));
            EXPECT_FALSE(run.TermAt(6, 4).reverse);
            EXPECT_EQ(sent.size(), 280u) << "one Down key in the main menu";
        }, kExitYes);
        EXPECT_EQ(run.Run({1}), -1);
    });
}

// Goes through the ways of refusing Exit (No by arrow key, Escape, Ctrl-Z, No by its letter) and
// after each requires the same menu and an unset gExitConfirmed. Only then is Yes accepted and the
// shutdown output examined.
TEST(KorvelMainMenu, ExitAnsweredNoEscapeOrCtrlZKeepsTheMenuAndYesEndsWithMinusOne)
{
    InFreshProcess([] {
        KorvelRun run;
        size_t box_wait = 0;
        // Shared by all the refusals. Besides the menu itself it checks columns 30 to 79 of rows
        // 10 to 15, where the box and its shadow stood at 35 to 67, so a remnant of the box would
        // fail here.
        auto exit_highlighted = [&] {
            EXPECT_EQ(run.TermRows(5, 16, 3, 29), kMainMenu);
            EXPECT_TRUE(Reversed(run, 14, 4, 27)) << "Exit stays highlighted";
            EXPECT_FALSE(gExitConfirmed) << "only Yes confirms Exit";
            EXPECT_EQ(run.TermRows(10, 15, 30, 79), Repeat(std::string(Repeat("░", 50) + "\n").c_str(), 6));
        };
        // The argument tells which answer should be highlighted. The box's border is at column 35
        // and eight blanks follow it, which puts Yes at 44 to 46; the highlight takes one blank on
        // either side, hence 43 to 47. In the same way No at 55 and 56 is highlighted from 54 to
        // 57.
        auto box = [&](bool yes) {
            EXPECT_EQ(run.TermRows(10, 15, 35, 67),
                      "┌" + Repeat("─", 30) + "┐░\n" +
                      "│Are you sure you want to exit?│░\n" +
                      "│" + std::string(30, ' ') + "│░\n" +
                      "│        Yes        No         │░\n" +
                      "└" + Repeat("─", 30) + "┘░\n" +
                      Repeat("░", 33) + "\n");
            EXPECT_EQ(Reversed(run, 13, 43, 47), yes) << "\" Yes \"";
            EXPECT_EQ(Reversed(run, 13, 54, 57), !yes) << "\" No \"";
        };
        // Where two or three keys are given together, the box opens and closes before the next
        // check. Near the end, Escape and Ctrl-Z are pressed in the main menu itself: they neither
        // leave it nor redraw it, and the only bytes sent are those of kPark.
        run.Press(Text("x"))
            .At(exit_highlighted, kEnter)
            .At([&] { box(true); }, kRight)
            .At([&] { box(false); }, kEnter)
            .At(exit_highlighted, kEnter + kEscape)
            .At(exit_highlighted, kEnter + kCtrlZ)
            .At(exit_highlighted, kEnter + Text("n") + kEnter)
            .At(exit_highlighted, kEscape)
            .At([&] { EXPECT_EQ(fake::Escaped(run.BytesBetween(run.waits - 1, run.waits)), fake::Escaped(kPark)); },
                kCtrlZ)
            .At([&] { EXPECT_EQ(fake::Escaped(run.BytesBetween(run.waits - 1, run.waits)), fake::Escaped(kPark)); },
                kEnter)
            .At([&] {
                box(true);
                box_wait = static_cast<size_t>(run.waits);
                EXPECT_EQ(run.BytesBetween(box_wait - 1, box_wait).size(), 549u) << "Enter on Exit, the box opens";
            }, kEnter);
        EXPECT_EQ(run.Run({1}), -1);
        // Run() returns -1 here, so the flag is what tells a confirmed exit from another -1.
        EXPECT_TRUE(gExitConfirmed) << "the program's status is 0 for this -1";
        // The last recorded wait is the one in the exit box. No key is read after Yes, so
        // everything from that position on is shutdown output.
        std::string last = run.fake.console.substr(run.wait_bytes.back());
        EXPECT_EQ(last.size(), 1098u) << "Exit answered Yes, from the Enter to the end";
        // The sizes are unsigned: if the output were shorter than the clear string, the
        // subtraction below would wrap and substr() would throw. ASSERT leaves the lambda before
        // that can happen.
        ASSERT_GE(last.size(), kClearAtExit.size());
        EXPECT_EQ(fake::Escaped(last.substr(last.size() - kClearAtExit.size())), fake::Escaped(kClearAtExit));
        EXPECT_EQ(run.TermRows(0, 23), Repeat(std::string(80, ' ').append("\n").c_str(), 24));
        EXPECT_EQ(run.TermAt(0, 0).bg, 0) << "cleared in black";
        EXPECT_EQ(StatusWin, nullptr);
    });
}

// Starts on the first menu line, which is already highlighted, so Enter alone opens the examples.
// Any trace left by a box shows up because the whole screen is compared with the picture saved at
// the first wait.
TEST(KorvelMainMenu, MessageExamplesShowTwoBoxesUnlessTheFirstIsClosedWithEscape)
{
    InFreshProcess([] {
        KorvelRun run;
        std::string before;
        // Compares with the picture saved by the first check in the chain, so it may only be used
        // after that one has run.
        auto menu_again = [&] { EXPECT_EQ(run.TermRows(0, 23), before); };
        auto first_box = [&] {
            EXPECT_EQ(run.TermRows(9, 11, 5, 77),
                      "┌─Hey!" + Repeat("─", 65) + "┐░\n" +
                      "│ This is a WinMessage() popup with a title. Press any key to close... │░\n" +
                      "└" + Repeat("─", 70) + "┘░\n");
            EXPECT_EQ(run.TermAt(12, 40), (Look{U'░', 7, 0, false, false})) << "the shadow row";
            EXPECT_EQ(run.TermAt(10, 6), (Look{U' ', 3, 1, true, false})) << "bold yellow on red";
            // The box's left border is at column 5 and its right one at 76. The text has a blank
            // at its end in column 75, which makes the final full stop in column 74 the last
            // character.
            EXPECT_EQ(run.term.CursorRow(), 10) << "the cursor waits on the last character";
            EXPECT_EQ(run.term.CursorCol(), 74);
        };
        // Ctrl-L leaves the box open, so the same picture is expected again. An ordinary key
        // closes it and brings the second box; Escape closes it and goes straight back to the
        // menu.
        run.At([&] { before = run.TermRows(0, 23); }, kEnter)
            .At(first_box, kCtrlL)
            .At(first_box, Text("a"))
            .At([&] {
                EXPECT_EQ(run.TermRows(9, 11, 5, 71),
                          "┌" + Repeat("─", 64) + "┐░\n" +
                          "│ This is another WinMessage() box, but this time with no title. │░\n" +
                          "└" + Repeat("─", 64) + "┘░\n");
                // The first box reached column 77 with its shadow but the second ends at 71, so
                // columns 72 to 77 must have been given back to the background.
                EXPECT_EQ(run.term.Text(9, 72, 8), "░░░░░░░░") << "the first box is gone";
            }, Text("b"))
            .At(menu_again, kEnter)
            .At(first_box, kEscape)
            .At(menu_again, kExitYes);
        EXPECT_EQ(run.Run({1}), -1);
    });
}

// The question is worded the same in both modes; what changes is the answer highlighted at first.
// It is No while colour is on and Yes while it is off, so Enter alone switches the mode.
TEST(KorvelMainMenu, YesNoExampleOffersTheOtherModeAndAlwaysRepaintsTheScreen)
{
    InFreshProcess([] {
        KorvelRun run;
        // " Yes " on columns 43 to 47 and " No " on 54 to 57 of row 13.
        auto offered = [&](bool yes) {
            EXPECT_EQ(run.term.Text(11, 35, 33), "│ Would you like the color on? │░");
            EXPECT_EQ(Reversed(run, 13, 43, 47), yes);
            EXPECT_EQ(Reversed(run, 13, 54, 57), !yes);
        };
        // Looks for the top left corner sent directly after a move to the home position, and for a
        // move to the last row. The corner's attributes are part of the search: black and white
        // needs just a reset, colour adds white on blue, so a repaint in the wrong mode is not
        // accepted.
        auto repainted = [&](const char* first_cell) {
            std::string sent = run.BytesBetween(run.waits - 1, run.waits);
            EXPECT_NE(sent.find(std::string("\x1B[1;1H") + first_cell), std::string::npos)
                << "the whole screen is sent again";
            EXPECT_NE(sent.find("\x1B[24;1H"), std::string::npos);
        };
        run.Press(Text("2") + kEnter)
            .At([&] { offered(false); }, kEnter)
            .At([&] {
                EXPECT_EQ(Colormode, 0);
                repainted("\x1B[m\xDA");
                EXPECT_EQ(run.TermRows(23, 23), kStatusBlackAndWhite);
                // In black and white no colour is sent after the reset, so both colours read -1.
                // Bold and reverse are still used, as the next two checks show.
                EXPECT_EQ(run.TermAt(3, 0), (Look{U'░', -1, -1, false, false}));
                EXPECT_EQ(run.TermAt(23, 17), (Look{U'B', -1, -1, true, false}));
                EXPECT_EQ(run.TermAt(7, 5), (Look{U'2', -1, -1, true, true})) << "the highlight stays";
            }, kEnter)
            .At([&] { offered(true); }, kEnter)
            .At([&] {
                EXPECT_EQ(Colormode, 1);
                repainted("\x1B[m\x1B[37m\x1B[44m\xDA");
                EXPECT_EQ(run.TermRows(23, 23), kStatusColour);
                EXPECT_EQ(run.TermAt(3, 0), (Look{U'░', 4, 7, false, false}));
            }, kEnter + kEscape)
            .At([&] {
                EXPECT_EQ(Colormode, 1) << "Escape leaves the mode";
                repainted("\x1B[m\x1B[37m\x1B[44m\xDA");
            }, kEnter + kLeft)
            .At([&] { offered(true); }, kEnter)
            .At([&] { EXPECT_EQ(Colormode, 1) << "Yes while on keeps colour"; }, kExitYes);
        EXPECT_EQ(run.Run({1}), -1);
    });
}

// The dialog sets a state and does not toggle it. The chain covers each change and each repeat: on
// to off, off to off, off to on, on to on, and on to off again. It then exits with the status line
// closed.
TEST(KorvelMainMenu, OnOffExampleHidesAndShowsTheStatusLine)
{
    InFreshProcess([] {
        KorvelRun run;
        // Hiding the line closes its window, so StatusWin is null and the desktop background shows
        // through on row 23.
        auto off = [&] {
            EXPECT_EQ(StatusWin, nullptr);
            EXPECT_EQ(run.TermRows(23, 23), kBackgroundRow);
            EXPECT_EQ(run.TermAt(23, 40), (Look{U'░', 4, 7, false, false}));
        };
        auto on = [&] {
            EXPECT_NE(StatusWin, nullptr);
            EXPECT_EQ(run.TermRows(23, 23), kStatusColour);
        };
        run.Press(Text("3") + kEnter)
            .At([&] {
                EXPECT_EQ(run.TermRows(10, 15, 35, 60),
                          "┌" + Repeat("─", 23) + "┐░\n" +
                          "│ Set Status Line mode: │░\n" +
                          "│" + std::string(23, ' ') + "│░\n" +
                          "│      ON      OFF      │░\n" +
                          "└" + Repeat("─", 23) + "┘░\n" +
                          Repeat("░", 26) + "\n");
                EXPECT_TRUE(Reversed(run, 13, 41, 44)) << "ON first, whatever the state";
                EXPECT_FALSE(run.TermAt(13, 49).reverse);
            }, kRight)
            .At([&] { EXPECT_TRUE(Reversed(run, 13, 49, 53)); }, kEnter)
            .At(off, kEnter + Text("f") + kEnter)
            .At(off, kEnter + kEnter)
            .At(on, kEnter + kEnter)
            .At(on, kEnter + Text("f") + kEnter)
            .At(off, kExitYes);
        EXPECT_EQ(run.Run({1}), -1);
    });
}

TEST(KorvelSubMenu, ShowsItsTitleAreaAndTheValuesItsLinesChange)
{
    InFreshProcess([] {
        KorvelRun run;
        // Also makes sure that only one line is highlighted, by testing the first inner cell of
        // the other rows from 7 to 15. The selectable lines are on rows 9, 10, 11, 13 and 15; rows
        // 8, 12 and 14 are rules and row 7 is the title area.
        auto shows = [&](const char* status, const char* colour, int highlighted_row) {
            EXPECT_EQ(run.TermRows(6, 16, 5, 38), SubMenuRows(status, colour, "None"));
            EXPECT_TRUE(Reversed(run, highlighted_row, 6, 37));
            for (int row = 7; row <= 15; ++row) {
                if (row == highlighted_row)
                    continue;
                EXPECT_FALSE(run.TermAt(row, 6).reverse) << "row " << row;
            }
        };
        // Up on the first line wraps to the last (row 9 to 15) and Down wraps back. A hot letter
        // in either case moves the highlight without running the line. From row 10, two Downs lead
        // to 11 and then 13, because the rule on row 12 is skipped.
        run.Press(Text("s") + kEnter)
            .At([&] {
                shows("ON", "ON", 9);
                EXPECT_EQ(run.TermAt(7, 6), (Look{U'>', 0, 6, false, false})) << "black on cyan";
                EXPECT_EQ(run.TermAt(9, 7), (Look{U'S', -1, -1, true, true})) << "hot letter of the highlight";
                EXPECT_EQ(run.TermAt(10, 7), (Look{U'C', 0, 6, true, false}));
                EXPECT_EQ(run.TermAt(17, 20), (Look{U'░', 7, 0, false, false})) << "shadow";
            }, kUp)
            .At([&] { shows("ON", "ON", 15); }, kDown)
            .At([&] { shows("ON", "ON", 9); }, Text("c"))
            .At([&] { shows("ON", "ON", 10); }, kEnter)
            .At([&] {
                shows("ON", "OFF", 10);
                EXPECT_EQ(Colormode, 0);
                EXPECT_EQ(run.TermRows(23, 23), kStatusBlackAndWhite);
                EXPECT_EQ(run.TermAt(6, 5), (Look{U'╔', -1, -1, false, false}));
            }, kEnter)
            .At([&] { shows("ON", "ON", 10); }, kUp + kEnter)
            .At([&] {
                shows("OFF", "ON", 9);
                EXPECT_EQ(run.TermRows(23, 23), kBackgroundRow);
            }, kEnter)
            .At([&] {
                shows("ON", "ON", 9);
                EXPECT_EQ(run.TermRows(23, 23), kStatusColour);
            }, Text("C") + kDown + kDown)
            .At([&] { shows("ON", "ON", 13); }, kEscape)
            .At([&] {
                EXPECT_EQ(run.TermRows(5, 16, 3, 29), kMainMenu);
                EXPECT_EQ(run.term.Text(6, 30, 10), "░░░░░░░░░░") << "the sub-menu is gone";
                EXPECT_TRUE(Reversed(run, 10, 4, 27)) << "Sub Menu... still highlighted";
            }, kExitYes);
        EXPECT_EQ(run.Run({1}), -1);
    });
}

// The choice has to survive closing the menus, and must read the same in the sub-menu and in the
// display-only menu, whether the latter is opened from the sub-menu or from the main menu.
TEST(KorvelSubMenu, PickListIsRememberedAndShownByBothValueMenus)
{
    InFreshProcess([] {
        KorvelRun run;
        // Don't call this with row 13: the colour check at the end reads a cell of that row and
        // expects it plain, while a highlighted cell would be in reverse video. None is on row 12
        // and the numbers 1 to 4 are on rows 13 to 16.
        auto pick_list = [&](int highlighted_row) {
            EXPECT_EQ(run.TermRows(11, 18, 36, 44), Rows({
                "╔══════╗░",
                "║ None ║░",
                "║  1   ║░",
                "║  2   ║░",
                "║  3   ║░",
                "║  4   ║░",
                "╚══════╝░",
                "░░░░░░░░░",
            }));
            EXPECT_TRUE(Reversed(run, highlighted_row, 37, 42));
            EXPECT_EQ(run.TermAt(13, 37), (Look{U' ', 7, 5, false, false})) << "white on magenta";
        };
        auto sub_menu = [&](const char* pick) {
            EXPECT_EQ(run.TermRows(6, 16, 5, 38), SubMenuRows("ON", "ON", pick));
        };
        auto display_menu = [&](const char* pick) {
            EXPECT_EQ(run.TermRows(8, 14, 5, 38), DisplayMenuRows("ON", "ON", pick));
            EXPECT_EQ(run.TermAt(9, 10), (Look{U'I', 3, 5, true, false})) << "bold yellow on magenta";
            for (int row = 9; row <= 13; ++row) {
                EXPECT_FALSE(run.TermAt(row, 6).reverse) << "no line is highlighted";
            }
        };
        // Three Downs from None, row 12, reach row 15, which stores 3. The list opens on None each
        // time, even when 3 is remembered, so the later Down with Escape and the Ctrl-Z show that
        // leaving without Enter keeps the old value. Enter on None at the end puts the first value
        // back.
        run.Press(Text("s") + kEnter)
            .At([&] { sub_menu("None"); }, Text("d") + kEnter)
            .At([&] { display_menu("None"); }, kEscape)
            .Press(Text("p") + kEnter)
            .At([&] { pick_list(12); }, kDown + kDown + kDown)
            .At([&] { pick_list(15); }, kEnter)
            .At([&] {
                sub_menu("3");
                EXPECT_TRUE(Reversed(run, 11, 6, 37)) << "Pick List still highlighted";
            }, kEnter)
            .At([&] { pick_list(12); }, kDown + kEscape)
            .At([&] { sub_menu("3"); }, kEnter + kCtrlZ)
            .At([&] { sub_menu("3"); }, Text("d") + kEnter)
            .At([&] { display_menu("3"); }, Text("q"))
            .At([&] { sub_menu("3"); }, kEscape + Text("d") + kEnter)
            .At([&] { display_menu("3"); }, kEnter)
            .At([&] { EXPECT_EQ(run.TermRows(5, 16, 3, 29), kMainMenu); }, Text("s") + kEnter + Text("p") + kEnter)
            .At([&] { pick_list(12); }, kEnter)
            .At([&] { sub_menu("None"); }, Text("d") + kEnter)
            .At([&] { display_menu("None"); }, kEscape + kEscape + kExitYes);
        EXPECT_EQ(run.Run({1}), -1);
    });
}

// The pick list's window cannot be opened: the menu loop's -1 is stored.
TEST(KorvelSubMenu, PickListThatCannotOpenLeavesMinusOne)
{
    InFreshProcess([] {
        KorvelRun run;
        run.Press(Text("s") + kEnter + Text("p"))
            .At([&] {
                // The test heap is installed at this wait and not at the start, so request 1 is
                // the first allocation caused by the Enter that follows, the one for the pick
                // list's window.
                support::TestHeap::Install();
                support::TestHeap::RefuseRequest(1);
            }, kEnter)
            .At([&] {
                // Looks only at the text from the last line break on, which is the newest message.
                // The program then waits for a key, which gives this check its chance to run; the
                // space sent afterwards lets it go on.
                EXPECT_EQ(run.fake.local.substr(run.fake.local.rfind("\r\n")), "\r\nMalloc Failed ... WinOpen(open win)\n");
                // No block obtained since the test heap was installed may still be held after the
                // failed opening. The heap is removed here, before the program goes on to redraw
                // the menu.
                EXPECT_EQ(support::TestHeap::Live(), 0u);
                EXPECT_TRUE(support::TestHeap::stray.empty());
                support::TestHeap::Uninstall();
            }, Text(" "))
            .At([&] { EXPECT_EQ(run.TermRows(6, 16, 5, 38), SubMenuRows("ON", "ON", "-1")); },
                kEscape + kExitYes);
        EXPECT_EQ(run.Run({1}), -1);
    });
}

// Help windows stack: a question mark in the sub-menu's help puts the keyboard help over it, and a
// key there closes just the upper one. The main menu goes straight to the keyboard help.
TEST(KorvelSubMenu, QuestionMarkOpensItsOwnHelpAndInsideItTheKeyboardHelp)
{
    InFreshProcess([] {
        KorvelRun run;
        std::string sub_menu;
        // Pads the text to 74 columns, which with the borders, one blank and the shadow fills
        // columns 1 to 78. The text must be ASCII and no longer than 74, or the unsigned
        // subtraction wraps and the string constructor throws.
        auto help_row = [](const std::string& text) {
            return "│ " + text + std::string(74 - text.size(), ' ') + "│░\n";
        };
        const std::string own_help_rows =
            "┌─Sub-Menu Help" + Repeat("─", 61) + "┐░\n" + help_row("") +
            help_row("Each menu can have a local, context-sensitive help function and/or it") +
            help_row("can make use of the overall help function.  If the entry in the help") +
            help_row("structure is NULL, the overall function is called.") + help_row("") +
            help_row("This sub-menu also makes use of a \"Special Title Area\" which allows") +
            help_row("any menu to have one or two lines reserved at the top for text output") +
            help_row("(instead of a menu choice).  Note also that the [menu title] on the top") +
            help_row("border is optional, and the run-time display function can over-write any") +
            help_row("portion of the border as desired.  See the bottom of this window...") + help_row("") +
            "└" + Repeat("─", 63) + "? for more──┘░\n" + Repeat("░", 78) + "\n";
        auto own_help = [&] {
            EXPECT_EQ(run.TermRows(8, 21, 1, 78), own_help_rows);
            EXPECT_EQ(run.TermAt(10, 3), (Look{U'E', 7, 4, false, false})) << "white on blue";
            EXPECT_EQ(run.TermAt(14, 3), (Look{U'T', 6, 4, false, false})) << "cyan on blue";
            EXPECT_EQ(run.TermAt(20, 65), (Look{U'?', 7, 4, true, false})) << "the border's bold white";
        };
        // The keyboard help starts on row 12, so row 10 must still show the first line of the
        // sub-menu's help. This tells a window laid on top from one that has replaced it.
        auto keyboard_help = [&] {
            EXPECT_EQ(run.term.Text(12, 1, 30), "┌─Menu Keyboard Commands──────");
            const std::string first = "  CURSOR MOVEMENT ....... Up and Down arrow keys  <or>  highlighted HotKey";
            EXPECT_EQ(run.term.Text(14, 2, 75), first + std::string(75 - first.size(), ' '));
            EXPECT_EQ(run.term.Text(10, 1, 10), "│ Each men") << "over the sub-menu's help";
        };
        // The screen is saved before the first question mark and compared in full once both helps
        // are closed. The Context-Sensitive Help line, reached with three Downs, has to open the
        // same window as the key does.
        run.Press(Text("s") + kEnter)
            .At([&] { sub_menu = run.TermRows(0, 23); }, Text("?"))
            .At(own_help, Text("?"))
            .At(keyboard_help, Text("k"))
            .At(own_help, Text("?"))
            .At(keyboard_help, kEscape)
            .At(own_help, Text("q"))
            .At([&] { EXPECT_EQ(run.TermRows(0, 23), sub_menu); }, kDown + kDown + kDown)
            .At([&] { EXPECT_TRUE(Reversed(run, 13, 6, 37)) << "Context-Sensitive Help"; }, kEnter)
            .At(own_help, kEscape)
            .At([&] {
                EXPECT_EQ(run.TermRows(6, 16, 5, 38), SubMenuRows("ON", "ON", "None"));
                EXPECT_TRUE(Reversed(run, 13, 6, 37));
            }, kEscape + Text("?"))
            .At([&] {
                EXPECT_EQ(run.term.Text(12, 1, 30), "┌─Menu Keyboard Commands──────") << "main menu: keyboard help";
            }, Text("k") + kExitYes);
        EXPECT_EQ(run.Run({1}), -1);
    });
}

// Pins down a known difference between buffer and terminal. After a refresh or a mode change this
// menu's lines are blank in the buffer while the terminal still shows them, until the menu is
// drawn again or a full repaint sends the blanks.
TEST(KorvelDisplayOnlyMenu, AfterARefreshTheTerminalKeepsTheLinesTheBufferHasCleared)
{
    InFreshProcess([] {
        KorvelRun run;
        const std::string heading = "    Item      |    Value        ";
        // The colour must be given as three characters, so ON needs a blank after it: 16 for the
        // label, 3 and 13 more make the 32 columns between the borders.
        auto lagging = [&](const char* colour) {
            EXPECT_EQ(run.BufferRows(9, 9, 6, 37), std::string(32, ' ') + "\n") << "cleared in the buffer";
            EXPECT_EQ(run.term.Text(9, 6, 32), heading) << "still shown on the terminal";
            EXPECT_EQ(run.term.Text(12, 6, 32), std::string(" Color Mode   : ") + colour + std::string(13, ' '));
        };
        int lags = 0;
        // Raises its own count and compares it with the harness's, so it must be called exactly
        // once at each wait where the difference is expected. A lag at any other wait would make
        // the next comparison fail.
        auto lag_counted = [&] {
            EXPECT_EQ(run.lag_seen[static_cast<int>(Lag::kDisplayOnlyAfterRefresh)], ++lags);
        };
        // A plus draws the menu again and ends the lag. Ctrl-B brings it back, and opening the
        // keyboard help doesn't end it, since row 9 lies above that window. The second Ctrl-B
        // repaints everything, so the blanks reach the terminal and the count stays put; as the
        // mode was switched twice, the menu shows ON once the help closes.
        run.Press(Text("d") + kEnter)
            .At([&] { EXPECT_EQ(run.TermRows(8, 14, 5, 38), DisplayMenuRows("ON", "ON", "None")); }, kCtrlL)
            .At([&] { lagging("ON "); lag_counted(); }, Text("+"))
            .At([&] {
                EXPECT_EQ(run.TermRows(8, 14, 5, 38), DisplayMenuRows("ON", "ON", "None")) << "drawn again";
                EXPECT_EQ(run.BufferRows(9, 9, 6, 37), heading + "\n");
            }, kCtrlB)
            .At([&] { lagging("OFF"); lag_counted(); EXPECT_EQ(Colormode, 0); }, Text("?"))
            .At([&] {
                EXPECT_EQ(run.BufferRows(9, 9, 6, 37), std::string(32, ' ') + "\n");
                EXPECT_EQ(run.term.Text(9, 6, 32), heading) << "above the keyboard help";
                lag_counted();
                EXPECT_EQ(run.term.Text(12, 1, 30), "┌─Menu Keyboard Commands──────");
            }, kCtrlB)
            .At([&] {
                EXPECT_EQ(run.term.Text(9, 6, 32), std::string(32, ' ')) << "the repaint sent the cleared lines";
                EXPECT_EQ(run.lag_seen[static_cast<int>(Lag::kDisplayOnlyAfterRefresh)], lags);
            }, Text("k"))
            .At([&] { EXPECT_EQ(run.TermRows(8, 14, 5, 38), DisplayMenuRows("ON", "ON", "None")); }, kDown)
            .At([&] { EXPECT_EQ(run.TermRows(5, 16, 3, 29), kMainMenu); }, kExitYes);
        EXPECT_EQ(run.Run({1}), -1);
    });
}

// The mode is changed while the pick list covers part of the sub-menu. After Escape the buffer
// holds the new value but row 10 of the terminal still has the old one, and this lasts until the
// highlight moves onto that line.
TEST(KorvelSubMenu, CtrlBInsideThePickListLeavesTheOldColourValueOnTheTerminal)
{
    InFreshProcess([] {
        KorvelRun run;
        auto value = [&](int row) { return run.term.Text(row, 22, 3); };
        // Ctrl-B and Escape come in one go after the pick list opens, so the first check runs back
        // in the sub-menu, with Pick List on row 11 highlighted. One Up then reaches the colour
        // line on row 10.
        run.Press(Text("s") + kEnter + Text("p") + kEnter + kCtrlB + kEscape)
            .At([&] {
                EXPECT_EQ(Colormode, 0);
                EXPECT_EQ(run.BufferRows(10, 10, 22, 24), "OFF\n");
                EXPECT_EQ(value(10), "ON ") << "only the Pick List line was sent again";
                EXPECT_EQ(run.lag_seen[static_cast<int>(Lag::kSubMenuColourValue)], 1);
            }, kUp)
            .At([&] {
                EXPECT_EQ(value(10), "OFF") << "the line is sent when the highlight moves onto it";
                EXPECT_EQ(run.lag_seen[static_cast<int>(Lag::kSubMenuColourValue)], 1);
            }, kEscape + kExitYes);
        EXPECT_EQ(run.Run({1}), -1);
    });
}

TEST(KorvelStatusLine, CtrlBInADialogRepaintsButKeepsTheOldModeTextUntilAMenuRedraws)
{
    InFreshProcess([] {
        KorvelRun run;
        // Enter opens the first message box and Ctrl-B is pressed inside it. The status text is
        // written when a menu is drawn, so it keeps saying Color Mode through both boxes and
        // changes only when the second one closes and the main menu returns.
        run.Press(kEnter + kCtrlB)
            .At([&] {
                EXPECT_EQ(Colormode, 0);
                EXPECT_EQ(run.TermRows(23, 23), kStatusColour) << "in the buffer and on the terminal alike";
                EXPECT_EQ(run.TermAt(23, 17), (Look{U'C', -1, -1, true, false})) << "but in black and white";
                EXPECT_EQ(run.TermAt(10, 6), (Look{U' ', -1, -1, true, false}));
            }, Text("a"))
            .At([&] { EXPECT_EQ(run.TermRows(23, 23), kStatusColour); }, Text("b"))
            .At([&] { EXPECT_EQ(run.TermRows(23, 23), kStatusBlackAndWhite); }, kExitYes);
        EXPECT_EQ(run.Run({1}), -1);
    });
}

TEST(KorvelShutdown, ClosesTheStatusLineOnlyWhenItIsOpenAndClearsInTheModeInForce)
{
    // The background of row 23 as raw bytes: \xB0 is the shaded block in code page 437, sent in
    // blue on white, or after a bare reset in black and white. Closing the status line's window
    // has to send it.
    const std::string row_23 = "\x1B[24;1H" "\x1B[m\x1B[34m\x1B[47m" + std::string(80, '\xB0');
    const std::string row_23_black_and_white = "\x1B[24;1H" "\x1B[m" + std::string(80, '\xB0');
    // In black and white there is a single erase with no colours after it. The colour version
    // begins with the same bytes, so comparing the very end of the output is what tells the two
    // apart.
    const std::string clear_black_and_white = "\x1B[m\x1B[2J\x1B[1;1H";
    // An empty restored string means that row 23 must not be sent at all. The clear member is a
    // reference, so it has to name a string that outlives the array, as kClearAtExit and the local
    // above do.
    struct Case {
        const char* name;
        Keys keys;
        std::string restored;  // row 23 as sent when the status line closes
        const std::string& clear;
    };
    // In the third case the dialog switches the line off, then Enter on the sub-menu's first line
    // switches it on again, and Escape returns to the main menu where kExitYes can work.
    const Case cases[] = {
        {"on", {}, row_23, kClearAtExit},
        {"switched off", Text("3") + kEnter + kRight + kEnter, "", kClearAtExit},
        {"off and on again", Text("3") + kEnter + kRight + kEnter + Text("s") + kEnter + kEnter + kEscape, row_23,
         kClearAtExit},
        {"black and white", kCtrlB, row_23_black_and_white, clear_black_and_white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs its own process: the mode and the status window are globals, not part
        // of KorvelRun, and each case expects the start-up state, with colour on and the status
        // line shown.
        InFreshProcess([&] {
            KorvelRun run;
            run.Press(c.keys + kExitYes);
            EXPECT_EQ(run.Run({1}), -1);
            // Starts at the last wait, in the exit box. Row 23 was also painted earlier in the
            // run, and those bytes must not count here.
            std::string shutdown = run.fake.console.substr(run.wait_bytes.back());
            // The search asks for the attribute reset right after the move to row 23, the way both
            // expected rows begin, so a bare cursor move to that row doesn't count as sending it.
            if (c.restored.empty())
                EXPECT_EQ(shutdown.find("\x1B[24;1H\x1B[m"), std::string::npos) << "row 23 is not sent";
            else
                EXPECT_NE(shutdown.find(c.restored), std::string::npos) << "row 23 gets its background back";
            ASSERT_GE(shutdown.size(), c.clear.size());
            EXPECT_EQ(fake::Escaped(shutdown.substr(shutdown.size() - c.clear.size())), fake::Escaped(c.clear));
            // The failure message for a window that can't be opened goes to the local output and
            // contains this word, so its absence shows that closing and reopening the status line
            // reported no such failure.
            EXPECT_EQ(run.fake.local.find("Malloc"), std::string::npos) << run.fake.local;
            EXPECT_EQ(StatusWin, nullptr);
        });
    }
}

}  // namespace
