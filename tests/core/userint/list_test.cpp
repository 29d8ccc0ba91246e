// Check lists and radio lists: the box and its lines, the keys that move and
// mark, the caller's array written only on Enter, the bytes of a move and a
// tick, lists longer than the screen scrolling as cut menus do, and the
// arguments that draw nothing. Every run's bytes are also fed into a real
// terminal emulator, which must show what the screen buffer holds.
#include <cstdio>

#include "terminal.h"
#include "ui_fixture.h"
#include "korvel/dialogs.h"

namespace {

// Runs check lists and radio lists with queued keys and looks at the screen as it was at each key
// read, at the bytes sent between reads and at the caller's data afterwards. Drawn builds the
// expected box from the texts, the marks and the first line shown, so the same function serves
// lists that fit and lists that scroll. ExpectTerminalFollows replays the output read by read,
// which ties the bytes to those screens. Keys have to be queued before the list is opened, since
// the call returns only when the list is done.
const std::string kA6F = "\x1B[m\x1B[37m\x1B[46m\x1B[1m";

std::string Sp(int n) { return std::string(static_cast<size_t>(n), ' '); }

// 'o' is the box, 's' its shadow and 'd' the background, seen at the two corners the shadow leaves
// free.
const Legend kLegend = {{0x6F, 'o'}, {0x07, 's'}, {0x74, 'd'}};

// Hot letters A, B, C, B, D and 9; the longest text makes the box 18
// columns wide: columns 20 to 37, rows 2 to 10 with the shadow.
const char* const kFruit[] = {"Apple", "Banana", "Cherry", "Blueberry", "Date", "9 volt"};
constexpr int16_t kFruits = 6;
constexpr Rect kFruitBox{20, 2, 37, 10};

// The last member limits the lines shown; 0 sets no limit of its own, so the screen alone decides.
ListBox FruitList() { return ListBox{20, 2, "[ Fruit ]", kFruits, kFruit, 0}; }

// Lines "Alfa 00" to "Juliett 29": the hot letters A to J in turn.
struct LongList {
    // The list points into this object's own vectors, so the object must outlive the call that
    // uses it, and a copy's list would still point at the original's.
    explicit LongList(int n = 30)
    {
        static const char* const words[] = {"Alfa", "Bravo", "Charlie", "Delta", "Echo",
                                            "Foxtrot", "Golf", "Hotel", "India", "Juliett"};
        for (int i = 0; i < n; ++i) {
            char t[24];
            std::snprintf(t, sizeof t, "%s %02d", words[i % 10], i);
            texts.emplace_back(t);
        }
        // The pointers are collected in a second pass, once no more texts are added: a growing
        // vector moves its strings, and pointers taken earlier would be left dangling.
        for (const std::string& t : texts)
            ptrs.push_back(t.c_str());
        list = ListBox{20, 2, "[ Long ]", static_cast<int16_t>(n), ptrs.data(), 0};
    }
    std::vector<std::string> texts;
    std::vector<const char*> ptrs;
    ListBox list{};
};

// The long list at (20, 2) is cut at row 23: 19 lines on rows 3 to 21.
constexpr int kLongShown = 19;
// Of the 22 rows, 19 hold lines; the rest are the two borders and the shadow. The width is the
// longest text, 10, plus 9.
constexpr Rect kLongBox{20, 2, 38, 23};

class ListTest : public UiTest {
protected:
    // The box as rows of text: `marks` a character per line shown (' ' or
    // the sign), from line `first`, the pointer on line h.
    static std::vector<std::string> Drawn(const std::vector<std::string>& texts, const std::string& title, int first,
                                          int shown, const std::string& marks, int h, char open = '[',
                                          char close = ']')
    {
        size_t longest = 0;
        for (const std::string& t : texts)
            longest = std::max(longest, t.size());
        // The cells between the frame lines: the pointer, three for the mark in its brackets, a
        // blank, the text and a blank. For "Blueberry" that is 9 + 6 = 15, and 18 with the frame
        // and the shadow.
        const int inner = static_cast<int>(longest) + 6;
        const bool above = first > 0;
        const bool below = first + shown < static_cast<int>(texts.size());
        // A list shown whole gets no scroll marks in its borders.
        const bool cut = shown < static_cast<int>(texts.size());
        std::vector<std::string> rows;
        // After the corner come one dash, the title, the filler and a last cell kept for the '^'.
        // With "[ Fruit ]" in 15 cells the filler is 15 - 1 - 9 - 1 = 4. It works for titles that
        // fit between the frame lines with those two cells to spare.
        std::string top = "┌─" + title + Repeat("─", inner - 1 - static_cast<int>(title.size()) - 1);
        top += cut && above ? "^" : "─";
        rows.push_back(top + "┐░");
        for (int i = first; i < first + shown; ++i) {
            std::string t = texts[static_cast<size_t>(i)];
            t.resize(longest, ' ');
            // h counts through the whole list, while marks counts from the first line shown, hence
            // the subtraction.
            rows.push_back(std::string("│") + (i == h ? ">" : " ") + open + marks[static_cast<size_t>(i - first)] +
                           close + " " + t + " │░");
        }
        // The 'v' sits in the last cell before the corner, right below the place of the '^'.
        rows.push_back("└" + Repeat("─", inner - 1) + (cut && below ? "v" : "─") + "┘░");
        rows.push_back(Repeat("░", inner + 3));
        return rows;
    }

