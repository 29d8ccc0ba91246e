#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvel/rxtx.h"
#include "start_options.h"

namespace {

TEST(StartOptions, AnswerTheDialogueOrNameWhatIsWrong)
{
    struct Case {
        std::vector<const char*> args;
        StartChoice::Kind kind;
        int16_t port;
        std::string bad;
    };
    const std::vector<Case> cases = {
        {{}, StartChoice::kDialogue, 0, ""},
        {{"--console"}, StartChoice::kPort, kPortConsole, ""},
        {{"--line", "1"}, StartChoice::kPort, kPortCom1, ""},
        {{"--line", "2"}, StartChoice::kPort, kPortCom2, ""},
        {{"--line", "4"}, StartChoice::kPort, kPortCom4, ""},
        {{"--help"}, StartChoice::kHelp, 0, ""},
        {{"--line", "5"}, StartChoice::kBad, 0, "5"},
        {{"--line", "0"}, StartChoice::kBad, 0, "0"},
        {{"--line", "12"}, StartChoice::kBad, 0, "12"},
        {{"--line"}, StartChoice::kBad, 0, "--line"},
        {{"--console", "--line", "1"}, StartChoice::kBad, 0, "--line"},
        {{"--line", "1", "x"}, StartChoice::kBad, 0, "x"},
        {{"-c"}, StartChoice::kBad, 0, "-c"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"korvel"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string what;
        for (const char* a : c.args)
            what += std::string(" ") + a;
        StartChoice got = ParseStartOptions(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(got.kind, c.kind) << "korvel" << what;
        if (c.kind == StartChoice::kPort) {
            EXPECT_EQ(got.port, c.port) << "korvel" << what;
        }
        if (c.kind == StartChoice::kBad) {
            EXPECT_EQ(std::string(got.bad), c.bad) << "korvel" << what;
        }
    }
}

}  // namespace
