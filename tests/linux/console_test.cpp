#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <vterm.h>

#include "fake_platform.h"
#include "platform_fixture.h"
#include "korvel/rxtx.h"
#include "line_speed.h"
#include "term_output.h"
#include "tty_restore.h"
#include "korvel/userint.h"

namespace {

using Console = ConsolePipes;

TEST_F(Console, Utf8TerminalGetsUnicodeCharactersAndTheEscapeSequencesUnchanged)
{
    plat::LinuxPlatform& p = Make("utf8");
    SetCOM(4, 12);
    TxString("\x1B[1;1H" "\x1B[m\x1B[34m\x1B[47m" "\xB0\xB3" "\x1B[2J" "\r\n" "\x07");
    p.FlushAll();
    EXPECT_EQ(fake::Escaped(Shown()), fake::Escaped("\x1B[1;1H" "\x1B[m\x1B[34m\x1B[47m"
                                                     "\xE2\x96\x91" "\xE2\x94\x82"
                                                     "\x1B[2J" "\r\n" "\x07"));
}

TEST_F(Console, Cp437TerminalGetsTheBytesAsTheLibrarySentThem)
{
    plat::LinuxPlatform& p = Make("cp437");
    SetCOM(4, 12);
    const std::string sent = "\x1B[1;1H" "\x1B[m\x1B[34m\x1B[47m" "\xB0\xB3\xC9\xCD\xBB" "\n" "\r";
    TxString(sent.c_str());
    p.FlushAll();
    EXPECT_EQ(fake::Escaped(Shown()), fake::Escaped(sent));
}

TEST_F(Console, LeanModeSendsTheBellOfAFatalMessage)
{
    settings.wire = plat::Wire::kLean;
    plat::LinuxPlatform& p = Make("cp437");
    SetCOM(4, 12);
    TxString("\x1B[m\x1B[2J\x1B[1;1H");
    Type("x");
    EXPECT_EQ(os_printf("\r\nMalloc Table Full!\a"), 'x');
    p.FlushAll();
    std::string shown = Shown();
    EXPECT_NE(shown.find("Malloc Table Full!"), std::string::npos) << fake::Escaped(shown);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\a'), 1) << fake::Escaped(shown);
}

TEST_F(Console, WholeScreenRepaintIsGatheredAndWrittenOnceTheProgramWaitsForAKey)
{
    packets = true;
    Make("utf8");
    SetCOM(4, 12);
    mMallocInit();
    Screen* desktop = CreateScreen(static_cast<Cell>(0x74 << 8 | 0xB0));
    ASSERT_NE(desktop, nullptr);
    TxClrscr(0x74);
    TxScreen(desktop, 1);
    EXPECT_EQ(Writes().size(), 0u);

    Type("q");
    EXPECT_EQ(RxChar(), 'q');
    const std::vector<std::string> writes = Writes();
    std::string shown;
    for (const std::string& w : writes)
        shown += w;
    EXPECT_LE(writes.size(), 2u);
    // 24 rows of 80 light shades, three bytes each in UTF-8.
    EXPECT_GT(shown.size(), 24u * 80u * 3u);
    EXPECT_NE(shown.find("\x1B[1;1H"), std::string::npos);
    EXPECT_NE(shown.find("\x1B[24;1H"), std::string::npos);
    mFreeAll();
}

TEST_F(Console, OutputIsWrittenBeforeADelayAndWhenTheBatchIsFull)
{
    packets = true;
    plat::LinuxPlatform& p = Make("cp437");
    SetCOM(4, 12);
    TxChar('x');
    p.Delay(0);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"x"}));

    for (int i = 0; i < 20000; ++i)
        TxChar('y');
    EXPECT_EQ(Writes(), (std::vector<std::string>{std::string(16384, 'y')}));
    p.FlushAll();
    EXPECT_EQ(Writes(), (std::vector<std::string>{std::string(20000 - 16384, 'y')}));
}

TEST_F(Console, KeysTypedAsATerminalSendsThemArriveAsKeyCodes)
{
    settings.escdelay_ms = 1;
    Make();
    SetCOM(4, 12);
    Type("a" "\x1B[A" "\x1B[B" "\x1BOC" "\x1B[D" "\x1B[6~" "\x1BOP" "\x1B[24~" "\x1B[200~" "\r");
    std::vector<KeyCode> got;
    for (int i = 0; i < 9; ++i)
        got.push_back(RxChar());
    EXPECT_EQ(got, (std::vector<KeyCode>{'a', 0x5B41, 0x5B42, 0x5B43, 0x5B44, 0x5B51, 0x5B3B, 0x5B86, 13}));
    Type("\x1B");
    EXPECT_EQ(RxChar(), 27);  // a lone Escape, once its delay has passed
}

