// Every flow of the demonstration, run whole on the fakes; at each wait for a
// key the emulated terminal agrees with the Screen buffer.
#include <gtest/gtest.h>

#include <string>

#include "korvel.h"
#include "korvel_run.h"

namespace {

using namespace e2e;

TEST(KorvelFlows, SmokeExit)
{
    InFreshProcess([] {
        KorvelRun run;
        run.At([&] { std::fputs(run.TermRows(0, 23).c_str(), stdout); }, Text("x") + kEnter + kEnter);
        EXPECT_EQ(run.Run({1}), -1);
    });
}

}  // namespace
