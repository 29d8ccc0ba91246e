// A line's terminal asked what it does before the first paint, at the far
// end of a pty pair: libvterm, which answers, and small fakes that answer
// nothing, only DA1, too late, with sequences that are no answers, or with
// a size too small. What the answers decide shows in the bytes of the first
// screen; keys typed meanwhile reach the program in order, and nothing of
// an answer does.
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_platform.h"
#include "korvel/rxtx.h"
#include "platform_fixture.h"
#include "term_probe.h"
#include "vterm_screen.h"

namespace {

using namespace std::chrono_literals;

enum class FarEnd { kVterm, kSilent, kDa1Only, kLate, kNoAnswers, kSmall };

const std::string kRequestEnd = "\x1B[999;999H\x1B[6n";

class ProbedLine : public PtyLine {
protected:
    void SetUp() override
    {
        PtyLine::SetUp();
        settings.lines[0].wire = plat::Wire::kLean;
        settings.lines[0].charset = plat::Charset::kUtf8;
    }
    void TearDown() override
    {
        done_ = true;
        if (far_.joinable())
            far_.join();
        PtyLine::TearDown();
    }

    // The far end reads the line into libvterm and, once the request is
    // in, writes `before`, its answers (as `kind` gives them) and `after`.
    void Start(FarEnd kind, std::string before = "", std::string after = "")
    {
        far_ = std::thread([this, kind, before, after] {
            bool answered = false;
            while (!done_) {
                pollfd p{master_, POLLIN, 0};
                if (poll(&p, 1, 10) <= 0)
                    continue;
                char buf[4096];
                const ssize_t n = read(master_, buf, sizeof buf);
                if (n <= 0)
                    return;
                std::string answers;
                {
                    std::lock_guard<std::mutex> lock(mu_);
                    got_.append(buf, static_cast<size_t>(n));
                    screen_.Feed(std::string(buf, static_cast<size_t>(n)));
                    answers = screen_.Answers();
                    if (answered || got_.find(kRequestEnd) == std::string::npos)
                        continue;
                }
                answered = true;
                switch (kind) {
                case FarEnd::kVterm: break;
                case FarEnd::kSilent: answers.clear(); break;
                case FarEnd::kDa1Only: answers = "\x1B[?62;22c"; break;
                case FarEnd::kLate: std::this_thread::sleep_for(500ms); break;
                case FarEnd::kNoAnswers: answers = "\x1B[>1;2c\x1B[?1;2;R\x1B[24;80;1R\x1B[?6n\x1B[I\x1B[0n"; break;
                case FarEnd::kSmall: answers = "\x1B[1;3R\x1B[?62;22c\x1B[20;80R"; break;
                }
                Write(before + answers + after);
            }
        });
    }
    void Write(const std::string& s) { ASSERT_EQ(write(master_, s.data(), s.size()), static_cast<ssize_t>(s.size())); }

    // The program's first screen: a row of 60 x (REP's use), a word; then
    // the keys until z.
    std::vector<KeyCode> Run()
    {
        SetCOM(0, 12);
        TxString("\x1B[m\x1B[2J\x1B[1;1H" "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx" "\x1B[3;1Hready");
        std::vector<KeyCode> keys;
        std::thread z([this] {
            // The screen is there before z comes.
            for (int i = 0; i < 500 && Screen().find("ready") == std::string::npos; ++i)
                std::this_thread::sleep_for(10ms);
            std::this_thread::sleep_for(600ms);  // past a late answer
            Write("z");
        });
        do
            keys.push_back(RxChar());
        while (keys.back() != 'z' && keys.size() < 10);
        z.join();
        return keys;
    }
    std::string Screen()
    {
        std::lock_guard<std::mutex> lock(mu_);
        return screen_.Text();
    }
    std::string Got()
    {
        std::lock_guard<std::mutex> lock(mu_);
        return got_;
    }
    // What went out after the request: the first screen.
    std::string Painted()
    {
        const std::string g = Got();
        const size_t at = g.find(kRequestEnd);
        return at == std::string::npos ? "" : g.substr(at + kRequestEnd.size());
    }

