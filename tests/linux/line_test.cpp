// Lines that stay usable over slow, jittery and flooded links: the escape
// window, reading while waiting to write, and the settings behind them.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "escape_window.h"
#include "fake_platform.h"
#include "platform_fixture.h"
#include "uart8250.h"
#include "korvel/rxtx.h"

namespace {

using namespace std::chrono_literals;

TEST(EscapeWindow, TheLibrarysEscapeWaitLastsUpToTheWindowAndNeverLessThanAsked)
{
    struct Case {
        unsigned asked, window;
        uint64_t until;
        const char* what;
    };
    const std::vector<Case> cases = {
        {2, 25, 1025, "9600 baud: up to the window"},
        {16, 25, 1025, "1200 baud: up to the window"},
        {16, 10, 1016, "a window shorter than the library's wait keeps the wait"},
        {2, 0, 1002, "window 0: the library's own wait"},
        {0, 0, 1000, "nothing asked, no window: no wait"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::EscapeWaitEnd(c.asked, c.window, 1000), c.until) << c.what;
}

TEST(LineFrame, NamedAsTerminalProgramsShowIt)
{
    struct Case {
        uint8_t lcr;
        const char* name;
    };
    for (Case c : std::vector<Case>{{0x03, "8N1"}, {0x1A, "7E1"}, {0x0F, "8O2"}, {0x2B, "8M1"}, {0x3B, "8S1"},
                                    {0x01, "6N1"}, {0x04, "5N1.5"}, {0x83, "8N1"}})
        EXPECT_EQ(plat::FrameName(c.lcr), c.name) << "LCR " << int(c.lcr);
}

class LineEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"UI_COM1", "UI_COM2", "UI_COM1_ESCDELAY", "UI_COM2_ESCDELAY", "UI_COM1_CHARSET",
                              "UI_COM2_CHARSET", "ESCDELAY", "UI_COM1_KEYS", "UI_COM2_KEYS", "UI_COM1_IDLE",
                              "UI_COM2_IDLE", "UI_COM1_FLOW", "UI_COM2_FLOW", "UI_COM1_PROBE_MS"})
            unsetenv(v);
    }
    void TearDown() override { SetUp(); }

    static plat::Settings Read() { return SettingsFromEnv(); }
};

TEST_F(LineEnv, EachLineHasItsKindCharsetAndEscapeWindow)
{
    plat::Settings d = Read();
    EXPECT_EQ(d.lines[0].kind(), plat::LineKind::kDevice);
    EXPECT_EQ(d.lines[0].path, "/dev/ttyS0");
    EXPECT_EQ(d.lines[0].charset, plat::Charset::kCp437);
    EXPECT_EQ(d.lines[0].escdelay_ms, 25u);
    EXPECT_EQ(d.lines[0].keys, plat::LineKeys::kTerminal);
    EXPECT_EQ(d.lines[0].idle_s, 0u);
    EXPECT_EQ(d.lines[0].flow, plat::Flow::kNone);
    EXPECT_EQ(d.lines[0].probe_ms, 300u);

    setenv("UI_COM1", "telnet", 1);
    setenv("UI_COM1_CHARSET", "utf8", 1);
    setenv("UI_COM1_ESCDELAY", "80", 1);
    setenv("UI_COM1_KEYS", "bytes", 1);
    setenv("UI_COM1_IDLE", "600", 1);
    setenv("UI_COM2", "stdio", 1);
    setenv("UI_COM2_ESCDELAY", "", 1);  // empty: the default
    setenv("ESCDELAY", "300", 1);  // the console's, not the lines'
    setenv("UI_COM1_PROBE_MS", "0", 1);
    setenv("UI_COM1_FLOW", "xonxoff", 1);
    setenv("UI_COM2_FLOW", "RTSCTS", 1);
    plat::Settings s = Read();
    EXPECT_EQ(s.lines[0].flow, plat::Flow::kXonXoff);
    EXPECT_EQ(s.lines[1].flow, plat::Flow::kRtsCts);
    EXPECT_EQ(s.lines[2].flow, plat::Flow::kNone);
    EXPECT_EQ(s.lines[0].probe_ms, 0u);
    EXPECT_EQ(s.lines[1].probe_ms, 300u);
    EXPECT_EQ(s.lines[0].kind(), plat::LineKind::kTelnet);
    EXPECT_EQ(s.lines[0].charset, plat::Charset::kUtf8);
    EXPECT_EQ(s.lines[0].escdelay_ms, 80u);
    EXPECT_EQ(s.lines[0].keys, plat::LineKeys::kBytes);
    EXPECT_EQ(s.lines[0].idle_s, 600u);
    EXPECT_EQ(s.lines[1].kind(), plat::LineKind::kStdio);
    EXPECT_EQ(s.lines[1].charset, plat::Charset::kCp437);
    EXPECT_EQ(s.lines[1].escdelay_ms, 25u);
    EXPECT_EQ(s.lines[1].keys, plat::LineKeys::kTerminal);
    EXPECT_EQ(s.lines[1].idle_s, 0u);
    EXPECT_EQ(s.escdelay_ms, 300u);
}

