// Timed key waits and the idle hook, on the fake's simulated clock: when a
// wait ends, what the platform is told, when the hook runs and what it may
// not interrupt.
#include <cstdint>
#include <string>
#include <vector>

#include "core_test.h"

namespace coretest {
namespace {

using fake::SeamCall;

constexpr uint8_t ESC = 27;

SeamCall Wait(uint16_t port, int ms) { return {SeamCall::kWaitInput, port, ms}; }
SeamCall WaitLine(int ms) { return Wait(kCom1Base, ms); }
SeamCall WaitConsole(int ms) { return Wait(kPortConsole, ms); }

std::vector<SeamCall> Waits(const std::vector<SeamCall>& calls)
{
    std::vector<SeamCall> w;
    for (const auto& c : calls)
        if (c.kind == SeamCall::kWaitInput)
            w.push_back(c);
    return w;
}

std::string Show(const std::vector<SeamCall>& calls)
{
    std::string s;
    for (const auto& c : calls)
        s += (c.kind == SeamCall::kWaitInput ? "wait " : c.kind == SeamCall::kEscapeWait ? "escape " : "invalidate ") +
             std::to_string(c.port) + " " + std::to_string(c.ms) + " (sent " + std::to_string(c.sent) + ")\n";
    return s;
}

// The hook's calls, as the simulated times (ms) they happened at.
std::vector<uint64_t> g_ticks;
fake::FakePlatform* g_plat = nullptr;
void Tick() { g_ticks.push_back(g_plat->now_us / 1000); }
void TickAndSend()
{
    Tick();
    TxString("T");
}

class IdleTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        g_ticks.clear();
        g_plat = &plat;
    }
    void Line()
    {
        SetCOM(0, 12);  // BaudDelay 2 ms
        plat.ClearLog();
        plat.delays.clear();
        plat.now_us = 0;
    }
};

struct Within {
    const char* name;
    bool line;
    uint16_t limit_ms;
    std::vector<std::pair<uint8_t, uint64_t>> arrivals;  // byte, us; console: keys there at the first time
    KeyCode key;
    uint64_t ends_at_us;
    std::vector<SeamCall> waits;
};

class RxCharWithinTest : public IdleTest, public ::testing::WithParamInterface<Within> {};

