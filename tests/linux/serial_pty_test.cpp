/*
 * Plays a remote terminal against a serial line kept on a pty: what the program sends is read at
 * the master, and what is written there comes back to the program as keys or register reads.
 * Settings are filled in before Make(), which builds the platform from them; SetCOM() then chooses
 * the line and its divisor. Flags and speeds are read back from the pty, or taken straight from
 * LineTermios and SpeedForDivisor. Failures that end the program run in death-test children.
 */
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fake_platform.h"
#include "platform_fixture.h"
#include "korvel/rxtx.h"

namespace {

// The test is the remote terminal on the pty's master side.
class SerialPty : public PtyLine {
protected:
    // A short write counts as a failure too. The ASSERT leaves only Send, so the calling test
    // still runs on.
    void Send(const std::string& bytes)
    {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // What reaches the far end, waiting up to 5 s for `want` bytes.
    std::string Receive(size_t want)
    {
        // May return more than `want`, since a read takes whatever is there, or less after a
        // timeout, which the caller's comparison then reports. The 5 s start again with each read.
        return ReadUntil(master_, [want](const std::string& got) { return got.size() >= want; });
    }

    // Opens the slave a second time: termios settings belong to the terminal, not to a descriptor,
    // so this shows what the platform set through its own. O_NOCTTY keeps the pty from becoming
    // the test's controlling terminal.
    termios LineNow()
    {
        termios t{};
        int fd = open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(tcgetattr(fd, &t), 0);
        close(fd);
        return t;
    }

    void CloseFarEnd()
    {
        close(master_);
        // Keeps TearDown from closing the same number again, which might by then belong to another
        // file.
        master_ = -1;
    }
};

TEST_F(SerialPty, BytesArriveAtTheFarEndExactlyAsTheLibrarySentThem)
{
    plat::LinuxPlatform& p = Make("utf8");
    SetCOM(0, 12);
    // High bytes must arrive unconverted although the console is UTF-8, and the lone \n must not
    // gain a \r, as output processing on the terminal would give it.
    const std::string sent = "\x1B[2J" "\x1B[1;1H" "\x1B[m\x1B[34m\x1B[47m" "\xB0\xB0\xB3\xC9\xCD\xBB" "\r\n" "\n" "\x07\x7F\xFF";
    TxString(sent.c_str());
    p.FlushAll();
    EXPECT_EQ(fake::Escaped(Receive(sent.size())), fake::Escaped(sent));
    EXPECT_EQ(Shown(), "");  // nothing on the local console
}

TEST_F(SerialPty, OutputReachesTheFarEndWhileTheProgramWaitsForAKey)
{
    Make();
    SetCOM(0, 12);
    const std::string sent = "\x1B[12;40H" "\x1B[m\x1B[1m" "Ready";
    std::string got;
    // The key is sent only after the text was received or Receive gave up, and nothing here calls
    // FlushAll, so RxChar itself has to let the output go. If it did not, the comparison would
    // fail instead of the test hanging.
    std::thread far_end([&] {
        got = Receive(sent.size());
        Send("\x1B[B");
    });
    TxString(sent.c_str());
    KeyCode key = RxChar();
    far_end.join();
    EXPECT_EQ(fake::Escaped(got), fake::Escaped(sent));
    EXPECT_EQ(key, 0x5B42);
}

// A fatal message is for the local console and its key, as always, and the
// line's user is told too: the far end gets the text below what it shows.
TEST_F(SerialPty, AFatalMessageReachesTheLineAsWellAsTheConsole)
{
    Make("cp437");
    SetCOM(0, 12);
    TxString("\x1B[5;1H");
    // Typed ahead on the local console, not the line, because os_printf waits for a key there and
    // returns it.
    Type("k");
    EXPECT_EQ(os_printf("\r\nMalloc Failed ... WinOpen(open win)"), 'k');
    const std::string line = "\x1B[m\r\nMalloc Failed ... WinOpen(open win)\r\n";
    std::string got = Receive(5 + line.size());
    EXPECT_EQ(fake::Escaped(got), fake::Escaped("\x1B[5;1H" + line));
    EXPECT_NE(Shown().find("Malloc Failed ... WinOpen(open win)"), std::string::npos);
}

TEST_F(SerialPty, KeysSentAsARemoteTerminalSendsThemArriveAsKeyCodes)
{
    settings.lines[0].keys = plat::LineKeys::kBytes;  // the library's own decoding
    Make();
    SetCOM(0, 12);
    struct Case {
        std::string sent;
        std::vector<KeyCode> keys;
    };
    // The two bytes after ESC form one code: '[' (0x5B) and 'D' (0x44) give 0x5B44. Longer
    // sequences spill over, so ESC [ 1 1 ~ is 0x5B31 followed by the plain keys '1' and '~'. The
    // NUL case needs an explicit length, or the string would be empty.
    const std::vector<Case> cases = {
        {"\x1B[A", {0x5B41}},
        {"\x1B", {27}},
        {"\x1BOA", {0x4F41}},
        {"\x1B[D", {0x5B44}},
        {"x\r", {'x', 13}},
        {std::string("\0", 1), {0}},
        {"\x1B[11~", {0x5B31, '1', '~'}},
    };
    for (const Case& c : cases) {
        // Sent only once the previous case's keys are read; otherwise the lone ESC would be joined
        // by the bytes of the next case.
        Send(c.sent);
        std::vector<KeyCode> got;
        for (size_t i = 0; i < c.keys.size(); ++i)
            got.push_back(RxChar());
        EXPECT_EQ(got, c.keys) << fake::Escaped(c.sent);
    }
}

TEST_F(SerialPty, LineIsRawWithoutFlowControlAtTheSpeedOfTheDivisor)
{
    Make();
    SetCOM(0, 12);
    termios t = LineNow();
    // Divisor 12 means 115200 / 12 = 9600 baud.
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(cfgetispeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & (CSIZE | CSTOPB | PARENB), static_cast<tcflag_t>(CS8));
    // CRTSCTS is in the mask but not in the expected value, so it must be off.
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD | CRTSCTS), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);

