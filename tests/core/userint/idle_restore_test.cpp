// An idle hook that draws elsewhere while a line input or a menu waits: the
// echo goes on where and how it would without the hook, and the menu's
// cursor stays parked. Screens are compared on a real terminal emulator.
#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "library_state.h"
#include "terminal.h"
#include "ui_fixture.h"

namespace {

constexpr int kFieldRow = 5;  // 0-based; GoToXY(11, 6) puts the echo at its col 10
constexpr int kFieldCol = 10;
constexpr uint8_t kFieldAttr = 0x1E;  // bold, yellow on blue
constexpr int kClockCol = 70;
constexpr uint8_t kClockAttr = 0xC7;  // reverse, not bold

enum class Hook { kClock, kClockThenGoToXY, kClockElsewhereThenNewline, kNothingSent };

Screen* g_desk = nullptr;
Hook g_hook = Hook::kClock;
int g_ticks = 0;

void Tick()
{
    ++g_ticks;
    if (g_hook == Hook::kNothingSent)
        return;
    std::string text = "tick " + std::to_string(g_ticks);
    text.resize(kScreenCols - kClockCol, ' ');
    for (size_t i = 0; i < text.size(); ++i)
        g_desk[kClockCol + i] = static_cast<Cell>(kClockAttr << 8 | static_cast<uint8_t>(text[i]));
    TxRect(g_desk, kClockCol, 0, kScreenCols - 1, 0);
    if (g_hook == Hook::kClockThenGoToXY) {
        GoToXY(CursorX, CursorY);  // the field's start, not where the echo is
    } else if (g_hook == Hook::kClockElsewhereThenNewline) {
        GoToXY(1, 20);
        TxString("\x1B[m\x1B[5m!\r\n");
    }
}

struct LineCase {
    const char* name;
    bool password;
    uint8_t colour;
    Hook hook;
};

struct LineRun {
    std::string sent;
    std::string text;
    int count = 0;
};

// A field drawn in its own attribute, the cursor placed at its start, and
// keys typed between the hook's runs (every 100 ms): "ab", Backspace, "cd".
LineRun TypeIntoField(const LineCase& c, bool with_hook)
{
    fake::FakePlatform plat;
    support::ResetLibrary();
    Colormode = c.colour;
    SetCOM(0, 12);
    g_desk = CreateScreen(static_cast<Cell>(0x17 << 8 | ' '));
    SetActiveScreen(g_desk);
    TxClrscr(0x17);
    TxScreen(g_desk, 1);
    for (int col = kFieldCol; col < kFieldCol + 20; ++col)
        g_desk[kFieldRow * kScreenCols + col] = static_cast<Cell>(kFieldAttr << 8 | ' ');
    TxRect(g_desk, kFieldCol, kFieldRow, kFieldCol + 19, kFieldRow);
    GoToXY(kFieldCol + 1, kFieldRow + 1);
    uint64_t at = 50'000;
    for (uint8_t b : std::string("ab\bcd\r")) {
        plat.Receive(b, at);
        at += 100'000;
    }
    g_hook = c.hook;
    g_ticks = 0;
    if (with_hook)
        KorvelOnIdle(100, Tick);
    char line[24] = {21};
    char* text = c.password ? RxPassword(line) : RxString(line);
    LineRun run{plat.transmitted, text, line[1]};
    KorvelOnIdle(0, nullptr);
    SetActiveScreen(nullptr);
    mFreeAll();
    return run;
}

class IdleLineInputTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(IdleLineInputTest, TheEchoAndBackspaceStayInTheFieldInItsLook)
{
    const LineCase& c = GetParam();
    const LineRun plain = TypeIntoField(c, false);
    const LineRun hooked = TypeIntoField(c, true);
    EXPECT_EQ(g_ticks, 5) << "the hook ran between every two keys";
    EXPECT_EQ(hooked.text, "acd");
    EXPECT_EQ(hooked.count, 3);
    EXPECT_EQ(hooked.text, plain.text);

