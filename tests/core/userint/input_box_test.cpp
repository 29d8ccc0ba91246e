// The input box on the fake console and a fake line: the cells it shows
// after each key, what it leaves in the caller's buffer, and what it sends.
#include <cstring>

#include "ui_fixture.h"
#include "korvel/dialogs.h"

namespace {

using support::TestHeap;

// WinInputBox(10, 5, ...) with a prompt of 10 and a field of 12: the box
// covers columns 10 to 26 and rows 5 to 9, the field row 7 from column 12.
constexpr Rect kBox{10, 5, 26, 9};
constexpr Rect kField12{12, 7, 23, 7};
const char* const kPrompt = "Your name:";

// Turns attributes into letters: 'o' is the box, 'F' the field, 's' the shadow. 'd' is the
// background, still seen at the two corners the shadow leaves out, top right and bottom left.
const std::map<uint8_t, char> kLegend = {{0x6F, 'o'}, {0x47, 'F'}, {0x07, 's'}, {0x74, 'd'}};

// F1 on the console: an extended key no editing key is.
constexpr KeyCode kF1 = kKeyExtended + 59;
// Delete removes the character at the cursor, unlike byte 127, which rubs out the one before it as
// Backspace does.
constexpr KeyCode kDel = kKeyExtended + 83;

using InputBoxTest = UiTest;

// Runs the box with `initial` in a buffer of `size` bytes, followed by more
// bytes of '#', so that a write past the text's NUL shows.
struct Outcome {
    // On Enter, the length of the text; otherwise kResultCancel, kResultHangup or -1.
    int16_t result;
    std::string text;  // the buffer up to its NUL
    bool kept_beyond;  // every byte after the NUL as it was
};

// Puts the box at a fixed place, so the expected cells and cursor positions can be plain numbers.
// The prompt, 10 wide, keeps the box wide enough for narrower fields, whose first cell is column
// 12 at each width.
Outcome Open(const std::string& initial, uint16_t size, int16_t width, uint8_t flags = 0)
{
    // Eight spare bytes beyond the size the box is told about, so an overrun lands in memory the
    // test owns and can compare.
    std::vector<char> buf(size + 8u, '#');
    // A text as long as the buffer or longer is copied without its NUL: "abcdefgh" in 5 bytes
    // leaves "abcde" unterminated. The box has to cope with that and hand back "abcd".
    std::memcpy(buf.data(), initial.c_str(), std::min<size_t>(initial.size() + 1, size));
    const std::vector<char> was = buf;
    Outcome r;
    r.result = WinInputBox(10, 5, "[ Name ]", kPrompt, buf.data(), size, width, flags);
    // Bounded by size, so a buffer left without a NUL doesn't send the search past its end.
    const size_t len = strnlen(buf.data(), size);
    r.text.assign(buf.data(), len);
    // Compares with the bytes from before the call, not with '#'. When "secret" becomes "ecre",
    // the new NUL is at index 4 and the old 't' at index 5 must still be there.
    r.kept_beyond = std::equal(buf.begin() + static_cast<long>(std::min(len + 1, buf.size())), buf.end(),
                               was.begin() + static_cast<long>(std::min(len + 1, buf.size())));
    return r;
}

TEST_F(InputBoxTest, FirstPaintShowsPromptAndFieldWithTheCursorAfterTheText)
{
    const ScreenCells before = Now();
    Press({13});

    // The field is 12 wide and the box 17: two frame lines, a blank on each side and the shadow
    // make up the other 5.
    const Outcome r = Open("Ada", 16, 12);

    EXPECT_EQ(r.result, 3);
    EXPECT_EQ(r.text, "Ada");
    EXPECT_EQ(Text(fake.at_key[0], kBox), (std::vector<std::string>{
                                                "┌─[ Name ]─────┐░",
                                                "│ Your name:   │░",
                                                "│ Ada          │░",
                                                "└──────────────┘░",
                                                Repeat("░", 17),
                                            }));
    EXPECT_EQ(Attrs(fake.at_key[0], kBox, kLegend), (std::vector<std::string>{
                                                        std::string(16, 'o') + "d",
                                                        std::string(16, 'o') + "s",
                                                        "oo" + std::string(12, 'F') + "oos",
                                                        std::string(16, 'o') + "s",
                                                        "d" + std::string(16, 's'),
                                                    }));
    // The window whole, then the cursor on the cell after "Ada".
    const std::string opening = Steps()[0];
    // Seven bytes is the length of this cursor sequence. "Ada" fills columns 12 to 14, so the
    // cursor is at column 15, row 7, which Pos counts as 16 and 8.
    EXPECT_BYTES(opening.substr(opening.size() - 7), Pos(8, 16));
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
}

struct EditCase {
    const char* name;
    std::string initial;
    uint16_t size;
    int16_t width;
    uint8_t flags;
    std::vector<KeyCode> keys;  // Enter follows
    std::string field;          // the field's cells at the Enter
    // Counted from the field's first cell, not from the start of the text, so it differs from the
    // text position once the field has scrolled.
    int cursor;                 // the field's cell the cursor is on at the Enter
    std::string text;           // what the buffer holds after it
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class InputBoxEditTest : public UiTest, public ::testing::WithParamInterface<EditCase> {};

// The screen seen at the last key read, the Enter, shows the state after the edits, before the box
// is taken down. The cursor is checked after the call, so closing the box must leave its position
// alone.
TEST_P(InputBoxEditTest, KeysEditAtTheCursorAndEnterHandsBackTheText)
{
    const EditCase& c = GetParam();
    for (KeyCode k : c.keys)
        Press({k});
    Press({13});
    const ScreenCells before = Now();

    const Outcome r = Open(c.initial, c.size, c.width, c.flags);

    EXPECT_EQ(r.result, static_cast<int16_t>(c.text.size()));
    EXPECT_EQ(r.text, c.text);
    EXPECT_TRUE(r.kept_beyond) << "written past the NUL";
    const Rect field{12, 7, 12 + c.width - 1, 7};
    EXPECT_EQ(Text(fake.at_key.back(), field)[0], c.field);
    // CursorX and CursorY count from 1, so the field's first cell, column 12 and row 7, is 13 and
    // 8.
    EXPECT_EQ(CursorX, 13 + c.cursor);
    EXPECT_EQ(CursorY, 8);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
}

// The scrolling cases follow from keeping the cursor in view, including the free cell after the
// text. Seven characters in a field of 5 put the cursor at position 7, so the first shown is index
// 3: "4567 " with the cursor on cell 4. Five times Left brings it to position 2, and the field
// shows "34567" from there. In a field of one cell, Left from the end of "abc" shows just "c". A
// buffer of 4 bytes holds 3 characters and the NUL, so further typing is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputBoxEditTest,
    ::testing::Values(
        EditCase{"typing_appends", "", 16, 12, 0, {'a', 'b', 'c'}, "abc         ", 3, "abc"},
        EditCase{"typing_after_the_initial_text", "Ada", 16, 12, 0, {'!'}, "Ada!        ", 4, "Ada!"},
        EditCase{"left_then_typing_inserts", "Ada", 16, 12, 0, {kKeyLeft, kKeyLeft, 'x'}, "Axda        ", 2, "Axda"},
        EditCase{"left_stops_at_the_start", "ab", 16, 12, 0, {kKeyLeft, kKeyLeft, kKeyLeft, 'x'}, "xab         ", 1, "xab"},
        EditCase{"right_stops_at_the_end", "ab", 16, 12, 0, {kKeyLeft, kKeyRight, kKeyRight, 'x'}, "abx         ", 3, "abx"},
        EditCase{"home_and_end", "mid", 16, 12, 0, {kKeyHome, '<', kKeyEnd, '>'}, "<mid>       ", 5, "<mid>"},
        EditCase{"backspace_at_the_end", "Adam", 16, 12, 0, {8}, "Ada         ", 3, "Ada"},
        EditCase{"del_127_rubs_out_as_backspace", "Adam", 16, 12, 0, {127, 127}, "Ad          ", 2, "Ad"},
        EditCase{"backspace_in_the_middle", "abcd", 16, 12, 0, {kKeyLeft, 8}, "abd         ", 2, "abd"},
        EditCase{"backspace_at_the_start_does_nothing", "ab", 16, 12, 0, {kKeyHome, 8}, "ab          ", 0, "ab"},
        EditCase{"delete_at_the_cursor", "abcd", 16, 12, 0, {kKeyHome, kDel, kKeyRight, kDel}, "bd          ", 1, "bd"},
        EditCase{"delete_at_the_end_does_nothing", "ab", 16, 12, 0, {kDel}, "ab          ", 2, "ab"},
        EditCase{"control_bytes_and_other_keys_are_neither_stored_nor_shown", "", 16, 12, 0,
                 {1, 'a', 3, 9, 0x1F, kF1, kKeyUp, kKeyDown, 'b'}, "ab          ", 2, "ab"},
        EditCase{"code_page_437_characters_are_stored", "", 16, 12, 0, {0x82, 0xB0, 0xFF}, "é░\u00A0         ", 3,
                 "\x82\xB0\xFF"},
        EditCase{"a_buffer_shorter_than_the_field_takes_size_less_one", "", 4, 12, 0, {'a', 'b', 'c', 'd', 'e'},
                 "abc         ", 3, "abc"},
        EditCase{"an_initial_text_longer_than_the_buffer_is_cut", "abcdefgh", 5, 12, 0, {}, "abcd        ", 4, "abcd"},
        EditCase{"a_full_buffer_drops_what_is_typed_in_the_middle_too", "abc", 4, 12, 0, {kKeyHome, 'x'}, "abc         ",
                 0, "abc"},
        EditCase{"the_field_scrolls_to_keep_the_cursor_in_view", "", 32, 5, 0, {'1', '2', '3', '4', '5', '6', '7'},
                 "4567 ", 4, "1234567"},
        EditCase{"home_scrolls_back_to_the_start", "1234567", 32, 5, 0, {kKeyHome}, "12345", 0, "1234567"},
        EditCase{"left_past_the_first_shown_scrolls_by_one", "1234567", 32, 5, 0,
                 {kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft}, "34567", 0, "1234567"},
        EditCase{"rubbing_out_pulls_the_text_back_into_the_field", "1234567", 32, 5, 0, {8, 8, 8}, "1234 ", 4, "1234"},
        EditCase{"a_field_of_one_cell", "abc", 8, 1, 0, {kKeyLeft}, "c", 0, "abc"},
        EditCase{"password_shows_a_star_for_each_character", "pw", 16, 12, kInputPassword, {'x', 'y'}, "****        ",
                 4, "pwxy"},
        EditCase{"password_edits_as_text", "secret", 16, 12, kInputPassword, {kKeyHome, kDel, kKeyEnd, 8},
                 "****        ", 4, "ecre"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST_F(InputBoxTest, EscapeAndCtrlZCancelLeavingTheBufferAsItWas)
{
    for (KeyCode cancel : {KeyCode{27}, KeyCode{26}}) {
        // The edits turn "keep" into "keepx", then "ke", then "key" before the cancel, so the copy
        // being edited differs from the buffer both in length and in content.
        Press({'x', 8, 8, 8, 'y', cancel});
        const ScreenCells before = Now();
        const Outcome r = Open("keep", 16, 12);
        EXPECT_EQ(r.result, kResultCancel);
        EXPECT_EQ(r.text, "keep");
        EXPECT_EQ(Now(), before);
        EXPECT_EQ(LiveBlocks(), 1);
    }
}

TEST_F(InputBoxTest, LineFeedAcceptsAsEnterDoes)
{
    Press({'o', 'k', 10});
    EXPECT_EQ(Open("", 8, 6).result, 2);
}

TEST_F(InputBoxTest, ATypedKeySendsOnlyTheCellsItChangedThenTheCursor)
{
    Press({'a', 'b', kKeyLeft, 'X', 13});

    Open("", 16, 12);

    // The pen for the field's cells; unlike the box's pen it has no bold.
    const std::string kFocus = "\x1B[m\x1B[37m\x1B[44m";
    const auto steps = Steps();
    // One entry for the opening, then one for what followed each of the five keys, the Enter
    // included.
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_BYTES(steps[1], Pos(8, 13) + kFocus + "a" + Pos(8, 14));
    EXPECT_BYTES(steps[2], Pos(8, 14) + kFocus + "b" + Pos(8, 15));
    // Left changes no cell, so the cursor's move is all that goes out.
    EXPECT_BYTES(steps[3], Pos(8, 14));
    // Inserting in the middle shifts the rest: "ab" becomes "aXb", and the cells for 'X' and 'b'
    // are sent as one run before the cursor goes between them.
    EXPECT_BYTES(steps[4], Pos(8, 14) + kFocus + "Xb" + Pos(8, 15));
}

TEST_F(InputBoxTest, CtrlLRepaintsTheScreenWithTheBoxAndEditingGoesOn)
{
    Press({'a', 12, 'b', 13});

    const Outcome r = Open("", 16, 12);

    EXPECT_EQ(r.text, "ab");
    // Entry 0 is the opening and 1 the 'a', so 2 is what Ctrl-L sent. It has to start over from
    // the top left corner and end with the cursor back after the 'a'.
    const std::string step = Steps()[2];
    EXPECT_NE(step.find(Pos(1, 1)), std::string::npos);
    EXPECT_NE(step.find("Your name:"), std::string::npos);
    EXPECT_BYTES(step.substr(step.size() - 7), Pos(8, 14));
}

TEST_F(InputBoxTest, UnusableArgumentsDrawNothingAndReturnMinusOne)
{
    char buf[16] = "x";
    std::string long_prompt(81, 'p');
    struct Bad {
        const char* what;
        int16_t x, y;
        const char* prompt;
        char* text;
        uint16_t size;
        int16_t width;
    };
    // The box is 5 columns wider than its field, so 76 needs 81 columns, one too many, while 75
    // fits exactly. It is 5 rows high, so starting at row 21 would take it to row 25, below the
    // last row, 24.
    const Bad cases[] = {
        {"null text", 10, 5, "p", nullptr, 16, 10},
        {"size 0", 10, 5, "p", buf, 0, 10},
        {"width 0", 10, 5, "p", buf, 16, 0},
        {"negative width", 10, 5, "p", buf, 16, -3},
        {"a field wider than the screen", 0, 5, "p", buf, 16, 76},
        {"a field as wide as the screen", 0, 5, "p", buf, 16, 80},
        {"a prompt longer than the screen", 0, 5, long_prompt.c_str(), buf, 16, 10},
        {"past the right edge", 70, 5, "p", buf, 16, 10},
        {"past the bottom", 10, 21, "p", buf, 16, 10},
        {"left of the screen", -1, 5, "p", buf, 16, 10},
        {"above the screen", 10, -1, "p", buf, 16, 10},
    };
    const ScreenCells before = Now();
    for (const Bad& c : cases) {
        // No key is queued for these calls: each has to give up before it would read one. The
        // buffer is shared by the cases, so a write by one of them would show in the next checks
        // too.
        EXPECT_EQ(WinInputBox(c.x, c.y, "", c.prompt, c.text, c.size, c.width, 0), -1) << c.what;
        EXPECT_EQ(fake.console, "") << c.what;
        EXPECT_EQ(fake.getch_calls, 0) << c.what;
        EXPECT_STREQ(buf, "x") << c.what;
    }
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);

    // The widest field that fits, and the box at the screen's last column.
    Press({13});
    // The result 1 is the length of the "x" still in the buffer, left there by the refused calls
    // above.
    EXPECT_EQ(WinInputBox(0, 5, "", "p", buf, 16, 75, 0), 1);
    Press({13});
    EXPECT_EQ(WinInputBox(0, 20, "", "p", buf, 16, 75, 0), 1);

    SetActiveScreen(nullptr);
    EXPECT_EQ(WinInputBox(10, 5, "", "p", buf, 16, 10, 0), -1);
    SetActiveScreen(screen);
}

TEST_F(InputBoxTest, NoMemoryForTheCopyReturnsMinusOneAfterTheMessage)
{
    TestHeap::Install();
    TestHeap::RefuseAll();
    // Ends the pause after the out-of-memory message; the box itself never gets as far as reading
    // keys.
    fake.Key('k');
    char buf[8] = "keep";

    EXPECT_EQ(WinInputBox(10, 5, "", "p", buf, sizeof buf, 6, 0), -1);

    EXPECT_EQ(fake.lines, (std::vector<std::string>{"\r\nMalloc Failed ... WinInputBox()"}));
    EXPECT_EQ(fake.console, "");
    EXPECT_STREQ(buf, "keep");
    TestHeap::Uninstall();
}

// On a line in bytes mode the editing keys come as ESC [ n ~: the '~' is
// part of the key, not typed; ESC [ H and ESC [ K are Home and End.
TEST_F(InputBoxTest, ALinesEditingKeysInBytesModeEditWithoutTypingTheirTilde)
{
    SetCOM(0, 12);
    // Step by step: "abcd"; Home and Delete give "bcd"; the lone '~' is typed, "~bcd"; End, Left
    // and Delete take the 'd' off, "~bc"; Home and '<' give "<~bc"; End and '>' give "<~bc>", five
    // characters. A tilde left over from a key sequence would turn up as an extra character.
    fake.ReceiveNow("abcd" "\x1B[1~" "\x1B[3~" "~" "\x1B[4~" "\x1B[D" "\x1B[3~" "\x1B[H" "<" "\x1B[K" ">" "\r");
    char buf[16] = "";

    EXPECT_EQ(WinInputBox(10, 5, "", "p", buf, sizeof buf, 10, 0), 5);

    EXPECT_STREQ(buf, "<~bc>");
}

TEST_F(InputBoxTest, TheSessionEndingAsAKeyIsReadReturnsAtOnceWithNothingChanged)
{
    char buf[16] = "keep";
    const ScreenCells before = Now();
    Press({'a', kKeyLeft, 'b', 'x'});
    // The session ends as the third key is read: no key is asked for after it.
    fake.on_getch = [&] {
        if (fake.at_key.size() == 3)
            fake.ended = true;
    };

    EXPECT_EQ(WinInputBox(10, 5, "", "p", buf, sizeof buf, 10, 0), kResultHangup);

    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
    // The 'x' queued fourth is never read: the loop has to notice the end of the session before it
    // asks for another key.
    EXPECT_EQ(fake.at_key.size(), 3u);
}

TEST_F(InputBoxTest, TheSessionEndingWhileItWaitsLeavesTheBufferAndTheScreen)
{
    SetCOM(0, 12);
    // What a line's key read gives once its session has ended.
    fake.ReceiveNow("xyz" "\x1B\xFF\xFD");
    char buf[16] = "keep";
    const ScreenCells before = Now();

    // The three letters received first were already edited into the copy, so the hangup has to
    // discard them just as a cancel does.
    EXPECT_EQ(WinInputBox(10, 5, "", "p", buf, sizeof buf, 10, 0), kResultHangup);

    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
}

}  // namespace
