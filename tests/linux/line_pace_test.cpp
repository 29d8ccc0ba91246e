// Lean output on a line that is slower than the program: when a difference
// goes out (a function of the queue, the speed and the time it has waited),
// what each kind of descriptor tells of its queue, and sessions on real
// lines whose far end reads promptly, slowly or not at all.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fake_platform.h"
#include "korvel/rxtx.h"
#include "line_pace.h"
#include "platform_fixture.h"
#include "vterm_screen.h"
#include "term_output.h"

namespace {

using namespace std::chrono_literals;
using plat::kPaceBoundMs;
using plat::Pace;
using plat::PaceStep;

struct PaceCase {
    uint64_t queued;
    uint32_t baud;
    uint64_t waited_ms;
    PaceStep want;
    const char* what;
};

constexpr PaceStep kSend{true, 0};

TEST(Pace, SendsWhenTheLineCanTakeItAndWaitsNoLongerThanTheBound)
{
    const PaceCase cases[] = {
        {0, 9600, 0, kSend, "an empty queue"},
        {4, 9600, 0, kSend, "4 bytes: 5 ms at 9600, the slack"},
        {5, 9600, 0, {false, 1}, "5 bytes: 6 ms, just over"},
        {96, 9600, 0, {false, 95}, "100 ms of output: wait until only the slack is left"},
        {96, 9600, 150, {false, 50}, "no further than the bound"},
        {96, 9600, 199, {false, 1}, "a millisecond before the bound"},
        {96, 9600, kPaceBoundMs, kSend, "at the bound, whatever is queued"},
        {1000000, 9600, 500, kSend, "past the bound"},
        {1000000, 300, 0, {false, kPaceBoundMs}, "a stalled line: the bound"},
        {57, 115200, 0, kSend, "57 bytes at 115200: 5 ms"},
        {96, 115200, 0, {false, 4}, "96 bytes at 115200: 9 ms"},
        {96, 38400, 0, {false, 20}, "96 bytes at 38400: 25 ms"},
        {0, 0, 0, kSend, "unknown speed, empty queue"},
        {1, 0, 0, {false, plat::kPaceUnknownStepMs}, "unknown speed: any byte not taken"},
        {1, 0, 195, {false, 5}, "unknown speed, near the bound"},
        {1, 0, kPaceBoundMs, kSend, "unknown speed, at the bound"},
    };
    for (const PaceCase& c : cases) {
        const PaceStep got = Pace(c.queued, c.baud, c.waited_ms);
        EXPECT_EQ(got.send, c.want.send) << c.what;
        EXPECT_EQ(got.wait_ms, c.want.wait_ms) << c.what;
        if (!got.send) {
            EXPECT_GE(got.wait_ms, 1u) << c.what << ": a wait of 0 would spin";
            EXPECT_LE(c.waited_ms + got.wait_ms, kPaceBoundMs) << c.what;
        }
    }
    EXPECT_EQ(plat::LineMs(960, 9600), 1000u);
    EXPECT_EQ(plat::LineMs(1, 9600), 2u) << "rounded up";
    EXPECT_EQ(plat::LineMs(1000, 0), 0u);
}

int Unread(int fd)
{
    int n = -1;
    return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// Reads n bytes, no more, waiting up to 5 s for each part.
void ReadExactly(int fd, size_t n)
{
    char buf[4096];
    size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        ssize_t r = poll(&p, 1, 5000) == 1 ? read(fd, buf, std::min(sizeof buf, n - got)) : -1;
        ASSERT_GT(r, 0) << got << " of " << n;
        got += static_cast<size_t>(r);
    }
}

// What a writer counts as not yet taken, until `done` says so or 5 s pass.
template <typename Done>
uint64_t QueuedUntil(plat::FdWriter& w, Done done)
{
    uint64_t q = w.Queued();
    for (int i = 0; i < 500 && !done(q); ++i) {
        std::this_thread::sleep_for(10ms);
        q = w.Queued();
    }
    return q;
}

// A pipe counts exactly what its reader has not read; a local socket counts
// memory, so only whether the reader has taken everything.
TEST(Queued, PipesAndLocalSocketsCountWhatTheReaderHasNotTaken)
{
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
    plat::FdWriter pw(p[1]);
    pw.Put(std::string(500, 'x').data(), 500);
    EXPECT_EQ(pw.Queued(), 500u) << "gathered, not written yet";
    pw.Flush();
    EXPECT_EQ(pw.Queued(), 500u);
    ReadExactly(p[0], 200);
    EXPECT_EQ(pw.Queued(), 300u);
    ReadExactly(p[0], 300);
    EXPECT_EQ(pw.Queued(), 0u);
    close(p[0]);
    close(p[1]);

    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sv), 0);
    plat::FdWriter sw(sv[0]);
    sw.Put(std::string(300, 'y').data(), 300);
    sw.Flush();
    EXPECT_GT(sw.Queued(), 0u);
    ReadExactly(sv[1], 300);
    EXPECT_EQ(sw.Queued(), 0u);
    close(sv[0]);
    close(sv[1]);
}

