// A session on a line as its user meets it over time: a telnet client's
// window made too small and big again while the program waits for a key, and
// a line that nobody uses for its idle limit.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fake_platform.h"
#include "korvel/rxtx.h"
#include "platform_fixture.h"
#include "vterm_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

const std::string kGreeting =
    "\xFF\xFB\x01" "\xFF\xFB\x03" "\xFF\xFD\x03" "\xFF\xFB\x00" "\xFF\xFD\x00" "\xFF\xFD\x1F" "\xFF\xFD\x18"s;
const std::string kAcks = "\xFF\xFD\x01" "\xFF\xFD\x03" "\xFF\xFB\x03" "\xFF\xFD\x00" "\xFF\xFB\x00" "\xFF\xFB\x1F"s;

std::string Naws(int cols, int rows)
{
    std::string s = "\xFF\xFA\x1F"s;
    for (int v : {cols, rows}) {
        s += static_cast<char>(v >> 8);
        s += static_cast<char>(v & 0xFF);
    }
    return s + "\xFF\xF0"s;
}

using Screen = test::VtermScreen;

// COM1 on one end of a connection (telnet or stdio, as a supervisor hands it
// over) or on a pty (a device line); the test is the far end.
class Session : public ::testing::Test {
protected:
    // A write to a connection the program has closed fails, not kills the test.
    void SetUp() override { old_pipe_ = signal(SIGPIPE, SIG_IGN); }
    void TearDown() override
    {
        signal(SIGPIPE, old_pipe_);
        plat::Install(nullptr);
        platform.reset();
        for (int fd : {sv_[0], sv_[1], master_})
            if (fd >= 0)
                close(fd);
    }

