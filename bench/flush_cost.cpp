// CPU of a lean flush on the console's way out, from the library's own bytes:
// a flush with nothing changed, with one cell, with a Down in the demo's main
// menu and with every cell changed; and the CPU of a key in lean mode against
// pass mode, both the key's bytes put and flushed alone, and the whole key in
// the demo (the library drawing it, its bytes put, the flush and the write).
// Exits non-zero when lean misses one of its targets (the flushes).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "in_child.h"
#include "korvel.h"
#include "term_output.h"

namespace {

constexpr int kRows = 24;

// What the demo sent to the console up to each wait for a key.
std::vector<std::string> DemoChunks(const std::vector<std::vector<int>>& steps)
{
    std::vector<std::string> chunks;
    fake::FakePlatform fake;
    size_t next = 0;
    size_t from = 0;
    fake.on_getch = [&] {
        if (!fake.keys.empty())
            return;
        chunks.push_back(fake.console.substr(from));
        from = fake.console.size();
        if (next < steps.size())
            for (int k : steps[next++])
                fake.Key(k);
    };
    fake.answers = {1};
    KorvelMain();
    return chunks;
}

using Clock = std::chrono::steady_clock;

// The least, over several rounds, of the mean time per call of `step` in
// microseconds; `setup` runs before each call, untimed.
double MicrosPer(const std::function<void(int)>& setup, const std::function<void(int)>& step, int calls)
{
    double best = 1e30;
    for (int round = 0; round < 7; ++round) {
        Clock::duration spent{};
        for (int i = 0; i < calls; ++i) {
            setup(i);
            const Clock::time_point t0 = Clock::now();
            step(i);
            spent += Clock::now() - t0;
        }
        best = std::min(best, std::chrono::duration<double, std::micro>(spent).count() / calls);
    }
    return best;
}

// The same, timing setup and step together.
double MicrosPerWhole(const std::function<void(int)>& step, int calls)
{
    double best = 1e30;
    for (int round = 0; round < 7; ++round) {
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < calls; ++i)
            step(i);
        best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / calls);
    }
    return best;
}

// A whole screen of text in one colour, every cell different from the other
// phase's.
std::string FullScreen(int phase)
{
    std::string s = phase ? "\x1B[;37;44m" : "\x1B[;30;47m";
    for (int r = 0; r < kRows; ++r) {
        s += "\x1B[" + std::to_string(r + 1) + "H";
        for (int c = 0; c < 80; ++c)
            s += static_cast<char>((phase ? 'a' : 'A') + (r + c) % 26);
    }
    return s;
}

// The demo on a console that is a TermOutput writing to /dev/null, Down and
// Up in turn; microseconds per key, measured in a child so that each run
// starts from the program's initial state.
double DemoMicrosPerKey(plat::Wire wire, int keys)
{
    return InChild<double>(
        [&] {
            class Console : public fake::FakePlatform {
            public:
                explicit Console(plat::TermOutput* out) : out_(out) {}
                void ConsoleByte(uint8_t b) override { out_->Put(b); }

            private:
                plat::TermOutput* out_;
            };
            const int null_fd = open("/dev/null", O_WRONLY);
            plat::FdWriter writer(null_fd);
            plat::TermOutput out(&writer, plat::Charset::kCp437, wire, kRows, {false, false, true});
            Console console(&out);
            int typed = 0;
            Clock::time_point t0, t1;
            console.on_getch = [&] {
                if (!console.keys.empty())
                    return;
                out.Flush();
                if (typed == 0)
                    t0 = Clock::now();
                if (typed < keys) {
                    console.Key(0);
                    console.Key(typed % 2 == 0 ? 80 : 72);
                } else if (typed == keys) {
                    t1 = Clock::now();
                    for (int k : {int{'x'}, 13, 13})
                        console.Key(k);
                }
                ++typed;
            };
            console.answers = {1};
            KorvelMain();
            return std::chrono::duration<double, std::micro>(t1 - t0).count() / keys;
        },
        -1.0);
}

