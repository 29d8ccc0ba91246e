// Menus with more lines than the screen holds: the window is cut, the lines
// move with the highlight, marks on the frame tell what is out of view. Each
// run is also fed into a real terminal emulator, which must show what the
// screen buffer holds.
#include <cstdio>

#include "terminal.h"
#include "ui_fixture.h"

namespace {

// Attribute selections as StrCatPair sends them in colour mode.
const std::string kA47 = "\x1B[m\x1B[37m\x1B[44m";
const std::string kA4F = kA47 + "\x1B[1m";
const std::string kAC7 = "\x1B[m\x1B[7m";
const std::string kACF = kAC7 + "\x1B[1m";

std::string At(int row, int col) { return support::Pos(row, col); }

std::vector<int16_t> g_trace;   // the highlighted line at each drawing
std::vector<int16_t> g_tops;    // MenuTopLine at each drawing
Rect g_seen{};
void Trace(Window* w)
{
    g_trace.push_back(gUserChoice);
    g_tops.push_back(MenuTopLine(w));
    g_seen = {w->left, w->top, w->right, w->bottom};
}

int g_action_calls = 0;
int16_t g_action_result = 0;
int16_t Action()
{
    ++g_action_calls;
    return g_action_result;
}

// n lines " Line 00 " and so on, hot letter L, except " Zebra70 " (Z) and
// " Omega99 " (O); at (30, 3) with a double border and a shadow: the window
// is cut to (30, 3)-(41, 23) and shows 18 lines, on rows 4 to 21.
struct PickList {
    explicit PickList(int n = 100, int16_t kind = 1)
    {
        for (int i = 0; i < n; ++i) {
            char t[24];  // room for any int, as the compiler counts it
            std::snprintf(t, sizeof t, " %s%02d ", i == 70 ? "Zebra" : i == 99 ? "Omega" : "Line ", i);
            texts.emplace_back(t);
        }
        for (const std::string& t : texts)
            items.push_back({t.c_str(), kind, nullptr});
        menu = Menu{30, 3, "[100]", static_cast<int16_t>(n), items.data(), Trace, 0x47, 6, nullptr};
    }
    std::vector<std::string> texts;
    std::vector<MenuItem> items;
    Menu menu{};
};

constexpr int kShown = 18;
constexpr Rect kWindow{30, 3, 41, 23};

class MenuScrollTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        g_trace.clear();
        g_tops.clear();
        g_seen = {};
        g_action_calls = 0;
        g_action_result = 0;
    }

    // What the window shows with lines from `first` on and `highlight` in
    // reverse video, as rows of text.
    std::vector<std::string> Shown(const PickList& p, int first) const
    {
        const bool above = first > 0;
        const bool below = first + kShown < p.menu.count;
        std::vector<std::string> rows;
        rows.push_back(std::string("╔═[100]══") + (above ? "^" : "═") + "╗░");
        for (int i = first; i < first + kShown; ++i)
            rows.push_back("║" + p.texts[static_cast<size_t>(i)] + "║░");
        rows.push_back(std::string("╚════════") + (below ? "v" : "═") + "╝░");
        rows.push_back(Repeat("░", 12));
        return rows;
    }

    // The window's row of the highlighted line at key read k, or -1.
    int HighlightRow(size_t k) const
    {
        int row = -1;
        for (int r = 4; r <= 21; ++r)
            if ((fake.at_key[k][r * kScreenCols + 33] >> 8) == 0xC7)
                row = row == -1 ? r : -2;
        return row;
    }

    // At every key read, the terminal shows the window as the buffer has it.
    void ExpectTerminalFollows(Rect r = kWindow) const
    {
        e2e::Terminal term;
        size_t from = 0;
        for (size_t k = 0; k < fake.at_key.size(); ++k) {
            term.Feed(std::string_view(fake.console).substr(from, fake.sent_at_key[k] - from));
            from = fake.sent_at_key[k];
            for (int y = r.top; y <= r.bottom; ++y)
                for (int x = r.left; x <= r.right; ++x) {
                    const e2e::Look want = e2e::Rendered(fake.at_key[k][y * kScreenCols + x], true);
                    ASSERT_EQ(term.At(y, x), want) << "key " << k << ", row " << y << ", column " << x << ": "
                                                   << e2e::Describe(term.At(y, x)) << " instead of "
                                                   << e2e::Describe(want);
                }
        }
    }
};

