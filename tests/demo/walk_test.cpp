// A long random walk through the whole program from a fixed seed: it must not
// crash, and the terminal must agree with the buffer at every wait. When Exit
// is confirmed the program is started again.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "korvel.h"
#include "korvel_run.h"

namespace {

using namespace e2e;

struct WeightedKeys {
    Keys keys;
    int weight;
};

// Which of the program's windows a wait shows, read from the buffer.
struct Reached {
    int sub_menu = 0;
    int pick_list = 0;
    int display_only = 0;
    int sub_menu_help = 0;
    int keyboard_help = 0;
    int black_and_white = 0;
    int status_off = 0;
};

bool BufferHas(const KorvelRun& run, int row, int col, const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (static_cast<char>(run.BufferAt(row, col + static_cast<int>(i)) & 0xFF) != text[i])
            return false;
    return true;
}

TEST(KorvelRandomWalk, ThreeThousandKeysNeitherCrashNorDesynchroniseTerminalAndBuffer)
{
    InFreshProcess([] {
        std::vector<WeightedKeys> table = {
            {kUp, 3}, {kDown, 3}, {kLeft, 2}, {kRight, 2}, {kEnter, 5}, {kEscape, 2}, {kCtrlZ, 1},
            {kCtrlB, 1}, {kCtrlL, 1}, {Text("?"), 2}, {Text("+"), 1}, {Text("-"), 1},
        };
        for (char c : std::string("123SsDdXxCcPpNn4YyFfk"))
            table.push_back({Text(std::string(1, c)), 1});
        std::vector<int> weights;
        for (const auto& w : table)
            weights.push_back(w.weight);

        std::mt19937 rng(4242);
        std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
        constexpr int kBudget = 3000;
        int sent = 0;
        bool closing = false;
        Reached reached;
        KorvelRun run;
        run.at_wait = [&] {
            if (GetActiveScreen() != nullptr) {
                reached.sub_menu += BufferHas(run, 7, 6, ">>This area avail for headings<<");
                reached.pick_list += BufferHas(run, 12, 37, " None ");
                reached.display_only += BufferHas(run, 9, 6, "    Item      |");
                reached.sub_menu_help += BufferHas(run, 8, 3, "Sub-Menu Help");
                reached.keyboard_help += BufferHas(run, 12, 3, "Menu Keyboard Commands");
                reached.black_and_white += Colormode == 0;
                reached.status_off += StatusWin == nullptr;
            }
            if (!run.fake.keys.empty())
                return;
            if (sent < kBudget) {
                for (int k : table[pick(rng)].keys)
                    run.fake.Key(k);
                ++sent;
            } else if (!closing) {
                // Out of keys: leave every box and menu, then confirm Exit.
                closing = true;
                for (int i = 0; i < 6; ++i)
                    run.fake.Key(kKeyEscape);
                for (int k : Text("x\r\r"))
                    run.fake.Key(k);
            }
        };
        int runs = 0;
        while (!closing) {
            ASSERT_EQ(run.Run({1}), -1);
            ++runs;
            if (run.mismatched_waits > 0)
                break;
        }
        EXPECT_EQ(run.mismatched_waits, 0) << run.first_mismatch;
        // The fixed seed makes the whole walk repeatable, to the count.
        char summary[512];
        std::snprintf(summary, sizeof summary,
                      "%d keys, %d waits, %d runs; reached sub-menu %d, pick list %d, display-only %d, "
                      "sub-menu help %d, keyboard help %d, black and white %d, status off %d; lags: "
                      "display-only after refresh %d, sub-menu colour value %d",
                      sent, run.waits, runs, reached.sub_menu, reached.pick_list, reached.display_only,
                      reached.sub_menu_help, reached.keyboard_help, reached.black_and_white, reached.status_off,
                      run.lag_seen[static_cast<int>(Lag::kDisplayOnlyAfterRefresh)],
                      run.lag_seen[static_cast<int>(Lag::kSubMenuColourValue)]);
        EXPECT_STREQ(summary,
                     "3000 keys, 3009 waits, 17 runs; reached sub-menu 563, pick list 17, display-only 47, "
                     "sub-menu help 23, keyboard help 85, black and white 1287, status off 749; lags: "
                     "display-only after refresh 4, sub-menu colour value 1");
        // The walk goes deep enough to matter: every window, both modes, the
        // status line off, and both places where the terminal lags.
        EXPECT_GT(reached.sub_menu, 0);
        EXPECT_GT(reached.pick_list, 0);
        EXPECT_GT(reached.display_only, 0);
        EXPECT_GT(reached.sub_menu_help, 0);
        EXPECT_GT(reached.keyboard_help, 0);
        EXPECT_GT(reached.black_and_white, 0);
        EXPECT_GT(reached.status_off, 0);
        EXPECT_GT(run.lag_seen[static_cast<int>(Lag::kDisplayOnlyAfterRefresh)], 0);
        EXPECT_GT(run.lag_seen[static_cast<int>(Lag::kSubMenuColourValue)], 0);
    });
}

}  // namespace