// TCP counts what is unsent or unacknowledged: what the receiver's buffer
// took is acknowledged, read or not, so a slow reader shows only once that
// buffer is full.
TEST(Queued, ATcpConnectionCountsOnlyWhatTheReceiversBufferCouldNotTake)
{
    int l = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(l, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(getsockname(l, reinterpret_cast<sockaddr*>(&a), &len), 0);
    ASSERT_EQ(listen(l, 1), 0);
    int c = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int small = 1;  // the kernel's smallest receive buffer
    ASSERT_EQ(setsockopt(c, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    ASSERT_EQ(connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    int s = accept4(l, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    ASSERT_GE(s, 0);
    plat::FdWriter w(s);
    w.Put("hello", 5);
    w.Flush();
    EXPECT_EQ(QueuedUntil(w, [](uint64_t q) { return q == 0; }), 0u) << "in the receiver's buffer, unread";
    const size_t big = 64 * 1024;
    w.Put(std::string(big, 'z').data(), big);
    w.Flush();
    EXPECT_GT(w.Queued(), 0u) << "more than the receiver's buffer holds";
    std::thread reader([&] { ReadExactly(c, big + 5); });
    EXPECT_EQ(QueuedUntil(w, [](uint64_t q) { return q == 0; }), 0u) << "all read";
    reader.join();
    for (int fd : {s, c, l})
        close(fd);
}

// A pty's slave tells nothing of what its master has not read: only the
// line's speed says how long the output takes.
TEST(Queued, APtyCountsWhatItsSpeedCannotHaveCarriedYet)
{
    std::string path;
    int master = OpenPtyMaster(&path);
    ASSERT_GE(master, 0);
    int slave = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    plat::FdWriter w(slave);
    const std::string bytes(1000, 'p');
    w.Put(bytes.data(), bytes.size());
    w.Flush();
    EXPECT_EQ(w.Queued(), 0u) << "no speed: nothing to go by";
    ReadExactly(master, bytes.size());
    w.SetSpeed(9600);
    w.Put(bytes.data(), bytes.size());
    w.Flush();
    ReadExactly(master, bytes.size());
    const uint64_t q = w.Queued();
    EXPECT_GT(q, 0u) << "read at once, but 1000 bytes take a second at 9600";
    EXPECT_LE(q, bytes.size());
    EXPECT_EQ(QueuedUntil(w, [](uint64_t n) { return n == 0; }), 0u) << "gone at the line's pace";
    close(slave);
    close(master);
}

// The way to a terminal on a line whose far end reads nothing: the first
// difference goes out, the next waits for the line and says when to look
// again, and only the bound sends it.
TEST(PacedOutput, ADifferenceWaitsForTheLineUntilTheBound)
{
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
    plat::FdWriter w(p[1]);
    plat::TermOutput out(&w, plat::Charset::kCp437, plat::Wire::kLean);
    out.SetPaced(true);
    auto draw = [&](const std::string& s) {
        out.Put(s.data(), s.size());
        out.Flush();
    };
    draw("\x1B[2J\x1B[1;1HONE");
    const int first = Unread(p[0]);
    ASSERT_GT(first, 0) << "an empty line takes the first at once";
    EXPECT_EQ(out.PaceDue(), plat::kNoDeadline);
    const uint64_t before = plat::NowMs();
    draw("\x1B[1;1HTWO");
    EXPECT_EQ(Unread(p[0]), first) << "waits behind the unread one";
    const uint64_t due = out.PaceDue();
    EXPECT_GT(due, before);
    EXPECT_LE(due, plat::NowMs() + kPaceBoundMs);
    draw("\x1B[1;1HSIX");
    EXPECT_EQ(Unread(p[0]), first) << "a flush point before the look again sends nothing";
    while (out.PaceDue() != plat::kNoDeadline && plat::NowMs() < before + 5000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(plat::MsUntil(out.PaceDue(), plat::NowMs())));
        out.Flush();
    }
    EXPECT_GE(plat::NowMs(), before + kPaceBoundMs) << "sent only at the bound";
    char buf[256];
    const std::string got(buf, static_cast<size_t>(read(p[0], buf, sizeof buf)));
    EXPECT_TRUE(got.ends_with("SIX")) << fake::Escaped(got) << ": the newest screen, TWO never sent";
    EXPECT_EQ(got.find("TWO"), std::string::npos) << fake::Escaped(got);

    // The notice that stands in for the screen drops a difference waiting.
    draw("\x1B[1;1HTEN");
    draw("\x1B[1;1HELF");
    ASSERT_NE(out.PaceDue(), plat::kNoDeadline);
    out.Hold("too small");
    EXPECT_EQ(out.PaceDue(), plat::kNoDeadline) << "nothing to wake for while held";
    close(p[0]);
    close(p[1]);
}

// What an 80 x 24 terminal shows, code page 437 bytes as they are.
struct Screen : test::VtermScreen {
    Screen() : VtermScreen(80, false) {}
};

// The screen after k keys: a row that changes with every key, and the count.
std::string Frame(int k)
{
    std::string s = "\x1B[5;1H";
    for (int i = 0; i < 60; ++i)
        s += static_cast<char>('a' + (i + k) % 26);
    return s + "\x1B[10;1HCOUNT " + std::to_string(k) + " ";
}
const std::string kStart = "\x1B[2J\x1B[1;1HSTART";

std::string CountRow(int k) { return "COUNT " + std::to_string(k); }

// Draws the next frame for every key; q draws BYE, waits a moment (a flush
// point, while the line may be busy) and exits.
[[noreturn]] void Counter()
{
    SetCOM(0, 12);
    TxString((kStart + Frame(0)).c_str());
    for (int k = 1;; ++k) {
        if (RxChar() == 'q') {
            TxString("\x1B[10;1HBYE      ");
            RxCharWithin(1);
            exit(0);
        }
        TxString(Frame(k).c_str());
    }
}

// What today's lean encoder sends for the start and then each of `keys`
// frames flushed on its own.
std::string Unpaced(int keys, const plat::TermCaps& caps)
{
    int p[2];
    EXPECT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
    std::string sent;
    {
        plat::FdWriter w(p[1], 1 << 20);
        plat::TermOutput out(&w, plat::Charset::kCp437, plat::Wire::kLean, 24, caps);
        // The program waits for keys outside line input: the cursor hidden.
        out.CursorWanted(false);
        const std::string first = kStart + Frame(0);
        out.Put(first.data(), first.size());
        out.Flush();
        for (int k = 1; k <= keys; ++k) {
            const std::string f = Frame(k);
            out.Put(f.data(), f.size());
            out.Flush();
        }
        char buf[4096];
        for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;)
            sent.append(buf, static_cast<size_t>(n));
    }
    close(p[0]);
    close(p[1]);
    return sent;
}

// COM1 in lean mode on a pty (a device line at 9600 baud), a local socket or
// a pair of pipes (a stdio line, as a supervisor hands them over); the test
// is the far end, reading when it chooses.
class PacedLine : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        old_pipe_ = signal(SIGPIPE, SIG_IGN);
        settings.lines[0].wire = plat::Wire::kLean;
        settings.lines[0].charset = plat::Charset::kCp437;
        settings.lines[0].path = "stdio";
        const std::string kind = GetParam();
        int a[2], b[2];
        if (kind == "pipes") {
            ASSERT_EQ(pipe2(a, O_CLOEXEC), 0);
            ASSERT_EQ(pipe2(b, O_CLOEXEC), 0);
            settings.console_in = a[0];
            settings.console_out = b[1];
            theirs_ = {a[0], b[1]};
            to_ = a[1];
            from_ = b[0];
            ours_ = {a[1], b[0]};
            return;
        }
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, a), 0);
        settings.console_in = settings.console_out = a[0];
        theirs_ = {a[0]};
        ours_ = {a[1]};
        to_ = from_ = a[1];
        if (kind == "device") {
            // The console is the socket, where the line is announced.
            std::string pts;
            to_ = from_ = OpenPtyMaster(&pts);
            ASSERT_GE(to_, 0);
            ours_.push_back(to_);
            settings.lines[0].path = pts;
        }
    }
    void TearDown() override
    {
        if (child_ > 0 && Running()) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        signal(SIGPIPE, old_pipe_);
        for (int fd : ours_)
            close(fd);
        for (int fd : theirs_)
            close(fd);
    }

    void Start()
    {
        child_ = fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            alarm(30);
            plat::Install(nullptr);
            plat::StartLinux(settings);
            Counter();
        }
        for (int fd : theirs_)
            close(fd);
        theirs_.clear();
    }
    bool Running() { return waitpid(child_, &status_, WNOHANG) == 0; }
    int ExitStatus()
    {
        if (Running())
            waitpid(child_, &status_, 0);
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

    void Key(char c) { ASSERT_EQ(write(to_, &c, 1), 1); }
    // Reads into the screen until `row` shows on row 10.
    void ReadUntilCount(const std::string& row)
    {
        std::string got = ReadUntil(from_, [&](const std::string& g) {
            screen.Feed(g.substr(fed_));
            fed_ = g.size();
            return screen.Row(9) == row;
        });
        sent += got;
        fed_ = 0;
        ASSERT_EQ(screen.Row(9), row) << fake::Escaped(sent);
    }
    // Unread bytes at the far end, once they exceed `than` (or after 10 s).
    int UnreadOver(int than)
    {
        int n = Unread(from_);
        for (int i = 0; i < 1000 && n <= than; ++i) {
            std::this_thread::sleep_for(10ms);
            n = Unread(from_);
        }
        return n;
    }

    plat::Settings settings = DefaultSettings();
    Screen screen;
    std::string sent;  // everything read from the line

private:
    std::vector<int> ours_, theirs_;  // the far end's descriptors, and the program's
    int to_ = -1, from_ = -1;
    size_t fed_ = 0;
    pid_t child_ = -1;
    int status_ = 0;
    sighandler_t old_pipe_ = SIG_DFL;
};

