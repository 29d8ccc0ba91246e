// The form on the fake console and a fake line: the cells after each key,
// moving between fields and buttons, checks that keep the focus, what is
// written back on accept and what is left alone otherwise.
#include <cstring>

#include "ui_fixture.h"
#include "korvel/dialogs.h"

namespace {

using support::TestHeap;

constexpr KeyCode kDel = kKeyExtended + 83;

// A form at (10, 4): labels from column 12, fields from column 21, the
// message row 9, the buttons row 10 (OK from column 20, Cancel from 26); the
// box covers columns 10 to 44 (as wide as Port's range message needs) and
// rows 4 to 12.
constexpr Rect kBox{10, 4, 44, 12};
// The box without its frame and shadow: columns 11 to 42 and rows 5 to 10, which are four field
// rows, the message row and the button row. Columns 10 and 43 hold the frame and column 44 the
// shadow.
constexpr Rect kInside{11, 5, 42, 10};
// Columns 11 to 42 make 32 cells. "Enter a number from 1 to 65535" has 30 characters and fills
// them with one blank on each side.
constexpr int kInner = 32;
constexpr int kMessageRow = 9;

// A choice field's value is an index into this list, so 0 is None and 1 is Even.
const char* const kParities[] = {"None", "Even", "Odd"};

// Every call of a check: the field's label and the text it was given.
std::vector<std::string> g_checks;

// A check returns nullptr to accept the text, or the message to show when it refuses. The call is
// logged before the decision, so refused attempts appear in g_checks too.
const char* HostCheck(const FormField* f, const char* text)
{
    g_checks.push_back(std::string(f->label) + "=" + text);
    return text[0] == '\0' ? "Enter a host name" : nullptr;
}

// An empty password passes, which lets tests that never touch this field accept the form. Only 1
// to 3 characters are refused: "ab" is, "abcd" is not.
const char* PasswordCheck(const FormField* f, const char* text)
{
    g_checks.push_back(std::string(f->label) + "=" + text);
    const size_t n = std::strlen(text);
    return n > 0 && n < 4 ? "At least 4 characters" : nullptr;
}

// Refuses nothing; it is here for the log, which shows that a choice is checked by its text
// ("None") and not by its index.
const char* ParityCheck(const FormField* f, const char* text)
{
    g_checks.push_back(std::string(f->label) + "=" + text);
    return nullptr;
}

class FormTest : public UiTest {
protected:
    // Builds the same four-field form for each test. The two snapshots at the end must come after
    // the buffers are filled, because ExpectUntouched compares against them.
    void SetUp() override
    {
        UiTest::SetUp();
        // The log is a global, since the checks are plain functions without access to the fixture,
        // so it would otherwise carry entries over from an earlier test.
        g_checks.clear();
        // The filler makes stray writes visible: after the strcpy below, host holds "router", its
        // NUL at index 6, and '#' from index 7 on.
        std::memset(host, '#', sizeof host);
        std::memset(password, '#', sizeof password);
        std::strcpy(host, "router");
        password[0] = '\0';
        // The numbers after the label are the width on screen (16) and the size of the buffer
        // (32); the three after those are value, minimum and maximum, which only the Port field
        // uses.
        fields[0] = {kFieldText, "Host", 16, host, 32, 0, 0, 0, nullptr, 0, HostCheck, nullptr};
        fields[1] = {kFieldPassword, "Password", 10, password, 16, 0, 0, 0, nullptr, 0, PasswordCheck, nullptr};
        fields[2] = {kFieldNumber, "Port", 0, nullptr, 0, 23, 1, 65535, nullptr, 0, nullptr, nullptr};
        fields[3] = {kFieldChoice, "Parity", 0, nullptr, 0, 0, 0, 0, kParities, 3, ParityCheck, nullptr};
        std::memcpy(host_was, host, sizeof host);
        std::memcpy(password_was, password, sizeof password);
    }

    int16_t Open(int16_t count = 4) { return WinForm(10, 4, "[ Device ]", fields, count); }