// Cells whose character is a byte below 0x20 (a window with triangles, a
// heart, a face, and tab, SO and SI as text, as TxRect sends them): a UTF-8
// terminal shows the glyphs a PC has for them, an ASCII one their likeness,
// in pass and in lean mode, and the frame after them stays in its column and
// in its line drawing. A code page 437 terminal
// gets the library's bytes as they are: each such cell, then a position.
TEST_F(Console, LowBytesDrawnInAWindowShowAsTheirGlyphs)
{
    struct Case {
        const char* charset;
        plat::Wire wire;
        std::u32string row;
    };
    const std::u32string frame = U"┌──────────────────┐";
    const Case cases[] = {
        {"utf8", plat::Wire::kPass, U"│ ▲▼♥☺○♫☼ up       │"},
        {"utf8", plat::Wire::kLean, U"│ ▲▼♥☺○♫☼ up       │"},
        {"ascii", plat::Wire::kPass, U"│ ^vvooD* up       │"},
        {"ascii", plat::Wire::kLean, U"│ ^vvooD* up       │"},
        {"cp437", plat::Wire::kPass, U""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + (c.wire == plat::Wire::kLean ? " lean" : " pass"));
        TearDown();
        settings.wire = c.wire;
        plat::LinuxPlatform& p = Make(c.charset);
        SetCOM(4, 12);
        mMallocInit();
        Screen* desktop = CreateScreen(static_cast<Cell>(0x07 << 8 | ' '));
        ASSERT_NE(desktop, nullptr);
        TxClrscr(0x07);
        TxScreen(desktop, 1);
        Window* w = WinOpen(desktop, 10, 5, 29, 7);
        ASSERT_NE(w, nullptr);
        WinClear(w, "", ' ', 0x07, 1);
        WinPairXY(w, 2, 1, 0x07, "\x1E\x1F\x03\x01\t\x0E\x0F up");
        WinTx(w);
        p.FlushAll();
        const std::string sent = Shown();
        WinFastClose(w);
        mFreeAll();
        if (c.row.empty()) {
            const std::string cells = "\xB3 \x1E\x1B[7;14H\x1F\x1B[7;15H\x03\x1B[7;16H\x01\x1B[7;17H"
                                      "\t\x1B[7;18H\x0E\x1B[7;19H\x0F\x1B[7;20H up";
            EXPECT_NE(sent.find(cells), std::string::npos)
                << fake::Escaped(sent);
            continue;
        }
        VTerm* vt = vterm_new(24, 80);
        vterm_set_utf8(vt, 1);
        VTermScreen* screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
        vterm_input_write(vt, sent.data(), sent.size());
        auto row = [&](int r) {
            std::u32string s;
            for (int col = 10; col < 30; ++col) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen, VTermPos{r, col}, &cell);
                s += cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
            }
            return s;
        };
        EXPECT_TRUE(row(5) == frame) << fake::Escaped(sent);
        EXPECT_TRUE(row(6) == c.row) << fake::Escaped(sent);
        EXPECT_TRUE(row(7) == U"└──────────────────┘") << fake::Escaped(sent);
        vterm_free(vt);
    }
}

struct DialogueCase {
    std::string typed;
    std::vector<std::optional<int16_t>> answers;  // nullopt: no number converted
    int next_key;                                   // -1: none checked
};

TEST_F(Console, DialogueAnswersAndKeysComeFromOneStreamWithNothingLost)
{
    const std::vector<DialogueCase> cases = {
        {"1\n\x1B[B", {1}, 0x5B42},
        {"\n\n   2\n" "q", {2}, 'q'},
        {"+7\n" "q", {7}, 'q'},
        {"-12x and more\n" "q", {-12}, 'q'},
        {"2 1\n" "q", {2, 1}, 'q'},
        {"2\n1\n" "q", {2, 1}, 'q'},
        {"70000\n" "q", {32767}, 'q'},
        {"65537\n" "q", {32767}, 'q'},
        {"-65535\n" "q", {-32768}, 'q'},
        {"abc\n" "q", {std::nullopt}, 'q'},
        {"-\n" "q", {std::nullopt}, 'q'},
        {"1\r" "q", {1}, 'q'},
        {"1\r\n" "q", {1}, 'q'},
        {std::string("1\r\0q", 4), {1}, 'q'},
        {"1" "\x1B[A", {1}, 0x5B41},
    };
    for (const DialogueCase& c : cases) {
        TearDown();
        plat::LinuxPlatform& p = Make();
        SetCOM(4, 12);
        Type(c.typed);
        for (const auto& want : c.answers) {
            int16_t answer = 0;
            bool ok = p.ReadInt(&answer);
            EXPECT_EQ(ok, want.has_value()) << fake::Escaped(c.typed);
            if (want.has_value())
                EXPECT_EQ(answer, *want) << fake::Escaped(c.typed);
            else
                EXPECT_EQ(answer, 0) << fake::Escaped(c.typed);
        }
        EXPECT_EQ(RxChar(), c.next_key) << fake::Escaped(c.typed);
    }
}