TEST_P(RxCharWithinTest, EndsWithTheKeyOrWhenTheTimeHasPassed)
{
    const Within& w = GetParam();
    SCOPED_TRACE(w.name);
    if (w.line)
        Line();
    for (const auto& [b, at] : w.arrivals) {
        if (w.line) {
            plat.Receive(b, at);
        } else {
            plat.Key(b);
            plat.keys_from_us = w.arrivals.front().second;
        }
    }
    EXPECT_EQ(RxCharWithin(w.limit_ms), w.key);
    EXPECT_EQ(plat.now_us, w.ends_at_us);
    EXPECT_EQ(Waits(plat.seam), w.waits) << Show(plat.seam);
    EXPECT_TRUE(plat.console.empty() && plat.Writes().empty()) << "a timed wait sends nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Table, RxCharWithinTest,
    ::testing::Values(
        Within{"console, no key", false, 250, {}, kKeyNone, 250'000, {WaitConsole(250)}},
        Within{"console, key in time", false, 250, {{'k', 100'000}}, 'k', 100'000, {WaitConsole(250)}},
        Within{"console, key too late", false, 250, {{'k', 300'000}}, kKeyNone, 250'000, {WaitConsole(250)}},
        Within{"console, 0 only looks", false, 0, {}, kKeyNone, 0, {WaitConsole(0)}},
        Within{"line, no byte", true, 250, {}, kKeyNone, 250'000, {WaitLine(250)}},
        Within{"line, 0 only looks", true, 0, {}, kKeyNone, 0, {WaitLine(0)}},
        Within{"line, byte already there", true, 0, {{'x', 0}}, 'x', 0, {WaitLine(0)}},
        Within{"line, byte in time", true, 250, {{'x', 100'000}}, 'x', 100'000, {WaitLine(250)}},
        Within{"line, byte too late", true, 250, {{'x', 250'001}}, kKeyNone, 250'000, {WaitLine(250)}},
        // A key begun before the limit is read whole after it.
        Within{"line, key begun at the limit",
               true,
               250,
               {{ESC, 249'000}, {'[', 250'500}, {'A', 400'000}},
               kKeyUp,
               400'000,
               {WaitLine(250), WaitLine(-1), WaitLine(-1)}}));

TEST_F(IdleTest, TheHookRunsEveryPeriodWhileRxCharWaitsAndTheKeyEndsTheWait)
{
    Line();
    plat.Receive('q', 350'000);
    KorvelOnIdle(100, Tick);
    EXPECT_EQ(RxChar(), 'q');
    EXPECT_EQ(g_ticks, (std::vector<uint64_t>{100, 200, 300}));
    EXPECT_EQ(Waits(plat.seam), (std::vector<SeamCall>{WaitLine(100), WaitLine(100), WaitLine(100), WaitLine(100)}))
        << Show(plat.seam);
    EXPECT_EQ(plat.now_us, 350'000u);
}

// Each wait after a run of the hook begins with what the hook sent, so that
// a platform that flushes at a wait puts it on the terminal at once.
TEST_F(IdleTest, WhatTheHookSendsPrecedesTheNextWait)
{
    plat.keys_from_us = 250'000;
    plat.Key('k');
    KorvelOnIdle(100, TickAndSend);
    EXPECT_EQ(RxChar(), 'k');
    EXPECT_EQ(plat.console, "TT");
    ASSERT_EQ(plat.seam.size(), 3u) << Show(plat.seam);
    for (size_t i = 0; i < plat.seam.size(); ++i) {
        EXPECT_EQ(plat.seam[i], WaitConsole(100)) << Show(plat.seam);
        EXPECT_EQ(plat.seam[i].sent, i) << "wait " << i << " was not after the hook's byte";
    }
}

// The hook keeps its period across waits and timed waits: a key every
// 60 ms does not keep a 100 ms clock from ticking.
TEST_F(IdleTest, ThePeriodRunsAcrossWaits)
{
    Line();
    for (uint64_t t = 60; t <= 300; t += 60)
        plat.Receive('a', t * 1000);
    KorvelOnIdle(100, Tick);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(RxChar(), 'a');
    // At 300 ms the key came first.
    EXPECT_EQ(g_ticks, (std::vector<uint64_t>{100, 200}));
    EXPECT_EQ(RxCharWithin(150), kKeyNone);
    EXPECT_EQ(g_ticks, (std::vector<uint64_t>{100, 200, 300, 400}));
    EXPECT_EQ(plat.now_us, 450'000u);
}

TEST_F(IdleTest, TheHookNeverFallsBetweenTheBytesOfOneKey)
{
    Line();
    plat.Receive(ESC, 95'000);
    plat.Receive('[', 96'000);
    plat.Receive('B', 180'000);
    KorvelOnIdle(100, Tick);
    EXPECT_EQ(RxChar(), kKeyDown);
    EXPECT_TRUE(g_ticks.empty()) << "ran at " << g_ticks.front() << " ms, inside the key";
    // Due since 100 ms: it runs as soon as the next wait begins.
    EXPECT_EQ(RxCharWithin(0), kKeyNone);
    EXPECT_EQ(g_ticks, (std::vector<uint64_t>{180}));
}

TEST_F(IdleTest, RemovedOrNeverSetTheWaitIsTheUntimedOne)
{
    for (auto [every, fn] : {std::pair<uint16_t, void (*)()>{0, Tick}, {100, nullptr}}) {
        KorvelOnIdle(100, Tick);
        KorvelOnIdle(every, fn);
        plat.seam.clear();
        plat.keys_from_us = plat.now_us + 1'000'000;
        plat.Key('k');
        EXPECT_EQ(RxChar(), 'k');
        EXPECT_TRUE(g_ticks.empty());
        EXPECT_EQ(plat.seam, (std::vector<SeamCall>{WaitConsole(-1)})) << Show(plat.seam);
    }
}

int g_depth = 0;
int g_nested_runs = 0;
void Nested()
{
    ++g_nested_runs;
    ++g_depth;
    EXPECT_EQ(g_depth, 1) << "the hook ran inside itself";
    // A wait inside the hook is a plain timed wait.
    EXPECT_EQ(RxCharWithin(500), kKeyNone);
    --g_depth;
}

TEST_F(IdleTest, AWaitInsideTheHookDoesNotRunIt)
{
    g_nested_runs = 0;
    KorvelOnIdle(100, Nested);
    EXPECT_EQ(RxCharWithin(150), kKeyNone);
    EXPECT_EQ(g_nested_runs, 1);
    // Its own 500 ms missed five periods: the next run is one period after it.
    EXPECT_EQ(plat.now_us, 600'000u);
    EXPECT_EQ(RxCharWithin(99), kKeyNone);
    EXPECT_EQ(g_nested_runs, 1);
    EXPECT_EQ(RxCharWithin(1), kKeyNone);
    EXPECT_EQ(g_nested_runs, 2);
}

// A polled platform with neither a clock nor a way to sleep until input
// comes (the default WaitInput): the library counts its own millisecond
// delays.
class PolledPlatform : public fake::FakePlatform {
public:
    bool WaitInput(uint16_t port, int ms) override { return plat::Platform::WaitInput(port, ms); }
    int64_t Millis() override { return -1; }
};

TEST_F(IdleTest, WithoutAClockThePlatformsDelaysAreCounted)
{
    PolledPlatform polled;
    g_plat = &polled;
    SetCOM(0, 12);
    polled.delays.clear();
    polled.now_us = 0;
    KorvelOnIdle(10, Tick);
    EXPECT_EQ(RxCharWithin(25), kKeyNone);
    EXPECT_EQ(g_ticks, (std::vector<uint64_t>{10, 20}));
    EXPECT_EQ(polled.delays, std::vector<unsigned>(25, 1u));
    polled.Receive('z', 27'000);
    EXPECT_EQ(RxChar(), 'z');
    EXPECT_EQ(polled.now_us, 27'000u);
}

}  // namespace
}  // namespace coretest