class PromptReader : public PacedLine {};
class StalledReader : public PacedLine {};

// Keys pressed slowly, each after the screen showed the one before and the
// line had time to carry it: the line carries what it carries today, byte
// for byte, and the screen follows every key.
TEST_P(PromptReader, SlowKeysGiveTodaysBytes)
{
    Start();
    ReadUntilCount(CountRow(0));
    for (int k = 1; k <= 5; ++k) {
        // Some 70 bytes a key: 73 ms at 9600.
        std::this_thread::sleep_for(300ms);
        Key('x');
        ReadUntilCount(CountRow(k));
    }
    EXPECT_EQ(sent, Unpaced(5, settings.lines[0].caps)) << fake::Escaped(sent);
}

// Keys faster than the line carries their screens: the screen still ends
// with the newest, as the same keys pressed slowly leave it.
TEST_P(PromptReader, ABurstEndsWithTheNewestScreen)
{
    Start();
    ReadUntilCount(CountRow(0));
    for (int k = 1; k <= 10; ++k) {
        Key('x');
        std::this_thread::sleep_for(30ms);
    }
    ReadUntilCount(CountRow(10));
    Screen slow;
    slow.Feed(Unpaced(10, settings.lines[0].caps));
    EXPECT_EQ(screen.Text(), slow.Text());
}

