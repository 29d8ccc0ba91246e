/*
 * Checks MenuOpen by the exact bytes it sends, the screen cells it leaves and the value it
 * returns. A test queues keys with Press and then calls MenuOpen, which reads them until one
 * closes the menu; a script without a closing key ends in ScriptEnded. Afterwards Steps()[0] holds
 * the opening and Steps()[i] the response to the i-th key, while at_key holds the screen at those
 * same reads. The menus and their callbacks share globals such as g_trace and the call counters,
 * which SetUp clears before each test.
 */
#include <cctype>

#include "ui_fixture.h"

namespace {

// Attribute selections as StrCatPair sends them in colour mode.
const std::string kA47 = "\x1B[m\x1B[37m\x1B[44m";
// Attribute 0x47 has foreground 7 and background 4, sent as 37 and 44. The bright bit makes it
// 0x4F, which adds ESC [ 1 m to the same selection.
const std::string kA4F = kA47 + "\x1B[1m";
// The highlighted line has 0x80 added, so 0x47 becomes 0xC7; it is sent as reverse video without
// any colour number.
const std::string kAC7 = "\x1B[m\x1B[7m";
const std::string kACF = kAC7 + "\x1B[1m";
// The desktop's attribute 0x74: foreground 4 as 34, background 7 as 47.
const std::string kBg = "\x1B[m\x1B[34m\x1B[47m";

// Any colour selection ESC [ 3 n m or ESC [ 4 n m in the bytes.
bool HasColour(const std::string& s)
{
    // Adding to i rather than subtracting from size() keeps strings shorter than five bytes from
    // wrapping the unsigned bound. ESC [ 4 4 m matches, but the cursor address ESC [ 4 ; 1 H does
    // not, since ';' is not a digit.
    for (size_t i = 0; i + 4 < s.size(); ++i)
        if (s[i] == '\x1B' && s[i + 1] == '[' && (s[i + 2] == '3' || s[i + 2] == '4') &&
            std::isdigit(static_cast<unsigned char>(s[i + 3])) && s[i + 4] == 'm')
            return true;
    return false;
}

// Rows and columns count from 1 here and from 0 in cells, so the window corner at column 10, row 4
// is At(5, 11).
std::string At(int row, int col) { return "\x1B[" + std::to_string(row) + ";" + std::to_string(col) + "H"; }

// The highlighted line of each drawing, in order.
std::vector<int16_t> g_trace;
// Runs as a menu's draw callback, so the length of g_trace also tells how often the menu was
// drawn.
void Trace(Window*) { g_trace.push_back(gUserChoice); }

int g_action_calls = 0;
int16_t g_action_result = 0;
// The result comes from a global, so that one menu item can be run with different results in turn.
int16_t Action()
{
    ++g_action_calls;
    return g_action_result;
}

// Lets the main menu be closed by choosing a line, since Escape and ^Z do not close it.
int16_t ExitAction() { return -1; }

int g_help_calls = 0;
int16_t CountHelp()
{
    ++g_help_calls;
    // This differs from the 27 the tests expect, so a help result taken for the menu's own would
    // be noticed.
    return 99;
}

// Three plain choices at (10,4), double border, no shadow: window (10,4)-(17,8).
MenuItem g_file_items[] = {{" Open ", 1, nullptr}, {" Save ", 1, nullptr}, {" Quit ", 1, nullptr}};
// The texts are 6 wide and the borders add 2, which gives columns 10 to 17; 3 lines and 2 borders
// give rows 4 to 8.
Menu g_files{10, 4, "", 3, g_file_items, Trace, 0x47, 2, nullptr};

// Two title lines and separators: the first selectable line is 2.
MenuItem g_layout_items[] = {
    {" Settings ", -2, nullptr}, {"==========", -2, nullptr}, {" Alpha    ", 1, nullptr},
    {" Beta     ", 1, nullptr},  {"----------", -1, nullptr}, {" Gamma    ", 1, nullptr},
    {"----------", -1, nullptr}, {" Delta    ", 1, nullptr},
};
// An item's number is -2 for a title line, -1 for a separator, and otherwise the index of the hot
// letter in the text. The selectable lines here are 2, 3, 5 and 7. Style 6 is the double border of
// style 2 with a shadow.
Menu g_layout{20, 3, "[ Menu ]", 8, g_layout_items, Trace, 0x60, 6, nullptr};

// No title area, a separator right below line 0.
MenuItem g_plain_items[] = {{" One  ", 1, nullptr}, {"------", -1, nullptr}, {" Two  ", 1, nullptr},
                            {" Three", 1, nullptr}};
Menu g_plain{40, 2, "", 4, g_plain_items, Trace, 0x47, 1, nullptr};

// One title line: the first selectable line is 1.
MenuItem g_headed_items[] = {{" Head ", -2, nullptr}, {" Left ", 1, nullptr}, {" Right", 1, nullptr}};
Menu g_headed{40, 10, "", 3, g_headed_items, Trace, 0x47, 1, nullptr};

class MenuOpenTest : public UiTest {
protected:
    void SetUp() override
    {
        // The base comes first, as it builds the screen; the globals below outlive the test object
        // and would otherwise carry over counts from an earlier test.
        UiTest::SetUp();
        g_trace.clear();
        g_action_calls = 0;
        g_action_result = 0;
        g_help_calls = 0;
    }