    struct SpeedCase {
        int16_t divisor;
        speed_t speed;
    };
    for (SpeedCase c : std::vector<SpeedCase>{{1, B115200}, {6, B19200}, {24, B4800}, {96, B1200}, {384, B300}}) {
        SetCOM(0, c.divisor);
        EXPECT_EQ(cfgetospeed(&(t = LineNow())), c.speed) << "divisor " << c.divisor;
    }
}

// The line's flags as the terminal reads them back, for each flow control.
struct FlowFlags {
    plat::Flow flow;
    const char* name;
    tcflag_t iflag;  // of IXON, IXOFF, IXANY
    tcflag_t cflag;  // of CRTSCTS
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class SerialFlow : public SerialPty, public ::testing::WithParamInterface<FlowFlags> {};

TEST_P(SerialFlow, TheLineHoldsTheFlowControlAsked)
{
    settings.lines[0].flow = GetParam().flow;
    Make();
    SetCOM(0, 12);
    const termios t = LineNow();
    // IXANY is expected in none of the cases: with XON/XOFF, only the start character may resume
    // output.
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), GetParam().iflag);
    EXPECT_EQ(t.c_cflag & CRTSCTS, GetParam().cflag);
    EXPECT_EQ(t.c_cc[VSTOP], 0x13);
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
}

INSTANTIATE_TEST_SUITE_P(Flows, SerialFlow,
                         ::testing::Values(FlowFlags{plat::Flow::kNone, "none", 0, 0},
                                           FlowFlags{plat::Flow::kXonXoff, "xonxoff", IXON | IXOFF, 0},
                                           FlowFlags{plat::Flow::kRtsCts, "rtscts", 0, CRTSCTS}),
                         [](const ::testing::TestParamInfo<FlowFlags>& i) { return std::string(i.param.name); });