// The desktop's shade in its colours, and `n` of its cells, scattered, in
// other looks: one (a window's colour), or the demo's three (a window's,
// bold yellow on red, reverse) in turn.
std::string Scattered(int n, bool three_looks)
{
    std::string s = "\x1B[;34;47m";
    for (int r = 0; r < kRows; ++r) {
        s += "\x1B[" + std::to_string(r + 1) + "H";
        s += std::string(80, '\xB0');
    }
    uint32_t x = 2463534242u + static_cast<uint32_t>(n);
    std::vector<int> cells(kRows * 80);
    for (int i = 0; i < kRows * 80; ++i)
        cells[static_cast<size_t>(i)] = i;
    for (int i = kRows * 80 - 1; i > 0; --i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        std::swap(cells[static_cast<size_t>(i)], cells[x % static_cast<uint32_t>(i + 1)]);
    }
    static const char* const kLooks[] = {"\x1B[;31;40mX", "\x1B[;1;33;41mY", "\x1B[;7mZ"};
    for (int i = 0; i < n; ++i) {
        const int cell = cells[static_cast<size_t>(i)];
        s += "\x1B[" + std::to_string(cell / 80 + 1) + ";" + std::to_string(cell % 80 + 1) + "H";
        s += kLooks[three_looks ? i % 3 : 0];
    }
    return s + "\x1B[24;1H";
}

// Microseconds of a flush that changes n scattered cells of the desktop
// (the desktop put back and flushed before each, untimed).
double ScatteredFlush(int null_fd, int n, bool three_looks)
{
    plat::FdWriter w(null_fd);
    plat::TermOutput out(&w, plat::Charset::kCp437, plat::Wire::kLean, kRows, {false, false, true});
    const std::string base = Scattered(0, three_looks), changed = Scattered(n, three_looks);
    return MicrosPer(
        [&](int) {
            out.Put(base.data(), base.size());
            out.Flush();
            out.Put(changed.data(), changed.size());
        },
        [&](int) { out.Flush(); }, n == 0 ? 2000 : 200);
}

int failures = 0;

