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
        bool ok;
        int16_t port;
        bool help;
        std::string why;
    };
    const std::vector<Case> cases = {
        {{}, true, -1, false, ""},
        {{"--console"}, true, kPortConsole, false, ""},
        {{"--line", "1"}, true, kPortCom1, false, ""},
        {{"--line", "2"}, true, kPortCom2, false, ""},
        {{"--line=4"}, true, kPortCom4, false, ""},
        {{"--help"}, true, -1, true, ""},
        {{"--line", "5"}, false, -1, false, "--line 5: the line is 1, 2, 3 or 4"},
        {{"--line", "0"}, false, -1, false, "--line 0: the line is 1, 2, 3 or 4"},
        {{"--line", "12"}, false, -1, false, "--line 12: the line is 1, 2, 3 or 4"},
        {{"--line"}, false, -1, false, "--line needs N"},
        {{"--console", "--line", "1"}, false, -1, false, "--line 1: only one of --console and --line can be given"},
        {{"--line", "1", "x"}, false, -1, false, "unknown argument 'x'"},
        {{"--console=1"}, false, -1, false, "--console takes no value"},
        {{"-c"}, false, -1, false, "unknown argument '-c'"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"korvel"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string what;
        for (const char* a : c.args)
            what += std::string(" ") + a;
        Invocation inv;
        char why[256] = "";
        bool ok = ParseArguments(static_cast<int>(argv.size()), argv.data(), &inv, why, sizeof why);
        EXPECT_EQ(ok, c.ok) << "korvel" << what;
        EXPECT_EQ(std::string(why), c.why) << "korvel" << what;
        if (c.ok) {
            EXPECT_EQ(inv.port, c.port) << "korvel" << what;
            EXPECT_EQ(inv.help, c.help) << "korvel" << what;
        }
    }
}

}  // namespace
