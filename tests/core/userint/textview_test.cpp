// Text viewers: the box and the lines it shows, the keys that scroll it, the
// position on its border, texts in a buffer and by callback, what a text may
// hold (tabs, control characters, CR LF, no final newline, lines longer than
// any buffer, more lines than 16 bits count), lines appended while it waits
// (the idle hook), and the arguments that draw nothing.
#include <cstdio>

#include "terminal.h"
#include "ui_fixture.h"
#include "korvel/dialogs.h"

namespace {

// At (10, 3), 40 by 12 with the shadow: 9 lines of 35 columns, rows 4 to 12.
constexpr Rect kBox{10, 3, 49, 14};
// Height 12 less the two borders and the shadow's row.
constexpr int kRows = 9;
// Width 40 less the two borders, the shadow's column and a blank on each side of the text, which
// so starts at column 12.
constexpr int kCols = 35;

// With the default format every line ends in a newline, and the last newline starts no further
// line: Numbered(40) is 40 lines, not 41.
std::string Numbered(int n, const char* fmt = "Line %02d\n")
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, fmt, i);
        text += line;
    }
    return text;
}

// The rows of the box: `lines` the texts shown (padded), the percentage.
std::vector<std::string> Drawn(const std::string& title, std::vector<std::string> lines, int percent)
{
    // Each row built here is 40 columns wide. The title is measured in bytes, so it must be ASCII:
    // "[ Log ]" takes 7, and 37 - 1 - 7 = 29 dashes fill the rest of the top border.
    std::vector<std::string> rows;
    rows.push_back("┌─" + title + Repeat("─", 37 - 1 - static_cast<int>(title.size())) + "┐░");
    // Missing lines become blank rows, so callers list only the text they expect; lines beyond the
    // ninth would be dropped and longer ones are cut at 35 columns.
    lines.resize(kRows);
    for (std::string& l : lines) {
        l.resize(kCols, ' ');
        rows.push_back("│ " + l + " │░");
    }
    char pct[16];
    // Padded to three digits, the percentage takes 6 columns from 0 to 100, so 30 + 6 + 1 fills
    // the 37 between the corners.
    std::snprintf(pct, sizeof pct, " %3d%% ", percent);
    rows.push_back("└" + Repeat("─", 30) + pct + "─┘░");
    rows.push_back(Repeat("░", 40));
    return rows;
}

// The same numbering as Numbered but without newlines, as the lines appear on the screen. The two
// default formats must agree.
std::vector<std::string> Range(int from, int n, const char* fmt = "Line %02d")
{
    std::vector<std::string> v;
    for (int i = from; i < from + n; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, fmt, i);
        v.emplace_back(line);
    }
    return v;
}

class TextViewTest : public UiTest {
protected:
    // The view holds a pointer to the text, so callers keep the string in a variable that outlives
    // the viewer call.
    TextView View(const char* text) { return TextView{10, 3, 40, 12, "[ Log ]", text, nullptr, nullptr, nullptr, 0}; }

    // At every key read, the terminal shows the box as the buffer has it.
    void ExpectTerminalFollows(const Rect& r = kBox) const
    {
        // One terminal is fed the whole session. It gets only the bytes sent since the previous
        // key read, so a cell changed in the buffer but not sent shows up as a difference at the
        // next key.
        e2e::Terminal term;
        size_t from = 0;
        for (size_t k = 0; k < fake.at_key.size(); ++k) {
            term.Feed(std::string_view(fake.console).substr(from, fake.sent_at_key[k] - from));
            from = fake.sent_at_key[k];
            for (int y = r.top; y <= r.bottom; ++y)
                for (int x = r.left; x <= r.right; ++x) {
                    const e2e::Look want = e2e::Rendered(fake.at_key[k][y * kScreenCols + x], true);
                    // ASSERT leaves this helper at the first wrong cell, as one missed update
                    // could otherwise report up to 480 cells for each key. The calling test goes
                    // on.
                    ASSERT_EQ(term.At(y, x), want) << "key " << k << ", row " << y << ", column " << x;
                }
        }
    }
};