    const std::string kShown = std::string(60, 'x') + "\n\nready\n" + std::string(21, '\n');

private:
    std::thread far_;
    std::atomic<bool> done_{false};
    std::mutex mu_;
    std::string got_;
    test::VtermScreen screen_;
};

TEST_F(ProbedLine, ATerminalThatAnswersGetsREPAndTheProbeLeavesNothingOnTheScreen)
{
    Make();
    Start(FarEnd::kVterm);
    EXPECT_EQ(Run(), std::vector<KeyCode>{'z'});
    EXPECT_EQ(Screen(), kShown);
    const std::string painted = Painted();
    EXPECT_NE(painted.find("x\x1B[59b"), std::string::npos) << fake::Escaped(painted);
    EXPECT_EQ(painted.find('X'), std::string::npos) << "no ECH for a VT100-class terminal: " << fake::Escaped(painted);
    EXPECT_TRUE(Got().starts_with("\r\xE2\x96\x91\x1B[1b\x1B[6n")) << "the shade in UTF-8: " << fake::Escaped(Got());
}

// Before, during and after the answers; each arrives once, in order.
TEST_F(ProbedLine, KeysTypedDuringTheProbeAreKeptInOrder)
{
    Make();
    Write("k");
    Start(FarEnd::kVterm, "a\x1B[B", "b\x1BOA");
    EXPECT_EQ(Run(), (std::vector<KeyCode>{'k', 'a', 0x5B42, 'b', 0x5B41, 'z'}));
    EXPECT_EQ(Screen(), kShown);
}

struct Baseline {
    const char* name;
    FarEnd kind;
};

class ProbedLineBaseline : public ProbedLine, public ::testing::WithParamInterface<Baseline> {};

// Nothing, part, too late, or no answer at all: the baseline, after the
// wait, and nothing typed.
TEST_P(ProbedLineBaseline, LeavesTheBaselineAndTypesNothing)
{
    Make();
    Start(GetParam().kind);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(), std::vector<KeyCode>{'z'});
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms) << "the whole wait";
    EXPECT_EQ(Screen(), kShown);
    const std::string painted = Painted();
    EXPECT_EQ(painted.find("\x1B[59b"), std::string::npos) << fake::Escaped(painted);
    EXPECT_NE(painted.find(std::string(60, 'x')), std::string::npos) << fake::Escaped(painted);
}

INSTANTIATE_TEST_SUITE_P(FarEnds, ProbedLineBaseline,
                         ::testing::Values(Baseline{"Silent", FarEnd::kSilent}, Baseline{"Da1Only", FarEnd::kDa1Only},
                                           Baseline{"Late", FarEnd::kLate},
                                           Baseline{"NoAnswers", FarEnd::kNoAnswers}),
                         [](const ::testing::TestParamInfo<Baseline>& i) { return std::string(i.param.name); });

TEST_F(ProbedLine, ATerminalSmallerThan80x24EndsTheSessionWithStatus1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Make();
            Start(FarEnd::kSmall);
            Run();
        },
        ::testing::ExitedWithCode(1), "the terminal is 80x20; it needs at least 80x24");
}

// What decides nothing is not asked.
TEST_F(ProbedLine, PassModeDeclaredCapsAndBytesKeysAreNeverAsked)
{
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        settings = DefaultSettings();
        settings.lines[0].path = slave_path_;
        settings.lines[0].wire = i == 0 ? plat::Wire::kPass : plat::Wire::kLean;
        settings.lines[0].caps_auto = i != 1;
        settings.lines[0].keys = i == 2 ? plat::LineKeys::kBytes : plat::LineKeys::kTerminal;
        settings.lines[0].probe_ms = i == 3 ? 0 : 300;
        plat::Install(nullptr);
        platform = std::make_unique<plat::LinuxPlatform>(settings);
        plat::Install(platform.get());
        SetCOM(0, 12);
        TxString("\x1B[1;1Hq");
        platform->FlushAll();
        const std::string got = ReadUntil(master_, [](const std::string& g) { return g.find('q') != std::string::npos; });
        EXPECT_EQ(got.find("\x1B[6n"), std::string::npos) << fake::Escaped(got);
        EXPECT_NE(got.find('q'), std::string::npos);
        plat::Install(nullptr);
        platform.reset();
    }
}

}  // namespace