    // The caller's data as it was before the form.
    void ExpectUntouched()
    {
        // Compares the whole array rather than the string, so a change behind the NUL is caught as
        // well.
        EXPECT_EQ(std::memcmp(host, host_was, sizeof host), 0);
        EXPECT_EQ(std::memcmp(password, password_was, sizeof password), 0);
        EXPECT_EQ(fields[2].value, 23);
        EXPECT_EQ(fields[3].value, 0);
    }

    // Keys count from 0, and at_key[n] is the screen as the form asked for key n, so it shows the
    // effect of the n keys before it. To see what key 5 did, look at 6.
    std::string MessageAt(size_t key) const { return Text(fake.at_key.at(key), {11, kMessageRow, 42, kMessageRow})[0]; }
    // Which row of the inside holds the focus colour at a key, as the field's
    // index, 4 for OK and 5 for Cancel, -1 for none.
    int FocusAt(size_t key) const
    {
        // A cell keeps its attribute in the high byte, hence the shift by 8. Looking at the first
        // cell of each field and button is enough, as the focus colour covers the whole of it.
        const ScreenCells& s = fake.at_key.at(key);
        for (int i = 0; i < 4; ++i)
            if (s[(5 + i) * kScreenCols + 21] >> 8 == 0x47)
                return i;
        if (s[10 * kScreenCols + 20] >> 8 == 0xE0)
            return 4;
        if (s[10 * kScreenCols + 26] >> 8 == 0xE0)
            return 5;
        return -1;
    }

    char host[32];
    char password[16];
    char host_was[32];
    char password_was[16];
    FormField fields[4];
};

// The length is counted in bytes, so s must be plain ASCII of at most kInner characters. Box
// characters take three bytes each in UTF-8, which is why Inner adds the frame after padding.
std::string Padded(const std::string& s) { return s + std::string(kInner - s.size(), ' '); }
std::string Inner(const std::string& s) { return "│" + Padded(s) + "│░"; }
// The message row with a message, or blank.
std::string Message(const std::string& s = "") { return Padded(s.empty() ? s : " " + s); }

TEST_F(FormTest, FirstPaintShowsLabelsFieldsAndButtonsWithTheFocusOnTheFirstField)
{
    const ScreenCells before = Now();
    Press({27});

    EXPECT_EQ(Open(), kResultCancel);

    EXPECT_EQ(Text(fake.at_key[0], kBox), (std::vector<std::string>{
                                               "┌─[ Device ]" + Repeat("─", 21) + "┐░",
                                               Inner(" Host     router"),
                                               Inner(" Password"),
                                               Inner(" Port     23"),
                                               Inner(" Parity   <None>"),
                                               Inner(""),
                                               Inner(std::string(9, ' ') + " OK " + "  " + " Cancel "),
                                               "└" + Repeat("─", 32) + "┘░",
                                               Repeat("░", 35),
                                           }));
    // Port and Parity are set up with width 0 and still paint six cells: for these kinds the form
    // picks the width itself.
    const Legend legend = {{0x6F, '.'}, {0x47, 'F'}, {0x70, 'f'}, {0x60, 'b'}, {0xE0, 'B'}};
    EXPECT_EQ(Attrs(fake.at_key[0], kInside, legend), (std::vector<std::string>{
                                                          "..........FFFFFFFFFFFFFFFF......",
                                                          "..........ffffffffff............",
                                                          "..........ffffff................",
                                                          "..........ffffff................",
                                                          "................................",
                                                          ".........bbbb..bbbbbbbb.........",
                                                      }));
    // The cursor counts from 1 and the cells from 0: the field starts at cell column 21, "router"
    // ends at 26, so the cursor is at cell 27, which is 28 here. Row 5 becomes 6 in the same way.
    EXPECT_EQ(CursorX, 28);  // after "router"
    EXPECT_EQ(CursorY, 6);
    EXPECT_EQ(Now(), before);
    // The forms that are refused before drawing leave the same count, so a form that was opened
    // and closed has kept no memory of its own.
    EXPECT_EQ(LiveBlocks(), 1);
}

struct FormCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits and underscores only.
    const char* name;
    std::vector<KeyCode> keys;
    int16_t result;
    // Compared only when the result is 0. Cancelled cases put "" and 0 here, and the test checks
    // the caller's data against the snapshots instead.
    std::string host, password;  // after the form
    int32_t port, parity;
};