TEST_F(Console, DialogueReadAtTheEndOfInputConvertsNothing)
{
    plat::LinuxPlatform& p = Make();
    EndInput();
    int16_t answer = 5;
    EXPECT_FALSE(p.ReadInt(&answer));
    EXPECT_EQ(answer, 5);
}

// The program ends as it chooses: as korvel does, with status 1, or on its
// own, and the failure's line is still written when it did not take it.
TEST_F(Console, KeyboardInputEndingEndsTheSessionAsAFailure)
{
    for (bool asks : {true, false}) {
        EXPECT_EXIT(
            {
                Make();
                SetCOM(4, 12);
                Type("a");
                EndInput();
                if (RxChar() != 'a' || RxChar() != kKeyHangup || RxChar() != kKeyHangup)
                    std::exit(98);
                if (asks)
                    EndAsKorvelDoes();
                std::exit(5);
            },
            ::testing::ExitedWithCode(asks ? 1 : 5), "^platform_tests: keyboard input ended\n$");
    }
}

TEST_F(Console, PendingEscapeIsDeliveredBeforeTheInputEnds)
{
    Make();
    SetCOM(4, 12);
    Type("\x1B");
    EndInput();
    EXPECT_EQ(RxChar(), 27);
}

}  // namespace

namespace {

// The keyboard is a terminal here: the slave side of a pty, the test typing
// on the master side.
TEST(ConsoleTerminal, RawModeAfterTheDialogueAndBackExactlyAsItWas)
{
    std::string pts;
    int master = OpenPtyMaster(&pts);
    ASSERT_GE(master, 0);
    int tty = open(pts.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(tty, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(tty, &before), 0);
    ASSERT_NE(before.c_lflag & ICANON, 0u);

    {
        plat::Settings settings = DefaultSettings();
        settings.console_in = tty;
        settings.console_out = tty;
        plat::LinuxPlatform p(settings);
        plat::Install(&p);
        SetCOM(4, 12);
        // The dialogue still reads a line the normal way.
        ASSERT_EQ(write(master, "1\n", 2), 2);
        int16_t answer = 0;
        ASSERT_TRUE(p.ReadInt(&answer));
        EXPECT_EQ(answer, 1);
        termios dialogue{};
        tcgetattr(tty, &dialogue);
        EXPECT_NE(dialogue.c_lflag & ICANON, 0u);

        // The first byte drawn turns raw mode on; from then on ^S, ^Q, ^Z,
        // Enter and ^\ arrive as bytes.
        TxString("\x1B[m");
        ASSERT_EQ(write(master, "\x13\x11\x1A\r\x1C", 5), 5);
        std::vector<KeyCode> got;
        for (int i = 0; i < 5; ++i)
            got.push_back(RxChar());
        EXPECT_EQ(got, (std::vector<KeyCode>{0x13, 0x11, 0x1A, 13, 0x1C}));
        termios raw{};
        tcgetattr(tty, &raw);
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT), 0u);
        EXPECT_EQ(raw.c_oflag & OPOST, 0u);
        EXPECT_EQ(raw.c_cc[VMIN], 1);
        plat::Install(nullptr);
    }
    // The platform gone, as a later start takes it down.
    termios after{};
    ASSERT_EQ(tcgetattr(tty, &after), 0);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    close(tty);
    close(master);
}