// A pty keeps 8 bits without parity whatever it is told, so the frame is
// checked on the settings the emulation makes for a line.
TEST(SerialLineSettings, FrameFollowsTheLineControlRegister)
{
    struct Case {
        uint8_t lcr;
        tcflag_t cflag;
        const char* frame;
    };
    // Bits 0-1 hold the data bits less 5, bit 2 the second stop bit, bit 3 parity, bit 4 even, bit
    // 5 fixed parity. 0x1A has 2, parity and even: 7E1. With bit 5 set, even clear is mark (0x2B)
    // and even set is space (0x3B).
    const std::vector<Case> cases = {
        {0x03, CS8, "8N1"},
        {0x1A, CS7 | PARENB, "7E1"},
        {0x0F, CS8 | CSTOPB | PARENB | PARODD, "8O2"},
        {0x2B, CS8 | PARENB | PARODD | CMSPAR, "8M1"},
        {0x3B, CS8 | PARENB | CMSPAR, "8S1"},
        {0x01, CS6, "6N1"},
        {0x00, CS5, "5N1"},
    };
    // Starts from a cooked 7E1 line with both flow controls on, so flags that LineTermios merely
    // left alone would show up.
    termios base{};
    base.c_cflag = CS7 | PARENB | CRTSCTS | HUPCL;
    base.c_iflag = IXON | IXOFF | ICRNL;
    base.c_lflag = ICANON | ECHO | ISIG;
    base.c_oflag = OPOST | ONLCR;
    for (const Case& c : cases) {
        termios t = plat::LineTermios(base, c.lcr, B2400);
        EXPECT_EQ(t.c_cflag & (CSIZE | CSTOPB | PARENB | PARODD | CMSPAR), c.cflag) << c.frame;
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD | CRTSCTS), static_cast<tcflag_t>(CLOCAL | CREAD)) << c.frame;
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u) << c.frame;
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u) << c.frame;
        EXPECT_EQ(t.c_oflag & OPOST, 0u) << c.frame;
        EXPECT_EQ(cfgetospeed(&t), B2400) << c.frame;
    }
}

TEST(SerialLineSettings, SpeedIsTheNearestTo115200OverTheDivisor)
{
    struct Case {
        uint16_t divisor;
        speed_t speed;
    };
    // Divisor 7 asks for about 16457 baud, which lies nearer to 19200 than to 9600. Divisor 0 must
    // not be divided by and gives B50.
    for (Case c : std::vector<Case>{{1, B115200}, {2, B57600}, {3, B38400}, {12, B9600}, {7, B19200},
                                    {1047, B110}, {2304, B50}, {0, B50}})
        EXPECT_EQ(plat::SpeedForDivisor(c.divisor), c.speed) << "divisor " << c.divisor;
}

TEST_F(SerialPty, RegistersReadBackAsWritten)
{
    Make();
    SetCOM(0, 12);
    plat::Platform& p = plat::Current();
    EXPECT_EQ(p.PortIn(0x3FB), 0x03);
    // Bit 7 of the line control register turns 0x3F8 and 0x3F9 into the divisor latch, which holds
    // the 12 given to SetCOM. The 0x1A written below clears the bit again.
    p.PortOut(0x3FB, 0x83);
    EXPECT_EQ(p.PortIn(0x3F8), 12);  // divisor latch, low byte
    EXPECT_EQ(p.PortIn(0x3F9), 0);
    p.PortOut(0x3FB, 0x1A);
    EXPECT_EQ(p.PortIn(0x3FB), 0x1A);
    p.PortOut(0x3FF, 0x5A);
    EXPECT_EQ(p.PortIn(0x3FF), 0x5A);  // scratch
    EXPECT_EQ(p.PortIn(0x3FA), 0x01);  // no interrupt pending
}