TEST_F(LineEnv, BadLineVariablesAreRefusedWithTheVariableTheValueAndWhatItTakes)
{
    const std::string kLong(200, '7');
    struct Case {
        const char* var;
        std::string value;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"UI_COM2_ESCDELAY", "soon", "UI_COM2_ESCDELAY=soon: not a number of milliseconds from 0 to 10000"},
        {"UI_COM1_ESCDELAY", "-5", "UI_COM1_ESCDELAY=-5: not a number of milliseconds from 0 to 10000"},
        {"UI_COM1_ESCDELAY", "99999", "UI_COM1_ESCDELAY=99999: not a number of milliseconds from 0 to 10000"},
        {"UI_COM1_IDLE", "1h", "UI_COM1_IDLE=1h: not a number of seconds from 0 to 86400"},
        {"UI_COM2_IDLE", "86401", "UI_COM2_IDLE=86401: not a number of seconds from 0 to 86400"},
        {"UI_COM1_KEYS", "raw", "UI_COM1_KEYS=raw: not a key mode (terminal or bytes)"},
        {"UI_COM2_FLOW", "hardware", "UI_COM2_FLOW=hardware: not a flow control (none, xonxoff or rtscts)"},
        {"UI_COM1_PROBE_MS", "10001", "UI_COM1_PROBE_MS=10001: not a number of milliseconds from 0 to 10000"},
        {"UI_COM1", "", "UI_COM1 is empty: set it to a terminal device, stdio or telnet, or unset it"},
        // A long value is cut; the reason stays whole.
        {"UI_COM1_IDLE", kLong,
         "UI_COM1_IDLE=" + kLong.substr(0, 45) + "...: not a number of seconds from 0 to 86400"},
    };
    for (const Case& c : cases) {
        SetUp();
        setenv(c.var, c.value.c_str(), 1);
        KorvelLinuxSettings s;
        KorvelLinuxDefaults(&s);
        char why[128] = "";
        EXPECT_EQ(KorvelLinuxFromEnv(&s, why, sizeof why), KORVEL_ERR_SETTING) << c.var << "=" << c.value;
        EXPECT_EQ(std::string(why), c.why);
    }
}

TEST_F(LineEnv, BadLineSettingsAreRefusedNamingThem)
{
    setenv("UI_COM2_CHARSET", "latin1", 1);
    KorvelLinuxSettings s;
    KorvelLinuxDefaults(&s);
    char why[128] = "";
    EXPECT_EQ(KorvelLinuxFromEnv(&s, why, sizeof why), KORVEL_ERR_SETTING);
    EXPECT_STREQ(why, "UI_COM2_CHARSET=latin1: not a character set (utf8, cp437 or ascii)");

    KorvelLinuxDefaults(&s);
    s.line[2].escdelay_ms = 10001;
    plat::Settings made;
    std::string reason;
    EXPECT_FALSE(plat::MakeSettings(s, &made, &reason));
    EXPECT_EQ(reason, "COM3 escape window 10001 ms is not within 0 to 10000");

    struct Spoil {
        void (*spoil)(KorvelLine*);
        const char* why;
    };
    for (const Spoil& c : std::vector<Spoil>{
             {[](KorvelLine* l) { l->path = ""; }, "COM3 line is empty: a terminal device, stdio or telnet"},
             {[](KorvelLine* l) { l->keys = 2; }, "COM3 keys 2 is not one of the KorvelKeys values"},
             {[](KorvelLine* l) { l->idle_s = -1; }, "COM3 idle limit -1 s is not within 0 to 86400"},
             {[](KorvelLine* l) { l->idle_s = 86401; }, "COM3 idle limit 86401 s is not within 0 to 86400"},
             {[](KorvelLine* l) { l->flow = 3; }, "COM3 flow control 3 is not one of the KorvelFlow values"},
             {[](KorvelLine* l) { l->probe_ms = -1; }, "COM3 probe wait -1 ms is not within 0 to 10000"},
         }) {
        KorvelLinuxDefaults(&s);
        c.spoil(&s.line[2]);
        EXPECT_FALSE(plat::MakeSettings(s, &made, &reason));
        EXPECT_EQ(reason, c.why);
    }
}