// What the terminal receives, to the end, from a child that uses it as its
// console and then exits normally.
std::string ChildOnTerminal(bool draws)
{
    std::string pts;
    int master = OpenPtyMaster(&pts);
    if (master < 0)
        return "no pty";
    int tty = open(pts.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(tty, STDIN_FILENO);
        dup2(tty, STDOUT_FILENO);
        plat::StartLinux(DefaultSettings());
        SetCOM(4, 12);
        if (draws)
            TxString("\x1B[1m\x1B[40m\x1B[37m\x1B[2J");  // as the final clear in colour mode leaves it
        std::exit(0);
    }
    close(tty);
    // The master reads EIO once the child, the last holder of the terminal,
    // is gone and all it wrote has been read.
    std::string got;
    char buf[256];
    pollfd pfd{master, POLLIN, 0};
    while (poll(&pfd, 1, 10000) > 0) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    int status = -1;
    waitpid(pid, &status, 0);
    close(master);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        got += "<child did not exit with 0>";
    return got;
}

TEST(ConsoleTerminal, NormalExitAfterDrawingLeavesPlainAttributesAndAQuietExitSendsNothing)
{
    EXPECT_EQ(fake::Escaped(ChildOnTerminal(true)),
              fake::Escaped("\x1B[1m\x1B[40m\x1B[37m\x1B[2J" "\x1B[m"));
    EXPECT_EQ(fake::Escaped(ChildOnTerminal(false)), "");
}

