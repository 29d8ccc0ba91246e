// The start-up dialogue, the choice of terminal, and the three ways the
// desktop set-up can fail.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "korvel.h"
#include "korvel_run.h"
#include "test_heap.h"

namespace {

using e2e::InFreshProcess;

// Runs the whole program through KorvelMain against a fake platform that supplies answers and keys
// and keeps dialogue text, console bytes and serial bytes apart. The dialogue either quits with 0
// or leads to a session on the console or a COM port, and a session ends with -1. Comparing the
// two outputs shows that the choice of terminal changes the route and not the bytes. The last test
// refuses chosen heap requests to stop the desktop set-up at three points. Runs that get past the
// dialogue change globals, so they go through InFreshProcess.
const std::string kModeDialogue =
    "\r\nKorvel PC Demo Program - Ver 0.1\n"
    "Choose operating mode:\n"
    "   1. Local PC Screen (requires ANSI.SYS)\n"
    "   2. Remote RS-232\n"
    "   3. Quit"
    "\r\nSelection? ";

// Follows the mode dialogue when its answer is 2, so the expected text is the two strings joined.
const std::string kPortDialogue =
    "\r\nChoose PC COM port:\n"
    "(Demo uses 9600 baud.)\n"
    "   1. COM1\n"
    "   2. COM2\n"
    "   3. Quit"
    "\r\nSelection? ";

// The header as the set-up sends it: frame in 0x47, tagline in 0x46.
const std::string kHeaderBytes =
    "\x1B[1;1H" "\x1B[m\x1B[37m\x1B[44m" "\xDA" + std::string(78, '\xC4') + "\xBF" +
    "\x1B[2;1H" "\xB3" "\x1B[m\x1B[36m\x1B[44m"
    "  Character Based Text Window UI  \xB3  Attractive RS-232 & Telnet Applications "
    "\x1B[m\x1B[37m\x1B[44m" " " "\xB3" +
    "\x1B[3;1H" "\xC0" + std::string(78, '\xC4') + "\xD9";

// Remembers what the console showed each time the program reads an answer.
class DialogueFake : public fake::FakePlatform {
public:
    // The text is captured before the base class takes the answer, so a prompt printed too late
    // would be absent from the entry.
    bool ReadInt(int16_t* out) override
    {
        shown_at_read.push_back(local);
        return FakePlatform::ReadInt(out);
    }
    // One entry per read, holding the whole dialogue up to that moment and not just the newest
    // part.
    std::vector<std::string> shown_at_read;
};

struct QuitCase {
    const char* name;
    // An empty optional stands for input that is not a number; an empty list means the input has
    // ended.
    std::vector<std::optional<int16_t>> answers;
    std::string dialogue;
};

TEST(StartUpDialogue, EveryAnswerButOneOrTwoQuitsWithStatusZeroAndWritesNothingAfterThePrompt)
{
    const std::vector<QuitCase> cases = {
        {"3", {3}, kModeDialogue},
        {"0", {0}, kModeDialogue},
        {"4", {4}, kModeDialogue},
        {"-1", {-1}, kModeDialogue},
        {"a letter", {std::nullopt}, kModeDialogue},
        {"end of input", {}, kModeDialogue},
        {"2 then 3", {2, 3}, kModeDialogue + kPortDialogue},
        {"2 then 0", {2, 0}, kModeDialogue + kPortDialogue},
        {"2 then -1", {2, -1}, kModeDialogue + kPortDialogue},
        {"2 then a letter", {2, std::nullopt}, kModeDialogue + kPortDialogue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case starts with empty output, so no text carries over from the case
        // before.
        DialogueFake fake;
        for (const auto& a : c.answers)
            fake.answers.push_back(a);
        EXPECT_EQ(KorvelMain(), 0);
        EXPECT_EQ(fake.local, c.dialogue);
        EXPECT_EQ(fake.console, "") << "no escape sequence before a mode is chosen";
        EXPECT_TRUE(fake.log.empty()) << "the UART is not touched";
        EXPECT_EQ(fake.getch_calls, 0);
        EXPECT_EQ(Comport, 0) << "SetCOM is not called";
        EXPECT_EQ(Colormode, 0) << "the desktop set-up has not begun";
    }
}

TEST(StartUpDialogue, EachPromptIsShownBeforeItsAnswerIsRead)
{
    DialogueFake fake;
    fake.answers = {2, 3};
    EXPECT_EQ(KorvelMain(), 0);
    ASSERT_EQ(fake.shown_at_read.size(), 2u);
    EXPECT_EQ(fake.shown_at_read[0], kModeDialogue);
    EXPECT_EQ(fake.shown_at_read[1], kModeDialogue + kPortDialogue);
}

// Runs one whole session, x Enter Enter (Exit, Yes), on a serial port.
std::string SerialSession(int16_t port_answer, uint16_t base)
{
    fake::FakePlatform fake;
    fake.base = base;
    fake.answers = {2, port_answer};
    // The keys are queued before the program starts, since KorvelMain returns only once the
    // session is over.
    fake.ReceiveNow("x\r\r");
    // A confirmed exit returns -1 just as a failed set-up does; gExitConfirmed is what tells them
    // apart.
    EXPECT_EQ(KorvelMain(), -1);
    EXPECT_EQ(fake.local, kModeDialogue + kPortDialogue);
    // The UART's base rate of 115200 divided by 12 gives 9600.
    EXPECT_EQ(fake.divisor_low, 12) << "9600 baud";
    EXPECT_EQ(fake.divisor_high, 0);
    EXPECT_EQ(fake.line_control, 0x03) << "8 data bits, no parity, 1 stop bit";
    EXPECT_EQ(fake.console, "") << "nothing reaches the local screen";
    return fake.transmitted;
}

// The keys match those of SerialSession, which is what makes the two outputs comparable.
std::string ConsoleSession()
{
    fake::FakePlatform fake;
    fake.answers = {1};
    fake.Keys("x\r\r");
    EXPECT_EQ(KorvelMain(), -1);
    EXPECT_EQ(fake.local, kModeDialogue) << "answer 1 shows no port dialogue";
    EXPECT_TRUE(fake.log.empty()) << "console mode leaves the UART alone";
    return fake.console;
}

TEST(StartUpDialogue, TwoThenOneOrTwoRunsTheSameSessionOnComOneOrComTwo)
{
    struct PortCase {
        int16_t answer;
        uint16_t base;
    };
    for (PortCase c : {PortCase{1, 0x3F8}, PortCase{2, 0x2F8}}) {
        SCOPED_TRACE(c.base);
        // The case is captured by value, so the body does not depend on the loop variable.
        InFreshProcess([c] {
            std::string serial = SerialSession(c.answer, c.base);
            // The second run starts where the library starts: no cursor
            // position remembered yet.
            CursorX = 0;
            // Both coordinates are cleared, because a position left by the serial run could change
            // which cursor sequences the console run sends.
            CursorY = 0;
            std::string console = ConsoleSession();
            // Two empty strings would also be equal, so the size shows that a desktop was really
            // drawn.
            EXPECT_GT(console.size(), 4000u);
            // Comparing inside EXPECT_TRUE keeps thousands of escape bytes out of the failure
            // report.
            EXPECT_TRUE(serial == console) << "serial and console output differ";
        });
    }
}

using support::LiveBlocks;
using support::TestHeap;

struct SetUpFailure {
    const char* step;
    // Counted from 1 in the order of the set-up: the screen is 1, the header's record and save
    // area are 2 and 3, and the status window's record is 4.
    int refused_request;
    std::string message;
    std::string console;
    // Blocks that remain after the failure: none, then the screen, then the screen with the
    // header's record and save area.
    int live_blocks;
};

TEST(DesktopSetUp, EachFailureEndsWithMinusOneAndLeavesWhatWasDone)
{
    // The header is sent before the status window is opened, so the third case alone expects
    // console output.
    const std::vector<SetUpFailure> cases = {
        {"desktop screen", 1, "\r\nMalloc Failed ... CreateScreen()\n", "", 0},
        {"header window", 2, "\r\nMalloc Failed ... WinOpen(open win)\n", "", 1},
        {"status window", 4, "\r\nMalloc Failed ... WinOpen(open win)\n", kHeaderBytes, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        InFreshProcess([&c] {
            fake::FakePlatform fake;
            fake.answers = {1};
            fake.Key(13);  // for the failure message's wait
            // The test heap has to be in place before KorvelMain makes its first request, or the
            // count would miss it.
            TestHeap::Install();
            TestHeap::RefuseRequest(c.refused_request);
            EXPECT_EQ(KorvelMain(), -1);
            EXPECT_FALSE(gExitConfirmed) << "a failure, status 255 for the program";
            EXPECT_EQ(fake.local, kModeDialogue + c.message);
            EXPECT_EQ(fake.getch_calls, 1);
            EXPECT_TRUE(fake.console == c.console) << fake::Escaped(fake.console);
            EXPECT_EQ(LiveBlocks(), c.live_blocks);
            EXPECT_EQ(StatusWin, nullptr);
            EXPECT_EQ(GetActiveScreen(), nullptr) << "the desktop was never painted";
            // The failed set-up leaves its blocks in the table. They are released while the test
            // heap is still installed, so that it can report any release of a block it did not
            // hand out.
            mFreeAll();
            EXPECT_TRUE(TestHeap::stray.empty());
            TestHeap::Uninstall();
        });
    }
}

}  // namespace