// The test is the far end on the pty's master side.
class Line : public PtyLine {
protected:
    void Send(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }

    // Reads what reaches the far end until `until` says it is enough or
    // nothing comes for 5 s.
    template <typename Until>
    std::string ReceiveUntil(Until until)
    {
        return ReadUntil(master_, until);
    }
};

TEST_F(Line, KeyBytesApartUpToTheWindowAreStillOneKey)
{
    settings.lines[0].escdelay_ms = 200;  // far above the gaps, so that a loaded machine keeps them apart enough
    settings.lines[0].keys = plat::LineKeys::kBytes;  // the library's own decoding
    Make();
    SetCOM(0, 12);
    for (int gap : {0, 2, 5, 10, 20}) {
        std::thread far_end([&] {
            Send("\x1B");
            std::this_thread::sleep_for(std::chrono::milliseconds(gap));
            Send("[B");
        });
        KeyCode k = RxChar();
        far_end.join();
        EXPECT_EQ(k, 0x5B42) << "ESC, " << gap << " ms, [B";
    }
    Send("\x1B[2~");
    EXPECT_EQ(RxChar(), 0x5B32) << "a split ESC [ 2 ~ types no 2";
    EXPECT_EQ(RxChar(), '~');
}

TEST_F(Line, ALoneEscAndAByteAfterTheWindowAreKeysOfTheirOwn)
{
    settings.lines[0].escdelay_ms = 10;
    Make();
    SetCOM(0, 12);
    Send("\x1B");
    EXPECT_EQ(RxChar(), 27);
    std::thread far_end([&] {
        Send("\x1B");
        std::this_thread::sleep_for(300ms);
        Send("[B");
    });
    std::vector<KeyCode> keys{RxChar(), RxChar(), RxChar()};
    far_end.join();
    EXPECT_EQ(keys, (std::vector<KeyCode>{27, '[', 'B'}));
}

// A real terminal's keys, on a line that normalises them (the default): each
// is followed by 'z', which must come next, so that nothing of a sequence
// leaks as keys of its own. More 'z' come every 2 s, so that a library left
// waiting for the rest of a key gets it and the case fails instead of hanging.
TEST_F(Line, TerminalKeysReachTheLibraryAsTheKeysItKnowsAndNothingElse)
{
    using namespace std::string_literals;
    Make();
    SetCOM(0, 12);
    struct Case {
        std::string sent;
        std::vector<KeyCode> keys;
    };
    const std::vector<Case> cases = {
        {"\x1B[A", {0x5B41}},
        {"\x1BOA", {0x5B41}},
        {"\x1BOD", {0x5B44}},
        {"\x1B[1~", {0x5B48}},
        {"\x1BOH", {0x5B48}},
        {"\x1B[4~", {0x5B4B}},
        {"\x1B[F", {0x5B4B}},
        {"\x1B[K", {0x5B4B}},
        {"\x1B[H", {0x5B48}},
        {"\x1B[M\x1B[A", {0x5B4D, 0x5B41}},
        {"\x1B[P", {}},
        {"\x1B[5~", {0x5B49}},
        {"\x1B[6~", {0x5B51}},
        {"\x1B[2~", {0x5B52}},
        {"\x1B[3~", {0x5B53}},
        {"\x1B[Z", {0x5B0F}},
        {"\x1B[23~", {}},
        {"\x1B[20~", {}},
        {"\x1BOP", {}},
        {"\x1B[1;5A", {}},
        {"\x1B[M !!", {}},
        {"\x1B[I", {}},
        {"\x1BOM", {13}},
        {"\x1Bx", {27, 'x'}},
        {"\x1B\x1B[B", {27, 0x5B42}},
        {"\0"s, {0}},
        {"\xB0\xFF", {0xB0, 0xFF}},
    };
    for (const Case& c : cases) {
        std::atomic<bool> done{false};
        std::thread far_end([&] {
            Send(c.sent + "z");
            for (int i = 1; !done; ++i) {
                std::this_thread::sleep_for(10ms);
                if (i % 200 == 0)
                    Send("z");
            }
        });
        std::vector<KeyCode> got;
        do
            got.push_back(RxChar());
        while (got.back() != 'z' && got.size() < 8);
        done = true;
        far_end.join();
        std::vector<KeyCode> want = c.keys;
        want.push_back('z');
        EXPECT_EQ(got, want) << fake::Escaped(c.sent);
    }
}