    // Sets up the line of this kind ("telnet", "stdio" or "device").
    void Prepare(const std::string& kind)
    {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv_), 0);
        settings.console_in = settings.console_out = sv_[0];
        far_ = sv_[1];
        settings.lines[0].path = kind;
        if (kind != "device")
            return;
        std::string pts;
        master_ = OpenPtyMaster(&pts);
        ASSERT_GE(master_, 0);
        settings.lines[0].path = pts;
        far_ = master_;
    }

    void Make(const std::string& kind)
    {
        Prepare(kind);
        platform = std::make_unique<plat::LinuxPlatform>(settings);
        plat::Install(platform.get());
    }

    void Send(const std::string& bytes)
    {
        ASSERT_EQ(write(far_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    template <typename Until>
    std::string ReceiveUntil(Until until)
    {
        return ReadUntil(far_, until);
    }

    // What has arrived so far, without waiting.
    std::string Arrived()
    {
        std::string got;
        char buf[4096];
        pollfd p{far_, POLLIN, 0};
        while (poll(&p, 1, 0) == 1) {
            ssize_t n = read(far_, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }

    // The program as korvel runs it (installed with its exit handlers) on the
    // line, in a child process whose standard error the test keeps.
    void Start(const std::function<void()>& program)
    {
        int err[2];
        ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
        child_ = fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            alarm(30);  // a program that never ends fails the test rather than hanging it
            dup2(err[1], STDERR_FILENO);
            plat::Install(nullptr);
            plat::StartLinux(settings);
            program();
            _exit(99);
        }
        close(err[1]);
        err_ = err[0];
        // The far end sees the line close when the child closes it.
        close(sv_[0]);
        sv_[0] = -1;
    }

    bool Running() { return waitpid(child_, &status_, WNOHANG) == 0; }

    // The child's exit status (-1 unless it exited) and its standard error.
    std::pair<int, std::string> Finished()
    {
        if (Running())
            waitpid(child_, &status_, 0);
        std::string err = ReadUntil(err_, [](const std::string&) { return false; });
        close(err_);
        return {WIFEXITED(status_) ? WEXITSTATUS(status_) : -1, err};
    }

    plat::Settings settings = DefaultSettings();
    std::unique_ptr<plat::LinuxPlatform> platform;
    int far_ = -1;

private:
    int sv_[2] = {-1, -1};
    int master_ = -1;
    pid_t child_ = -1;
    int err_ = -1;
    int status_ = 0;
    sighandler_t old_pipe_ = SIG_DFL;
};

// A program that draws one line and then only waits for keys.
[[noreturn]] void KeysForever()
{
    SetCOM(0, 12);
    TxString("\x1B[2J\x1B[1;1HREADY");
    for (;;)
        RxChar();
}

const std::string kSmall = "the terminal is 60x20; it needs at least 80x24";

struct WindowCase {
    plat::Wire wire;
    bool window_first;  // the first report before any key, or a key first
    const char* name;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class TelnetWindow : public Session, public ::testing::WithParamInterface<WindowCase> {};

// The client's window goes below 80 x 24 while the program waits for a key;
// a key typed meanwhile acts on the screen, which only the notice shows; the
// window big again, the screen comes back at once, with the key's effect.
TEST_P(TelnetWindow, TooSmallHoldsTheScreenUnderTheNoticeAndBigAgainRepaintsItAtOnce)
{
    settings.lines[0].wire = GetParam().wire;
    Make("telnet");
    SetCOM(0, 12);
    Screen screen;
    // Feeds what arrives to the screen until the row shows the text.
    auto shows = [&](int row, const std::string& text) {
        return [&screen, row, text, fed = size_t{0}](const std::string& got) mutable {
            screen.Feed(got.substr(fed));
            fed = got.size();
            return screen.Row(row) == text;
        };
    };
    std::atomic<bool> key_done{false};
    std::thread client([&] {
        std::string first = ReceiveUntil([](const std::string& g) { return g.size() >= kGreeting.size(); });
        EXPECT_EQ(fake::Escaped(first.substr(0, kGreeting.size())), fake::Escaped(kGreeting));
        screen.Feed(first.substr(std::min(first.size(), kGreeting.size())));
        Send(kAcks);
        if (GetParam().window_first)
            Send(Naws(80, 24));
        else
            Send("k");
        ReceiveUntil(shows(0, "HELLO"));
        EXPECT_EQ(screen.Row(0), "HELLO");

        Send(Naws(60, 20));
        ReceiveUntil(shows(0, kSmall));
        EXPECT_EQ(screen.Row(0), kSmall) << "the notice, with no key";
        Send("a");
        while (!key_done)
            std::this_thread::sleep_for(1ms);
        // The program now waits for the next key, having drawn the key's
        // effect: nothing of it may show while the window is too small.
        std::this_thread::sleep_for(300ms);
        screen.Feed(Arrived());
        EXPECT_EQ(screen.Row(0), kSmall);
        EXPECT_EQ(screen.Row(1), "");

        Send(Naws(80, 24));
        ReceiveUntil(shows(1, "key a"));
        EXPECT_EQ(screen.Row(0), "HELLO") << "repainted with no key";
        EXPECT_EQ(screen.Row(1), "key a");
        Send("q");
    });
    if (!GetParam().window_first) {
        EXPECT_EQ(RxChar(), 'k');
    }
    TxString("\x1B[2J\x1B[1;1HHELLO");
    EXPECT_EQ(RxChar(), 'a');
    TxString("\x1B[2;1Hkey a");
    key_done = true;
    EXPECT_EQ(RxChar(), 'q');
    client.join();
}

INSTANTIATE_TEST_SUITE_P(Lines, TelnetWindow,
                         ::testing::Values(WindowCase{plat::Wire::kPass, true, "PassWindowFirst"},
                                           WindowCase{plat::Wire::kLean, true, "LeanWindowFirst"},
                                           WindowCase{plat::Wire::kPass, false, "PassKeyFirst"},
                                           WindowCase{plat::Wire::kLean, false, "LeanKeyFirst"}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

// Only the window the session starts in ends it: its first report, before
// any key. The notice is the last thing on the line, and standard error has it.
TEST_F(Session, AWindowTooSmallAtStartEndsTheSessionWithStatus1)
{
    Prepare("telnet");
    Start(KeysForever);
    ReceiveUntil([](const std::string& g) { return g.size() >= kGreeting.size(); });
    Send(kAcks + Naws(60, 20));
    std::string got = ReceiveUntil([](const std::string&) { return false; });
    EXPECT_TRUE(got.ends_with("\x1B[m\r\nplatform_tests: " + kSmall + "\r\n")) << fake::Escaped(got);
    auto [status, err] = Finished();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "platform_tests: " + kSmall + "\n");
}

class IdleLine : public Session, public ::testing::WithParamInterface<const char*> {};

// Whatever the line, nobody typing for the limit ends the session as a client
// that leaves does: the notice on the line, status 0, nothing on standard
// error, the line's terminal put back.
TEST_P(IdleLine, SendsTheNoticeAndEndsTheSessionWithStatus0)
{
    settings.lines[0].idle_s = 1;
    Prepare(GetParam());
    termios before{};
    const bool device = std::string(GetParam()) == "device";
    if (device) {
        ASSERT_EQ(tcgetattr(far_, &before), 0);
    }
    Start(KeysForever);
    if (std::string(GetParam()) == "telnet")
        Send(kAcks + Naws(80, 24));
    const std::string notice = "\x1B[m\r\nplatform_tests: COM1 idle for 1 s; session closed\r\n";
    std::string got = ReceiveUntil([&](const std::string& g) { return g.ends_with(notice); });
    EXPECT_TRUE(got.ends_with(notice)) << fake::Escaped(got);
    EXPECT_NE(got.find("READY"), std::string::npos) << "the screen before the notice";
    got = ReceiveUntil([](const std::string&) { return false; });
    EXPECT_EQ(got, "") << "nothing after the notice";
    auto [status, err] = Finished();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
    if (device) {
        termios after{};
        ASSERT_EQ(tcgetattr(far_, &after), 0);
        EXPECT_TRUE(plat::SameLine(before, after)) << "the line's terminal not put back";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, IdleLine, ::testing::Values("telnet", "stdio", "device"));

// Keys keep a session alive; telnet commands and window reports, which a
// client may send by itself, do not.
TEST_F(Session, OnlyKeysHoldOffTheIdleLimit)
{
    settings.lines[0].idle_s = 1;
    Prepare("telnet");
    Start(KeysForever);
    Send(kAcks + Naws(80, 24));
    std::string got;
    for (int i = 0; i < 8; ++i) {
        std::this_thread::sleep_for(300ms);
        Send("x");
        got += Arrived();
    }
    EXPECT_EQ(got.find("idle"), std::string::npos) << "ended while keys came every 300 ms";
    EXPECT_TRUE(Running());
    for (int i = 0; i < 20 && Running(); ++i) {
        std::this_thread::sleep_for(300ms);
        // NOP, AYT, and a window of a new size each time; the program may
        // have ended meanwhile.
        const std::string commands = "\xFF\xF1\xFF\xF6"s + Naws(80 + i % 2, 24);
        if (write(far_, commands.data(), commands.size()) < 0)
            break;
        got += Arrived();
    }
    got += ReceiveUntil([](const std::string&) { return false; });
    EXPECT_TRUE(got.ends_with("platform_tests: COM1 idle for 1 s; session closed\r\n")) << fake::Escaped(got);
    auto [status, err] = Finished();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
}

const std::string kWillTerminalType = "\xFF\xFB\x18"s;
const std::string kWontTerminalType = "\xFF\xFC\x18"s;
const std::string kSendTerminalType = "\xFF\xFA\x18\x01\xFF\xF0"s;
std::string TerminalTypeIs(const std::string& name) { return "\xFF\xFA\x18\x00"s + name + "\xFF\xF0"s; }

// What a telnet client shows of what arrived: commands left out, up to the
// last whole one.
std::string TelnetData(const std::string& g)
{
    std::string out;
    for (size_t i = 0; i < g.size(); ++i) {
        if (g[i] != '\xFF') {
            out += g[i];
            continue;
        }
        if (i + 1 >= g.size())
            break;
        const uint8_t verb = static_cast<uint8_t>(g[i + 1]);
        if (verb == 0xFF) {
            out += g[++i];
        } else if (verb == 0xFA) {
            const size_t se = g.find("\xFF\xF0", i);
            if (se == std::string::npos)
                break;
            i = se + 1;
        } else {
            i += verb >= 0xFB ? 2 : 1;
        }
    }
    return out;
}

bool HasRep(const std::string& bytes)
{
    for (size_t i = bytes.find("\x1B["); i != std::string::npos; i = bytes.find("\x1B[", i + 1)) {
        size_t j = i + 2;
        while (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9')
            ++j;
        if (j > i + 2 && j < bytes.size() && bytes[j] == 'b')
            return true;
    }
    return false;
}

struct TypeCase {
    const char* name;
    const char* caps;     // the line's setting: "auto", "none" or "rep,ech"
    const char* answer;   // the client's name; null: it refuses to tell
    bool rep_after;       // REP allowed once the answer is in
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class TelnetTerminalType : public Session, public ::testing::WithParamInterface<TypeCase> {};

// The screen the program draws first, before the client's answer can be in,
// and the one it draws after a key that follows the answer: rows of one
// character, which REP would shorten.
std::string Runs(char c)
{
    std::string s = "\x1B[2J";
    for (int r = 1; r <= 3; ++r)
        s += "\x1B[" + std::to_string(r) + ";1H" + std::string(60, c);
    return s;
}
const std::string kRuns = std::string(60, '-') + "\n" + std::string(60, '-') + "\n" + std::string(60, '-') + "\n";

// On a lean telnet line left to "auto" the client's terminal type decides,
// once it is in: until then, and for a name not known, refused or garbled,
// only the baseline goes out; a declared setting is never overridden.
TEST_P(TelnetTerminalType, DecidesWhatTheLeanWireSendsOnceTheClientNamesIt)
{
    const TypeCase& c = GetParam();
    settings.lines[0].wire = plat::Wire::kLean;
    const std::string caps = c.caps;
    settings.lines[0].caps_auto = caps == "auto";
    settings.lines[0].caps = caps == "rep,ech" ? plat::TermCaps{true, true} : plat::TermCaps{};
    Make("telnet");
    SetCOM(0, 12);
    std::thread client([&] {
        std::string got = ReceiveUntil([](const std::string& g) { return g.size() >= kGreeting.size(); });
        EXPECT_EQ(fake::Escaped(got.substr(0, kGreeting.size())), fake::Escaped(kGreeting));
        Send(kAcks + (c.answer != nullptr ? kWillTerminalType : kWontTerminalType) + Naws(80, 24));
        Screen screen;
        size_t fed = 0;
        // What arrived with the greeting counts too.
        auto shows = [&](const std::string& text, bool asked, const std::string& before) {
            return [&, text, asked, before](const std::string& g) {
                const std::string shown = TelnetData(before + g);
                screen.Feed(shown.substr(fed));
                fed = shown.size();
                return screen.Text() == text && (!asked || (before + g).find(kSendTerminalType) != std::string::npos);
            };
        };
        const std::string first = kRuns + std::string(21, '\n');
        got += ReceiveUntil(shows(first, c.answer != nullptr, got));
        EXPECT_EQ(screen.Text(), first);
        EXPECT_EQ(got.find(kSendTerminalType) != std::string::npos, c.answer != nullptr)
            << "asked exactly when the client agreed to tell: " << fake::Escaped(got);
        EXPECT_EQ(HasRep(got), caps == "rep,ech") << "the first screen, before the answer: " << fake::Escaped(got);

        if (c.answer != nullptr)
            Send(TerminalTypeIs(c.answer));
        Send("k");
        std::string second;
        fed = 0;
        const std::string want = std::string(60, '=') + "\n" + std::string(60, '=') + "\n" + std::string(60, '=') + "\n" +
                                 std::string(21, '\n');
        second = ReceiveUntil(shows(want, false, ""));
        EXPECT_EQ(screen.Text(), want);
        EXPECT_EQ(HasRep(second), c.rep_after) << "after the answer: " << fake::Escaped(second);
        Send("q");
    });
    TxString(Runs('-').c_str());
    EXPECT_EQ(RxChar(), 'k');
    TxString(Runs('=').c_str());
    EXPECT_EQ(RxChar(), 'q');
    client.join();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TelnetTerminalType,
    ::testing::Values(TypeCase{"Xterm", "auto", "XTERM-256COLOR", true},
                      TypeCase{"XtermLowerCase", "auto", "xterm", true},
                      TypeCase{"Screen", "auto", "SCREEN-256COLOR", false},
                      TypeCase{"Tmux", "auto", "TMUX-256COLOR", false},
                      TypeCase{"Refused", "auto", nullptr, false},
                      TypeCase{"Garbled", "auto", "XTERM\x1B[2J", false},
                      TypeCase{"Overlong", "auto", "XTERM-256COLOR-XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", false},
                      TypeCase{"DeclaredNone", "none", "XTERM-256COLOR", false},
                      TypeCase{"DeclaredRepEch", "rep,ech", "SCREEN", true}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return info.param.name; });

// A screen of 23 rows each full to the last column, and a mark on the last.
std::string FullRows(char mark)
{
    std::string s;
    for (int r = 0; r < 23; ++r) {
        std::string row;
        while (row.size() < 80)
            row += "row " + std::to_string(r) + " ";
        s += "\x1B[" + std::to_string(r + 1) + ";1H" + row.substr(0, 80);
    }
    return s + "\x1B[24;1H" + mark;
}

std::string FullRowsText(char mark)
{
    std::string s;
    for (int r = 0; r < 23; ++r) {
        std::string row;
        while (row.size() < 80)
            row += "row " + std::to_string(r) + " ";
        s += row.substr(0, 80) + "\n";
    }
    return s + mark + "\n";
}

// The width a telnet client reports decides whether a full row may end by
// wrapping: only at exactly 80 columns, and again at each new report. Each
// new width repaints the screen, and the program then sets a mark.
TEST_F(Session, ALeanTelnetLineWrapsFullRowsOnlyInAWindowOf80Columns)
{
    settings.lines[0].wire = plat::Wire::kLean;
    Make("telnet");
    SetCOM(0, 12);
    struct Step {
        int cols;  // the width reported before the mark; 0: the client does not know
        char mark;
        size_t bytes = 0;
    };
    std::vector<Step> steps = {{100, '1'}, {80, '2'}, {100, '3'}, {0, '4'}, {80, '5'}};
    std::thread client([&] {
        ReceiveUntil([](const std::string& g) { return g.size() >= kGreeting.size(); });
        Send(kAcks + kWontTerminalType);
        for (Step& step : steps) {
            // What a window of unknown width shows must hold in any, the
            // widest here included.
            Screen screen(step.cols == 0 ? 100 : step.cols);
            Send(Naws(step.cols, 24) + std::string(1, step.mark));
            const std::string want = FullRowsText(step.mark);
            std::string got = ReceiveUntil([&, fed = size_t{0}](const std::string& g) mutable {
                const std::string shown = TelnetData(g);
                screen.Feed(shown.substr(fed));
                fed = shown.size();
                return screen.Text() == want;
            });
            EXPECT_EQ(screen.Text(), want) << step.cols << " columns: " << fake::Escaped(got);
            step.bytes = got.size();
        }
        Send("q");
    });
    for (const Step& step : steps) {
        EXPECT_EQ(RxChar(), step.mark);
        TxString(FullRows(step.mark).c_str());
    }
    EXPECT_EQ(RxChar(), 'q');
    client.join();
    // The first screen is a paint; every later one a repaint and the mark.
    EXPECT_LT(steps[1].bytes + 22, steps[2].bytes) << "80 columns: each full row but the last ends by wrapping";
    EXPECT_EQ(steps[4].bytes, steps[1].bytes) << "80 columns again";
    EXPECT_EQ(steps[3].bytes, steps[2].bytes) << "a width not known: no wrap";
}

// A last message to a far end that takes nothing: the program gives up on it
// rather than waiting for good.
TEST(LimitedWrite, GivesUpOnAFarEndThatTakesNothing)
{
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sv), 0);
    plat::FdWriter w(sv[0]);
    int failed = 0;
    w.SetFailHandler([](void* ctx, int err) { *static_cast<int*>(ctx) = err; }, &failed);
    w.LimitWait(200);
    std::string big(4 << 20, 'x');
    w.Put(big.data(), big.size());
    w.Flush();
    EXPECT_EQ(failed, ETIMEDOUT);
    close(sv[0]);
    close(sv[1]);
}

}  // namespace
