// Terminal link: mode selection and UART set-up, byte output in both modes,
// key input from the serial line and the console, fatal messages.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "core_test.h"

namespace coretest {
namespace {

using fake::PortAccess;

class LinkTest : public CoreTest {};

// Offsets count from the UART's base address, so one expected list can serve ports at different
// bases.
PortAccess Read(uint16_t offset, uint8_t value, uint64_t t) { return {offset, value, false, t}; }
PortAccess Write(uint16_t offset, uint8_t value, uint64_t t) { return {offset, value, true, t}; }

// Comparing logs as text makes a failed check show the register accesses in order, one per line.
// The longest line, with a five-digit offset and a 20-digit time, is 38 characters and fits the
// buffer.
std::string Dump(const std::vector<PortAccess>& log)
{
    std::string s;
    char buf[48];
    for (const auto& a : log) {
        std::snprintf(buf, sizeof buf, "%s +%u 0x%02X @%llu\n", a.write ? "out" : "in ", a.offset,
                      a.value, static_cast<unsigned long long>(a.time_us));
        s += buf;
    }
    return s;
}

// --- SetCOM -------------------------------------------------------------

struct UartSetup {
    // One row holds the arguments of SetCOM followed by what must come of them: base is both where
    // the fake's UART sits and the value Comport takes, and low and high are the two bytes of
    // divisor.
    int16_t port;
    int16_t divisor;
    uint16_t base;
    int16_t baud_delay;
    uint8_t low, high;
    // GoogleTest finds this overload when it prints a parameter; without it a failure would show
    // the struct as raw bytes.
    friend void PrintTo(const UartSetup& u, std::ostream* os)
    {
        *os << "port_" << u.port << "_divisor_" << u.divisor;
    }
};

class SetComTest : public LinkTest, public ::testing::WithParamInterface<UartSetup> {};

// The line control register holds 0x1B beforehand, so that the latch bit
// being ORed in and the old value being written back both show in the log.
// Each write is followed by its 1 ms wait: the fake's clock moves 1000 us
// between writes, and once more after the last.
TEST_P(SetComTest, ProgramsTheUartInOrderWithOneMillisecondAfterEachWrite)
{
    const UartSetup& u = GetParam();
    plat.base = u.base;
    plat.line_control = 0x1B;

    SetCOM(u.port, u.divisor);

    EXPECT_EQ(Comport, static_cast<int16_t>(u.base));
    EXPECT_EQ(BaudDelay, u.baud_delay);
    // The order matters: while the top bit of register 3 is set, offsets 0 and 1 reach the divisor
    // latch instead of the data and interrupt registers. 0x1B with that bit is 0x9B, and writing
    // 0x1B back closes the latch. The final 0x03 selects 8 data bits, no parity and one stop bit.
    const std::vector<PortAccess> expected{
        Read(3, 0x1B, 0),
        Write(3, 0x9B, 0),
        Write(0, u.low, 1000),
        Write(1, u.high, 2000),
        Write(3, 0x1B, 3000),
        Write(3, 0x03, 4000),
    };
    EXPECT_EQ(Dump(plat.log), Dump(expected));
    EXPECT_EQ(plat.delays, (std::vector<unsigned>{1, 1, 1, 1, 1}));
    EXPECT_EQ(plat.now_us, 5000u);
    EXPECT_EQ(plat.divisor_low, u.low);
    EXPECT_EQ(plat.divisor_high, u.high);
    EXPECT_EQ(plat.line_control, 0x03);
}

// Divisors above 255 check the split into bytes: 384 is 0x180, so low is 0x80 and high 0x01; 1000
// is 0x3E8, giving 0xE8 and 0x03. In the rows for 12, 24, 48 and 96 the delay is the divisor over
// 6, while 384 and 1000 get 1.
INSTANTIATE_TEST_SUITE_P(Ports, SetComTest,
                         ::testing::Values(UartSetup{0, 12, 0x3F8, 2, 12, 0},
                                           UartSetup{1, 384, 0x2F8, 1, 0x80, 0x01},
                                           UartSetup{2, 24, 0x3E8, 4, 24, 0},
                                           UartSetup{3, 48, 0x2E8, 8, 48, 0},
                                           UartSetup{0, 96, 0x3F8, 16, 96, 0},
                                           UartSetup{1, 1000, 0x2F8, 1, 0xE8, 0x03}));

// Selecting port 4 must leave BaudDelay alone whatever it holds: first the initial 0, then the 8
// that divisor 48 set, which a later divisor of 96 does not turn into 16.
TEST_F(LinkTest, ConsolePortKeepsBaudDelayAndTouchesNoPort)
{
    SetCOM(4, 12);
    EXPECT_EQ(Comport, 4);
    EXPECT_EQ(BaudDelay, 0);

    SetCOM(0, 48);
    ASSERT_EQ(BaudDelay, 8);
    plat.ClearLog();
    SetCOM(4, 96);
    EXPECT_EQ(Comport, 4);
    EXPECT_EQ(BaudDelay, 8);
    EXPECT_TRUE(plat.log.empty()) << Dump(plat.log);
    EXPECT_EQ(plat.delays.size(), 5u) << "only the serial set-up waited";
}

TEST_F(LinkTest, PortNumbersOutsideZeroToFourSelectConsoleWithoutPortAccess)
{
    for (int16_t port : {int16_t{5}, int16_t{-1}, int16_t{-32768}, int16_t{32767}}) {
        SCOPED_TRACE(port);
        // Both variables are put back to other values in each round, so a result left over from
        // the previous port cannot pass for a new one.
        Comport = 0x3F8;
        BaudDelay = 0;
        SetCOM(port, 24);
        EXPECT_EQ(Comport, 4);
        // Unlike port 4 itself, a number out of range still takes BaudDelay from the divisor: 24
        // gives 4.
        EXPECT_EQ(BaudDelay, 4);
    }
    EXPECT_TRUE(plat.log.empty()) << Dump(plat.log);
    EXPECT_TRUE(plat.delays.empty());
}

// --- TxChar, TxString -----------------------------------------------------

TEST_F(LinkTest, ConsoleModeSendsBytesToTheConsoleOnly)
{
    SetCOM(4, 12);
    TxChar(0x1B);
    TxChar(0xB0);
    TxChar(0x00);
    TxString("ab\xC4");
    TxString("");
    // The explicit length and count keep the zero byte in the expected text, where a plain C
    // string would end at it. The empty TxString adds nothing.
    EXPECT_BYTES(plat.console, std::string("\x1B\xB0", 2) + std::string(1, '\0') + "ab\xC4");
    EXPECT_TRUE(plat.log.empty());
}

TEST_F(LinkTest, SerialModeWaitsForTransmitterEmptyBeforeEachByte)
{
    // The five 1 ms waits of SetCOM leave the clock at 5000 us. The accesses expected below all
    // carry that time because polling the transmitter does not move the fake's clock.
    SetCOM(0, 12);
    plat.ClearLog();
    plat.busy_polls = 2;
    TxString("A\xB0");
    // The transmitter is idle for the first byte and busy for two polls after
    // each byte written.
    const std::vector<PortAccess> expected{
        Read(5, 0x60, 5000), Write(0, 'A', 5000),
        Read(5, 0x00, 5000), Read(5, 0x00, 5000), Read(5, 0x60, 5000), Write(0, 0xB0, 5000),
    };
    EXPECT_EQ(Dump(plat.log), Dump(expected));
    EXPECT_BYTES(plat.transmitted, "A\xB0");
    EXPECT_TRUE(plat.console.empty());
}

TEST_F(LinkTest, SerialModeSendsLongTextsWhole)
{
    plat.base = 0x2F8;
    SetCOM(1, 12);
    std::string text(3000, 'x');
    TxString(text.c_str());
    EXPECT_EQ(plat.transmitted, text);
}

// --- RxChar, serial mode --------------------------------------------------

struct Arrival {
    uint8_t byte;
    uint64_t at_us;
};

// The arrivals on the line and the complete list of keys that successive RxChar calls must make of
// them.
struct SerialKeys {
    const char* name;
    std::vector<Arrival> line;
    std::vector<KeyCode> keys;
    friend void PrintTo(const SerialKeys& k, std::ostream* os)
    {
        // Characters other than letters and digits become underscores. The cast is needed because
        // std::isalnum is undefined for a negative char.
        for (const char* p = k.name; *p; ++p)
            *os << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    }
};

std::string Show(const SerialKeys& k)
{
    std::string s = k.name;
    s += ":";
    char buf[32];
    for (const auto& a : k.line) {
        std::snprintf(buf, sizeof buf, " %u@%lluus", a.byte, static_cast<unsigned long long>(a.at_us));
        s += buf;
    }
    return s;
}

class SerialLineTest : public LinkTest {
protected:
    // SetCOM runs first and its traces are then wiped, so logs and delays hold just what a test
    // causes. With the clock back at 0, arrival times can be written as offsets from the start of
    // the test.
    void SetUp() override
    {
        LinkTest::SetUp();
        SetCOM(0, 12);  // BaudDelay 2 ms; the clock stands at 5000 us
        plat.ClearLog();
        plat.delays.clear();
        plat.now_us = 0;
    }
};

class SerialKeyTest : public SerialLineTest, public ::testing::WithParamInterface<SerialKeys> {};

// Times are absolute; the escape byte starts a 2 ms wait at its arrival.
TEST_P(SerialKeyTest, DeliversTheKeyCodesOfTheTable)
{
    const SerialKeys& k = GetParam();
    SCOPED_TRACE(Show(k));
    for (const auto& a : k.line)
        plat.Receive(a.byte, a.at_us);

    std::vector<KeyCode> got;
    for (size_t i = 0; i < k.keys.size(); ++i)
        got.push_back(RxChar());

    EXPECT_EQ(got, k.keys);
    // A byte still on the line would be returned as a key here, so the exception proves that the
    // expected keys used up all the input.
    EXPECT_THROW(RxChar(), fake::ScriptEnded) << "bytes left over on the line";
    EXPECT_TRUE(plat.Writes().empty());
}

constexpr uint8_t ESC = 27;

// After ESC the next two bytes form one code, the first in the high byte: '[' and 'A' are 0x5B and
// 0x41, hence 0x5B41. The first must be there when the 2 ms end, so 2000 us still joins and 2001
// does not; the second may come at any time. An ESC in third place starts a new key if more
// follows in time, so ESC x ESC O B gives 0x4F42; otherwise it is the low byte, as in 0x781B.
// Bytes past the third are plain keys.
INSTANTIATE_TEST_SUITE_P(
    Table, SerialKeyTest,
    ::testing::Values(
        SerialKeys{"plain byte", {{'a', 0}}, {'a'}},
        SerialKeys{"NUL", {{0, 0}}, {0}},
        SerialKeys{"byte 255", {{255, 0}}, {255}},
        SerialKeys{"bytes in turn", {{'x', 0}, {13, 10}, {127, 20}}, {'x', 13, 127}},
        SerialKeys{"ESC alone", {{ESC, 0}}, {27}},
        SerialKeys{"ESC, next byte after the wait", {{ESC, 0}, {'[', 2001}}, {27, '['}},
        SerialKeys{"ESC, next byte as the wait ends", {{ESC, 0}, {'[', 2000}, {'A', 2000}}, {0x5B41}},
        SerialKeys{"Up", {{ESC, 0}, {'[', 0}, {'A', 0}}, {0x5B41}},
        SerialKeys{"Down", {{ESC, 0}, {'[', 0}, {'B', 0}}, {0x5B42}},
        SerialKeys{"Right", {{ESC, 0}, {'[', 0}, {'C', 0}}, {0x5B43}},
        SerialKeys{"Left", {{ESC, 0}, {'[', 0}, {'D', 0}}, {0x5B44}},
        SerialKeys{"ESC [ H", {{ESC, 0}, {'[', 0}, {'H', 0}}, {0x5B48}},
        SerialKeys{"ESC [ P", {{ESC, 0}, {'[', 0}, {'P', 0}}, {0x5B50}},
        SerialKeys{"ESC [ M", {{ESC, 0}, {'[', 0}, {'M', 0}}, {0x5B4D}},
        SerialKeys{"ESC [ K", {{ESC, 0}, {'[', 0}, {'K', 0}}, {0x5B4B}},
        SerialKeys{"ESC O A", {{ESC, 0}, {'O', 0}, {'A', 0}}, {0x4F41}},
        SerialKeys{"ESC ESC y", {{ESC, 0}, {ESC, 0}, {'y', 0}}, {0x1B79}},
        SerialKeys{"ESC x ESC, then nothing", {{ESC, 0}, {'x', 0}, {ESC, 0}}, {0x781B}},
        SerialKeys{"ESC x ESC O B", {{ESC, 0}, {'x', 0}, {ESC, 0}, {'O', 0}, {'B', 0}}, {0x4F42}},
        SerialKeys{"ESC [ 1 1 ~", {{ESC, 0}, {'[', 0}, {'1', 0}, {'1', 0}, {'~', 0}}, {0x5B31, '1', '~'}},
        SerialKeys{"ESC x, then y ten seconds later", {{ESC, 0}, {'x', 1000}, {'y', 10'000'000}}, {0x7879}},
        SerialKeys{"ESC [, then ESC alone later", {{ESC, 0}, {'[', 0}, {ESC, 500'000}}, {0x5B1B}}));

// A lone ESC is known to be complete only once the wait has run out, so it reaches the caller 2000
// us after it arrived.
TEST_F(SerialKeyTest, EscapeAloneIsDeliveredAfterOneBaudDelayWait)
{
    plat.Receive(ESC, 0);
    EXPECT_EQ(RxChar(), 27);
    EXPECT_EQ(plat.delays, (std::vector<unsigned>{2}));
    EXPECT_EQ(plat.now_us, 2000u);
}

TEST_F(SerialKeyTest, EscapeThenOneByteThenSilenceKeepsWaiting)
{
    plat.Receive(ESC, 0);
    // 1500 us is inside the 2 ms wait, so the reader is committed to a third byte and can no
    // longer return 27.
    plat.Receive('[', 1500);
    // The fake throws once it has seen the reader poll an empty line with no
    // more bytes scripted: RxChar did not return on its own.
    EXPECT_THROW(RxChar(), fake::ScriptEnded);
    EXPECT_EQ(plat.delays, (std::vector<unsigned>{2})) << "only the byte after ESC is timed";
}

TEST_F(SerialKeyTest, TheWaitAfterEscapeIsBaudDelayLong)
{
    SetCOM(0, 96);  // BaudDelay 16
    plat.delays.clear();
    // SetCOM has just moved the clock by 5 ms, so it is set back to measure the 15 ms gap from an
    // ESC at 0.
    plat.now_us = 0;
    plat.Receive(ESC, 0);
    plat.Receive('[', 15'000);
    plat.Receive('B', 15'000);
    EXPECT_EQ(RxChar(), 0x5B42);
    EXPECT_EQ(plat.delays, (std::vector<unsigned>{16}));

    // The same 15 ms gap now outlasts a wait of 2 ms, so ESC and '[' come out as two keys.
    SetCOM(0, 12);
    plat.delays.clear();
    plat.now_us = 0;
    plat.Receive(ESC, 0);
    plat.Receive('[', 15'000);
    EXPECT_EQ(RxChar(), 27);
    EXPECT_EQ(RxChar(), '[');
}

TEST_F(SerialKeyTest, ReadsOnlyTheLineStatusAndReceiveRegisters)
{
    plat.ReceiveNow("\x1B[A");
    EXPECT_EQ(RxChar(), 0x5B41);
    // Offset 5 is the line status and offset 0 the receive buffer.
    for (const auto& a : plat.log)
        EXPECT_TRUE(!a.write && (a.offset == 0 || a.offset == 5)) << Dump(plat.log);
}

// --- What RxChar tells the platform ---------------------------------------

using fake::SeamCall;

// A limit of -1 stands for a wait without end. The port is the one SerialLineTest selects with
// SetCOM(0, 12).
SeamCall WaitLine(int ms = -1) { return {SeamCall::kWaitInput, kCom1Base, ms}; }
SeamCall EscapeWaitOf(int ms) { return {SeamCall::kEscapeWait, kCom1Base, ms}; }

std::string Show(const std::vector<SeamCall>& calls)
{
    std::string s;
    for (const auto& c : calls) {
        // The last branch takes any kind that is neither of the two waits, so a new kind of call
        // would be printed as Invalidate.
        const char* kind = c.kind == SeamCall::kWaitInput ? "WaitInput" : c.kind == SeamCall::kEscapeWait ? "EscapeWait" : "Invalidate";
        s += std::string(kind) + "(" + std::to_string(c.port) + ", " + std::to_string(c.ms) + ") ";
    }
    return s;
}

// The calls are those of a single RxChar, in order, for the bytes in line.
struct SeamCase {
    const char* name;
    std::vector<Arrival> line;
    std::vector<SeamCall> calls;
    friend void PrintTo(const SeamCase& k, std::ostream* os)
    {
        for (const char* p = k.name; *p; ++p)
            *os << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    }
};

class SerialSeamTest : public SerialLineTest, public ::testing::WithParamInterface<SeamCase> {};

// Every look for a byte follows a wait for input on the line, without a time
// limit; the wait after an ESC is the escape wait of BaudDelay, and there is
// no other delay.
TEST_P(SerialSeamTest, SaysWhenItWaitsForAByteAndForTheRestOfAKey)
{
    const SeamCase& c = GetParam();
    for (const auto& a : c.line)
        plat.Receive(a.byte, a.at_us);
    RxChar();
    EXPECT_EQ(Show(plat.seam), Show(c.calls));
    // The fake's escape wait is itself logged as a delay, so the two counts must agree: none for a
    // plain byte, one for Up, two for ESC x ESC O B.
    EXPECT_EQ(plat.delays.size(), static_cast<size_t>(std::count(c.calls.begin(), c.calls.end(), EscapeWaitOf(2))))
        << "a delay other than the escape wait's";
}

// Up reads as: wait for ESC, escape wait of 2 ms, wait for '[', wait for 'A'. ESC alone stops
// after the escape wait, as no byte is there to fetch. In ESC x ESC O B the second ESC brings an
// escape wait of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, SerialSeamTest,
    ::testing::Values(SeamCase{"plain byte", {{'a', 0}}, {WaitLine()}},
                      SeamCase{"plain byte later", {{'a', 10'000'000}}, {WaitLine()}},
                      SeamCase{"ESC alone", {{ESC, 0}}, {WaitLine(), EscapeWaitOf(2)}},
                      SeamCase{"Up", {{ESC, 0}, {'[', 0}, {'A', 0}}, {WaitLine(), EscapeWaitOf(2), WaitLine(), WaitLine()}},
                      SeamCase{"ESC x ESC O B",
                               {{ESC, 0}, {'x', 0}, {ESC, 0}, {'O', 0}, {'B', 0}},
                               {WaitLine(), EscapeWaitOf(2), WaitLine(), WaitLine(), EscapeWaitOf(2), WaitLine(),
                                WaitLine()}}));

// While it waits the library does not poll: the platform's wait is where the
// time passes, and one look then finds the byte.
TEST_F(SerialLineTest, AByteThatComesLaterIsFoundWithOneLookAfterTheWait)
{
    plat.Receive('q', 10'000'000);
    EXPECT_EQ(RxChar(), 'q');
    // 0x61 is the idle transmitter's 0x60 plus the data-ready bit. Both reads carry the arrival
    // time, so there was no look at the line before it.
    const std::vector<PortAccess> expected{Read(5, 0x61, 10'000'000), Read(0, 'q', 10'000'000)};
    EXPECT_EQ(Dump(plat.log), Dump(expected));
}

TEST_F(SerialLineTest, TheEscapeWaitIsOnTheLineInUseWithItsBaudDelay)
{
    plat.base = 0x2E8;
    // SetUp chose the first port with a 2 ms delay; both waits must now follow the switch to 0x2E8
    // and 16 ms.
    SetCOM(3, 96);  // BaudDelay 16
    plat.seam.clear();
    plat.ReceiveNow("\x1B");
    EXPECT_EQ(RxChar(), 27);
    EXPECT_EQ(Show(plat.seam), Show({{SeamCall::kWaitInput, 0x2E8, -1}, {SeamCall::kEscapeWait, 0x2E8, 16}}));
}

TEST_F(LinkTest, ConsoleModeWaitsForInputOnceBeforeEachKey)
{
    SetCOM(4, 12);
    plat.Key('a');
    // An extended key is queued as 0 and then its scan code, which makes three getch calls for two
    // keys.
    plat.ExtKey(80);
    EXPECT_EQ(RxChar(), 'a');
    EXPECT_EQ(RxChar(), kKeyDown);
    const SeamCall console{SeamCall::kWaitInput, kPortConsole, -1};
    EXPECT_EQ(Show(plat.seam), Show({console, console})) << "one wait for the extended key and its scan code";
    EXPECT_EQ(plat.getch_calls, 3);
    EXPECT_TRUE(plat.delays.empty());
}

// SerialSeamTest depends on this: its set-up calls SetCOM without clearing the seam log, and then
// compares the whole of it.
TEST_F(LinkTest, SetUpAndOutputTellThePlatformNothing)
{
    SetCOM(0, 12);
    TxString("abc");
    SetCOM(4, 12);
    TxString("abc");
    EXPECT_TRUE(plat.seam.empty()) << Show(plat.seam);
}

// --- RxChar, console mode -------------------------------------------------

struct ConsoleKey {
    // Values getch returns in turn: a single one for a plain key, or 0 followed by a scan code.
    std::vector<int> getch;
    KeyCode key;
    friend void PrintTo(const ConsoleKey& k, std::ostream* os)
    {
        *os << "getch";
        for (int g : k.getch)
            *os << "_" << g;
    }
};

class ConsoleKeyTest : public LinkTest, public ::testing::WithParamInterface<ConsoleKey> {};

TEST_P(ConsoleKeyTest, TurnsKeysAndScanCodesIntoKeyCodes)
{
    SetCOM(4, 12);
    for (int k : GetParam().getch)
        plat.Key(k);
    EXPECT_EQ(RxChar(), GetParam().key);
    // An empty queue shows that the scan code was taken along with its leading 0.
    EXPECT_TRUE(plat.keys.empty());
    EXPECT_TRUE(plat.log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    ScanCodes, ConsoleKeyTest,
    ::testing::Values(ConsoleKey{{'a'}, 'a'}, ConsoleKey{{8}, 8}, ConsoleKey{{9}, 9}, ConsoleKey{{13}, 13},
                      ConsoleKey{{27}, 27}, ConsoleKey{{2}, 2}, ConsoleKey{{12}, 12}, ConsoleKey{{18}, 18},
                      ConsoleKey{{26}, 26}, ConsoleKey{{255}, 255},
                      ConsoleKey{{0, 72}, 0x5B41}, ConsoleKey{{0, 80}, 0x5B42},
                      ConsoleKey{{0, 77}, 0x5B43}, ConsoleKey{{0, 75}, 0x5B44},
                      ConsoleKey{{0, 59}, 0x5B3B}, ConsoleKey{{0, 71}, 0x5B47},
                      ConsoleKey{{0, 83}, 0x5B53}, ConsoleKey{{0, 134}, 0x5B86}));

// Untranslated, 72, 80, 77 and 75 would be 'H', 'P', 'M' and 'K', and Up would give 0x5B48, the
// code a serial terminal produces with ESC [ H.
TEST_F(LinkTest, ConsoleModeNeverDeliversTheRawCursorScanCodes)
{
    SetCOM(4, 12);
    for (int scan : {72, 80, 77, 75})
        plat.ExtKey(scan);
    std::vector<KeyCode> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(RxChar());
    EXPECT_EQ(got, (std::vector<KeyCode>{0x5B41, 0x5B42, 0x5B43, 0x5B44}));
}

// Their codes would be Up, Down, Right and Left: they are no keys, and the
// wait goes on to the next key, or to the end of a timed wait's limit.
TEST_F(LinkTest, ConsoleF7ToF10AreNoKeys)
{
    SetCOM(4, 12);
    for (int scan : {65, 66, 67, 68})
        plat.ExtKey(scan);
    plat.Key('a');
    EXPECT_EQ(RxChar(), 'a');
    EXPECT_TRUE(plat.keys.empty());

    for (int scan : {65, 68})
        plat.ExtKey(scan);
    plat.ExtKey(72);
    EXPECT_EQ(RxCharWithin(100), 0x5B41) << "F7, F10, then Up";

    plat.now_us = 0;
    plat.ExtKey(67);
    EXPECT_EQ(RxCharWithin(100), kKeyNone) << "F9 alone";
    EXPECT_EQ(plat.now_us, 100'000u);
    EXPECT_TRUE(plat.keys.empty());
}

// --- os_printf -----------------------------------------------------------

TEST_F(LinkTest, FatalMessageIsPrintedUnchangedAndWaitsForALocalKey)
{
    plat.Key('k');
    // The text holds percent signs but no arguments are passed, so treating it as a format would
    // change it or read values that do not exist.
    EXPECT_EQ(os_printf("\r\n100% done %d %s"), 'k');
    EXPECT_EQ(plat.lines, (std::vector<std::string>{"\r\n100% done %d %s"}));
    EXPECT_EQ(plat.getch_calls, 1);
    EXPECT_TRUE(plat.console.empty());
}

TEST_F(LinkTest, FatalMessageDismissedWithAnExtendedKeyTakesItsScanCodeToo)
{
    // Were the 80 left in the queue, the next RxChar would return it as the letter 'P'.
    plat.ExtKey(80);
    plat.Key('q');
    EXPECT_EQ(os_printf("\r\nMalloc Table Full!\a"), 0);
    EXPECT_EQ(RxChar(), 'q') << "the Down key's scan code is not left for the next reader";
}

TEST_F(LinkTest, FatalMessageInSerialModeStaysOnTheLocalConsole)
{
    SetCOM(0, 12);
    // Drops the register writes of SetCOM, so that the empty log below speaks for os_printf alone.
    plat.ClearLog();
    plat.Key(13);
    EXPECT_EQ(os_printf("\r\nMalloc Table Full!\a"), 13);
    EXPECT_EQ(plat.lines, (std::vector<std::string>{"\r\nMalloc Table Full!\a"}));
    EXPECT_TRUE(plat.log.empty()) << "nothing goes to the serial line";
    EXPECT_TRUE(plat.transmitted.empty());
}

TEST(NoPlatform, UsingTheLibraryBeforeAPlatformIsInstalledEndsWithAClearMessage)
{
    // This style runs the test program afresh for the child process. Install(nullptr) stands
    // inside the death statement so that the platform is removed in the child and not for the
    // tests that follow. The message is matched as a regular expression, hence the escaped
    // parentheses.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            plat::Install(nullptr);
            TxString("x");
        },
        "the korvel library was used before a platform was installed \\(call KorvelLinuxStart first\\)");
}

}  // namespace
}  // namespace coretest