// With no window at all, what one read brings is still decided whole: the
// Escape before Up does not take the Up's ESC as a second Escape.
TEST_F(Line, EscapeAndAKeyInOneReadWithNoWindowAreTwoKeys)
{
    settings.lines[0].escdelay_ms = 0;
    Make();
    SetCOM(0, 12);
    Send("\x1B\x1B[A");
    std::vector<KeyCode> keys{RxChar(), RxChar()};
    Send("\x1B[B\x1B\x1B[C");
    keys.insert(keys.end(), {RxChar(), RxChar(), RxChar()});
    EXPECT_EQ(keys, (std::vector<KeyCode>{27, 0x5B41, 0x5B42, 27, 0x5B43}));
}

TEST_F(Line, ATerminalKeySplitAcrossReadsWithinTheWindowIsOneKey)
{
    settings.lines[0].escdelay_ms = 200;
    Make();
    SetCOM(0, 12);
    for (int gap : {0, 5, 20}) {
        std::thread far_end([&] {
            for (const char* part : {"\x1B", "[2", "3~", "[5", "~"}) {
                Send(part);
                std::this_thread::sleep_for(std::chrono::milliseconds(gap));
            }
            Send("z");
        });
        // F11 swallowed whole; "[5~" after it has no ESC: typed keys.
        std::vector<KeyCode> keys{RxChar(), RxChar(), RxChar(), RxChar()};
        far_end.join();
        EXPECT_EQ(keys, (std::vector<KeyCode>{'[', '5', '~', 'z'})) << gap << " ms apart";
    }
}

// The line's wait for a key is bounded by the window while an ESC is
// pending: without the bound it would sleep until the next byte, 3 s on.
TEST_F(Line, ALoneEscapeIsAKeyOnceTheWindowHasPassedAndNotAfterTwoWindows)
{
    settings.lines[0].escdelay_ms = 300;
    Make();
    SetCOM(0, 12);
    std::atomic<bool> done{false};
    auto start = std::chrono::steady_clock::now();
    std::thread far_end([&] {
        Send("\x1B");
        for (int i = 0; i < 300 && !done; ++i)
            std::this_thread::sleep_for(10ms);
        Send("z");
    });
    KeyCode k = RxChar();
    auto waited = std::chrono::steady_clock::now() - start;
    done = true;
    KeyCode next = RxChar();
    far_end.join();
    EXPECT_EQ(k, 27);
    EXPECT_EQ(next, 'z');
    EXPECT_GE(waited, 299ms);
    EXPECT_LT(waited, 600ms);
}

// The program reads the line only when it looks at the line status: the
// rest of a key that came while it was busy drawing is still to be read when
// the window has passed, and belongs to the key all the same.
TEST_F(Line, AKeyWhoseRestCameWhileTheProgramWasBusyIsStillOneKey)
{
    settings.lines[0].escdelay_ms = 50;
    Make();
    SetCOM(0, 12);
    plat::Platform& p = plat::Current();
    Send("\x1B");
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(p.PortIn(0x3FD) & 0x01, 0) << "the ESC waits for the rest of its key";
    Send("[A");
    std::this_thread::sleep_for(150ms);  // busy, not looking at the line
    p.PortOut(0x3F8, 'x');
    p.PortIn(0x3FD);  // the wait to send the next byte
    EXPECT_EQ(RxChar(), 0x5B41);
}

