// The Linux platform as the library tells it what it does: timed waits for
// input on the console and on a line, a program that polls a line in a loop
// of its own, the escape wait, the whole-screen repaint in lean mode, and the
// failures it records where it meets them and ends the program with at its
// entry points.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "errors.h"
#include "fake_platform.h"
#include "korvel/rxtx.h"
#include "korvel/userint.h"
#include "platform_fixture.h"
#include "tty_restore.h"
#include "uart8250.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint16_t kLsr = static_cast<uint16_t>(kCom1Base) + static_cast<uint16_t>(kUartLsr);

// A pty at 80 x 24; the test is on its master side.
struct Pty {
    Pty()
    {
        master = OpenPtyMaster(&path);
        if (master < 0) {
            ADD_FAILURE() << "no pty";
            return;
        }
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 24;
        ioctl(master, TIOCSWINSZ, &ws);
    }
    ~Pty()
    {
        if (master >= 0)
            close(master);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    void Send(const std::string& bytes) const
    {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Sends bytes after a pause, from a thread of its own.
    std::thread SendLater(std::string bytes, milliseconds after) const
    {
        return std::thread([this, bytes, after] {
            std::this_thread::sleep_for(after);
            Send(bytes);
        });
    }
    // What has reached the far end within `ms` of quiet.
    std::string Drain(int ms = 300) const
    {
        std::string got;
        char buf[4096];
        pollfd p{master, POLLIN, 0};
        while (poll(&p, 1, ms) == 1) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }

    int master = -1;
    std::string path;
};

// The platform with its console on one pty and COM1 on another.
class OnPtys : public ::testing::Test {
protected:
    void TearDown() override
    {
        plat::Install(nullptr);
        platform.reset();
        if (console_fd_ >= 0) {
            plat::tty::Release(console_fd_);
            close(console_fd_);
        }
    }

    plat::LinuxPlatform& Make()
    {
        console_fd_ = open(console.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(console_fd_, 0);
        settings.console_in = settings.console_out = console_fd_;
        settings.lines[0].path = line.path;
        platform = std::make_unique<plat::LinuxPlatform>(settings);
        plat::Install(platform.get());
        return *platform;
    }

    plat::Settings settings = DefaultSettings();
    std::unique_ptr<plat::LinuxPlatform> platform;
    Pty console, line;

private:
    int console_fd_ = -1;
};

// How long the wait took, and what it returned.
std::pair<bool, milliseconds> Timed(const std::function<bool()>& wait)
{
    const auto start = Clock::now();
    bool got = wait();
    return {got, std::chrono::duration_cast<milliseconds>(Clock::now() - start)};
}

// --- Timed waits ------------------------------------------------------------

struct Port {
    const char* name;
    uint16_t port;
};

class TimedWait : public OnPtys, public ::testing::WithParamInterface<Port> {
protected:
    void SetUp() override
    {
        Make();
        SetCOM(GetParam().port == kPortConsole ? 4 : 0, 12);
    }
    bool Wait(int ms) { return plat::Current().WaitInput(GetParam().port, ms); }
    const Pty& FarEnd() const { return GetParam().port == kPortConsole ? console : line; }
    // The key the wait said was there.
    KeyCode Key() { return RxChar(); }
};

// Nothing typed: the wait ends when its time has passed, not before, and not
// much later.
TEST_P(TimedWait, ReturnsFalseOnceItsTimeHasPassedWithNothingTyped)
{
    for (int ms : {0, 30, 200}) {
        auto [got, took] = Timed([&] { return Wait(ms); });
        EXPECT_FALSE(got) << ms << " ms";
        EXPECT_GE(took, milliseconds(ms)) << ms << " ms";
        EXPECT_LT(took, milliseconds(ms + 1000)) << ms << " ms";
    }
}

// A key typed while the program waits ends the wait as it arrives, and is the
// next key.
TEST_P(TimedWait, ReturnsTrueWhenAKeyArrives)
{
    std::thread typist = FarEnd().SendLater("k", 50ms);
    auto [got, took] = Timed([&] { return Wait(10000); });
    typist.join();
    EXPECT_TRUE(got);
    EXPECT_LT(took, 5000ms) << "the wait did not end with the key";
    EXPECT_EQ(Key(), 'k');

    FarEnd().Send("\x1B[B");
    EXPECT_TRUE(Wait(5000));
    EXPECT_TRUE(Wait(0)) << "the key is still there until it is read";
    EXPECT_EQ(Key(), kKeyDown);
}

// A lone Escape is a key once its escape window has passed: a wait shorter
// than the window finds no key yet, one without a limit finds it.
TEST_P(TimedWait, ALoneEscapeIsThereOnceItsWindowHasPassed)
{
    FarEnd().Send("\x1B");
    EXPECT_FALSE(Wait(5)) << "the rest of a key may still come";
    auto [got, took] = Timed([&] { return Wait(-1); });
    EXPECT_TRUE(got);
    EXPECT_LT(took, 1000ms);
    EXPECT_EQ(Key(), 27);
}

INSTANTIATE_TEST_SUITE_P(Ports, TimedWait,
                         ::testing::Values(Port{"Console", kPortConsole}, Port{"Line", kCom1Base}),
                         [](const ::testing::TestParamInfo<Port>& info) { return info.param.name; });

// --- A program that polls the line itself -----------------------------------

// Status reads never sleep: a program that looks for a key in a loop of its
// own between other work goes on looking, what it sends meanwhile reaches the
// far end, and a byte that arrives is seen. The far end sends its byte only
// once the loop is through, or after 10 s: a read that slept would hold the
// loop until then.
TEST_F(OnPtys, AProgramPollingTheLineStatusInItsOwnLoopNeverSleeps)
{
    Make();
    SetCOM(0, 12);
    plat::Platform& p = plat::Current();
    std::atomic<bool> looped{false};
    std::thread far_end([&] {
        for (int i = 0; i < 1000 && !looped; ++i)
            std::this_thread::sleep_for(10ms);
        line.Send("k");
    });
    p.PortOut(kCom1Base, 'A');
    int seen = 0;
    for (int i = 0; i < 20000; ++i)
        seen += p.PortIn(kLsr) & kLsrDataReady;
    looped = true;
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(line.Drain(100), "A") << "what the program sent while it polled";

    uint8_t lsr = 0;
    for (auto end = Clock::now() + 5s; !(lsr & kLsrDataReady) && Clock::now() < end;)
        lsr = p.PortIn(kLsr);
    far_end.join();
    ASSERT_TRUE(lsr & kLsrDataReady) << "the byte that arrived was not seen";
    EXPECT_EQ(p.PortIn(kCom1Base), 'k');
}

// --- The escape wait ----------------------------------------------------------

// Only the wait the library names as its escape wait lasts up to the line's
// window and ends with a byte; any other delay, right after an ESC too, is
// as long as asked.
TEST_F(OnPtys, OnlyTheEscapeWaitLastsUpToTheWindowAndEndsWithAByte)
{
    settings.lines[0].escdelay_ms = 300;
    settings.lines[0].keys = plat::LineKeys::kBytes;  // the library's own decoding
    Make();
    SetCOM(0, 12);
    plat::Platform& p = plat::Current();
    line.Send("\x1B");
    ASSERT_TRUE(p.WaitInput(kCom1Base, 5000));
    ASSERT_EQ(p.PortIn(kCom1Base), 27);
    auto [got_delay, delay] = Timed([&] { p.Delay(2); return true; });
    EXPECT_LT(delay, 150ms) << "a plain delay after an ESC";
    auto [got_window, window] = Timed([&] { p.EscapeWait(kCom1Base, 2); return true; });
    EXPECT_GE(window, 299ms) << "the escape wait with nothing coming";
    EXPECT_LT(window, 1300ms);

    std::thread far_end = line.SendLater("x", 30ms);
    auto [got_byte, ended] = Timed([&] { p.EscapeWait(kCom1Base, 2); return true; });
    far_end.join();
    EXPECT_LT(ended, 250ms) << "the escape wait did not end with the byte";
    EXPECT_EQ(p.PortIn(kLsr) & kLsrDataReady, kLsrDataReady);
    EXPECT_EQ(p.PortIn(kCom1Base), 'x');
}

// --- The whole screen ---------------------------------------------------------

// In lean mode the same screen sent again costs nothing; told that a whole
// repaint follows, the platform sends all of it, on the console and on a line.
TEST_F(OnPtys, LeanModeSendsTheWholeScreenWhenToldThatItFollows)
{
    settings.wire = plat::Wire::kLean;
    settings.lines[0].wire = plat::Wire::kLean;
    Make();
    plat::Platform& p = plat::Current();
    struct Terminal {
        int16_t port_number;
        uint16_t port;
        const Pty& far_end;
    };
    for (const Terminal& t : {Terminal{4, kPortConsole, console}, Terminal{0, kCom1Base, line}}) {
        SCOPED_TRACE(t.port);
        SetCOM(t.port_number, 12);
        const char* screen = "\x1B[2J\x1B[1;1HHELLO\x1B[3;5HWORLD";
        TxString(screen);
        p.Delay(0);
        EXPECT_NE(t.far_end.Drain().find("WORLD"), std::string::npos);
        TxString(screen);
        p.Delay(0);
        EXPECT_EQ(fake::Escaped(t.far_end.Drain()), "") << "unchanged";
        p.Invalidate(t.port);
        TxString(screen);
        p.Delay(0);
        const std::string again = t.far_end.Drain();
        EXPECT_NE(again.find("HELLO"), std::string::npos) << fake::Escaped(again);
        EXPECT_NE(again.find("WORLD"), std::string::npos) << fake::Escaped(again);
    }
}

// --- Failures as values -------------------------------------------------------

// The line records what stops the program and goes on; the process is still
// here to look at it.
TEST(LineStop, ALineThatCannotOpenRecordsItsFailureAndTouchesNothing)
{
    plat::Uart8250::Line s;
    s.name = "COM2";
    s.path = "/nonexistent/ttyS9";
    plat::Uart8250 u(s, plat::Uart8250::Console{nullptr, nullptr, nullptr, nullptr});
    EXPECT_EQ(u.Read(kUartLsr), 0xFF);
    u.Write(kUartData, 'x');
    EXPECT_FALSE(u.WaitInput(-1)) << "a wait on a line that cannot be used";
    EXPECT_EQ(u.stop().kind(), plat::Stop::Kind::kFailure);
    EXPECT_EQ(u.stop().error(), KORVEL_ERR_LINE_OPEN);
    EXPECT_EQ(u.stop().message(), "cannot open COM2 line /nonexistent/ttyS9: No such file or directory");
    EXPECT_FALSE(u.is_open());
}

TEST(LineStop, AFarEndThatGoesIsAHangUpOnADeviceAndTheSessionsEndOnAConnection)
{
    {
        Pty pty;
        plat::Uart8250::Line s;
        s.name = "COM1";
        s.path = pty.path;
        plat::Uart8250 u(s, plat::Uart8250::Console{nullptr, nullptr, nullptr, nullptr});
        u.Write(kUartLcr, kLcr8N1);
        close(pty.master);
        pty.master = -1;
        EXPECT_FALSE(u.WaitInput(-1));
        EXPECT_EQ(u.stop().kind(), plat::Stop::Kind::kFailure);
        EXPECT_EQ(u.stop().error(), KORVEL_ERR_HANGUP);
        EXPECT_EQ(u.stop().message().rfind("COM1 (" + s.path + ") hung up", 0), 0u) << u.stop().message();
    }
    {
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        plat::FdReader in(sv[0]);
        plat::FdWriter out(sv[0]);
        plat::Uart8250::Line s;
        s.name = "COM1";
        s.path = "stdio";
        plat::Uart8250 u(s, plat::Uart8250::Console{&in, &out, nullptr, nullptr});
        close(sv[1]);
        EXPECT_FALSE(u.WaitInput(-1));
        EXPECT_EQ(u.stop().kind(), plat::Stop::Kind::kSessionClosed);
        EXPECT_EQ(u.stop().error(), KORVEL_OK) << "no error value";
        close(sv[0]);
    }
}

// A write that fails is recorded by the writer's handler; the program ends
// when the call that wrote returns to the platform, through the one way out,
// with the message and status of what failed.
struct WriteFailure {
    const char* name;
    // Sets up the platform so that its next write fails, then writes.
    std::function<void(plat::Settings&)> run;
    int status;
    const char* stderr_text;
};

void PrintTo(const WriteFailure& c, std::ostream* os) { *os << c.name; }

class FailingWrite : public ::testing::TestWithParam<WriteFailure> {};

// The session ends; the program goes on to its own end, which may be
// korvel's (the status and line of what failed) or its own (the line all
// the same).
TEST_P(FailingWrite, EndsTheSessionWithTheMessageAndStatusOfWhatFailed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool asks : {true, false}) {
        EXPECT_EXIT(
            {
                plat::Settings settings = DefaultSettings();
                GetParam().run(settings);
                if (RxChar() != kKeyHangup || RxByte() != kKeyHangup)
                    std::exit(98);
                if (asks)
                    EndAsKorvelDoes();
                std::exit(99);
            },
            ::testing::ExitedWithCode(asks ? GetParam().status : 99), GetParam().stderr_text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FailingWrite,
    ::testing::Values(
        WriteFailure{"ConsoleOnAClosedPipe",
                     [](plat::Settings& settings) {
                         int fds[2];
                         if (pipe(fds) != 0)
                             return;
                         close(fds[0]);
                         settings.console_out = fds[1];
                         plat::StartLinux(settings);
                         SetCOM(4, 12);
                         TxString("x");
                         plat::Current().Delay(0);
                     },
                     1, "^platform_tests: cannot write to the terminal: Broken pipe\n$"},
        WriteFailure{"ConnectionWhoseClientStoppedReading",
                     [](plat::Settings& settings) {
                         int sv[2];
                         if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
                             return;
                         shutdown(sv[1], SHUT_RD);
                         settings.console_in = settings.console_out = sv[0];
                         settings.lines[0].path = "stdio";
                         plat::StartLinux(settings);
                         SetCOM(0, 12);
                         TxString("x");
                         plat::Current().Delay(0);
                     },
                     0, "^$"},
        WriteFailure{"DeviceLineWhoseFarEndClosed",
                     [](plat::Settings& settings) {
                         static Pty pty;
                         settings.lines[0].path = pty.path;
                         plat::StartLinux(settings);
                         SetCOM(0, 12);
                         close(pty.master);
                         pty.master = -1;
                         TxString("x");
                         plat::Current().Delay(0);
                     },
                     1, "^platform_tests: COM1 \\(/dev/pts/[0-9]+\\) hung up(: [A-Za-z/ ]+)?\n$"}),
    [](const ::testing::TestParamInfo<WriteFailure>& info) { return info.param.name; });

}  // namespace