void Target(bool ok, const char* what, double got, const char* rel, double limit)
{
    std::printf("%-44s %8.2f %s %8.2f  %s\n", what, got, ok ? rel : "> ", limit, ok ? "ok" : "MISSED");
    failures += ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // `flush_cost down [flushes]`: only the Down flush, to profile it.
    const bool only_down = argc > 1 && std::string(argv[1]) == "down";
    const int down_flushes = argc > 2 ? std::atoi(argv[2]) : 400000;
    const std::vector<int> down{0, 80};
    const std::vector<int> up{0, 72};
    const std::vector<std::string> chunks = DemoChunks({down, up, {'x', 13, 13}});
    if (chunks.size() < 3) {
        std::printf("the demo took %zu steps, not 3\n", chunks.size());
        return 1;
    }
    const std::string& first = chunks[0];
    const std::string& key_down = chunks[1];
    const std::string& key_up = chunks[2];

    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd < 0) {
        std::perror("/dev/null");
        return 1;
    }
    constexpr plat::TermCaps kCaps{false, false, true};

    auto make = [&](plat::FdWriter& w, plat::Wire wire) {
        auto out = std::make_unique<plat::TermOutput>(&w, plat::Charset::kCp437, wire, kRows, kCaps);
        out->Put(first.data(), first.size());
        out->Flush();
        return out;
    };
    auto put = [](plat::TermOutput& o, const std::string& s) { o.Put(s.data(), s.size()); };

    plat::FdWriter lean_w(null_fd);
    const auto lean_out = make(lean_w, plat::Wire::kLean);
    plat::TermOutput& lean = *lean_out;
    plat::FdWriter pass_w(null_fd);
    const auto pass_out = make(pass_w, plat::Wire::kPass);
    plat::TermOutput& pass = *pass_out;

    if (only_down) {
        const double us = MicrosPer([&](int i) { put(lean, i & 1 ? key_up : key_down); }, [&](int) { lean.Flush(); },
                                    std::max(down_flushes, 2) / 2 * 2);
        std::printf("one Down/Up flush: %.2f us\n", us);
        return 0;
    }
    // Flush cost alone, the library's bytes put untimed before each.
    const std::string park = "\x1B[24;1H";
    const double none = MicrosPer([&](int) { put(lean, park); }, [&](int) { lean.Flush(); }, 20000);
    const double one_cell = MicrosPer(
        [&](int i) { put(lean, std::string("\x1B[12;40H") + (i & 1 ? 'a' : 'b') + park); }, [&](int) { lean.Flush(); },
        20000);
    const double one_key = MicrosPer([&](int i) { put(lean, i & 1 ? key_up : key_down); }, [&](int) { lean.Flush(); },
                                     20000);
    // A repeat of the key just flushed: every cell it draws is already there.
    put(lean, key_down);
    lean.Flush();
    const double redrawn = MicrosPer([&](int) { put(lean, key_down); }, [&](int) { lean.Flush(); }, 20000);
    put(lean, key_up);
    lean.Flush();
    const double all = MicrosPer([&](int i) { put(lean, FullScreen(i & 1)); }, [&](int) { lean.Flush(); }, 2000);
    put(lean, first);
    lean.Flush();

    // A key's whole way: its bytes put and flushed, Down and Up in turn.
    const double key_lean = MicrosPerWhole(
        [&](int i) {
            put(lean, i & 1 ? key_up : key_down);
            lean.Flush();
        },
        20000);
    const double key_pass = MicrosPerWhole(
        [&](int i) {
            put(pass, i & 1 ? key_up : key_down);
            pass.Flush();
        },
        20000);

    // Scattered changes: none may cost more than a change of every cell.
    struct Series {
        const char* what;
        bool three_looks;
        std::vector<double> us;
    };
    Series series[] = {{"in one look", false, {}}, {"in three looks", true, {}}};
    constexpr int kStep = 160;
    for (Series& ser : series)
        for (int n = 0; n <= kRows * 80; n += kStep)
            ser.us.push_back(ScatteredFlush(null_fd, n, ser.three_looks));

    double demo_pass = 1e30, demo_lean = 1e30;
    for (int round = 0; round < 5; ++round) {
        demo_pass = std::min(demo_pass, DemoMicrosPerKey(plat::Wire::kPass, 20000));
        demo_lean = std::min(demo_lean, DemoMicrosPerKey(plat::Wire::kLean, 20000));
    }

    std::printf("lean flush, microseconds (the library's bytes put before, untimed)\n");
    std::printf("  %-40s %8.2f\n", "nothing changed (cursor parked)", none);
    std::printf("  %-40s %8.2f\n", "a key's bytes again (no cell changed)", redrawn);
    std::printf("  %-40s %8.2f\n", "one cell", one_cell);
    std::printf("  %-40s %8.2f\n", "one Down/Up in the main menu", one_key);
    std::printf("  %-40s %8.2f\n", "every cell", all);
    std::printf("a key, put and flushed, microseconds (%zu and %zu bytes)\n", key_down.size(), key_up.size());
    std::printf("  %-40s %8.2f\n", "pass", key_pass);
    std::printf("  %-40s %8.2f\n", "lean", key_lean);
    std::printf("a key in the demo, Down and Up in the main menu, microseconds\n");
    std::printf("  %-40s %8.2f\n", "pass", demo_pass);
    std::printf("  %-40s %8.2f\n", "lean", demo_lean);
    for (const Series& ser : series) {
        std::printf("lean flush of scattered cells of the desktop changed %s, microseconds\n", ser.what);
        for (size_t i = 0; i < ser.us.size(); ++i)
            std::printf("  %4zu cells %8.2f\n", i * kStep, ser.us[i]);
    }
    std::printf("\n");
    Target(none < 1.0, "flush, nothing changed, us", none, "< ", 1.0);
    for (const Series& ser : series) {
        const double whole = ser.us.back();
        const double most = *std::max_element(ser.us.begin(), ser.us.end() - 1);
        char what[64];
        std::snprintf(what, sizeof what, "scattered cells %s, most / all, us", ser.what);
        Target(most <= whole, what, most, "<=", whole);
    }
    Target(redrawn < 1.0, "flush, a key's bytes again, us", redrawn, "< ", 1.0);
    Target(one_key < 5.0, "flush, one Down, us", one_key, "< ", 5.0);
    // Not targets: without the terminal's own way (the system calls, the
    // pseudo-terminal), which bench/console_keys.py measures with the
    // target for a key, pass mode spends next to nothing on a key.
    std::printf("%-44s %8.2f x\n", "a key in the demo, lean / pass", demo_lean / demo_pass);
    std::printf("%-44s %8.2f x\n", "a key's bytes put and flushed, lean / pass", key_lean / key_pass);
    std::printf("%d targets missed\n", failures);
    return failures == 0 ? 0 : 1;
}