TEST_F(MenuScrollTest, TallMenuIsCutAtRow23AndShowsMoreBelow)
{
    PickList p;
    Press({27});

    EXPECT_EQ(MenuOpen(&p.menu), 27);

    EXPECT_EQ(g_seen.left, 30);
    EXPECT_EQ(g_seen.top, 3);
    EXPECT_EQ(g_seen.right, 41);
    EXPECT_EQ(g_seen.bottom, 23);
    EXPECT_EQ(Text(fake.at_key[0], kWindow), Shown(p, 0));
    EXPECT_EQ(HighlightRow(0), 4);
    const std::string opening = Steps()[0];
    EXPECT_EQ(opening.find("\x1B[25;"), std::string::npos) << "nothing sent for row 24";
    EXPECT_NE(opening.find("\xC8" + Repeat("\xCD", 8) + "v\xBC"), std::string::npos);
    EXPECT_EQ(g_tops, (std::vector<int16_t>{0}));
    ExpectTerminalFollows();
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_F(MenuScrollTest, DownPastTheLastLineShownMovesTheLinesByOne)
{
    PickList p;
    for (int i = 0; i < 19; ++i)
        Press({kKeyDown});
    Press({kKeyUp, 13});

    EXPECT_EQ(MenuOpen(&p.menu), 18);

    EXPECT_EQ(Text(fake.at_key[17], kWindow), Shown(p, 0));
    EXPECT_EQ(HighlightRow(17), 21) << "line 17 on the last row";
    EXPECT_EQ(Text(fake.at_key[18], kWindow), Shown(p, 1));
    EXPECT_EQ(HighlightRow(18), 21) << "line 18 on the last row";
    EXPECT_EQ(Text(fake.at_key[19], kWindow), Shown(p, 2));
    EXPECT_EQ(Text(fake.at_key[20], kWindow), Shown(p, 2));
    EXPECT_EQ(HighlightRow(20), 20) << "Up inside the slice moves nothing";

    const auto steps = Steps();
    // The step that moved the lines: every line, then the new mark above.
    EXPECT_EQ(fake::Escaped(steps[18].substr(0, 7 + kA47.size())), fake::Escaped(At(5, 32) + kA47));
    EXPECT_NE(steps[18].find(At(22, 32)), std::string::npos);
    EXPECT_EQ(steps[18].find(At(4, 31)), std::string::npos) << "no border but the mark";
    EXPECT_BYTES(steps[18].substr(steps[18].size() - (7 + kA47.size() + 1 + kPark.size())),
                 At(4, 40) + kA47 + "^" + kPark);
    // The next one: the lines again, the marks unchanged.
    EXPECT_EQ(steps[19].find(At(4, 40)), std::string::npos);
    // Up inside the slice: the two lines, as in a menu that fits.
    EXPECT_BYTES(steps[20], At(22, 32) + kA47 + " " + kA4F + "L" + kA47 + "ine 19 \xBA" + At(21, 32) + kAC7 + " " +
                                kACF + "L" + kAC7 + "ine 18 " + kA47 + "\xBA" + kPark);
    EXPECT_EQ(g_tops.back(), 2);
    ExpectTerminalFollows();
}

TEST_F(MenuScrollTest, UpPastTheFirstLineShownMovesTheLinesByOne)
{
    PickList p;
    Press({kKeySeqPageDown});
    for (int i = 0; i < 18; ++i)
        Press({kKeyUp});
    Press({13});

    EXPECT_EQ(MenuOpen(&p.menu), 81);

    EXPECT_EQ(Text(fake.at_key[1], kWindow), Shown(p, 82));
    EXPECT_EQ(HighlightRow(1), 21);
    EXPECT_EQ(Text(fake.at_key[18], kWindow), Shown(p, 82));
    EXPECT_EQ(HighlightRow(18), 4) << "line 82 on the first row";
    EXPECT_EQ(Text(fake.at_key[19], kWindow), Shown(p, 81));
    EXPECT_EQ(HighlightRow(19), 4);
    EXPECT_EQ(g_tops.back(), 81);
    ExpectTerminalFollows();
}

TEST_F(MenuScrollTest, WrapRoundBringsTheLinesAlong)
{
    PickList p;
    Press({kKeyUp, kKeyDown, 13});

    EXPECT_EQ(MenuOpen(&p.menu), 0);

    EXPECT_EQ(Text(fake.at_key[1], kWindow), Shown(p, 82));
    EXPECT_EQ(HighlightRow(1), 21) << "line 99 on the last row";
    EXPECT_EQ(Text(fake.at_key[2], kWindow), Shown(p, 0));
    EXPECT_EQ(HighlightRow(2), 4);
    EXPECT_EQ(g_trace, (std::vector<int16_t>{0, 99, 0}));
    // Both marks change each time.
    const auto steps = Steps();
    EXPECT_NE(steps[1].find(At(4, 40) + kA47 + "^"), std::string::npos);
    EXPECT_NE(steps[1].find(At(23, 40) + kA47 + "\xCD"), std::string::npos);
    ExpectTerminalFollows();
}

TEST_F(MenuScrollTest, HotLetterReachesALineOutOfView)
{
    PickList p;
    Press({'z', 13});
    EXPECT_EQ(MenuOpen(&p.menu), 70);
    EXPECT_EQ(Text(fake.at_key[1], kWindow), Shown(p, 53));
    EXPECT_EQ(HighlightRow(1), 21);

    Press({'z', 'o', 'l', 13});
    EXPECT_EQ(MenuOpen(&p.menu), 0) << "the earliest L";
    EXPECT_EQ(Text(fake.at_key[4], kWindow), Shown(p, 82));
    EXPECT_EQ(Text(fake.at_key[5], kWindow), Shown(p, 0));
    ExpectTerminalFollows();
}

TEST_F(MenuScrollTest, FirstAndLastItemKeysShowTheEnds)
{
    PickList p;
    Press({kKeySeqPageDown, kKeySeqInsert, kKeySeqPageDown, 13});

    EXPECT_EQ(MenuOpen(&p.menu), 99);

    EXPECT_EQ(Text(fake.at_key[1], kWindow), Shown(p, 82));
    EXPECT_EQ(Text(fake.at_key[2], kWindow), Shown(p, 0));
    EXPECT_EQ(HighlightRow(2), 4);
    EXPECT_EQ(Text(fake.at_key[3], kWindow), Shown(p, 82));
    EXPECT_EQ(HighlightRow(3), 21);
    ExpectTerminalFollows();
}

// Back on the first selectable line, the title area comes into view with it.
TEST_F(MenuScrollTest, TitleLinesComeBackWithTheFirstSelectableLine)
{
    PickList p;
    p.items[0].hotkey = kItemTitle;
    p.items[1].hotkey = kItemTitle;
    Press({kKeyUp, kKeyDown, 13});

    EXPECT_EQ(MenuOpen(&p.menu), 2);

    EXPECT_EQ(g_trace, (std::vector<int16_t>{2, 99, 2}));
    EXPECT_EQ(g_tops, (std::vector<int16_t>{0, 82, 0}));
    EXPECT_EQ(Text(fake.at_key[2], kWindow), Shown(p, 0));
    EXPECT_EQ(HighlightRow(2), 6);
}

TEST_F(MenuScrollTest, HomeAndEndOfARemoteTerminal)
{
    PickList p;
    SetCOM(0, 12);
    fake.ReceiveNow("\x1B[K" "\x1B[H" "\x1B[K" "\r");
    EXPECT_EQ(MenuOpen(&p.menu), 99);
    EXPECT_EQ(g_trace, (std::vector<int16_t>{0, 99, 0, 99}));
    EXPECT_EQ(g_tops, (std::vector<int16_t>{0, 82, 0, 82}));
}

// The console's Home and End: first and last line in a menu that scrolls,
// nothing at all (no byte sent) in one that fits, as the key table has it.
TEST_F(MenuScrollTest, HomeAndEndOfTheConsoleOnlyInAMenuThatScrolls)
{
    PickList p;
    Press({kKeyEnd, kKeyHome, kKeyEnd, 13});
    EXPECT_EQ(MenuOpen(&p.menu), 99);
    EXPECT_EQ(g_trace, (std::vector<int16_t>{0, 99, 0, 99}));
    EXPECT_EQ(g_tops, (std::vector<int16_t>{0, 82, 0, 82}));
    ExpectTerminalFollows();

    // In a menu that fits they send what a key the menu ignores (F1) sends.
    PickList fits(10);
    auto run = [&](KeyCode key) {
        g_trace.clear();
        const size_t from = fake.console.size();
        Press({kKeyDown, key, key, 13});
        EXPECT_EQ(MenuOpen(&fits.menu), 1);
        EXPECT_EQ(g_trace, (std::vector<int16_t>{0, 1}));
        return fake.console.substr(from);
    };
    const std::string ignored = run(0x5B3B);
    EXPECT_EQ(run(kKeyHome), ignored);
    EXPECT_EQ(run(kKeyEnd), ignored);

    PickList notes(60, kItemUnselectable);
    Press({kKeyEnd, kKeyHome, 13});
    EXPECT_EQ(MenuOpen(&notes.menu), 27);
    const size_t n = fake.at_key.size();
    EXPECT_EQ(Text(fake.at_key[n - 2], kWindow), Shown(notes, 42));
    EXPECT_EQ(Text(fake.at_key[n - 1], kWindow), Shown(notes, 0));
}

// Page Up and Page Down in a cut menu: the highlight moves by the 18 lines
// shown and the lines with it, no further than the first or the last
// ordinary line (no wrap round), on from an unselectable line the way it
// moves.
struct PageCase {
    const char* name;
    std::vector<int16_t> kinds_at;  // pairs: line, hotkey
    int16_t start;                  // MenuOpenAt's line
    std::vector<KeyCode> keys;      // then Enter
    std::vector<int16_t> trace;     // the line highlighted at each drawing
    std::vector<int16_t> tops;      // and the first line shown
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

const PageCase kPageCases[] = {
    {"page_down_turns_whole_pages", {}, 0, {kKeyPageDown, kKeyPageDown}, {0, 18, 36}, {0, 18, 36}},
    {"page_down_keeps_the_row", {}, 0, {kKeyDown, kKeyDown, kKeyPageDown}, {0, 1, 2, 20}, {0, 0, 0, 18}},
    {"page_down_stops_on_the_last_line",
     {},
     60,
     {kKeyPageDown, kKeyPageDown, kKeyPageDown, kKeyPageDown, kKeyDown},
     {60, 78, 96, 99, 99, 0},
     {43, 61, 79, 82, 82, 0}},
    {"page_up_stops_on_the_first_line",
     {},
     99,
     {kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp},
     {99, 81, 63, 45, 27, 9, 0, 0},
     {82, 64, 46, 28, 10, 0, 0, 0}},
    {"page_up_then_up_wraps_as_up_does", {}, 5, {kKeyPageUp, kKeyUp}, {5, 0, 99}, {0, 0, 82}},
    {"down_onto_an_unselectable_line_goes_on", {18, kItemUnselectable}, 0, {kKeyPageDown}, {0, 19}, {0, 19}},
    {"up_onto_an_unselectable_line_goes_on", {40, kItemUnselectable}, 58, {kKeyPageUp}, {58, 39}, {41, 22}},
    {"an_unselectable_last_line_is_not_reached",
     {99, kItemUnselectable},
     90,
     {kKeyPageDown, kKeyPageDown},
     {90, 98, 98},
     {73, 81, 81}},
    {"title_lines_come_back_with_the_first_choice",
     {0, kItemTitle, 1, kItemTitle},
     2,
     {kKeyPageDown, kKeyPageDown, kKeyPageUp, kKeyPageUp},
     {2, 20, 38, 20, 2},
     {0, 18, 36, 18, 0}},
};

class MenuPageTest : public MenuScrollTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(MenuPageTest, MovesByTheLinesShown)
{
    const PageCase& c = GetParam();
    PickList p;
    for (size_t i = 0; i + 1 < c.kinds_at.size(); i += 2)
        p.items[static_cast<size_t>(c.kinds_at[i])].hotkey = c.kinds_at[i + 1];
    for (KeyCode k : c.keys)
        Press({k});
    Press({13});

    EXPECT_EQ(MenuOpenAt(&p.menu, c.start), c.trace.back());

    EXPECT_EQ(g_trace, c.trace);
    EXPECT_EQ(g_tops, c.tops);
    ExpectTerminalFollows();
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuPageTest, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// From a line, the key normaliser gives Page Up and Page Down as the
// console does (ESC [ I, ESC [ Q); in bytes mode their ESC [ 5 ~ and
// ESC [ 6 ~ stay last-item keys, the ~ a key of its own.
TEST_F(MenuScrollTest, PageKeysOfALine)
{
    PickList p;
    SetCOM(0, 12);
    fake.ReceiveNow("\x1B[Q" "\x1B[Q" "\x1B[I" "\x1B[5~" "\r");
    EXPECT_EQ(MenuOpen(&p.menu), 99);
    EXPECT_EQ(g_trace, (std::vector<int16_t>{0, 18, 36, 18, 99}));
    EXPECT_EQ(g_tops, (std::vector<int16_t>{0, 18, 36, 18, 82}));
}

// In a cut display-only menu they move the lines by the rows shown; in a
// menu that fits they send what a key the menu ignores (F1) sends, and a
// display-only menu that fits closes on them as on F1.
TEST_F(MenuScrollTest, PageKeysOnlyInAMenuThatScrolls)
{
    PickList notes(60, kItemUnselectable);
    Press({kKeyPageDown, kKeyPageDown, kKeyPageDown, kKeyPageUp, kKeyPageUp, kKeyPageUp, 13});
    EXPECT_EQ(MenuOpen(&notes.menu), 27);
    const std::vector<int> firsts = {0, 18, 36, 42, 24, 6, 0};
    for (size_t k = 0; k < firsts.size(); ++k)
        EXPECT_EQ(Text(fake.at_key[k], kWindow), Shown(notes, firsts[k])) << "key " << k;
    ExpectTerminalFollows();

    PickList fits(10);
    auto run = [&](KeyCode key) {
        g_trace.clear();
        const size_t from = fake.console.size();
        Press({kKeyDown, key, key, 13});
        EXPECT_EQ(MenuOpen(&fits.menu), 1);
        EXPECT_EQ(g_trace, (std::vector<int16_t>{0, 1}));
        return fake.console.substr(from);
    };
    const std::string ignored = run(0x5B3B);
    EXPECT_BYTES(run(kKeyPageUp), ignored);
    EXPECT_BYTES(run(kKeyPageDown), ignored);

    PickList shown(10, kItemUnselectable);
    auto close = [&](KeyCode key) {
        const size_t from = fake.console.size();
        Press({key});
        EXPECT_EQ(MenuOpen(&shown.menu), 27);
        return fake.console.substr(from);
    };
    const std::string closed = close(0x5B3B);
    EXPECT_BYTES(close(kKeyPageUp), closed);
    EXPECT_BYTES(close(kKeyPageDown), closed);
}

TEST_F(MenuScrollTest, OpenAtALineShowsItHighlighted)
{
    PickList p;
    Press({13});

    EXPECT_EQ(MenuOpenAt(&p.menu, 57), 57);

    EXPECT_EQ(Text(fake.at_key[0], kWindow), Shown(p, 40));
    EXPECT_EQ(HighlightRow(0), 21);
    EXPECT_EQ(g_trace, (std::vector<int16_t>{57}));
    EXPECT_EQ(gUserChoice, 57);
    ExpectTerminalFollows();

    // A line within the first slice opens with the top in view.
    Press({kKeyDown, 13});
    EXPECT_EQ(MenuOpenAt(&p.menu, 5), 6);
    EXPECT_EQ(Text(fake.at_key[1], kWindow), Shown(p, 0));
}

struct StartCase {
    const char* name;
    int16_t line;
    int16_t start;  // the line highlighted on opening
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class MenuOpenAtTest : public MenuScrollTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MenuOpenAtTest, StartsOnOrdinaryLinesOnly)
{
    MenuItem items[] = {{" Head ", -2, nullptr}, {" One  ", 1, nullptr}, {"------", -1, nullptr},
                        {" Two  ", 1, nullptr},  {" Three", 1, nullptr}};
    Menu menu{10, 4, "", 5, items, Trace, 0x47, 2, nullptr};
    Press({13});
    EXPECT_EQ(MenuOpenAt(&menu, GetParam().line), GetParam().start);
    EXPECT_EQ(g_trace, (std::vector<int16_t>{GetParam().start}));
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuOpenAtTest,
                         ::testing::Values(StartCase{"ordinary", 3, 3}, StartCase{"last", 4, 4},
                                           StartCase{"title_line", 0, 1}, StartCase{"separator", 2, 1},
                                           StartCase{"negative", -1, 1}, StartCase{"past_the_end", 5, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuScrollTest, MenuOpenAtOnAMenuThatFitsSendsWhatMenuOpenSends)
{
    MenuItem items[] = {{" Open ", 1, nullptr}, {" Save ", 1, nullptr}};
    Menu menu{10, 4, "", 2, items, Trace, 0x47, 2, nullptr};
    Press({27});
    EXPECT_EQ(MenuOpen(&menu), 27);
    const std::string by_open = Sent();
    fake.sent_at_key.clear();
    Press({27});
    EXPECT_EQ(MenuOpenAt(&menu, 0), 27);
    EXPECT_BYTES(Sent(), by_open);
}

TEST_F(MenuScrollTest, EnterRunsTheActionAndRedrawsTheLineWhereItIsShown)
{
    PickList p;
    p.items[40].action = Action;
    Press({13, 27});
    EXPECT_EQ(MenuOpenAt(&p.menu, 40), 27);
    EXPECT_EQ(g_action_calls, 1);
    // Line 40 sits on the last row (terminal row 22).
    EXPECT_BYTES(Steps()[1], At(22, 32) + kAC7 + " " + kACF + "L" + kAC7 + "ine 40 " + kA47 + "\xBA" + kPark);

    // -2: the whole window again, as it was opened.
    fake.console.clear();
    fake.sent_at_key.clear();
    g_action_result = -2;
    Press({13, 27});
    EXPECT_EQ(MenuOpenAt(&p.menu, 40), 27);
    EXPECT_BYTES(Steps()[1], Steps()[0]);

    g_action_result = 41;
    Press({13});
    EXPECT_EQ(MenuOpenAt(&p.menu, 40), 41);
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_F(MenuScrollTest, CutAboveTheStatusWindow)
{
    StatusWin = WinOpen(screen, 0, 23, 79, 23);
    WinClear(StatusWin, "", ' ', 0x46, 0);
    PickList p;
    Press({kKeySeqPageDown, 27});

    EXPECT_EQ(MenuOpen(&p.menu), 27);

    EXPECT_EQ(g_seen.bottom, 22);
    EXPECT_EQ(Text(fake.at_key[1], {30, 20, 41, 22}),
              (std::vector<std::string>{"║" + p.texts[99] + "║░", "╚═════════╝░", Repeat("░", 12)}));
    EXPECT_EQ(Text(fake.at_key[1], {30, 4, 41, 4})[0], "║" + p.texts[83] + "║░") << "17 lines shown";
    EXPECT_EQ(g_status_calls, 2);
    ExpectTerminalFollows({30, 3, 41, 22});
}

TEST_F(MenuScrollTest, WithoutARowForOneLineItDoesNotOpen)
{
    StatusWin = WinOpen(screen, 0, 23, 79, 23);
    WinClear(StatusWin, "", ' ', 0x46, 0);
    PickList p;
    p.menu.y = 20;  // frame row 20, a line on 21, bottom border and shadow need 22 and 23
    const ScreenCells before = Now();
    EXPECT_EQ(MenuOpen(&p.menu), -1);
    EXPECT_EQ(fake.console, "");
    EXPECT_EQ(Now(), before);

    p.menu.style = 2;  // without the shadow one line fits on row 21
    Press({kKeyDown, 13});
    EXPECT_EQ(MenuOpen(&p.menu), 1);
    EXPECT_EQ(Text(fake.at_key[1], {30, 20, 40, 22}),
              (std::vector<std::string>{"╔═[100]══^╗", "║" + p.texts[1] + "║", "╚════════v╝"}));
}

// A menu whose window reaches row 24 fits the screen: not cut, as before.
TEST_F(MenuScrollTest, MenuEndingOnRow24IsNotCut)
{
    PickList p(19);
    Press({kKeyUp, 27});

    EXPECT_EQ(MenuOpen(&p.menu), 27);

    EXPECT_EQ(g_seen.bottom, 24);
    EXPECT_EQ(Text(fake.at_key[1], {30, 3, 41, 3})[0], "╔═[100]═══╗░");
    EXPECT_EQ(Text(fake.at_key[1], {30, 23, 41, 23})[0], "╚═════════╝░");
    EXPECT_EQ(g_tops, (std::vector<int16_t>{0, 0}));
    EXPECT_NE(Steps()[0].find(At(25, 31)), std::string::npos) << "row 24 sent, as any window's";
}

TEST_F(MenuScrollTest, DisplayFunctionFindsTheLinesWhereTheyAre)
{
    PickList p;
    p.menu.display = [](Window* w) {
        Trace(w);
        // A value beside line 30, wherever it is shown.
        const int row = 30 - MenuTopLine(w) + 1;
        if (row >= 1 && row <= kShown)
            WinTextXY(w, 9, static_cast<int16_t>(row), "*");
    };
    Press({'z', 27});

    EXPECT_EQ(MenuOpen(&p.menu), 27);

    EXPECT_EQ(g_tops, (std::vector<int16_t>{0, 53}));
    Press({kKeySeqInsert, 27});
    EXPECT_EQ(MenuOpenAt(&p.menu, 40), 27);
    // Lines 23 to 40 shown: line 30 on screen row 11, with its value.
    EXPECT_EQ(Text(fake.at_key[2], {31, 11, 39, 11})[0], " Line 30*");
    EXPECT_EQ(Text(fake.at_key[3], {31, 11, 39, 11})[0], " Line 07 ");
}

TEST_F(MenuScrollTest, NestedMenusKeepTheirOwnLines)
{
    static PickList inner;
    inner.menu.x = 50;
    PickList outer;
    outer.items[60].action = [] {
        MenuOpenAt(&inner.menu, 90);
        return int16_t{0};
    };
    Press({13, 27, kKeyDown, 13});

    EXPECT_EQ(MenuOpenAt(&outer.menu, 60), 61);

    EXPECT_EQ(g_tops, (std::vector<int16_t>{43, 73, 43, 44}));
    EXPECT_EQ(Text(fake.at_key[2], kWindow), Shown(outer, 43));
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_F(MenuScrollTest, CutDisplayOnlyMenuMovesItsLinesWithTheCursorKeys)
{
    PickList p(60, kItemUnselectable);
    Press({kKeyDown, kKeyDown, kKeyUp, kKeySeqPageDown, kKeyDown, kKeySeqInsert, kKeyUp, '+', 13});
    gUserChoice = 5;

    EXPECT_EQ(MenuOpen(&p.menu), 27);

    const std::vector<int> firsts = {0, 1, 2, 1, 42, 42, 0, 0, 0};
    for (size_t k = 0; k < firsts.size(); ++k)
        EXPECT_EQ(Text(fake.at_key[k], kWindow), Shown(p, firsts[k])) << "key " << k;
    EXPECT_EQ(HighlightRow(0), -1) << "no highlight";
    EXPECT_EQ(gUserChoice, 5);
    ExpectTerminalFollows();

    // Opened on a line: that line in view.
    Press({27});
    EXPECT_EQ(MenuOpenAt(&p.menu, 50), 27);
    EXPECT_EQ(Text(fake.at_key[9], kWindow), Shown(p, 33));
}

}  // namespace