// The far end floods the line with keys and does not read until it has sent
// them all; the program answers every key with a line of output. Before,
// both sides blocked on writing for good.
struct Burst {
    size_t bytes;
    bool drops;
};

class LineBurst : public Line, public ::testing::WithParamInterface<Burst> {
protected:
    // The received bytes COM1 dropped, as the report at the end counts them
    // on standard error (no report: none).
    uint64_t DroppedAtEnd()
    {
        int err[2];
        if (pipe2(err, O_CLOEXEC | O_NONBLOCK) != 0) {
            ADD_FAILURE() << "pipe";
            return 0;
        }
        const int saved = dup(STDERR_FILENO);
        dup2(err[1], STDERR_FILENO);
        platform->FlushAtExit();
        dup2(saved, STDERR_FILENO);
        close(saved);
        char buf[512];
        const ssize_t n = read(err[0], buf, sizeof buf);
        close(err[0]);
        close(err[1]);
        const std::string report = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
        if (report.empty())
            return 0;
        const std::string mark = "platform_tests: COM1: ";
        const std::string tail = " received bytes dropped (the program could not take them in time)\n";
        if (!report.starts_with(mark) || !report.ends_with(tail)) {
            ADD_FAILURE() << "the report: " << report;
            return 0;
        }
        return std::stoull(report.substr(mark.size(), report.size() - mark.size() - tail.size()));
    }
};