    static std::vector<std::string> FruitDrawn(const std::string& marks, int h, char open = '[', char close = ']')
    {
        // The braces hold two pointers into the array, which the vector takes as a range to copy,
        // not as two strings.
        return Drawn({kFruit, kFruit + kFruits}, "[ Fruit ]", 0, kFruits, marks, h, open, close);
    }

    // The row of the line with the pointer at key read k, counted from the
    // box's first line row, or -1 (-2 for more than one).
    int PointerRow(size_t k, const Rect& box) const
    {
        int row = -1;
        // Stops short of the last two rows of the rectangle, the bottom border and the shadow.
        for (int r = box.top + 1; r < box.bottom - 1; ++r)
            if ((fake.at_key[k][r * kScreenCols + box.left + 1] & 0xFF) == '>')
                row = row == -1 ? r - box.top - 1 : -2;
        return row;
    }

    // At every key read, the terminal shows the box as the buffer has it, and
    // the cursor stands after the pointer.
    void ExpectTerminalFollows(const Rect& r) const
    {
        // A fresh terminal that gets the whole output from the first byte, so it can be used only
        // while the console still holds everything sent.
        e2e::Terminal term;
        size_t from = 0;
        for (size_t k = 0; k < fake.at_key.size(); ++k) {
            // Feeds the bytes sent since the previous key read, then compares with the screen kept
            // for this one. A fault is thus pinned to the key after which it first shows, even if
            // a later repaint would cover it.
            term.Feed(std::string_view(fake.console).substr(from, fake.sent_at_key[k] - from));
            from = fake.sent_at_key[k];
            for (int y = r.top; y <= r.bottom; ++y)
                for (int x = r.left; x <= r.right; ++x) {
                    const e2e::Look want = e2e::Rendered(fake.at_key[k][y * kScreenCols + x], true);
                    ASSERT_EQ(term.At(y, x), want) << "key " << k << ", row " << y << ", column " << x << ": "
                                                   << e2e::Describe(term.At(y, x)) << " instead of "
                                                   << e2e::Describe(want);
                }
            const int pointer = PointerRow(k, r);
            ASSERT_GE(pointer, 0) << "key " << k;
            EXPECT_EQ(term.CursorRow(), r.top + 1 + pointer) << "key " << k;
            // The pointer is in the first column inside the frame, left + 1, and the cursor waits
            // on the cell after it.
            EXPECT_EQ(term.CursorCol(), r.left + 2) << "key " << k;
        }
    }
};

struct CheckCase {
    const char* name;
    std::vector<KeyCode> keys;
    // The number of lines ticked when Enter ends the list, or kResultCancel.
    int16_t result;
    std::vector<uint8_t> ticked;  // afterwards
    // The index of the line. As the fruit list is shown whole, this is also its row in the box.
    int highlight;                // at the last key read
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Lines 0 and 2 ticked at the start, line 2 by a value other than 1.
const std::vector<uint8_t> kStart = {1, 0, 5, 0, 0, 0};

class CheckKeysTest : public ListTest, public ::testing::WithParamInterface<CheckCase> {};

// Each case starts from the same ticks and ends with the key that closes the list. The number of
// screens must equal the number of keys, so a list that closed early or asked for one more key
// fails here.
TEST_P(CheckKeysTest, KeysMoveAndTickAndOnlyEnterWritesTheTicks)
{
    const CheckCase& c = GetParam();
    for (KeyCode k : c.keys)
        Press({k});
    const ScreenCells before = Now();
    std::vector<uint8_t> ticked = kStart;
    const ListBox list = FruitList();

    EXPECT_EQ(WinCheckList(&list, ticked.data()), c.result);

    EXPECT_EQ(ticked, c.ticked);
    ASSERT_EQ(fake.at_key.size(), c.keys.size());
    EXPECT_EQ(PointerRow(c.keys.size() - 1, kFruitBox), c.highlight);
    EXPECT_EQ(Now(), before) << "the screen as it was";
    EXPECT_EQ(LiveBlocks(), 1) << "every block of the list returned";
    ExpectTerminalFollows(kFruitBox);
}

// What Enter makes of the starting ticks with no key pressed before it: the 5 comes back as 1, so
// a caller gets 0 or 1 whatever it passed in. A cancelled list leaves the 5 alone.
const std::vector<uint8_t> kAfterEnter = {1, 0, 1, 0, 0, 0};

// Hot letters search from the line after the pointer and go round. From Apple, 'b' finds Banana
// and the next 'b' Blueberry; a third gets back to Banana. 'a' on Apple goes all the way round to
// the same line. In the page key case Space ticks the last line and, after a trip to the top,
// unticks it again, so the result is 2 as at the start; with both Spaces lost it would be 2 as
// well, but the final pointer is checked too.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckKeysTest,
    ::testing::Values(
        CheckCase{"enter_at_once", {13}, 2, kAfterEnter, 0},
        CheckCase{"line_feed_is_enter", {10}, 2, kAfterEnter, 0},
        CheckCase{"down_space_ticks", {kKeyDown, ' ', 13}, 3, {1, 1, 1, 0, 0, 0}, 1},
        CheckCase{"space_unticks", {' ', 13}, 1, {0, 0, 1, 0, 0, 0}, 0},
        CheckCase{"space_twice_leaves_it", {' ', ' ', 13}, 2, kAfterEnter, 0},
        CheckCase{"up_from_the_first_goes_round_to_the_last", {kKeyUp, ' ', 13}, 3, {1, 0, 1, 0, 0, 1}, 5},
        CheckCase{"down_from_the_last_goes_round_to_the_first", {kKeyUp, kKeyDown, ' ', 13}, 1, {0, 0, 1, 0, 0, 0}, 0},
        CheckCase{"hot_letter_goes_to_the_next_line_with_it", {'b', ' ', 'b', ' ', 13}, 4, {1, 1, 1, 1, 0, 0}, 3},
        CheckCase{"hot_letter_goes_round_the_end", {'b', 'b', 'B', ' ', 13}, 3, {1, 1, 1, 0, 0, 0}, 1},
        CheckCase{"hot_letter_of_the_line_itself_stays", {'a', ' ', 13}, 1, {0, 0, 1, 0, 0, 0}, 0},
        CheckCase{"hot_digit_and_upper_case", {'9', ' ', 'D', ' ', 13}, 4, {1, 0, 1, 0, 1, 1}, 4},
        CheckCase{"letter_no_line_has_moves_nothing", {'z', ' ', 13}, 1, {0, 0, 1, 0, 0, 0}, 0},
        CheckCase{"end_and_home", {kKeyEnd, ' ', kKeyHome, ' ', 13}, 2, {0, 0, 1, 0, 0, 1}, 0},
        CheckCase{"insert_and_delete_of_a_line_go_to_the_first", {kKeyDown, kKeySeqInsert, ' ', kKeyDown, kKeySeqDelete, ' ', 13}, 2, kAfterEnter, 0},
        CheckCase{"page_keys_in_a_list_that_fits_go_to_either_end", {kKeyPageDown, ' ', kKeyPageUp, kKeySeqPageDown, ' ', kKeySeqPageUp, 13}, 2, kAfterEnter, 0},
        CheckCase{"other_keys_do_nothing", {kKeyLeft, kKeyRight, '?', '+', 128, 13}, 2, kAfterEnter, 0},
        CheckCase{"escape_leaves_the_ticks_as_they_were", {kKeyDown, ' ', kKeyDown, ' ', 27}, kResultCancel, kStart, 2},
        CheckCase{"ctrl_z_leaves_the_ticks_as_they_were", {' ', 26}, kResultCancel, kStart, 0}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST_F(ListTest, CheckListDrawsItsBoxWithTheTicksAndTheFirstLineHighlighted)
{
    Press({kKeyDown, ' ', 13});
    std::vector<uint8_t> ticked = kStart;
    const ListBox list = FruitList();

    EXPECT_EQ(WinCheckList(&list, ticked.data()), 3);

    EXPECT_EQ(Text(fake.at_key[0], kFruitBox), FruitDrawn("X X   ", 0));
    // A row inside the box: 17 cells in its own attribute, then one of shadow. The top row has
    // background in that last place, and the bottom one starts with it.
    const std::string line = std::string(17, 'o') + "s";
    EXPECT_EQ(Attrs(fake.at_key[0], kFruitBox, kLegend),
              (std::vector<std::string>{std::string(17, 'o') + "d", line, line, line, line, line, line, line,
                                        "d" + std::string(17, 's')}));
    EXPECT_EQ(Text(fake.at_key[2], kFruitBox), FruitDrawn("XXX   ", 1));

    const auto steps = Steps();
    // The box, then the cursor after the first line's pointer.
    EXPECT_BYTES(steps[0].substr(0, Pos(3, 21).size()), Pos(3, 21));
    // The first line is row 3 and the cell after its pointer column 22, so Pos gives 4 and 23.
    EXPECT_BYTES(steps[0].substr(steps[0].size() - Pos(4, 23).size()), Pos(4, 23));
    // Down: the two pointers as one rectangle, which leaves the cursor after
    // the new one.
    EXPECT_BYTES(steps[1], Pos(4, 22) + kA6F + " " + Pos(5, 22) + ">");
    // Space: the one cell that changed, and the cursor back.
    EXPECT_BYTES(steps[2], Pos(5, 24) + kA6F + "X" + Pos(5, 23));
}

TEST_F(ListTest, TheBoxIsWidenedForItsTitleAsFarAsTheScreenAllows)
{
    const char* const lines[] = {"On", "Off"};
    ListBox list{10, 5, "[ A longer title ]", 2, lines, 0};
    // One Enter for each of the two lists opened below; their screens are entries 0 and 1.
    Press({13, 13});
    uint8_t ticked[2] = {0, 0};

    EXPECT_EQ(WinCheckList(&list, ticked), 0);
    // " [ ] On  " would give 11 columns; the title takes 18 + 5.
    EXPECT_EQ(Text(fake.at_key[0], {10, 5, 32, 5})[0], "┌─[ A longer title ]─┐░");
    EXPECT_EQ(Text(fake.at_key[0], {10, 6, 32, 6})[0], "│>[ ] On" + Sp(13) + "│░");

    // From column 62 there are 18 columns left. The frame, a dash on either side of the title and
    // the shadow take 5 of them, so 13 characters of the title remain: "[ A longer ti".
    list.x = 62;  // room for 11 columns, not for the title
    EXPECT_EQ(WinCheckList(&list, ticked), 0);
    EXPECT_EQ(Text(fake.at_key[1], {62, 5, 79, 6}),
              (std::vector<std::string>{"┌─[ A longer ti─┐░", "│>[ ] On" + Sp(8) + "│░"}));
}

struct RadioCase {
    const char* name;
    // A value that is no line's index, negative or too large, means that none is chosen.
    int16_t chosen;  // at the start
    std::vector<KeyCode> keys;
    int16_t result;
    // Equals the result after Enter, and the starting value after a cancel, even one that is no
    // line's index.
    int16_t after;    // *chosen afterwards
    std::string marks;  // at the last key read
    int highlight;
};

void PrintTo(const RadioCase& c, std::ostream* os) { *os << c.name; }

class RadioKeysTest : public ListTest, public ::testing::WithParamInterface<RadioCase> {};

TEST_P(RadioKeysTest, SpaceMarksOneLineAndEnterTakesIt)
{
    const RadioCase& c = GetParam();
    for (KeyCode k : c.keys)
        Press({k});
    const ScreenCells before = Now();
    int16_t chosen = c.chosen;
    const ListBox list = FruitList();

    EXPECT_EQ(WinRadioList(&list, &chosen), c.result);

    // The result and the caller's variable are checked apart: on a cancel the first is a code and
    // the second must not have moved.
    EXPECT_EQ(chosen, c.after);
    ASSERT_EQ(fake.at_key.size(), c.keys.size());
    EXPECT_EQ(Text(fake.at_key.back(), kFruitBox), FruitDrawn(c.marks, c.highlight, '(', ')'));
    EXPECT_EQ(PointerRow(c.keys.size() - 1, kFruitBox), c.highlight);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
    ExpectTerminalFollows(kFruitBox);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RadioKeysTest,
    ::testing::Values(
        RadioCase{"starts_on_the_line_chosen", 2, {13}, 2, 2, "  *   ", 2},
        RadioCase{"space_moves_the_mark", 2, {kKeyDown, kKeyDown, ' ', 13}, 4, 4, "    * ", 4},
        RadioCase{"space_on_the_marked_line_keeps_it", 2, {' ', ' ', 13}, 2, 2, "  *   ", 2},
        RadioCase{"enter_takes_the_mark_not_the_highlight", 1, {kKeyUp, 13}, 1, 1, " *    ", 0},
        RadioCase{"none_chosen_enter_takes_the_highlight", -1, {kKeyDown, kKeyDown, 13}, 2, 2, "      ", 2},
        RadioCase{"out_of_range_is_none", 6, {13}, 0, 0, "      ", 0},
        RadioCase{"hot_letters_and_end_move", 0, {'c', kKeyEnd, ' ', 13}, 5, 5, "     *", 5},
        RadioCase{"escape_leaves_chosen_as_it_was", 3, {kKeyDown, ' ', 27}, kResultCancel, 3, "    * ", 4},
        RadioCase{"ctrl_z_leaves_none_chosen", -7, {' ', 26}, kResultCancel, -7, "*     ", 0}),
    [](const ::testing::TestParamInfo<RadioCase>& info) { return std::string(info.param.name); });

TEST_F(ListTest, RadioSpaceSendsTheOldMarkAndTheNew)
{
    Press({kKeyDown, ' ', 13});
    int16_t chosen = 0;
    const ListBox list = FruitList();

    EXPECT_EQ(WinRadioList(&list, &chosen), 1);

    EXPECT_EQ(Text(fake.at_key[0], kFruitBox), FruitDrawn("*     ", 0, '(', ')'));
    // The marks are two single cells, each sent with its own position and pen: the old one is
    // blanked on row 4, the new one drawn on row 5, and the cursor goes back after the pointer.
    EXPECT_BYTES(Steps()[2], Pos(4, 24) + kA6F + " " + Pos(5, 24) + kA6F + "*" + Pos(5, 23));
}

// Keys that only a remote terminal sends (or the end of a session, spelt in
// bytes): the lists read them from a line as well.
TEST_F(ListTest, LineKeysHomeEndAndTheSessionsEnd)
{
    SetCOM(0, 12);
    const ListBox list = FruitList();
    std::vector<uint8_t> ticked = kStart;
    // End (ESC [ K), Space, Home (ESC [ H), Space, Enter.
    fake.ReceiveNow("\x1B[K \x1B[H \r");
    EXPECT_EQ(WinCheckList(&list, ticked.data()), 2);
    EXPECT_EQ(ticked, (std::vector<uint8_t>{0, 0, 1, 0, 0, 1}));

    ticked = kStart;
    fake.ReceiveNow(" \x1B\xFF\xFD");
    EXPECT_EQ(WinCheckList(&list, ticked.data()), kResultHangup);
    EXPECT_EQ(ticked, kStart);

    int16_t chosen = 4;
    fake.ReceiveNow("\x1B[H \x1B\xFF\xFD");
    EXPECT_EQ(WinRadioList(&list, &chosen), kResultHangup);
    EXPECT_EQ(chosen, 4);
    EXPECT_EQ(LiveBlocks(), 1);
}

struct ScrollCase {
    const char* name;
    std::vector<KeyCode> keys;
    int first;      // the first line shown at the last key read
    int highlight;  // the highlighted line then
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class ListScrollTest : public ListTest, public ::testing::WithParamInterface<ScrollCase> {};

std::vector<KeyCode> Times(int n, KeyCode k) { return std::vector<KeyCode>(static_cast<size_t>(n), k); }
// Joins key sequences so that a case can be written as one expression. The left one is taken by
// value, so appending doesn't alter the caller's vector.
std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_P(ListScrollTest, TheLinesFollowTheHighlightAndTheMarksTellWhatIsOutOfView)
{
    const ScrollCase& c = GetParam();
    LongList l;
    for (KeyCode k : c.keys)
        Press({k});
    Press({13});
    std::vector<uint8_t> ticked(30, 0);
    const ScreenCells before = Now();

    // No line is ticked in these cases, so Enter returns 0, which is a valid result and not a
    // failure.
    EXPECT_EQ(WinCheckList(&l.list, ticked.data()), 0);

    EXPECT_EQ(Text(fake.at_key.back(), kLongBox),
              Drawn(l.texts, "[ Long ]", c.first, kLongShown, std::string(19, ' '), c.highlight));
    // The pointer's row in the box is the line's index less the first line shown: 20 - 2 = 18
    // after twenty times Down, the last of the 19 rows.
    EXPECT_EQ(PointerRow(fake.at_key.size() - 1, kLongBox), c.highlight - c.first);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
    ExpectTerminalFollows(kLongBox);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListScrollTest,
    ::testing::Values(
        ScrollCase{"opens_with_the_first_lines_and_v", {}, 0, 0},
        ScrollCase{"down_to_the_last_line_shown", Times(18, kKeyDown), 0, 18},
        ScrollCase{"down_past_it_moves_the_lines_by_one", Times(20, kKeyDown), 2, 20},
        ScrollCase{"up_past_the_first_shown_moves_them_back", Times(20, kKeyDown) + Times(19, kKeyUp), 1, 1},
        ScrollCase{"up_from_the_first_goes_round_to_the_last", {kKeyUp}, 11, 29},
        ScrollCase{"down_from_the_last_goes_round_to_the_first", {kKeyEnd, kKeyDown}, 0, 0},
        ScrollCase{"page_down_moves_lines_and_highlight_by_a_page", {kKeyDown, kKeyPageDown}, 11, 20},
        ScrollCase{"page_down_at_the_end_goes_to_the_last", {kKeyPageDown, kKeyPageDown, kKeySeqPageDown}, 11, 29},
        ScrollCase{"page_up_by_a_page", {kKeyEnd, kKeyPageUp}, 0, 10},
        ScrollCase{"page_up_at_the_start_goes_to_the_first", {kKeyDown, kKeyDown, kKeySeqPageUp}, 0, 0},
        ScrollCase{"end_and_home", {kKeyEnd, kKeyUp, kKeyHome}, 0, 0},
        ScrollCase{"hot_letter_out_of_view_below", {'j', 'j'}, 1, 19},
        ScrollCase{"hot_letter_out_of_view_above", {kKeyEnd, 'b'}, 1, 1}),
    [](const ::testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

TEST_F(ListTest, MovingTheLinesSendsThemAsOneRectangleAndTheMarksThatChanged)
{
    LongList l;
    // Eighteen of these stay inside the box; the nineteenth is the first to scroll. As entry 0 of
    // the steps is the opening, entry 19 belongs to it.
    for (int i = 0; i < 19; ++i)
        Press({kKeyDown});
    Press({kKeyDown, 13});
    std::vector<uint8_t> ticked(30, 0);

    EXPECT_EQ(WinCheckList(&l.list, ticked.data()), 0);

    const auto steps = Steps();
    // The 19th Down: the lines from row 4 to 22, then the new '^', then the
    // cursor.
    EXPECT_BYTES(steps[19].substr(0, 7), Pos(4, 22));
    // Row 22 as Pos counts it holds the last line shown; row 23 is the bottom border, which the
    // scroll has to leave alone.
    EXPECT_NE(steps[19].find(Pos(22, 22)), std::string::npos);
    EXPECT_EQ(steps[19].find(Pos(23, 22)), std::string::npos) << "nothing of the bottom border but its mark";
    const std::string mark_then_cursor = Pos(3, 37) + kA6F + "^" + Pos(22, 23);
    EXPECT_BYTES(steps[19].substr(steps[19].size() - mark_then_cursor.size()), mark_then_cursor);
    // The next one: the lines again, no mark.
    EXPECT_EQ(steps[20].find(Pos(3, 37)), std::string::npos);
    EXPECT_EQ(steps[20].find(Pos(23, 37)), std::string::npos);
}

TEST_F(ListTest, ShownLinesAreLimitedByRowsAndByAStatusLineBelow)
{
    LongList l(8);
    // Less than the screen has room for, so the list scrolls although its 8 lines would fit.
    l.list.rows = 5;
    Press({kKeyEnd, 13});
    std::vector<uint8_t> ticked(8, 1);

    EXPECT_EQ(WinCheckList(&l.list, ticked.data()), 8);
    EXPECT_EQ(Text(fake.at_key[1], {20, 2, 38, 9}),
              Drawn(std::vector<std::string>(l.texts.begin(), l.texts.end()), "[ Long ]", 3, 5, "XXXXX", 7));

    // A status line on row 20 takes the rows from 20 down.
    Window* status = WinOpen(screen, 0, 20, 79, 20);
    // Stops here if the window could not be opened, because the pointer is made the status line
    // next.
    ASSERT_NE(status, nullptr);
    StatusWin = status;
    LongList tall;
    Press({13});
    std::vector<uint8_t> none(30, 0);
    EXPECT_EQ(WinCheckList(&tall.list, none.data()), 0);
    // Entry 2, as the first list read two keys. The shadow must end on row 19, above the status
    // line, which leaves rows 3 to 17 for lines, 15 of them.
    EXPECT_EQ(Text(fake.at_key[2], {20, 2, 38, 19}), Drawn(tall.texts, "[ Long ]", 0, 15, std::string(15, ' '), 0));
    // Cleared before the window is closed, so that the global never points at a closed window.
    StatusWin = nullptr;
    WinFastClose(status);
}

TEST_F(ListTest, ARadioListStartsWithItsMarkedLineInView)
{
    LongList l;
    int16_t chosen = 25;
    Press({13});

    EXPECT_EQ(WinRadioList(&l.list, &chosen), 25);

    std::string marks(19, ' ');
    marks[25 - 7] = '*';
    EXPECT_EQ(Text(fake.at_key[0], kLongBox), Drawn(l.texts, "[ Long ]", 7, kLongShown, marks, 25, '(', ')'));
    EXPECT_EQ(PointerRow(0, kLongBox), 25 - 7);
}

TEST_F(ListTest, RepaintKeysRepaintTheScreenWithTheBoxAndKeepItOpen)
{
    Press({kKeyDown, 12, ' ', 13});
    std::vector<uint8_t> ticked = kStart;
    const ListBox list = FruitList();

    // The tick made after the repaint is counted with the two from the start, so the repaint
    // neither closed the list nor reset its state.
    EXPECT_EQ(WinCheckList(&list, ticked.data()), 3);

    const std::string repaint = Steps()[2];
    EXPECT_BYTES(repaint.substr(0, Pos(1, 1).size()), Pos(1, 1));
    EXPECT_BYTES(repaint.substr(repaint.size() - Pos(5, 23).size()), Pos(5, 23)) << "the cursor back after the pointer";
}

// The session ends as the last key typed is read: the list returns at once,
// the caller's data as it was, nothing more read.
TEST_F(ListTest, WhenTheSessionEndsTheListsReturnWithTheDataAsItWas)
{
    const ListBox list = FruitList();
    const ScreenCells before = Now();
    for (int run = 0; run < 2; ++run) {
        Press({kKeyDown, ' ', kKeyEnd, 'x'});
        // The screens pile up over both runs, so the target is counted from what is there already.
        // The session ends at the third read of each run, after Down and Space have changed the
        // list's state.
        const size_t reads = fake.at_key.size() + 3;
        // The first run leaves this set; without the reset the second would be over before its
        // first key.
        fake.ended = false;
        fake.on_getch = [&] {
            if (fake.at_key.size() == reads)
                fake.ended = true;
        };
        std::vector<uint8_t> ticked = kStart;
        int16_t chosen = 2;
        // Run 0 tries the check list and run 1 the radio list. Both variables are compared each
        // time; the one not passed in is trivially unchanged.
        EXPECT_EQ(run == 0 ? WinCheckList(&list, ticked.data()) : WinRadioList(&list, &chosen), kResultHangup);
        EXPECT_EQ(ticked, kStart);
        EXPECT_EQ(chosen, 2);
        EXPECT_EQ(fake.at_key.size(), reads) << "nothing read after the end";
        EXPECT_EQ(Now(), before);
        EXPECT_EQ(LiveBlocks(), 1);
        // The 'x' was never read and would otherwise be the first key of the next run.
        fake.keys.clear();
    }
    fake.ended = true;
    std::vector<uint8_t> ticked = kStart;
    EXPECT_EQ(WinCheckList(&list, ticked.data()), kResultHangup) << "ended before it opened";
    EXPECT_EQ(LiveBlocks(), 1);
}

struct BadCase {
    const char* name;
    // Gets the test's own ticks and choice, so the test can see afterwards whether a refused call
    // wrote to them.
    std::function<int16_t(std::vector<uint8_t>&, int16_t&)> run;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class ListArgumentsTest : public ListTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ListArgumentsTest, UnusableArgumentsDrawNothingAndTouchNothing)
{
    std::vector<uint8_t> ticked = kStart;
    int16_t chosen = 3;
    const ScreenCells before = Now();

    EXPECT_EQ(GetParam().run(ticked, chosen), -1);

    EXPECT_EQ(fake.console, "");
    EXPECT_EQ(fake.getch_calls, 0);
    EXPECT_EQ(ticked, kStart);
    EXPECT_EQ(chosen, 3);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
}

// Runs the same bad list through both calls. The list is made when the test runs, not when the
// cases are set up, which matters for the case that takes the active screen away.
template <typename F>
BadCase Both(const char* name, F make)
{
    return {name, [make](std::vector<uint8_t>& t, int16_t& c) {
                const ListBox l = make();
                const int16_t a = WinCheckList(&l, t.data());
                const int16_t b = WinRadioList(&l, &c);
                // The two results must agree. If they don't, the sum can't be -1: a -1 from the
                // first call gives 99, so the test fails even though one of the calls refused.
                return a == b ? a : static_cast<int16_t>(100 + a);
            }};
}

const char* const kWithNull[] = {"Apple", nullptr, "Cherry"};
// 72 characters: with the mark and the frame, 81 columns.
const char* const kTooWide[] = {"A line of seventy-two characters, much too long for a box on this screen"};
// The size counts the closing NUL, hence 73 for 72 characters. It guards the case against an edit
// that would make the line short enough to fit.
static_assert(sizeof "A line of seventy-two characters, much too long for a box on this screen" == 73);

// The fruit box is 18 columns wide, so from column 63 it would end at column 80, one past the
// last. A box with a single line takes four rows, shadow included, and lists may reach down to row
// 23, so none fits from row 21.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListArgumentsTest,
    ::testing::Values(
        BadCase{"null_list", [](std::vector<uint8_t>& t, int16_t& c) {
                    // If the check list accepts the null, this gives 0 rather than -1, so the case
                    // can't pass on the radio list alone.
                    return WinCheckList(nullptr, t.data()) == -1 ? WinRadioList(nullptr, &c) : int16_t{0};
                }},
        BadCase{"null_ticked", [](std::vector<uint8_t>&, int16_t&) {
                    const ListBox l = FruitList();
                    return WinCheckList(&l, nullptr);
                }},
        BadCase{"null_chosen", [](std::vector<uint8_t>&, int16_t&) {
                    const ListBox l = FruitList();
                    return WinRadioList(&l, nullptr);
                }},
        Both("null_lines", [] { return ListBox{20, 2, "", 3, nullptr, 0}; }),
        Both("no_lines", [] { return ListBox{20, 2, "", 0, kFruit, 0}; }),
        Both("negative_count", [] { return ListBox{20, 2, "", -5, kFruit, 0}; }),
        Both("a_null_line", [] { return ListBox{20, 2, "", 3, kWithNull, 0}; }),
        Both("wider_than_the_screen", [] { return ListBox{0, 2, "", 1, kTooWide, 0}; }),
        Both("past_the_right_edge", [] { return ListBox{63, 2, "", kFruits, kFruit, 0}; }),
        Both("left_of_the_screen", [] { return ListBox{-1, 2, "", kFruits, kFruit, 0}; }),
        Both("above_the_screen", [] { return ListBox{20, -1, "", kFruits, kFruit, 0}; }),
        Both("not_one_line_fits", [] { return ListBox{20, 21, "", kFruits, kFruit, 0}; }),
        Both("no_active_screen", [] {
            SetActiveScreen(nullptr);
            return FruitList();
        })),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

class ListMemoryTest : public ListTest {
protected:
    // Takes the test heap out even when an assertion ends the test early, and does so before the
    // base class cleans up.
    void TearDown() override
    {
        support::TestHeap::Uninstall();
        ListTest::TearDown();
    }
};

TEST_F(ListMemoryTest, NoMemoryForTheTicksOrTheWindowDrawsNothing)
{
    const ListBox list = FruitList();
    std::vector<uint8_t> ticked = kStart;
    support::TestHeap::Install();
    // With no block to be had, the list fails at its first request, the copy of the ticks, which
    // the message names.
    support::TestHeap::RefuseAll();
    fake.Key('k');  // the key that ends the message's pause
    EXPECT_EQ(WinCheckList(&list, ticked.data()), -1);
    EXPECT_EQ(fake.lines, (std::vector<std::string>{"\r\nMalloc Failed ... WinCheckList()"}));

    support::TestHeap::Uninstall();
    support::TestHeap::Install();
    // One block is granted and the next refused: the ticks get theirs and the window doesn't. The
    // heap is taken out and put in again first, to start from a clean state.
    support::TestHeap::RefuseAfter(1);
    fake.Key('k');
    EXPECT_EQ(WinCheckList(&list, ticked.data()), -1);
    // Only the latest line is compared, since the message from the first half is still in the
    // list.
    EXPECT_EQ(fake.lines.back(), "\r\nMalloc Failed ... WinOpen(open win)");
    EXPECT_EQ(fake.console, "");
    EXPECT_EQ(ticked, kStart);
    EXPECT_EQ(LiveBlocks(), 1) << "the ticks' block given back";
}

}  // namespace