    void OpenStatusLine()
    {
        StatusWin = WinOpen(screen, 0, 23, 79, 23);
        WinClear(StatusWin, "", ' ', 0x46, 0);
    }
};

TEST_F(MenuOpenTest, OpeningSendsTheWholeWindowWithS0HighlightedThenParks)
{
    const ScreenCells before = Now();
    Press({27});

    EXPECT_EQ(MenuOpen(&g_files), 27);

    const auto steps = Steps();
    ASSERT_EQ(steps.size(), 2u);
    // An attribute is sent only where it changes: the second row's left border follows the first
    // row without a new selection, and kA47 comes back only after the highlighted text.
    EXPECT_EQ(fake::Escaped(steps[0]),
              fake::Escaped(At(5, 11) + kA47 + "\xC9" + Repeat("\xCD", 6) + "\xBB" +
                            At(6, 11) + "\xBA" + kAC7 + " " + kACF + "O" + kAC7 + "pen " + kA47 + "\xBA" +
                            At(7, 11) + "\xBA" + " " + kA4F + "S" + kA47 + "ave " + "\xBA" +
                            At(8, 11) + "\xBA" + " " + kA4F + "Q" + kA47 + "uit " + "\xBA" +
                            At(9, 11) + "\xC8" + Repeat("\xCD", 6) + "\xBC" + kPark));
    EXPECT_EQ(Text(fake.at_key[0], {10, 4, 17, 8}), (std::vector<std::string>{
                                                         "╔══════╗",
                                                         "║ Open ║",
                                                         "║ Save ║",
                                                         "║ Quit ║",
                                                         "╚══════╝",
                                                     }));
    // Escape closes: the covered cells come back and are sent again.
    EXPECT_EQ(fake::Escaped(steps[1]),
              fake::Escaped(At(5, 11) + kBg + Repeat("\xB0", 8) + At(6, 11) + Repeat("\xB0", 8) + At(7, 11) +
                            Repeat("\xB0", 8) + At(8, 11) + Repeat("\xB0", 8) + At(9, 11) + Repeat("\xB0", 8)));
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(gUserChoice, 0);
    EXPECT_EQ(LiveBlocks(), 1) << "only the screen is left";
}

TEST_F(MenuOpenTest, TitleAreaAndShadowAreDrawnAndS0SkipsTheTitleLines)
{
    Press({27});
    EXPECT_EQ(MenuOpen(&g_layout), 27);

    EXPECT_EQ(Text(fake.at_key[0], {20, 3, 32, 13}), (std::vector<std::string>{
                                                          "╔═[ Menu ]═╗░",
                                                          "║ Settings ║░",
                                                          "║==========║░",
                                                          "║ Alpha    ║░",
                                                          "║ Beta     ║░",
                                                          "║----------║░",
                                                          "║ Gamma    ║░",
                                                          "║----------║░",
                                                          "║ Delta    ║░",
                                                          "╚══════════╝░",
                                                          "░░░░░░░░░░░░░",
                                                      }));
    // Shadow and desktop both read as the same shaded character in the text, so only the
    // attributes tell them apart. The shadow starts one row down and one column in, which leaves
    // the top right and bottom left corners as desktop. The highlight covers the ten text cells
    // and not the borders.
    EXPECT_EQ(Attrs(fake.at_key[0], {20, 3, 32, 13}, {{0x60, '.'}, {0x68, 'B'}, {0xE0, '#'}, {0xE8, 'H'}, {0x07, 's'}, {0x74, 'd'}}),
              (std::vector<std::string>{
                  "............d",
                  "............s",
                  "............s",
                  ".#H########.s",
                  "..B.........s",
                  "............s",
                  "..B.........s",
                  "............s",
                  "..B.........s",
                  "............s",
                  "dssssssssssss",
              }));
    EXPECT_EQ(gUserChoice, 2);
}

// The expected window has inclusive edges and counts the shadow as part of it.
struct GeometryCase {
    const char* name;
    std::vector<const char*> texts;
    int16_t x, y;
    uint8_t style;
    Rect window;
};

// GoogleTest finds this function through the type's namespace and prints the name in failure
// messages instead of the raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class MenuGeometryTest : public MenuOpenTest, public ::testing::WithParamInterface<GeometryCase> {};

Rect g_seen{};
// Copies the edges while the menu is being drawn, because MenuOpen gives the test no pointer to
// its window.
void SeeWindow(Window* w) { g_seen = {w->left, w->top, w->right, w->bottom}; }

TEST_P(MenuGeometryTest, WindowFitsTheLongestLine)
{
    const GeometryCase& c = GetParam();
    std::vector<MenuItem> items;
    // An empty text has no letter to choose it by, so it becomes a title line; the others get
    // their first character as the hot letter.
    for (const char* t : c.texts)
        items.push_back({t, static_cast<int16_t>(t[0] != '\0' ? 0 : -2), nullptr});
    // The menu points into the vector, so nothing may be added to items after this.
    Menu menu{c.x, c.y, "", static_cast<int16_t>(items.size()), items.data(), SeeWindow, 0x47, c.style, nullptr};
    g_seen = {};
    Press({27});

    EXPECT_EQ(MenuOpen(&menu), 27);

    EXPECT_EQ(g_seen.left, c.window.left);
    EXPECT_EQ(g_seen.top, c.window.top);
    EXPECT_EQ(g_seen.right, c.window.right);
    EXPECT_EQ(g_seen.bottom, c.window.bottom);
}

// The cases keep pointers to this text, so it must live as long as they do.
const std::string k24(24, 'm');

// The first case has 24 characters, 2 borders and 1 shadow column, 27 in all, so it runs from
// column 3 to 29. Its 9 lines, 2 borders and 1 shadow row make 12, rows 5 to 16. Without a shadow,
// texts of 4 and 5 give 5 + 2 = 7 columns, 0 to 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuGeometryTest,
    ::testing::Values(
        GeometryCase{"nine_lines_of_24_with_shadow", std::vector<const char*>(9, k24.c_str()), 3, 5, 6, {3, 5, 29, 16}},
        GeometryCase{"texts_of_4_and_5", {"abcd", "abcde"}, 0, 0, 2, {0, 0, 6, 3}},
        GeometryCase{"texts_of_4_and_5_with_shadow", {"abcd", "abcde"}, 0, 0, 6, {0, 0, 7, 4}},
        GeometryCase{"one_character_texts", {"a", "b"}, 60, 20, 1, {60, 20, 62, 23}},
        GeometryCase{"empty_and_one_character", {"", "b"}, 60, 20, 1, {60, 20, 62, 23}}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

// The last entry of trace serves as the expected return value too, since Enter on a line without
// an action returns its index.
struct NavCase {
    const char* name;
    Menu* menu;
    std::vector<KeyCode> keys;  // Enter is pressed after them
    std::vector<int16_t> trace;  // highlighted line at each drawing, the opening first
};

void PrintTo(const NavCase& c, std::ostream* os) { *os << c.name; }

class MenuNavigationTest : public MenuOpenTest, public ::testing::WithParamInterface<NavCase> {};

TEST_P(MenuNavigationTest, MovesTheHighlightAndEnterReturnsTheLine)
{
    const NavCase& c = GetParam();
    // Press takes an initializer list, which cannot be made from a vector, so the keys go in one
    // at a time.
    for (KeyCode k : c.keys)
        Press({k});
    Press({13});

    EXPECT_EQ(MenuOpen(c.menu), c.trace.back());
    EXPECT_EQ(g_trace, c.trace);
    EXPECT_EQ(gUserChoice, c.trace.back());
}

constexpr KeyCode kF1 = kKeyExtended + 59;  // its PC scan code
// Press sends this as 0 and then the code of '1', an extended key the menu does not act on.
constexpr KeyCode kUnlisted = kKeyExtended + '1';

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuNavigationTest,
    ::testing::Values(
        NavCase{"down_steps_over_separators_and_wraps_to_the_first_selectable", &g_layout,
                {kKeyDown, kKeyDown, kKeyDown, kKeyDown}, {2, 3, 5, 7, 2}},
        NavCase{"up_from_the_first_selectable_wraps_to_the_last_line", &g_layout, {kKeyUp}, {2, 7}},
        NavCase{"up_steps_over_one_separator", &g_layout, {kKeyUp, kKeyUp, kKeyUp, kKeyUp}, {2, 7, 5, 3, 2}},
        NavCase{"first_item_key_insert_reaches_title_line_0_then_down_through_line_1", &g_layout,
                {kKeySeqInsert, kKeyDown, kKeyDown}, {2, 0, 1, 2}},
        NavCase{"first_item_key_delete_then_up_wraps", &g_layout, {kKeySeqDelete, kKeyUp}, {2, 0, 7}},
        NavCase{"up_from_title_line_1_wraps", &g_layout, {kKeySeqInsert, kKeyDown, kKeyUp}, {2, 0, 1, 7}},
        NavCase{"enter_on_title_line_0_returns_0", &g_layout, {kKeySeqInsert}, {2, 0}},
        NavCase{"last_item_keys_page_up_and_page_down", &g_layout, {kKeySeqPageUp, kKeyUp, kKeySeqPageDown}, {2, 7, 5, 7}},
        NavCase{"hot_letters_either_case", &g_layout, {'g', 'B', 'd', 'A'}, {2, 5, 3, 7, 2}},
        NavCase{"unmatched_and_unlisted_keys_change_nothing", &g_layout, {'x', '=', kF1, kUnlisted, kKeyTab}, {2}},
        NavCase{"up_from_2_over_separator_at_1_reaches_0", &g_plain, {kKeyDown, kKeyUp}, {0, 2, 0}},
        NavCase{"down_from_0_over_separator_at_1", &g_plain, {kKeyDown, kKeyDown, kKeyDown}, {0, 2, 3, 0}},
        NavCase{"one_title_line_first_selectable_is_1_and_up_wraps", &g_headed, {kKeyUp, kKeyDown, kKeyDown}, {1, 2, 1, 2}},
        NavCase{"one_title_line_first_item_key_then_up", &g_headed, {kKeySeqInsert, kKeyUp}, {1, 0, 2}}),
    [](const ::testing::TestParamInfo<NavCase>& info) { return std::string(info.param.name); });

TEST_F(MenuOpenTest, SerialFirstAndLastItemKeys)
{
    // Input now comes from the serial line instead of the keyboard; ResetLibrary puts Comport back
    // to the console for the next test.
    SetCOM(0, 12);
    fake.ReceiveNow("\x1B[H" "\x1B[K" "\x1B[H" "\r");
    EXPECT_EQ(MenuOpen(&g_layout), 0);
    EXPECT_EQ(g_trace, (std::vector<int16_t>{2, 0, 7, 0}));
}

TEST_F(MenuOpenTest, HighlightMoveSendsStatusLineThenOldLineThenNewLine)
{
    OpenStatusLine();
    Press({kKeyDown, 27});

    EXPECT_EQ(MenuOpen(&g_files), 27);

    // The ten letters of the mode and 70 spaces fill the 80 columns of the status line.
    const std::string status = At(24, 1) + "\x1B[m\x1B[36m\x1B[44m\x1B[1m" "Color Mode" +
                               "\x1B[m\x1B[36m\x1B[44m" + std::string(70, ' ');
    // Column 12 is the first text cell inside the left border: a move sends the two lines' text
    // and leaves the borders alone.
    EXPECT_EQ(fake::Escaped(Steps()[1]),
              fake::Escaped(status +
                            At(6, 12) + kA47 + " " + kA4F + "O" + kA47 + "pen " +
                            At(7, 12) + kAC7 + " " + kACF + "S" + kAC7 + "ave " + kPark));
    EXPECT_EQ(Attrs(fake.at_key[1], {11, 5, 16, 7}, {{0x47, '.'}, {0x4F, 'B'}, {0xC7, '#'}, {0xCF, 'H'}}),
              (std::vector<std::string>{".B....", "#H####", ".B...."}));
    EXPECT_EQ(gUserChoice, 1);
}

TEST_F(MenuOpenTest, HotLetterOfTheHighlightedLineResendsThatLineTwice)
{
    Press({'o', 27});
    EXPECT_EQ(MenuOpen(&g_files), 27);

    // The old and the new line are the same one here, so it is sent in both roles, highlighted
    // each time. No status window is open, so nothing comes before it.
    const std::string line0 = At(6, 12) + kAC7 + " " + kACF + "O" + kAC7 + "pen ";
    EXPECT_EQ(fake::Escaped(Steps()[1]), fake::Escaped(line0 + line0 + kPark));
    EXPECT_EQ(fake.at_key[1], fake.at_key[0]);
}

TEST_F(MenuOpenTest, EarliestHotLetterWinsAndLettersOf128AndAboveNeverMatch)
{
    // The literal is split after \xC4 because the B is a hexadecimal digit and would be read as
    // part of the escape.
    MenuItem items[] = {{" Copy ", 1, Action}, {" Cut  ", 1, Action}, {"\xC4" "Box  ", 0, Action},
                        {" Exit ", 1, Action}};
    Menu menu{10, 4, "", 4, items, Trace, 0x47, 2, nullptr};
    Press({kKeyDown, kKeyDown, 'c', kKeyDown, 'C', 0xC4, kKeyDown, kKeyDown, 0xC4, 27});

    EXPECT_EQ(MenuOpen(&menu), 27);

    EXPECT_EQ(g_trace, (std::vector<int16_t>{0, 1, 2, 0, 1, 0, 1, 2}));
    EXPECT_EQ(g_action_calls, 0) << "a hot letter only moves the highlight";
}

TEST_F(MenuOpenTest, KeysWithoutMeaningSendOnlyTheParking)
{
    Press({'x', kF1, kUnlisted, 'z', kKeyEscape});
    EXPECT_EQ(MenuOpen(&g_files), 27);
    const auto steps = Steps();
    // Steps 1 to 4 belong to the four keys without meaning; step 5 is the closing by Escape.
    for (size_t i = 1; i <= 4; ++i)
        EXPECT_EQ(fake::Escaped(steps[i]), fake::Escaped(kPark)) << "key " << i;
    EXPECT_EQ(g_trace.size(), 1u);
}

TEST_F(MenuOpenTest, MainMenuIgnoresEscapeAndCtrlZ)
{
    MenuItem items[] = {{" Work ", 1, nullptr}, {" Exit ", 1, ExitAction}};
    mainmenu = Menu{10, 4, "[ Main ]", 2, items, Trace, 0x47, 2, nullptr};
    // Escape and ^Z are passed over, then Down and Enter run ExitAction, whose -1 closes the menu.
    Press({27, 26, kKeyDown, 13});

    EXPECT_EQ(MenuOpen(&mainmenu), -1);

    const auto steps = Steps();
    EXPECT_EQ(fake::Escaped(steps[1]), fake::Escaped(kPark));
    EXPECT_EQ(fake::Escaped(steps[2]), fake::Escaped(kPark));
    EXPECT_EQ(LiveBlocks(), 1);
    // The items are local to this test, so mainmenu must not keep pointing at them. The next test
    // also expects the title to be null.
    mainmenu = Menu{};
}

// The library has weak definitions of both names; this program's own win.
TEST_F(MenuOpenTest, TheProgramsOwnMainMenuAndStatusLineAreLinked)
{
    EXPECT_EQ(mainmenu.title, nullptr) << "the library's mainmenu has an empty title";
    // SetUp set the count to 0, so this one direct call must bring it to 1.
    StatusLineFunction();
    EXPECT_EQ(g_status_calls, 1);
}

TEST_F(MenuOpenTest, OtherMenusReturnCtrlZAndEscape)
{
    Press({26});
    EXPECT_EQ(MenuOpen(&g_files), 26);
    Press({27});
    EXPECT_EQ(MenuOpen(&g_files), 27);
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_F(MenuOpenTest, ActionResultsKeepOrCloseTheMenu)
{
    MenuItem items[] = {{" Run  ", 1, Action}, {" Pick ", 1, nullptr}};
    Menu menu{10, 4, "", 2, items, Trace, 0x47, 2, nullptr};
    const ScreenCells before = Now();

    // -2 redraws and re-sends the whole window: the same bytes as the opening.
    g_action_result = -2;
    // Enter runs the action, which keeps the menu open, so Escape is needed to end it.
    Press({13, 27});
    EXPECT_EQ(MenuOpen(&menu), 27);
    auto steps = Steps();
    EXPECT_EQ(fake::Escaped(steps[1]), fake::Escaped(steps[0]));
    EXPECT_EQ(g_action_calls, 1);
    EXPECT_EQ(g_trace, (std::vector<int16_t>{0, 0}));

    // 0 redraws and re-sends the highlighted line only.
    fake.console.clear();
    // Steps cuts the console text at these counts, so both must be cleared together;
    // g_action_calls is left to run on.
    fake.sent_at_key.clear();
    g_trace.clear();
    g_action_result = 0;
    Press({13, 27});
    EXPECT_EQ(MenuOpen(&menu), 27);
    EXPECT_EQ(fake::Escaped(Steps()[1]),
              fake::Escaped(At(6, 12) + kAC7 + " " + kACF + "R" + kAC7 + "un  " + kPark));
    EXPECT_EQ(g_trace, (std::vector<int16_t>{0, 0}));

    // Any other value closes the menu and is returned.
    for (int16_t r : {-1, 42, 27}) {
        g_action_result = r;
        // Only Enter is queued, so a menu that stayed open would find no key and end the script.
        // The value 27 shows that an action may return the same number as Escape.
        Press({13});
        EXPECT_EQ(MenuOpen(&menu), r);
        EXPECT_EQ(Now(), before);
    }
    // One call for -2, one for 0 and three in the loop.
    EXPECT_EQ(g_action_calls, 5);
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_F(MenuOpenTest, PickListWithoutActionsReturnsTheLineIndex)
{
    MenuItem items[] = {{" None ", 1, nullptr}, {"  1   ", 2, nullptr}, {"  2   ", 2, nullptr}, {"  3   ", 2, nullptr},
                        {"  4   ", 2, nullptr}};
    Menu pick{36, 11, "", 5, items, nullptr, 0x57, 6, nullptr};
    const ScreenCells before = Now();
    Press({kKeyDown, kKeyDown, kKeyDown, 13});
    EXPECT_EQ(MenuOpen(&pick), 3);
    Press({'4', 13});
    EXPECT_EQ(MenuOpen(&pick), 4);
    Press({13});
    EXPECT_EQ(MenuOpen(&pick), 0);
    EXPECT_EQ(Now(), before);
}

// The outer menu's action opens a second menu over it.
ScreenCells g_before_inner{};
ScreenCells g_after_inner{};
MenuItem g_inner_items[] = {{" Deep one   ", 1, nullptr}, {" Deep two   ", 6, nullptr}};
// With its shadow this window covers columns 14 to 28 and rows 6 to 10. The outer one covers 10 to
// 18 and 4 to 8, so the inner one lies partly on its frame and shadow and partly on the desktop.
Menu g_inner{14, 6, "[ Inner ]", 2, g_inner_items, nullptr, 0x1B, 6, nullptr};
// Both copies are taken right around the inner MenuOpen, before the outer menu draws its line
// again, so that the redraw cannot hide a cell left wrong. Returning 0 keeps the outer menu open.
int16_t OpenInner()
{
    Screen* s = GetActiveScreen();
    std::copy(s, s + kScreenCells, g_before_inner.begin());
    MenuOpen(&g_inner);
    std::copy(s, s + kScreenCells, g_after_inner.begin());
    return 0;
}

TEST_F(MenuOpenTest, NestedMenuRestoresExactlyTheCellsItCovered)
{
    MenuItem items[] = {{" Nest ", 1, OpenInner}, {" Done ", 1, nullptr}};
    Menu outer{10, 4, "", 2, items, nullptr, 0x47, 6, nullptr};
    const ScreenCells before = Now();
    Press({13, kKeyDown, 27, kKeyDown, 13});

    EXPECT_EQ(MenuOpen(&outer), 1);

    EXPECT_EQ(g_after_inner, g_before_inner);
    EXPECT_NE(fake.at_key[1], g_before_inner) << "the inner menu was drawn over the outer one";
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
}

// A case where start and end are equal stands for a key pressed at the limit of the range.
struct BoxCase {
    const char* name;
    uint8_t start;
    KeyCode key;
    uint8_t end;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class BoxNumberTest : public MenuOpenTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxNumberTest, InteractiveMenuStepsWithinZeroToSevenAndRedrawsOnChange)
{
    const BoxCase& c = GetParam();
    BoxNumber = c.start;
    Press({c.key, 27});

    EXPECT_EQ(MenuOpen(&g_files), 27);

    EXPECT_EQ(BoxNumber, c.end);
    const auto steps = Steps();
    // The whole window is sent again only when the number changed. The bytes equal the opening's,
    // so this menu's own border does not depend on BoxNumber.
    if (c.end != c.start) {
        EXPECT_EQ(fake::Escaped(steps[1]), fake::Escaped(steps[0])) << "whole window re-sent";
        EXPECT_EQ(g_trace, (std::vector<int16_t>{0, 0}));
    } else {
        EXPECT_EQ(fake::Escaped(steps[1]), fake::Escaped(kPark));
        EXPECT_EQ(g_trace, (std::vector<int16_t>{0}));
    }
}

TEST_P(BoxNumberTest, DisplayOnlyMenuStepsTheSameAndAlwaysRedraws)
{
    const BoxCase& c = GetParam();
    // No line can be selected, as both have -1, which makes the menu display-only. It redraws even
    // at a limit, such as '+' at 7, where the number stays the same.
    MenuItem items[] = {{" Item : Value ", -1, nullptr}, {" Box  :       ", -1, nullptr}};
    Menu shown{30, 4, "", 2, items, Trace, 0x5B, 5, nullptr};
    BoxNumber = c.start;
    Press({c.key, 27});

    EXPECT_EQ(MenuOpen(&shown), 27);

    EXPECT_EQ(BoxNumber, c.end);
    const auto steps = Steps();
    EXPECT_EQ(fake::Escaped(steps[1]), fake::Escaped(steps[0]));
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxNumberTest,
                         ::testing::Values(BoxCase{"plus_from_0", 0, '+', 1}, BoxCase{"right_from_6", 6, kKeyRight, 7},
                                           BoxCase{"plus_at_7", 7, '+', 7}, BoxCase{"right_at_7", 7, kKeyRight, 7},
                                           BoxCase{"minus_from_7", 7, '-', 6}, BoxCase{"left_from_1", 1, kKeyLeft, 0},
                                           BoxCase{"minus_at_0", 0, '-', 0}, BoxCase{"left_at_0", 0, kKeyLeft, 0}),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(MenuOpenTest, QuestionMarkCallsTheMenusHelpAndRedrawsNothing)
{
    // The help function goes into a copy, so that g_files stays without one for the tests that
    // need it so.
    Menu menu = g_files;
    menu.help = CountHelp;
    Press({'?', 27});

    EXPECT_EQ(MenuOpen(&menu), 27);

    EXPECT_EQ(g_help_calls, 1);
    EXPECT_EQ(fake::Escaped(Steps()[1]), fake::Escaped(kPark));
}

TEST_F(MenuOpenTest, QuestionMarkWithoutHelpShowsTheKeyboardHelpOverTheMenu)
{
    // '?' opens the help window, 'q' is read by that window and closes it, and Escape closes the
    // menu. So at_key[1] shows the help and at_key[2] the menu again.
    Press({'?', 'q', 27});

    EXPECT_EQ(MenuOpen(&g_files), 27);

    // The second key read is the keyboard help's own.
    EXPECT_EQ(Text(fake.at_key[1], {1, 12, 77, 12})[0], "┌─Menu Keyboard Commands" + Repeat("─", 52) + "┐");
    EXPECT_EQ(fake.at_key[2], fake.at_key[0]) << "the help window put back what it covered";
    const std::string after_help = Steps()[2];
    EXPECT_EQ(fake::Escaped(after_help.substr(after_help.size() - kPark.size())), fake::Escaped(kPark));
    // At(6, 12) is where the text of the menu's first line starts, so its absence shows that the
    // line was not drawn on its own.
    EXPECT_EQ(after_help.find(At(6, 12)), std::string::npos) << "no menu line re-sent after the help";
}

TEST_F(MenuOpenTest, CtrlBRepaintsTheWholeScreenInTheNewModeWithTheMenuRedrawn)
{
    OpenStatusLine();
    // Key 2 is ^B, which switches Colormode from the 1 that SetUp gave it to 0.
    Press({2, 27});

    EXPECT_EQ(MenuOpen(&g_files), 27);

    EXPECT_EQ(Colormode, 0);
    const std::string repaint = Steps()[1];
    // Status line rewritten first, then the whole screen from its first cell,
    // the cursor put back at the parking place, and parked once more.
    const std::string status_bw = At(24, 1) + "\x1B[m\x1B[1m" "B & W Mode" + "\x1B[m" + std::string(70, ' ');
    // This must hold before the cuts below, because substr throws when its start lies past the
    // end.
    ASSERT_GT(repaint.size(), status_bw.size());
    EXPECT_EQ(fake::Escaped(repaint.substr(0, status_bw.size())), fake::Escaped(status_bw));
    // Ten bytes: six for the cursor address, three for the attribute reset and one for the first
    // desktop cell.
    EXPECT_EQ(fake::Escaped(repaint.substr(status_bw.size(), 10)), fake::Escaped(At(1, 1) + "\x1B[m\xB0"));
    EXPECT_FALSE(HasColour(repaint)) << "no colour in black-and-white";
    EXPECT_EQ(fake::Escaped(repaint.substr(repaint.size() - 2 * kPark.size())), fake::Escaped(kPark + kPark));
    EXPECT_EQ(Text(fake.at_key[1], {0, 23, 9, 23})[0], "B & W Mode");
}

TEST_F(MenuOpenTest, CtrlLAndCtrlRRepaintWithoutChangingTheMode)
{
    // 12 is ^L and 18 is ^R. Each draws the menu once more, which with the opening makes the three
    // entries of the trace.
    Press({12, 18, 27});
    EXPECT_EQ(MenuOpen(&g_files), 27);
    EXPECT_EQ(Colormode, 1);
    const auto steps = Steps();
    EXPECT_EQ(steps[1], steps[2]);
    EXPECT_EQ(fake::Escaped(steps[1].substr(0, 6 + kBg.size() + 1)), fake::Escaped(At(1, 1) + kBg + "\xB0"));
    EXPECT_EQ(g_trace, (std::vector<int16_t>{0, 0, 0}));
}

TEST_F(MenuOpenTest, MenuWithoutLinesReturnsMinusOneWithoutDrawing)
{
    // The items are valid and only the count is 0, so the count alone decides. No key is queued,
    // so a read would end the script.
    Menu empty{10, 4, "", 0, g_file_items, Trace, 0x47, 2, nullptr};
    const ScreenCells before = Now();
    EXPECT_EQ(MenuOpen(&empty), -1);
    EXPECT_EQ(fake.console, "");
    EXPECT_EQ(fake.getch_calls, 0);
    EXPECT_EQ(Now(), before);
}

// Under the address sanitizer a read past the text fails this test.
TEST_F(MenuOpenTest, HotLetterIndexPastTheTextIsNotDrawn)
{
    static const char kShort[] = " Ab";
    MenuItem items[] = {{kShort, 9, nullptr}, {" Zed ", 1, nullptr}};
    Menu menu{10, 4, "", 2, items, Trace, 0x47, 2, nullptr};
    Press({kKeyDown, 13});

    EXPECT_EQ(MenuOpen(&menu), 1);

    EXPECT_EQ(Attrs(fake.at_key[1], {11, 5, 13, 5}, {{0x47, '.'}})[0], "...");
}

// Display-only menus.
MenuItem g_display_items[] = {{"  Item  | Value ", -1, nullptr}, {"================", -1, nullptr},
                              {" Mode   :       ", -1, nullptr}};
// Texts of 16 and two borders give columns 5 to 22, and three lines with borders give rows 8 to
// 12. Style 5 is the single border of style 1 with a shadow.
Menu g_display{5, 8, "", 3, g_display_items, Trace, 0x5B, 5, nullptr};

class DisplayOnlyTest : public MenuOpenTest, public ::testing::WithParamInterface<KeyCode> {};

TEST_P(DisplayOnlyTest, AnyOtherKeyClosesWith27)
{
    gUserChoice = 9;
    const ScreenCells before = Now();
    Press({GetParam()});

    EXPECT_EQ(MenuOpen(&g_display), 27);

    EXPECT_EQ(gUserChoice, 9);
    EXPECT_EQ(g_trace, (std::vector<int16_t>{9}));
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(Attrs(fake.at_key[0], {6, 9, 21, 11}, {{0x5B, '.'}}),
              (std::vector<std::string>(3, std::string(16, '.'))))
        << "no highlight, no hot letters";
}

INSTANTIATE_TEST_SUITE_P(Keys, DisplayOnlyTest,
                         ::testing::Values(KeyCode{kKeyEscape}, KeyCode{kKeyCtrlZ}, KeyCode{kKeyEnter}, KeyCode{kKeyUp},
                                           KeyCode{kKeyDown}, KeyCode{'x'}, KeyCode{kKeySeqInsert}));

// This test and the next use the parameterised fixture through TEST_F, so they must not call
// GetParam, which has no value in them.
TEST_F(DisplayOnlyTest, CommandKeysKeepItOpenAndRedrawIt)
{
    g_help_calls = 0;
    Menu menu = g_display;
    menu.help = CountHelp;
    // '+' takes BoxNumber from 0 to 1 and '-' takes it back. Each of the three keys draws the menu
    // again, which with the opening makes four entries in the trace.
    Press({'+', '-', '?', 27});

    EXPECT_EQ(MenuOpen(&menu), 27);

    EXPECT_EQ(g_help_calls, 1);
    const auto steps = Steps();
    for (size_t i = 1; i <= 3; ++i)
        EXPECT_EQ(fake::Escaped(steps[i]), fake::Escaped(steps[0])) << "key " << i;
    EXPECT_EQ(g_trace.size(), 4u);
}

TEST_F(DisplayOnlyTest, RefreshRepaintsThenLeavesTheWindowClearedUntilTheNextKey)
{
    // 12 is ^L, and at_key[1] shows the cleared window it leaves. '?' opens the help, 'q' closes
    // it, and at_key[3] has the lines back before Escape ends the menu.
    Press({12, '?', 'q', 27});

    EXPECT_EQ(MenuOpen(&g_display), 27);

    const auto steps = Steps();
    EXPECT_EQ(fake::Escaped(steps[1].substr(0, 6 + kBg.size() + 1)), fake::Escaped(At(1, 1) + kBg + "\xB0"));
    EXPECT_EQ(Text(fake.at_key[1], {5, 8, 22, 12}), (std::vector<std::string>{
                                                          "┌────────────────┐",
                                                          "│                │",
                                                          "│                │",
                                                          "│                │",
                                                          "└────────────────┘",
                                                      }));
    // '?' without a help function shows the keyboard help; afterwards the
    // menu is drawn again.
    EXPECT_EQ(Text(fake.at_key[2], {1, 12, 77, 12})[0], "┌─Menu Keyboard Commands" + Repeat("─", 52) + "┐");
    EXPECT_EQ(Text(fake.at_key[3], {6, 9, 21, 9})[0], "  Item  | Value ");
}

}  // namespace