    e2e::Terminal want, got;
    want.Feed(plain.sent);
    got.Feed(hooked.sent);
    EXPECT_EQ(got.Text(kFieldRow, kFieldCol, 4), c.password ? "*** " : "acd ");
    EXPECT_EQ(got.Text(0, kClockCol, 6), "tick 5");
    for (int r = 0; r < e2e::kTermRows; ++r)
        for (int col = 0; col < e2e::kTermCols; ++col) {
            if (r == 0 && col >= kClockCol)
                continue;
            if (c.hook == Hook::kClockElsewhereThenNewline && r == 19 && col == 0)
                continue;
            EXPECT_EQ(got.At(r, col), want.At(r, col))
                << "row " << r << " col " << col << ": " << e2e::Describe(got.At(r, col)) << " instead of "
                << e2e::Describe(want.At(r, col));
        }
    EXPECT_EQ(got.CursorRow(), want.CursorRow());
    EXPECT_EQ(got.CursorCol(), want.CursorCol());
    EXPECT_EQ(got.CursorRow(), kFieldRow);
    EXPECT_EQ(got.CursorCol(), kFieldCol + 3);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IdleLineInputTest,
    ::testing::Values(LineCase{"string_colour", false, 1, Hook::kClock},
                      LineCase{"string_mono", false, 0, Hook::kClock},
                      LineCase{"string_hook_goes_to_the_field_start", false, 1, Hook::kClockThenGoToXY},
                      LineCase{"string_hook_ends_elsewhere", false, 1, Hook::kClockElsewhereThenNewline},
                      LineCase{"password_colour", true, 1, Hook::kClock},
                      LineCase{"password_mono", true, 0, Hook::kClockThenGoToXY}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IdleNothingSentTest, AHookThatSendsNothingChangesNoByte)
{
    for (bool password : {false, true}) {
        const LineCase c{"", password, 1, Hook::kNothingSent};
        const LineRun plain = TypeIntoField(c, false);
        const LineRun hooked = TypeIntoField(c, true);
        EXPECT_EQ(g_ticks, 5);
        EXPECT_EQ(hooked.sent, plain.sent);
    }
}

// A hook that draws and puts the cursor and the pen back itself (the menu
// parks the cursor; the clock's cells end in the pen of the menu's last
// cell) is sent as it is, nothing added.
TEST(IdleNothingSentTest, AHookThatPutsEverythingBackItselfGetsNothingAdded)
{
    g_hook = Hook::kClock;
    {
        fake::FakePlatform plat;
        support::ResetLibrary();
        Colormode = 1;
        g_desk = CreateScreen(static_cast<Cell>(kClockAttr << 8 | ' '));
        TxScreen(g_desk, 1);  // the pen is the clock's, the cursor at GoToXY(0, 0)'s
        GoToXY(1, 24);
        const std::string before = plat.console;
        g_ticks = 0;
        Tick();
        GoToXY(1, 24);
        const std::string one_tick = plat.console.substr(before.size());
        plat.console.clear();
        plat.keys_from_us = 150'000;
        plat.Key('k');
        KorvelOnIdle(100, [] {
            Tick();
            GoToXY(1, 24);
        });
        g_ticks = 0;
        EXPECT_EQ(RxChar(), 'k');
        EXPECT_EQ(g_ticks, 1);
        EXPECT_EQ(plat.console, one_tick);
        KorvelOnIdle(0, nullptr);
        mFreeAll();
    }
}

class IdleMenuTest : public UiTest {};

int16_t Leave() { return -1; }
MenuItem g_items[] = {{" Open ", 1, Leave}, {" Save ", 1, Leave}, {" Quit ", 1, Leave}};
Menu g_menu{10, 4, "", 3, g_items, nullptr, 0x47, 2, nullptr};

TEST_F(IdleMenuTest, TheCursorIsParkedAtEveryKey)
{
    {
        g_desk = screen;
        g_hook = Hook::kClock;
        g_ticks = 0;
        fake.console.clear();
        e2e::Terminal term;
        size_t fed = 0;
        int reads = 0;
        fake.keys_from_us = fake.now_us + 250'000;
        fake.on_getch = [&] {
            term.Feed(std::string_view(fake.console).substr(fed));
            fed = fake.console.size();
            ++reads;
            EXPECT_EQ(term.CursorRow(), 23) << "key read " << reads;
            EXPECT_EQ(term.CursorCol(), 0) << "key read " << reads;
            fake.keys_from_us = fake.now_us + 250'000;
        };
        Press({kKeyDown, kKeyDown, kKeyUp, kKeyEnter});
        KorvelOnIdle(100, Tick);
        EXPECT_EQ(MenuOpen(&g_menu), -1);
        KorvelOnIdle(0, nullptr);
        fake.on_getch = nullptr;
        EXPECT_EQ(gUserChoice, 1);
        EXPECT_GE(g_ticks, 8) << "two runs before every key";
        EXPECT_EQ(term.Text(0, kClockCol, 6).substr(0, 5), "tick ");
        EXPECT_EQ(term.At(0, kClockCol).reverse, true);
    }
}

}  // namespace