TEST_P(LineBurst, KeepsReadingWhileWaitingToWrite)
{
    Make();
    SetCOM(0, 12);
    const std::string reply = "\x1B[12;1H" "key received, answered with a line of text\r\n";
    std::string keys;
    for (size_t i = 0; i < GetParam().bytes; ++i)
        keys += i % 2 == 0 ? '1' : '2';
    std::atomic<bool> stopped{false};
    std::string got;
    std::thread far_end([&] {
        Send(keys);
        // Then take the output, and keep asking the program to stop (a
        // request can be dropped too) until it has.
        std::thread stopper([&] {
            while (!stopped) {
                pollfd p{master_, POLLOUT, 0};
                if (poll(&p, 1, 0) == 1)
                    Send("q");
                std::this_thread::sleep_for(20ms);
            }
        });
        got = ReceiveUntil([](const std::string& g) { return g.ends_with("END"); });
        stopper.join();
    });
    size_t answered = 0;
    while (RxChar() != 'q') {
        TxString(reply.c_str());
        ++answered;
    }
    stopped = true;
    TxString("END");
    plat::Current().Delay(0);  // a flush point
    far_end.join();

    ASSERT_TRUE(got.ends_with("END")) << "output stopped after " << got.size() << " bytes";
    got.resize(got.size() - 3);
    EXPECT_EQ(got.size(), answered * reply.size()) << "output lost or cut";
    EXPECT_EQ(got.find(reply + reply), 0u);
    const uint64_t dropped = DroppedAtEnd();
    if (GetParam().drops) {
        EXPECT_GT(dropped, 0u);
        EXPECT_LE(answered, keys.size());
        EXPECT_GE(answered + dropped, keys.size()) << "a key neither answered nor counted as dropped";
    } else {
        EXPECT_EQ(dropped, 0u);
        EXPECT_EQ(answered, keys.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LineBurst, ::testing::Values(Burst{20000, false}, Burst{1000000, true}),
                         [](const ::testing::TestParamInfo<Burst>& info) {
                             return std::to_string(info.param.bytes) + "Bytes";
                         });

TEST_F(Line, DroppedBytesAreReportedAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Make();
            plat::Install(nullptr);
            plat::StartLinux(settings);
            SetCOM(0, 12);
            // Output that the far end takes only later makes the line wait,
            // reading the flood that comes meanwhile into its full buffer.
            std::string big(1 << 20, 'y');
            std::thread flood([&] { Send(std::string(200000, 'x')); });
            std::thread far_end([&] {
                std::this_thread::sleep_for(200ms);
                ReceiveUntil([&](const std::string& g) { return g.size() >= big.size(); });
            });
            TxString(big.c_str());
            plat::Current().Delay(0);
            far_end.join();
            flood.join();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "platform_tests: COM1: [0-9]+ received bytes dropped");
}


// Standard input and output are one connection, as socat, systemd and inetd
// hand it over; the test is the client on the other end.
class Connection : public ::testing::Test {
protected:
    void TearDown() override
    {
        plat::Install(nullptr);
        platform.reset();
        for (int fd : sv_)
            if (fd >= 0)
                close(fd);
    }

    plat::LinuxPlatform& Make(const char* line)
    {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv_), 0);
        settings.lines[0].path = line;
        settings.console_in = settings.console_out = sv_[0];
        platform = std::make_unique<plat::LinuxPlatform>(settings);
        plat::Install(platform.get());
        return *platform;
    }

    void Send(const std::string& bytes)
    {
        ASSERT_EQ(write(sv_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    std::string Receive(size_t want)
    {
        std::string got;
        while (got.size() < want) {
            pollfd p{sv_[1], POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0)
                break;
            char buf[4096];
            ssize_t n = read(sv_[1], buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }

    template <typename Enough>
    std::string ReceiveUntil(Enough enough)
    {
        return ReadUntil(sv_[1], enough);
    }

    // What comes until nothing more does for quiet_ms.
    std::string ReceiveUntilQuiet(int quiet_ms)
    {
        std::string got;
        for (;;) {
            pollfd p{sv_[1], POLLIN, 0};
            if (poll(&p, 1, quiet_ms) <= 0)
                return got;
            char buf[4096];
            ssize_t n = read(sv_[1], buf, sizeof buf);
            if (n <= 0)
                return got;
            got.append(buf, static_cast<size_t>(n));
        }
    }

    void Hang() { shutdown(sv_[1], SHUT_RDWR); }

    plat::Settings settings = DefaultSettings();
    std::unique_ptr<plat::LinuxPlatform> platform;

private:
    int sv_[2] = {-1, -1};
};

using namespace std::string_literals;
const std::string kGreeting =
    "\xFF\xFB\x01" "\xFF\xFB\x03" "\xFF\xFD\x03" "\xFF\xFB\x00" "\xFF\xFD\x00" "\xFF\xFD\x1F" "\xFF\xFD\x18"s;
const std::string kAcks = "\xFF\xFD\x01" "\xFF\xFD\x03" "\xFF\xFB\x03" "\xFF\xFD\x00" "\xFF\xFB\x00" "\xFF\xFB\x1F"s;

TEST_F(Connection, TelnetLineAsksForCharacterModeAndKeepsCommandsOutOfTheKeys)
{
    Make("telnet");
    SetCOM(0, 12);
    EXPECT_EQ(fake::Escaped(Receive(kGreeting.size())), fake::Escaped(kGreeting));
    // Acknowledgements, the window, a key split by a command, Enter as CR
    // NUL, a request we refuse, and a 255 key.
    Send(kAcks + "\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0" "\x1B[" "\xFF\xF1" "B" "\r\0" "\xFF\xFD\x18" "\xFF\xFF"s);
    EXPECT_EQ(RxChar(), 0x5B42);
    EXPECT_EQ(RxChar(), 13);
    EXPECT_EQ(RxChar(), 0xFF);
    EXPECT_EQ(fake::Escaped(Receive(3)), fake::Escaped("\xFF\xFC\x18")) << "DO TERMINAL-TYPE refused";
    TxString("\x1B[1;1H" "\xFF\xB0");
    plat::Current().Delay(0);
    EXPECT_EQ(fake::Escaped(Receive(9)), fake::Escaped("\x1B[1;1H" "\xFF\xFF\xB0"));
}

TEST_F(Connection, TelnetLineHandsTheLibraryWholeKeysWhateverCommandsCutThem)
{
    Make("telnet");
    SetCOM(0, 12);
    Receive(kGreeting.size());
    // F11 and Page Up, each cut by a command; Enter as CR NUL.
    Send(kAcks + "\x1B[2" "\xFF\xF1" "3~" "\x1B" "\xFF\xF1" "[5~" "\r\0"s);
    EXPECT_EQ(RxChar(), 0x5B49);
    EXPECT_EQ(RxChar(), 13);
}

TEST_F(Connection, TheDialogueOnAConnectionEndsItsLinesInCrLfAndSkipsCommands)
{
    plat::LinuxPlatform& p = Make("telnet");
    p.PutLine("Choose PC COM port:");
    EXPECT_EQ(Receive(21), "Choose PC COM port:\r\n");
    Send("\xFF\xFD\x03\xFF\xFD\x01" "2\r\n");
    int16_t answer = 0;
    EXPECT_TRUE(p.ReadInt(&answer));
    EXPECT_EQ(answer, 2);
}

TEST_F(Connection, AStdioLineOnAConnectionEndsItsDialogueLinesInCrLf)
{
    plat::LinuxPlatform& p = Make("stdio");
    p.PutLine("(Demo uses 9600 baud.)");
    EXPECT_EQ(Receive(24), "(Demo uses 9600 baud.)\r\n");
}

TEST_F(Connection, AClientThatClosesEndsTheSessionWithStatus0AndNoMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* line : {"telnet", "stdio"}) {
        EXPECT_EXIT(
            {
                Make(line);
                SetCOM(0, 12);
                Hang();
                for (;;)
                    RxChar();
            },
            ::testing::ExitedWithCode(0), "^$")
            << line;
    }
}

// A lean session's first screen waits for the client's terminal type, once
// the client is asked for it: an xterm's goes out with REP. A client that
// refuses to tell, or never answers, gets the baseline, the latter after
// the wait.
TEST_F(Connection, ALeanTelnetLinesFirstScreenIsForTheTerminalTheClientNames)
{
    settings.lines[0].wire = plat::Wire::kLean;
    struct Case {
        const char* what;
        std::string answer;  // to the question, once asked
        bool rep;
    };
    const std::string kSend = "\xFF\xFA\x18\x01\xFF\xF0";
    for (const Case& c : {Case{"xterm", "\xFF\xFA\x18\x00XTERM\xFF\xF0"s, true},
                          Case{"refused", "", false}, Case{"silent", "", false}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        Make("telnet");
        const std::string will = c.what == std::string("refused") ? "\xFF\xFC\x18" : "\xFF\xFB\x18";
        if (c.what != std::string("silent"))
            Send(kAcks + will);
        std::string got;
        std::thread client([&] {
            got = ReceiveUntil([&](const std::string& g) {
                return g.size() >= kGreeting.size() && (c.answer.empty() || g.find(kSend) != std::string::npos);
            });
            if (!c.answer.empty()) {
                std::this_thread::sleep_for(50ms);
                Send(c.answer);
            }
            const size_t before = got.size();
            got += ReceiveUntilQuiet(600);  // longer than the wait
            EXPECT_GT(got.size(), before) << "the first screen";
        });
        const auto start = std::chrono::steady_clock::now();
        SetCOM(0, 12);
        TxString("\x1B[2J\x1B[1;1H" "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
        RxCharWithin(0);
        const auto painted = std::chrono::steady_clock::now() - start;
        client.join();
        EXPECT_EQ(got.find("x\x1B[59b") != std::string::npos, c.rep) << fake::Escaped(got);
        EXPECT_EQ(got.find("\x1B[6n"), std::string::npos) << "a telnet client is not asked: " << fake::Escaped(got);
        if (c.what == std::string("silent"))
            EXPECT_GE(painted, 300ms) << "the whole wait";
        else
            EXPECT_LT(painted, 300ms) << "no longer than the answer took";
    }
}

TEST_F(Connection, AClientWindowBelow80x24EndsTheSessionWithStatus1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Make("telnet");
            SetCOM(0, 12);
            Send(kAcks + "\xFF\xFA\x1F\x00\x50\x00\x17\xFF\xF0"s);
            for (;;)
                RxChar();
        },
        ::testing::ExitedWithCode(1), "the terminal is 80x23; it needs at least 80x24");
}

}  // namespace