// GoogleTest finds this by its name and signature and prints the case's name in failures instead
// of the raw bytes of the struct.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class FormKeysTest : public FormTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(FormKeysTest, KeysMoveEditAndCloseTheFormAndOnlyAcceptWritesBack)
{
    const FormCase& c = GetParam();
    for (KeyCode k : c.keys)
        Press({k});
    const ScreenCells before = Now();

    EXPECT_EQ(Open(), c.result);

    if (c.result == 0) {
        EXPECT_STREQ(host, c.host.c_str());
        EXPECT_STREQ(password, c.password.c_str());
        // The first byte that neither "router" nor the new text can have reached. For "router2"
        // the NUL is at 7 and index 8 is checked; for the shorter "outXe" the old NUL at 6 still
        // counts, so it is index 7.
        EXPECT_EQ(host[std::max<size_t>(c.host.size(), 6) + 1], '#') << "written past the host's NUL";
        EXPECT_EQ(fields[2].value, c.port);
        EXPECT_EQ(fields[3].value, c.parity);
    } else {
        ExpectUntouched();
    }
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
}

constexpr KeyCode kTab = kKeyTab, kBack = kKeyShiftTab, kEnter = kKeyEnter;

// Three cases worth tracing. Parity: None, Even, Odd, round to None, back to Odd, back to Even, so
// 1. Port: 23 becomes -23, then -123; the second minus is ignored because it isn't leading, Home
// and Del remove the first, and 123 is left. Host: "router" loses its first and last letter, and X
// goes in before the final e, giving "outXe".
INSTANTIATE_TEST_SUITE_P(
    Cases, FormKeysTest,
    ::testing::Values(
        FormCase{"enter_on_each_field_then_on_the_last_accepts", {kEnter, kEnter, kEnter, kEnter}, 0, "router", "", 23, 0},
        FormCase{"typing_goes_to_the_field_that_has_the_focus",
                 {kTab, 'p', 'w', 'x', 'y', kTab, 8, 8, '8', '0', kTab, ' ', kEnter}, 0, "router", "pwxy", 80, 1},
        FormCase{"shift_tab_and_up_go_back", {kTab, kTab, kBack, 's', 'e', 'c', 'r', kKeyUp, '2', kKeyDown, kKeyDown, kKeyDown, kEnter},
                 0, "router2", "secr", 23, 0},
        FormCase{"down_from_the_last_field_reaches_ok", {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kEnter}, 0, "router", "", 23, 0},
        FormCase{"up_from_the_first_field_reaches_cancel", {kKeyUp, kEnter}, kResultCancel, "", "", 0, 0},
        FormCase{"tab_from_cancel_comes_round_to_the_first_field",
                 {kTab, kTab, kTab, kTab, kTab, kTab, '!', kKeyUp, kKeyLeft, kEnter}, 0, "router!", "", 23, 0},
        FormCase{"space_and_right_step_a_choice_left_steps_back",
                 {kTab, kTab, kTab, ' ', kKeyRight, ' ', kKeyLeft, kKeyLeft, kEnter}, 0, "router", "", 23, 1},
        FormCase{"right_on_ok_goes_to_cancel", {kKeyUp, kKeyLeft, kKeyRight, kEnter}, kResultCancel, "", "", 0, 0},
        FormCase{"space_on_ok_accepts", {kKeyUp, kKeyUp, 'x', ' '}, 0, "router", "", 23, 0},
        FormCase{"space_on_cancel_cancels", {'x', kKeyUp, ' '}, kResultCancel, "", "", 0, 0},
        FormCase{"escape_while_editing_cancels", {'x', kTab, 'a', 'b', 'c', 'd', 27}, kResultCancel, "", "", 0, 0},
        FormCase{"ctrl_z_cancels", {kTab, kTab, '9', 26}, kResultCancel, "", "", 0, 0},
        FormCase{"a_number_takes_digits_only_and_a_leading_minus",
                 {kTab, kTab, kKeyHome, 'x', ' ', '-', '1', '-', kKeyHome, kDel, kKeyEnd, '.', kEnter, kEnter}, 0, "router",
                 "", 123, 0},
        FormCase{"editing_keys_in_a_field", {kKeyHome, kDel, kKeyEnd, 8, kKeyLeft, 'X', kEnter, kEnter, kEnter, kEnter}, 0,
                 "outXe", "", 23, 0}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

TEST_F(FormTest, ANumberOutOfRangeIsRefusedWithItsRangeAndTheFocusStays)
{
    // Port: 23 -> 0, Tab refused; then 9, Tab goes on; Enter on Parity accepts.
    Press({kTab, kTab, 8, 8, '0', kTab, 8, '9', kTab, kEnter});

    EXPECT_EQ(Open(), 0);

    EXPECT_EQ(fields[2].value, 9);
    // Key 5 is the Tab that will be refused. The 0 has been typed by now and there is no message
    // yet: the range is checked on leaving the field, not while typing.
    EXPECT_EQ(FocusAt(5), 2);
    EXPECT_EQ(MessageAt(5), Message());
    EXPECT_EQ(FocusAt(6), 2) << "the refused field keeps the focus";
    EXPECT_EQ(MessageAt(6), Message("Enter a number from 1 to 65535"));
    // By key 8 the text is already a valid 9, but the message stays until the field is left
    // successfully.
    EXPECT_EQ(MessageAt(8), Message("Enter a number from 1 to 65535")) << "shown while the focus stays";
    EXPECT_EQ(FocusAt(9), 3);
    EXPECT_EQ(MessageAt(9), Message()) << "gone once the focus moves";
    const Legend legend = {{0x1F, 'M'}, {0x6F, '.'}};
    // Only the 30 characters of the text get the message colour; the blank on each side keeps the
    // form's background.
    EXPECT_EQ(Attrs(fake.at_key[6], {11, kMessageRow, 42, kMessageRow}, legend)[0], "." + std::string(30, 'M') + ".");
}

TEST_F(FormTest, ACheckRefusesAValueWithItsMessageUntilItIsChanged)
{
    // Host emptied: Tab refused; typed again: Tab goes on.
    Press({8, 8, 8, 8, 8, 8, kTab, 'h', kTab, 'a', 'b', kTab, 'c', 'd', kTab, kEnter, kEnter});

    EXPECT_EQ(Open(), 0);

    EXPECT_STREQ(host, "h");
    EXPECT_STREQ(password, "abcd");
    // Keys 0 to 5 empty the field and key 6 is the refused Tab, so its result is seen at key 7. In
    // the same way the Tab at key 11 shows at key 12.
    EXPECT_EQ(MessageAt(7), Message("Enter a host name"));
    EXPECT_EQ(FocusAt(7), 0);
    EXPECT_EQ(MessageAt(12), Message("At least 4 characters"));
    EXPECT_EQ(FocusAt(12), 1);
    EXPECT_EQ(FocusAt(15), 2);
    // Each leaving of a field, then every field again on accept; a check sees
    // the text being edited, not the caller's buffer.
    EXPECT_EQ(g_checks, (std::vector<std::string>{"Host=", "Host=h", "Password=ab", "Password=abcd", "Host=h",
                                                  "Password=abcd", "Parity=None"}));
}

TEST_F(FormTest, AcceptingChecksEveryFieldAndTheFirstRefusedTakesTheFocus)
{
    // The form shows such a value as it is and doesn't clamp it. Nobody leaves the Port field
    // here, so only the pass over all fields on accept can find it. Four backspaces then turn
    // 70000 into 7.
    fields[2].value = 70000;  // outside 1 to 65535 from the start
    // Up to Cancel, Left to OK, Enter: refused, the focus on Port.
    Press({kKeyUp, kKeyLeft, kEnter, 8, 8, 8, 8, kEnter, kEnter});

    EXPECT_EQ(Open(), 0);

    EXPECT_EQ(Text(fake.at_key[3], {21, 7, 26, 7})[0], "70000 ");
    EXPECT_EQ(FocusAt(3), 2);
    EXPECT_EQ(MessageAt(3), Message("Enter a number from 1 to 65535"));
    EXPECT_EQ(fields[2].value, 7);
}

TEST_F(FormTest, AChoiceOutsideItsRangeStartsOnTheFirst)
{
    // With three choices the valid indexes are 0 to 2. The form falls back to 0, and accepting
    // writes that 0 over the 7 even though the field was never visited.
    fields[3].value = 7;
    Press({kKeyUp, kKeyUp, kEnter});

    EXPECT_EQ(Open(), 0);

    EXPECT_EQ(Text(fake.at_key[0], {21, 8, 26, 8})[0], "<None>");
    EXPECT_EQ(fields[3].value, 0);
}

TEST_F(FormTest, APasswordShowsAStarForEachCharacter)
{
    Press({kTab, 's', 'e', 'c', 27});

    Open();

    // The whole field of 10 cells is read, so the seven blanks show that nothing else is painted
    // behind the stars.
    EXPECT_EQ(Text(fake.at_key[4], {21, 6, 30, 6})[0], "***       ");
}

TEST_F(FormTest, MovingTheFocusSendsOnlyTheFieldsWhoseColourChanged)
{
    Press({kTab, 27});

    Open();

    const std::string focus = "\x1B[m\x1B[37m\x1B[44m";
    const std::string plain = "\x1B[m\x1B[30m\x1B[47m";
    // The field losing the focus is sent first, then the one gaining it, each over its full width:
    // 16 cells for Host and 10 for Password. The last Pos brings the cursor back to the start of
    // the empty password, since painting the blanks moved it away.
    EXPECT_BYTES(Steps()[1], Pos(6, 22) + plain + "router          " + Pos(7, 22) + focus + std::string(10, ' ') +
                                 Pos(7, 22));
}

TEST_F(FormTest, OnALineInBytesModeShiftTabIsEscBracketZ)
{
    SetCOM(0, 12);
    // Two tabs reach Port, the first ESC [ Z goes back to Password, the next to Host and the third
    // round to Cancel. The password needs its four characters, or its check would refuse to let
    // the focus go.
    fake.ReceiveNow("\t\t" "\x1B[Z" "abcd" "\x1B[Z" "\x1B[Z" "\r");

    EXPECT_EQ(Open(), kResultCancel);  // Enter on Cancel

    ExpectUntouched();
}

TEST_F(FormTest, TheSessionEndingAsAKeyIsReadReturnsAtOnceWithNothingChanged)
{
    const ScreenCells before = Now();
    Press({'x', kTab, 'a', 'b', 'c', 'd', kTab, '7', kTab, ' ', kEnter});
    // Ends the session once ten snapshots exist. Host, Password, Port and Parity have pending
    // edits by then, and the Enter that would have accepted them is the eleventh key and stays
    // unread.
    fake.on_getch = [&] {
        if (fake.at_key.size() == 10)
            fake.ended = true;
    };

    EXPECT_EQ(Open(), kResultHangup);

    ExpectUntouched();
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
    EXPECT_EQ(fake.at_key.size(), 10u) << "no key read after the end";
}

TEST_F(FormTest, TheSessionEndingWhileItWaitsLeavesTheDataAndTheScreen)
{
    SetCOM(0, 12);
    // There is no Enter among these bytes, so the edits to Host and Password are still pending
    // when the form returns and must be dropped.
    fake.ReceiveNow("x\tabcd\t\t5" "\x1B\xFF\xFD");
    const ScreenCells before = Now();

    EXPECT_EQ(Open(), kResultHangup);

    ExpectUntouched();
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_F(FormTest, UnusableFormsDrawNothingAndReturnMinusOne)
{
    // One way to make the form unusable. The defaults are those of the good form, so a case names
    // only what it spoils.
    struct Bad {
        const char* what;
        std::function<void(FormField*)> spoil;
        int16_t count = 4;
        int16_t x = 10;
        int16_t y = 4;
    };
    const std::string long_label(80, 'L');
    // The box limits include frame and shadow. Four fields take 9 rows, so from row 17 they would
    // need rows up to 25, one more than a screen of 25 has. A width of 60 is fine for a field
    // alone, but starting at column 21 it runs past column 79. Two sizes of 40000 make 80000
    // bytes, over the limit of 65536.
    const std::vector<Bad> cases = {
        {"no fields", [](FormField*) {}, 0},
        {"negative count", [](FormField*) {}, -1},
        {"an unknown kind", [](FormField* f) { f[1].kind = 9; }},
        {"a null label", [](FormField* f) { f[0].label = nullptr; }},
        {"a label longer than the screen", [&](FormField* f) { f[0].label = long_label.c_str(); }},
        {"a text field without a buffer", [](FormField* f) { f[0].text = nullptr; }},
        {"a text field of size 0", [](FormField* f) { f[1].size = 0; }},
        {"a text field of width 0", [](FormField* f) { f[0].width = 0; }},
        {"a minimum above the maximum", [](FormField* f) { f[2].min = 10, f[2].max = 9; }},
        {"a choice without choices", [](FormField* f) { f[3].choices = nullptr; }},
        {"a choice of count 0", [](FormField* f) { f[3].count = 0; }},
        {"a field wider than the screen", [](FormField* f) { f[0].width = 81; }},
        {"a box wider than the screen", [](FormField* f) { f[0].width = 60; }},
        {"a box below the screen", [](FormField*) {}, 4, 10, 17},
        {"a box left of the screen", [](FormField*) {}, 4, -1, 4},
        {"texts of more than 64 KiB", [](FormField* f) { f[0].size = 40000, f[1].size = 40000; }},
    };
    const ScreenCells before = Now();
    for (const Bad& c : cases) {
        // Each case on fresh fields and a fresh desktop.
        TearDown();
        // The framework has already called SetUp once and will call TearDown once more at the end,
        // so the loop tears down first to keep the two paired.
        SetUp();
        c.spoil(fields);
        EXPECT_EQ(WinForm(c.x, c.y, "", fields, c.count), -1) << c.what;
        EXPECT_EQ(fake.console, "") << c.what;
        EXPECT_EQ(fake.getch_calls, 0) << c.what;
        EXPECT_EQ(Now(), before) << c.what;
        EXPECT_EQ(LiveBlocks(), 1) << c.what;
    }
    EXPECT_EQ(WinForm(10, 4, "", nullptr, 4), -1);
    SetActiveScreen(nullptr);
    EXPECT_EQ(WinForm(10, 4, "", fields, 4), -1);
    EXPECT_EQ(fake.console, "");
}

TEST_F(FormTest, TwentyFieldsFitAndTwentyOneAreRefused)
{
    char texts[21][4] = {};
    FormField many[21];
    for (int i = 0; i < 21; ++i)
        many[i] = {kFieldText, "f", 3, texts[i], 4, 0, 0, 0, nullptr, 0, nullptr, nullptr};
    // Besides its fields a form needs five rows: two for the frame, one each for message, buttons
    // and shadow. Twenty fields make exactly 25 rows and twenty-one make 26.
    EXPECT_EQ(WinForm(0, 0, "", many, 21), -1);
    Press({kKeyUp, kKeyLeft, kEnter});
    EXPECT_EQ(WinForm(0, 0, "", many, 20), 0);
}

TEST_F(FormTest, NoMemoryForTheCopiesReturnsMinusOneAfterTheMessage)
{
    // Installed only now, after SetUp, so that the fixture gets its own memory and the refusals
    // hit the form alone.
    TestHeap::Install();
    TestHeap::RefuseAll();
    fake.Key('k');

    EXPECT_EQ(Open(), -1);

    EXPECT_EQ(fake.lines, (std::vector<std::string>{"\r\nMalloc Failed ... WinForm()"}));
    EXPECT_EQ(fake.console, "");
    ExpectUntouched();
    // Reached even when a comparison above fails, because EXPECT carries on. An ASSERT in its
    // place would return early and leave the refusing heap installed for the tests that follow.
    TestHeap::Uninstall();
}

}  // namespace