TEST_F(SerialPty, LineStatusShowsDataReadyOnlyWhenAByteIsWaiting)
{
    Make();
    SetCOM(0, 12);
    EXPECT_EQ(plat::Current().PortIn(0x3FD), 0x60);  // transmitter empty, nothing received
    Send("k");
    // Status reads do not wait: the byte shows once the pty has passed it on.
    uint8_t lsr = 0;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         !(lsr & 0x01) && std::chrono::steady_clock::now() < end;)
        lsr = plat::Current().PortIn(0x3FD);
    // 0x60 with bit 0, data ready, added. Reading 0x3F8 takes the byte, so the status falls back
    // to 0x60.
    EXPECT_EQ(lsr, 0x61);
    EXPECT_EQ(plat::Current().PortIn(0x3F8), 'k');
    EXPECT_EQ(plat::Current().PortIn(0x3FD), 0x60);
}

TEST_F(SerialPty, HangUpEndsTheSessionAsAClosedKeyboardDoes)
{
    // The child must hold the only master of its pty: run it afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit status tells the outcomes apart: 98 if the key read did not report the hang-up, 97
    // if korvel says the session goes on, 1 for the recorded failure.
    EXPECT_EXIT(
        {
            Make();
            SetCOM(0, 12);
            CloseFarEnd();
            if (RxChar() != kKeyHangup)
                std::exit(98);
            EndAsKorvelDoes();
        },
        ::testing::ExitedWithCode(1), "COM1 \\(/dev/pts/[0-9]+\\) hung up");
}

TEST_F(SerialPty, StdioLineSharesOneStreamWithTheDialogue)
{
    settings.lines[1].path = "stdio";
    plat::LinuxPlatform& p = Make("utf8");
    // Everything is in the pipe before the first read, so the two ReadInt calls must leave the
    // arrow key's bytes for the line to deliver.
    Type("2\n2\n" "\x1B[B");
    int16_t mode = 0, port = 0;
    ASSERT_TRUE(p.ReadInt(&mode));
    ASSERT_TRUE(p.ReadInt(&port));
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(port, 2);
    SetCOM(1, 12);
    TxString("\x1B[1;1H" "\xB0");
    EXPECT_EQ(RxChar(), 0x5B42);
    // Shown() does not wait, so the output has to be in the pipe before it is called.
    p.FlushAll();
    // The line carries the library's bytes: no UTF-8 for a serial terminal.
    EXPECT_EQ(fake::Escaped(Shown()), fake::Escaped("\x1B[1;1H" "\xB0"));
}

struct OpenFailure {
    const char* path;
    const char* reason;
};

// Names go by position in the Values list below, so a new case needs its name here at the same
// index. Paths cannot serve, as gtest does not allow slashes in test names.
std::string OpenFailureName(const ::testing::TestParamInfo<OpenFailure>& info)
{
    static const char* const names[] = {"MissingDevice", "NotATerminal", "Directory"};
    return names[info.index];
}

class SerialOpenFailure : public ConsolePipes, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(SerialOpenFailure, EndsTheProgramNamingTheLineAndTheReason)
{
    settings.lines[1].path = GetParam().path;
    // EXPECT_EXIT takes this as a regular expression and looks for it anywhere in the child's
    // standard error.
    std::string expected = std::string("cannot open COM2 line ") + GetParam().path + ": " + GetParam().reason;
    EXPECT_EXIT(
        {
            Make();
            SetCOM(1, 12);
        },
        ::testing::ExitedWithCode(1), expected);
}

// Each path fails differently: the first does not exist, /dev/null opens but refuses terminal
// calls, and a directory cannot be opened for writing.
INSTANTIATE_TEST_SUITE_P(Lines, SerialOpenFailure,
                         ::testing::Values(OpenFailure{"/nonexistent/ttyS9", "No such file or directory"},
                                           OpenFailure{"/dev/null", "Inappropriate ioctl for device"},
                                           OpenFailure{"/", "Is a directory"}),
                         OpenFailureName);

}  // namespace