struct ScrollCase {
    const char* name;
    std::vector<KeyCode> keys;  // Enter follows
    int first;                  // the line on the first row at the last of them
    int percent;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of ScrollCase; it
// makes a failure print the case's name.
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class TextScrollTest : public TextViewTest, public ::testing::WithParamInterface<ScrollCase> {};

std::vector<KeyCode> Times(int n, KeyCode k) { return std::vector<KeyCode>(static_cast<size_t>(n), k); }

TEST_P(TextScrollTest, KeysScrollTheLinesAndTheBorderSaysHowFar)
{
    const ScrollCase& c = GetParam();
    const std::string text = Numbered(40);
    TextView view = View(text.c_str());
    for (KeyCode k : c.keys)
        Press({k});
    // The screen is recorded as a key is read, before that key acts. The record at Enter therefore
    // shows what all the keys before it did.
    Press({13});
    const ScreenCells before = Now();

    EXPECT_EQ(WinTextViewer(&view), 0);

    ASSERT_EQ(fake.at_key.size(), c.keys.size() + 1);
    EXPECT_EQ(Text(fake.at_key.back(), kBox), Drawn("[ Log ]", Range(c.first, kRows), c.percent));
    EXPECT_EQ(Now(), before);
    // The one live block is not the viewer's: the calls below that draw nothing end with one too.
    EXPECT_EQ(LiveBlocks(), 1);
    ExpectTerminalFollows();
}

// With 40 lines and 9 rows the first line can be at most 31. Page Down five times goes 0, 9, 18,
// 27 and then 31 rather than 36; End and two Page Ups give 31, 22, 13, where 22 / 40 is 55
// percent.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextScrollTest,
    ::testing::Values(ScrollCase{"opens_at_the_start", {}, 0, 22},
                      ScrollCase{"down_by_a_line", {kKeyDown, kKeyDown}, 2, 27},
                      ScrollCase{"up_at_the_start_stays", {kKeyUp}, 0, 22},
                      ScrollCase{"down_stops_at_the_last_page", Times(35, kKeyDown), 31, 100},
                      ScrollCase{"page_down_by_the_lines_shown", {kKeyPageDown}, 9, 45},
                      ScrollCase{"page_down_of_a_line_in_bytes_mode", {kKeySeqPageDown, kKeySeqPageDown}, 18, 67},
                      ScrollCase{"page_down_stops_at_the_end", Times(5, kKeyPageDown), 31, 100},
                      ScrollCase{"page_up", {kKeyEnd, kKeyPageUp, kKeySeqPageUp}, 13, 55},
                      ScrollCase{"page_up_stops_at_the_start", {kKeyDown, kKeyPageUp}, 0, 22},
                      ScrollCase{"end_then_home", {kKeyEnd, kKeyUp, kKeyHome}, 0, 22},
                      ScrollCase{"end", {kKeyEnd}, 31, 100},
                      ScrollCase{"left_and_right_with_nothing_wider", {kKeyRight, kKeyLeft, 'x', ' '}, 0, 22}),
    [](const ::testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

TEST_F(TextViewTest, EnterEscapeAndCtrlZClose)
{
    const std::string text = Numbered(3);
    TextView view = View(text.c_str());
    Press({13});
    EXPECT_EQ(WinTextViewer(&view), 0);
    Press({10});
    EXPECT_EQ(WinTextViewer(&view), 0);
    Press({27});
    EXPECT_EQ(WinTextViewer(&view), kResultCancel);
    Press({26});
    EXPECT_EQ(WinTextViewer(&view), kResultCancel);
    // The records run on over all the viewers opened in a test; index 0 is the first of them.
    // Three lines fit in the box, so it says 100 percent from the start.
    EXPECT_EQ(Text(fake.at_key[0], kBox), Drawn("[ Log ]", Range(0, 3), 100));
    EXPECT_EQ(LiveBlocks(), 1);

    SetCOM(0, 12);
    fake.ReceiveNow("\x1B[K\x1B\xFF\xFD");  // End, then the session's end
    EXPECT_EQ(WinTextViewer(&view), kResultHangup);
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_F(TextViewTest, LeftAndRightScrollLinesWiderThanTheBox)
{
    // Line 1 is 50 columns wide; line 3 has tabs and control characters.
    const std::string wide = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    // The literal is split after \x7F because the e of "end" is a hex digit and would be read as
    // part of the escape.
    const std::string text = "short\n" + wide + "\nx\na\tb\x01\x1B[31m\x7F" "end\r\nno newline at the end";
    TextView view = View(text.c_str());
    Press({kKeyRight, kKeyRight, kKeyRight, kKeyLeft, kKeyLeft, kKeyLeft, 13});

    EXPECT_EQ(WinTextViewer(&view), 0);

    // The tab fills up to column 8, the next multiple of 8; each control character shows as one
    // question mark, and the CR before the LF is not shown.
    const std::string tabbed = "a       b??[31m?end";
    const std::string last = "no newline at the end";
    EXPECT_EQ(Text(fake.at_key[0], kBox), Drawn("[ Log ]", {"short", wide.substr(0, kCols), "x", tabbed, last}, 100));
    // Right moves every line by 8 columns, so "short" and "x" are out of view while the tabbed
    // line now starts at its b.
    EXPECT_EQ(Text(fake.at_key[1], kBox),
              Drawn("[ Log ]", {"", wide.substr(8), "", tabbed.substr(8), last.substr(8)}, 100));
    // From column 16 the box reaches column 50, past the end of the 50-column line; from column 8
    // it reached only column 42.
    EXPECT_EQ(Text(fake.at_key[2], kBox),
              Drawn("[ Log ]", {"", wide.substr(16), "", tabbed.substr(16), last.substr(16)}, 100));
    // Line 1 ends in view: no further.
    EXPECT_EQ(Text(fake.at_key[3], kBox), Text(fake.at_key[2], kBox));
    EXPECT_EQ(Text(fake.at_key[4], kBox), Text(fake.at_key[1], kBox));
    // Left goes 16, 8, 0 and then has nowhere to go: record 5 is already at column 0, and record 6
    // follows one more Left.
    EXPECT_EQ(Text(fake.at_key[6], kBox), Text(fake.at_key[0], kBox)) << "Left stops at the first column";
    ExpectTerminalFollows();
}

// The lines a program gives: at most 1000, line 500 null.
int32_t g_count = 0;
// The count is read through ctx, so a test changes what the viewer sees by setting g_count,
// without touching the view.
int32_t CountLines(void* ctx) { return *static_cast<int32_t*>(ctx); }
// The buffer is static and overwritten by the next call, so a returned line holds good only until
// another is asked for.
const char* GiveLine(int32_t i, void*)
{
    static char line[32];
    if (i == 500)
        return nullptr;
    std::snprintf(line, sizeof line, "Entry %d", static_cast<int>(i));
    return line;
}

TEST_F(TextViewTest, LinesFromCallbacks)
{
    g_count = 1000;
    TextView view{10, 3, 40, 12, "[ Log ]", nullptr, CountLines, GiveLine, &g_count, 1};
    Press({kKeyHome, kKeyPageDown, 13});

    EXPECT_EQ(WinTextViewer(&view), 0);

    EXPECT_EQ(Text(fake.at_key[0], kBox), Drawn("[ Log ]", Range(991, 9, "Entry %d"), 100)) << "opened at the end";
    EXPECT_EQ(Text(fake.at_key[1], kBox), Drawn("[ Log ]", Range(0, 9, "Entry %d"), 0));
    g_count = -5;  // a count below 0 is none
    Press({13});
    EXPECT_EQ(WinTextViewer(&view), 0);
    // Record 3 is the first of this second viewer, as the one before read three keys.
    EXPECT_EQ(Text(fake.at_key[3], kBox), Drawn("[ Log ]", {}, 100));

    g_count = 1000;
    view.at_end = 0;
    Press({kKeyPageDown});
    for (int i = 0; i < 54; ++i)
        Press({kKeyPageDown});
    Press({kKeyDown, 13});
    EXPECT_EQ(WinTextViewer(&view), 0);
    std::vector<std::string> around = Range(496, 9, "Entry %d");
    around[4] = "";
    EXPECT_EQ(Text(fake.at_key.back(), kBox), Drawn("[ Log ]", around, 50)) << "a null line is empty";
}

TEST_F(TextViewTest, ATextWithMoreLinesThanSixteenBitsCountAndALineLongerThanAnyBuffer)
{
    std::string text = Numbered(40000, "Line %05d\n");
    text += std::string(100000, 'w') + "!\n";
    TextView view = View(text.c_str());
    Press({kKeyEnd});
    for (int i = 0; i < 4100; ++i)
        Press({kKeyRight});
    Press({13});

    EXPECT_EQ(WinTextViewer(&view), 0);

    std::vector<std::string> last = Range(39992, 8, "Line %05d");
    last.push_back(std::string(kCols, 'w'));
    EXPECT_EQ(Text(fake.at_key[1], kBox), Drawn("[ Log ]", last, 100));
    // Right moves by 8 columns until the last shown is column 32766, past
    // which nothing is shown (the '!' at 100000 never): from 32728 the 4092nd
    // Right goes to 32732, and then no key moves it.
    std::vector<std::string> far(kRows);
    // The numbered lines are only 10 columns wide, so this far to the right just the long line has
    // anything to show.
    far.back() = std::string(kCols, 'w');
    EXPECT_EQ(Text(fake.at_key.back(), kBox), Drawn("[ Log ]", far, 100));
    // A step is what was sent before the key of the same index was read. End is key 0 and the nth
    // Right is key n, so what the nth Right sent is in step n + 1.
    const auto steps = Steps();
    EXPECT_NE(steps[4093], "") << "the 4092nd Right";
    EXPECT_EQ(steps[4094], "") << "the 4093rd Right moves nothing";
    EXPECT_EQ(steps[4101], "");
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_F(TextViewTest, EmptyTextsAndTitles)
{
    TextView view = View("");
    view.title = nullptr;
    Press({kKeyDown, kKeyEnd, kKeyRight, 13});
    EXPECT_EQ(WinTextViewer(&view), 0);
    std::vector<std::string> rows = Drawn("", {}, 100);
    rows[0] = "┌" + Repeat("─", 37) + "┐░";
    EXPECT_EQ(Text(fake.at_key[3], kBox), rows);
    // Steps 1 to 3 are what Down, End and Right sent; step 0, the drawing of the box, is left out.
    const std::string once = Steps()[1] + Steps()[2] + Steps()[3];
    EXPECT_EQ(once, "") << "keys that move nothing send nothing";

    view.text = "\n\n";
    Press({13});
    EXPECT_EQ(WinTextViewer(&view), 0);
    EXPECT_EQ(Text(fake.at_key[4], kBox), rows) << "two empty lines";
}

// An idle hook that appends a line every time it runs, as a program
// following a log does.
std::string g_log;
// The idle hook takes no arguments, so the view, its text and the counter reach it through
// globals. A test must set g_view before it installs the hook.
TextView* g_view = nullptr;
int g_appended = 0;

// The order matters: growing the string can move its buffer and leave the view's pointer stale, so
// the pointer is set again before the viewer is told to look at the text.
void AppendLine()
{
    char line[32];
    // Numbers go on from 40, where the text made in SetUp ends.
    std::snprintf(line, sizeof line, "Line %02d\n", 40 + g_appended++);
    g_log += line;
    g_view->text = g_log.c_str();  // the buffer may move
    WinTextViewerUpdate();
}

class TextFollowTest : public TextViewTest {
protected:
    void SetUp() override
    {
        TextViewTest::SetUp();
        g_log = Numbered(40);
        g_appended = 0;
        // Each key comes 230 ms after the last was read: the hook, every
        // 100 ms, runs twice in between.
        fake.keys_from_us = 230'000;
        // Counted from the read of each key, so every wait is as long as the first and has room
        // for two runs of the hook.
        fake.on_getch = [this] { fake.keys_from_us = fake.now_us + 230'000; };
    }
    void TearDown() override
    {
        // The hook goes before the fixture does: left installed, it would run in a later test's
        // wait with g_view pointing to a view that is gone.
        KorvelOnIdle(0, nullptr);
        TextViewTest::TearDown();
    }
};

// The counts behind the expected rows: 42 lines at the first key put 33 on top. Up makes that 32,
// and with 44 lines the last one shown is 41, or 93 percent. End goes to 35, and two more lines
// carry it to 37.
TEST_F(TextFollowTest, LinesAppendedWhileTheEndIsInViewComeIntoView)
{
    TextView view = View(g_log.c_str());
    view.at_end = 1;
    g_view = &view;
    KorvelOnIdle(100, AppendLine);
    Press({kKeyUp, kKeyEnd, 13});

    EXPECT_EQ(WinTextViewer(&view), 0);

    // Two lines came before the first key: the end followed them.
    EXPECT_EQ(Text(fake.at_key[0], kBox), Drawn("[ Log ]", Range(33, kRows), 100));
    // Up left the end: two more lines came, and the view stayed.
    EXPECT_EQ(Text(fake.at_key[1], kBox), Drawn("[ Log ]", Range(32, kRows), 93));
    // End goes to the end again, and it is followed.
    EXPECT_EQ(Text(fake.at_key[2], kBox), Drawn("[ Log ]", Range(37, kRows), 100));
    ExpectTerminalFollows();
    EXPECT_EQ(WinTextViewerUpdate(), -1) << "no viewer open";
}

TEST_F(TextFollowTest, ALineAppendedBelowAShortTextSendsOnlyItself)
{
    g_log = "first\n";
    TextView view = View(g_log.c_str());
    g_view = &view;
    KorvelOnIdle(100, AppendLine);
    fake.keys_from_us = 150'000;  // one line before the key
    Press({13});

    EXPECT_EQ(WinTextViewer(&view), 0);

    EXPECT_EQ(Text(fake.at_key[0], kBox), Drawn("[ Log ]", {"first", "Line 40"}, 100));
    const std::string step = Steps()[0];
    // The position counts from 1: the second text row is row 5 and the text starts at column 12
    // counted from 0, hence 6 and 13.
    const std::string added = support::Pos(6, 13) + "\x1B[m\x1B[37m\x1B[46m\x1B[1m" "Line 40";
    EXPECT_NE(step.find(added), std::string::npos);
    // The search starts at the added line because the same step also holds the opening of the box,
    // where "first" was rightly sent.
    EXPECT_EQ(step.find("first", step.find(added)), std::string::npos) << "the first line not sent again";
    ExpectTerminalFollows();
}

TEST_F(TextViewTest, WhenTheSessionEndsTheViewerReturns)
{
    const std::string text = Numbered(40);
    TextView view = View(text.c_str());
    const ScreenCells before = Now();
    Press({kKeyDown, kKeyPageDown, 'x'});
    fake.on_getch = [&] {
        // The session ends at the second key, so the x stays unread; a third record would mean the
        // viewer had waited again.
        if (fake.at_key.size() == 2)
            fake.ended = true;
    };
    EXPECT_EQ(WinTextViewer(&view), kResultHangup);
    EXPECT_EQ(fake.at_key.size(), 2u);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
}

struct BadView {
    const char* name;
    TextView view;
    // False takes the active screen away before the call; the view itself is then a good one.
    bool screen;
};

void PrintTo(const BadView& c, std::ostream* os) { *os << c.name; }

class TextViewArgumentsTest : public UiTest, public ::testing::WithParamInterface<BadView> {};

TEST_P(TextViewArgumentsTest, DrawNothing)
{
    // A copy, as the parameter is const and the viewer takes a pointer to a view it may change.
    BadView c = GetParam();
    if (!c.screen)
        SetActiveScreen(nullptr);
    const ScreenCells before = Now();

    EXPECT_EQ(WinTextViewer(&c.view), -1);

    // Bad arguments must be refused before anything happens: no output, no wait for a key, no
    // change to the screen and no memory kept.
    EXPECT_EQ(fake.console, "");
    EXPECT_EQ(fake.getch_calls, 0);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
}

// Every bad view is this one with a single fault, so a -1 can be put down to that fault. With
// takes a plain function pointer, so the lambdas passed to it cannot capture.
constexpr TextView kGood{10, 3, 40, 12, "", "text", nullptr, nullptr, nullptr, 0};
TextView With(void (*change)(TextView&))
{
    TextView v = kGood;
    change(v);
    return v;
}

// The position cases are one past the limit of an 80 by 25 screen: 41 + 40 is 81 columns and 14 +
// 12 is 26 rows. A height of 3 would leave no text row between the borders and the shadow.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextViewArgumentsTest,
    ::testing::Values(BadView{"no_text_nor_callbacks", With([](TextView& v) { v.text = nullptr; }), true},
                      BadView{"a_count_without_lines", With([](TextView& v) {
                                  // Text is cleared too, so that the callbacks are the only source
                                  // of lines and the missing one counts.
                                  v.text = nullptr;
                                  v.count = CountLines;
                              }), true},
                      BadView{"lines_without_a_count", With([](TextView& v) {
                                  v.text = nullptr;
                                  v.line = GiveLine;
                              }), true},
                      BadView{"too_narrow", With([](TextView& v) { v.width = 11; }), true},
                      BadView{"too_low", With([](TextView& v) { v.height = 3; }), true},
                      BadView{"wider_than_the_screen", With([](TextView& v) { v.width = 81; }), true},
                      BadView{"past_the_right_edge", With([](TextView& v) { v.x = 41; }), true},
                      BadView{"past_the_bottom", With([](TextView& v) { v.y = 14; }), true},
                      BadView{"negative_size", With([](TextView& v) { v.width = -40; }), true},
                      BadView{"above_the_screen", With([](TextView& v) { v.y = -1; }), true},
                      BadView{"no_active_screen", kGood, false}),
    [](const ::testing::TestParamInfo<BadView>& info) { return std::string(info.param.name); });

TEST_F(TextViewTest, ANullViewAndNoMemory)
{
    EXPECT_EQ(WinTextViewer(nullptr), -1);
    TextView view = View("text");
    support::TestHeap::Install();
    support::TestHeap::RefuseAll();
    // Queued so that a message about the refused memory, should it wait for a key, finds one.
    fake.Key('k');
    EXPECT_EQ(WinTextViewer(&view), -1);
    // Puts the ordinary heap back straight after the call, so nothing later in the test is refused
    // memory.
    support::TestHeap::Uninstall();
    EXPECT_EQ(fake.console, "");
    EXPECT_EQ(LiveBlocks(), 1);
}

}  // namespace
