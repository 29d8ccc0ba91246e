// A session that ends while the program waits for a key: every menu and
// dialog returns kResultHangup, line input returns as cancelled, the screen
// buffer is as before and the heap too, and no key is waited for again.
#include <cstring>
#include <functional>

#include "ui_fixture.h"

namespace {

int16_t g_inner_result = 0;

MenuItem g_inner_items[] = {{" Red   ", 1, nullptr}, {" Green ", 1, nullptr}};
Menu g_inner{30, 8, "", 2, g_inner_items, nullptr, 0x47, 1, nullptr};

// An action written without the session's end in mind: it ignores what the
// nested menu returned and keeps its own menu open.
int16_t OpenInner()
{
    g_inner_result = MenuOpen(&g_inner);
    return 0;
}
int16_t AskFirst()
{
    WinYesNoBox(1, 20, 10, " Really do it? ");
    return 0;
}

MenuItem g_outer_items[] = {{" Colours ", 1, OpenInner}, {" Ask     ", 1, AskFirst}, {" Plain   ", 1, nullptr}};
Menu g_outer{10, 4, "", 3, g_outer_items, nullptr, 0x47, 1, nullptr};

MenuItem g_note_items[] = {{" Just a note ", -1, nullptr}};
Menu g_note{10, 4, "", 1, g_note_items, nullptr, 0x47, 1, nullptr};

struct EndCase {
    const char* name;
    std::vector<KeyCode> before;  // keys typed before the session ends
    std::function<int16_t()> run;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class SessionEndTest : public UiTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SessionEndTest, ReturnsAtOnceWithTheScreenAndHeapAsBefore)
{
    const EndCase& c = GetParam();
    const ScreenCells before = Now();
    const int blocks = LiveBlocks();
    for (KeyCode k : c.before)
        Press({k});
    // The session ends as the last typed key is read: the key after it is
    // never asked for.
    Press({'x'});
    const size_t reads = c.before.size();
    fake.on_getch = [&] {
        if (fake.at_key.size() == reads)
            fake.ended = true;
    };

    EXPECT_EQ(c.run(), kResultHangup);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveBlocks(), blocks);
    // Nothing read after the end: the key after it is left unread.
    EXPECT_EQ(fake.at_key.size(), reads);
}

const Menu g_saved_main = mainmenu;

INSTANTIATE_TEST_SUITE_P(
    EveryWait, SessionEndTest,
    ::testing::Values(
        EndCase{"AMenu", {kKeyDown}, [] { return MenuOpen(&g_outer); }},
        EndCase{"AMenuInsideAnActionThatIgnoresIt",
                {kKeyEnter, kKeyDown},
                [] {
                    g_inner_result = 0;
                    int16_t r = MenuOpen(&g_outer);
                    EXPECT_EQ(g_inner_result, kResultHangup);
                    return r;
                }},
        EndCase{"ABoxInsideAnAction", {kKeyDown, kKeyEnter, kKeyLeft}, [] { return MenuOpen(&g_outer); }},
        EndCase{"TheMainMenuWhichEscapeCannotClose",
                {kKeyEscape, kKeyCtrlZ},
                [] {
                    mainmenu = g_outer;
                    int16_t r = MenuOpen(&mainmenu);
                    mainmenu = g_saved_main;
                    return r;
                }},
        EndCase{"ADisplayOnlyMenu", {'+'}, [] { return MenuOpen(&g_note); }},
        EndCase{"AMessageBox", {kKeyCtrlL}, [] { return WinMessage(5, 9, "", "Saved"); }},
        EndCase{"AYesNoBox", {kKeyLeft}, [] { return WinYesNoBox(0, 20, 10, "Quit now?"); }},
        EndCase{"AnOnOffBox", {kKeyRight}, [] { return WinOnOffBox(1, 20, 10, "Status line?"); }},
        EndCase{"TheKeyboardHelp", {kKeyCtrlR}, [] { return MenuHelp(); }}));

struct LineCase {
    const char* name;
    char* (*read)(char*);
};

class SessionEndLineTest : public UiTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SessionEndLineTest, LineInputReturnsAsCancelled)
{
    char line[12] = {10, 0};
    std::memset(line + 2, 'q', sizeof line - 2);
    Press("ab");
    fake.on_getch = [&] {
        if (fake.getch_calls == 2)
            fake.ended = true;
    };

    char* text = GetParam().read(line);

    EXPECT_EQ(text, line + 2);
    EXPECT_EQ(line[1], 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(fake.getch_calls, 2);
}

INSTANTIATE_TEST_SUITE_P(Both, SessionEndLineTest,
                         ::testing::Values(LineCase{"RxString", RxString}, LineCase{"RxPassword", RxPassword}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionEndTest, EveryKeyReadAnswersHangupWithoutWaiting)
{
    fake.ended = true;
    const size_t waits = fake.seam.size();
    EXPECT_EQ(RxChar(), kKeyHangup);
    EXPECT_EQ(RxByte(), kKeyHangup);
    EXPECT_EQ(RxMenuItem(), kKeyHangup);
    EXPECT_EQ(RxCharWithin(1000), kKeyHangup);
    EXPECT_EQ(fake.getch_calls, 0);
    EXPECT_EQ(fake.now_us, 0u);
    EXPECT_EQ(fake.seam.size(), waits);
    // A fatal message is still shown, with no key to wait for.
    EXPECT_EQ(os_printf("\r\nnote"), kResultHangup);
    EXPECT_EQ(fake.lines, (std::vector<std::string>{"\r\nnote"}));
}

int g_ticks = 0;

TEST_F(SessionEndTest, OnALineTheWaitEndsAndTheIdleHookStops)
{
    SetCOM(kPortCom1, kDivisor9600);
    g_ticks = 0;
    KorvelOnIdle(100, [] { ++g_ticks; });
    // Hung up during the third wait of the line: nothing more arrives.
    int waits = 0;
    fake.on_line_wait = [&] {
        if (++waits == 3)
            fake.ended = true;
    };

    EXPECT_EQ(RxChar(), kKeyHangup);
    const int ticks = g_ticks;
    EXPECT_EQ(RxCharWithin(5000), kKeyHangup);
    EXPECT_EQ(g_ticks, ticks);
    KorvelOnIdle(0, nullptr);
    SetCOM(kPortConsole, kDivisor9600);
}

TEST_F(SessionEndTest, AKeyWhoseRestNeverComesOnALine)
{
    SetCOM(kPortCom1, kDivisor9600);
    // ESC [ and then the line hangs up: no wait without end for the third byte.
    fake.ReceiveNow("\x1B[");
    fake.on_line_wait = [&] { fake.ended = true; };
    EXPECT_EQ(RxChar(), kKeyHangup);
    SetCOM(kPortConsole, kDivisor9600);
}

}  // namespace