INSTANTIATE_TEST_SUITE_P(Lines, PromptReader, ::testing::Values("device", "socket", "pipes"));

// A far end that has stopped reading, so the line's queue never drains: a
// difference still goes out within the bound, unasked; keys typed meanwhile
// are still taken and their screens merged, and once the far end reads
// again the screen is the newest.
TEST_P(StalledReader, DoesNotStarveTheScreen)
{
    Start();
    ReadUntilCount(CountRow(0));
    Key('x');
    const int first = UnreadOver(0);
    ASSERT_GT(first, 0) << "the first key's screen, the queue being empty";
    Key('x');
    const int second = UnreadOver(first);
    EXPECT_GT(second, first) << "the second key's screen, behind an unread one";
    for (int k = 3; k <= 10; ++k) {
        Key('x');
        std::this_thread::sleep_for(10ms);
    }
    ReadUntilCount(CountRow(10));
    Screen slow;
    slow.Feed(Unpaced(10, settings.lines[0].caps));
    EXPECT_EQ(screen.Text(), slow.Text());
}

// A difference waiting for the line when the program ends is sent.
TEST_P(StalledReader, ExitSendsWhatWaits)
{
    Start();
    ReadUntilCount(CountRow(0));
    Key('x');
    ASSERT_GT(UnreadOver(0), 0);
    Key('q');
    EXPECT_EQ(ExitStatus(), 0);
    ReadUntilCount("BYE");
}

INSTANTIATE_TEST_SUITE_P(Lines, StalledReader, ::testing::Values("socket", "pipes"));

}  // namespace