// Whatever the pty's master side has to read within `ms`.
std::string Drain(int master, int ms)
{
    std::string got;
    char buf[4096];
    pollfd pfd{master, POLLIN, 0};
    while (poll(&pfd, 1, ms) > 0) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

// A child that draws in colour with DEC line drawing (the ascii charset) and
// waits for a key is stopped as job control stops it, then ended as the
// shell's kill ends a stopped job (TERM, then CONT). Both times the terminal
// gets plain attributes and the ASCII set, and its settings as they were.
TEST(ConsoleTerminal, AStopAndATermWhileStoppedEachLeaveTheTerminalResetAndAsItWas)
{
    std::string pts;
    int master = OpenPtyMaster(&pts);
    ASSERT_GE(master, 0);
    int tty = open(pts.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(tty, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(tty, &before), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(tty, STDIN_FILENO);
        dup2(tty, STDOUT_FILENO);
        plat::Settings settings = DefaultSettings();
        settings.charset = plat::Charset::kAscii;
        plat::StartLinux(settings);
        SetCOM(4, 12);
        TxString("\x1B[1;1H\x1B[37;44m\xC9\xCD\xBB.");
        RxChar();
        std::_Exit(3);
    }
    auto same = [&](const termios& t) { return std::memcmp(&before, &t, sizeof t) == 0; };
    std::string drawn;
    for (int i = 0; i < 50 && drawn.find("lqk.") == std::string::npos; ++i)
        drawn += Drain(master, 100);
    EXPECT_EQ(fake::Escaped(drawn), fake::Escaped("\x1B[1;1H\x1B[37;44m\x1B(0lqk."));
    termios raw{};
    tcgetattr(tty, &raw);
    EXPECT_FALSE(same(raw)) << "raw mode while waiting for a key";

    kill(pid, SIGTSTP);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(fake::Escaped(Drain(master, 200)), fake::Escaped("\x1B[m\x1B(B")) << "at the stop";
    termios stopped{};
    tcgetattr(tty, &stopped);
    EXPECT_TRUE(same(stopped)) << "the settings given back while stopped";

    kill(pid, SIGTERM);
    kill(pid, SIGCONT);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(fake::Escaped(Drain(master, 200)), fake::Escaped("\x1B[m\x1B(B")) << "at the end by TERM";
    termios after{};
    tcgetattr(tty, &after);
    EXPECT_TRUE(same(after));
    close(tty);
    close(master);
}

// What the pty's master side has to read until `want` has come, for up to 5 s.
std::string DrainUntil(int master, const std::string& want)
{
    std::string got;
    for (int i = 0; i < 50 && got.find(want) == std::string::npos; ++i)
        got += Drain(master, 100);
    return got;
}

// A pty pair; the child uses the slave side, the test the master side.
struct Pty {
    int master = -1, tty = -1;
    termios before{};
    bool Open()
    {
        std::string pts;
        master = OpenPtyMaster(&pts);
        if (master < 0)
            return false;
        tty = open(pts.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        return tty >= 0 && tcgetattr(tty, &before) == 0;
    }
    // The slave side's settings are as they were at the start.
    bool AsBefore() const
    {
        termios now{};
        return tcgetattr(tty, &now) == 0 && std::memcmp(&before, &now, sizeof now) == 0;
    }
    ~Pty()
    {
        for (int fd : {tty, master})
            if (fd >= 0)
                close(fd);
    }
};

// A child starts on one terminal in code page 437, draws and reads a key,
// then starts again on another in UTF-8 (after a start with a bad setting,
// which changes nothing) and waits there until it is ended.
// The first terminal is put back at the second start, the second at the
// end, and the handlers installed by the first start still work.
TEST(ConsoleTerminal, ASecondStartPutsTheFirstTerminalBackAndRunsOnTheNewSettings)
{
    Pty a, b;
    ASSERT_TRUE(a.Open() && b.Open());
    pid_t pid = fork();
    if (pid == 0) {
        KorvelLinuxSettings s;
        KorvelLinuxDefaults(&s);
        s.console_in = s.console_out = a.tty;
        s.charset = KORVEL_CHARSET_CP437;
        if (KorvelLinuxStart(&s, nullptr, 0) != KORVEL_OK)
            std::_Exit(10);
        SetCOM(4, 12);
        TxString("\x1B[1m" "A\xB0");
        if (RxChar() != 'a')
            std::_Exit(11);
        s.escdelay_ms = -1;
        if (KorvelLinuxStart(&s, nullptr, 0) != KORVEL_ERR_SETTING)
            std::_Exit(14);
        s.escdelay_ms = 25;
        TxString("-");  // still on the first terminal, sent when it is taken down
        s.console_in = s.console_out = b.tty;
        s.charset = KORVEL_CHARSET_UTF8;
        if (KorvelLinuxStart(&s, nullptr, 0) != KORVEL_OK)
            std::_Exit(12);
        TxString("B\xB0");
        RxChar();
        std::_Exit(13);
    }
    EXPECT_EQ(fake::Escaped(DrainUntil(a.master, "A\xB0")), fake::Escaped("\x1B[1m" "A\xB0"));
    EXPECT_FALSE(a.AsBefore()) << "raw mode on the first terminal";
    ASSERT_EQ(write(a.master, "a", 1), 1);

    EXPECT_EQ(fake::Escaped(DrainUntil(b.master, "B\xE2\x96\x91")), fake::Escaped("B\xE2\x96\x91"))
        << "the second start's terminal and charset";
    EXPECT_EQ(fake::Escaped(Drain(a.master, 200)), fake::Escaped("-" "\x1B[m")) << "the first terminal, reset";
    EXPECT_TRUE(a.AsBefore()) << "the first terminal's settings as they were";
    EXPECT_FALSE(b.AsBefore()) << "raw mode on the second terminal";

    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(fake::Escaped(Drain(b.master, 200)), fake::Escaped("\x1B[m")) << "the second terminal at the end";
    EXPECT_TRUE(b.AsBefore()) << "the second terminal's settings as they were";
    EXPECT_EQ(fake::Escaped(Drain(a.master, 0)), "") << "nothing more on the first";
}

// How many of the process's descriptors are open on `path`.
int OpenOn(pid_t pid, const std::string& path)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    int n = 0;
    for (int fd = 0; fd < 1024; ++fd) {
        char target[256];
        const std::string link = dir + "/" + std::to_string(fd);
        ssize_t len = readlink(link.c_str(), target, sizeof target - 1);
        if (len > 0 && path == std::string(target, static_cast<size_t>(len)))
            ++n;
    }
    return n;
}

// COM1 on a pty, used, then a second start with the console only: the line
// is put back as it was found and closed.
TEST(ConsoleTerminal, ASecondStartPutsTheLinesBackAndClosesThem)
{
    Pty console, line;
    ASSERT_TRUE(console.Open() && line.Open());
    const std::string line_path = ptsname(line.master);
    pid_t pid = fork();
    if (pid == 0) {
        KorvelLinuxSettings s;
        KorvelLinuxDefaults(&s);
        s.console_in = s.console_out = console.tty;
        s.charset = KORVEL_CHARSET_CP437;
        s.line[0].path = line_path.c_str();
        if (KorvelLinuxStart(&s, nullptr, 0) != KORVEL_OK)
            std::_Exit(10);
        SetCOM(0, 12);
        TxString("L");
        if (RxChar() != 'l')
            std::_Exit(11);
        s.line[0].path = nullptr;
        if (KorvelLinuxStart(&s, nullptr, 0) != KORVEL_OK)
            std::_Exit(12);
        SetCOM(4, 12);
        TxString("C");
        RxChar();
        std::_Exit(13);
    }
    EXPECT_EQ(DrainUntil(line.master, "L"), "L");
    EXPECT_FALSE(line.AsBefore()) << "the line set for 9600 8N1, raw";
    EXPECT_EQ(OpenOn(pid, line_path), 2) << "the line opened, beside the descriptor the child inherited";
    ASSERT_EQ(write(line.master, "l", 1), 1);

    EXPECT_EQ(DrainUntil(console.master, "stop\r\nC"),
              "platform_tests: running on COM1 (" + line_path + ", 9600 8N1); ^C here to stop\r\nC");
    EXPECT_TRUE(line.AsBefore()) << "the line's settings as they were";
    EXPECT_EQ(OpenOn(pid, line_path), 1) << "the line closed";
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(console.AsBefore());
}

// A line at the speed its divisor gives, whether termios has a code for it
// (115200) or not (28800, 23040): the terminal holds that rate, the notice
// names it, and the line is put back as it was found at the end.
TEST(ConsoleTerminal, ALineRunsAtItsDivisorsSpeedAndTheNoticeNamesIt)
{
    struct Case {
        int16_t divisor;
        uint32_t baud;
    };
    for (const Case c : {Case{1, 115200}, Case{4, 28800}, Case{5, 23040}}) {
        SCOPED_TRACE(c.baud);
        Pty console, line;
        ASSERT_TRUE(console.Open() && line.Open());
        const std::string line_path = ptsname(line.master);
        pid_t pid = fork();
        if (pid == 0) {
            KorvelLinuxSettings s;
            KorvelLinuxDefaults(&s);
            s.console_in = s.console_out = console.tty;
            s.line[0].path = line_path.c_str();
            if (KorvelLinuxStart(&s, nullptr, 0) != KORVEL_OK)
                std::_Exit(10);
            SetCOM(0, c.divisor);
            TxString("L");
            RxChar();
            std::_Exit(11);
        }
        EXPECT_EQ(DrainUntil(line.master, "L"), "L");
        EXPECT_EQ(plat::LineSpeed(line.tty), c.baud);
        EXPECT_EQ(DrainUntil(console.master, "stop\r\n"), "platform_tests: running on COM1 (" + line_path + ", " +
                                                             std::to_string(c.baud) + " 8N1); ^C here to stop\r\n");
        kill(pid, SIGTERM);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        EXPECT_TRUE(line.AsBefore()) << "the line's settings as they were";
    }
}

// After a stop the terminal has plain attributes and the ASCII set, or what
// the shell left in between: the repaint in pass mode, and lean mode's next
// flush by itself, select the pen and the character set afresh.
TEST(TermOutput, AfterAStopThePenAndTheLineDrawingSetAreSelectedAfresh)
{
    for (const plat::Wire wire : {plat::Wire::kPass, plat::Wire::kLean})
        for (const std::string& meanwhile : {std::string("\x1B[m\x1B(B"), std::string("\x1B[31m\x1B(0")}) {
            SCOPED_TRACE(wire == plat::Wire::kLean ? "lean" : "pass");
            SCOPED_TRACE(fake::Escaped(meanwhile));
            int fds[2];
            ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
            std::string sent;
            {
                plat::FdWriter writer(fds[1]);
                plat::TermOutput out(&writer, plat::Charset::kAscii, wire);
                const std::string frame = "\x1B[m\x1B[2J\x1B[1;1H\x1B[37;44m\xC9\xCD\xBB";
                out.Put(frame.data(), frame.size());
                out.Flush();
                sent = Drain(fds[0], 0) + meanwhile;
                out.Resumed();
                if (wire == plat::Wire::kPass)
                    out.Repaint();
                const std::string more = "\x1B[2;1H\xBA" "ab";
                out.Put(more.data(), more.size());
                out.Flush();
                sent += Drain(fds[0], 0);
            }
            close(fds[0]);
            close(fds[1]);
            VTerm* vt = vterm_new(24, 80);
            vterm_set_utf8(vt, 1);
            VTermScreen* screen = vterm_obtain_screen(vt);
            vterm_screen_reset(screen, 1);
            vterm_input_write(vt, sent.data(), sent.size());
            const std::pair<int, int> cells[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
            const char32_t chars[] = {U'┌', U'─', U'┐', U'│', U'a', U'b'};
            for (size_t i = 0; i < std::size(cells); ++i) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen, VTermPos{cells[i].first, cells[i].second}, &cell);
                EXPECT_EQ(static_cast<char32_t>(cell.chars[0]), chars[i]) << i << ": " << fake::Escaped(sent);
                EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == 7) << i;
                EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == 4) << i;
            }
            vterm_free(vt);
        }
}

}  // namespace
