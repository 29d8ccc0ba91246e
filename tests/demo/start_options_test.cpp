/*
 * Tests the program's command line and its help text against tables of cases. Two tests pass rows
 * of words to ParseArguments and compare the verdict, the exact reason and, on success, the parsed
 * fields. The others print the help into a string with HelpText and check its layout, then hold it
 * against what KorvelLinuxFromEnv accepts. For that last check Entry cuts one variable's paragraph
 * out of the help and HasWord looks for the documented value in it, so settings and help cannot
 * drift apart on these rows. That test changes the process's own environment as it goes.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "korvel/linux.h"
#include "korvel/rxtx.h"
#include "start_options.h"

namespace {

TEST(StartOptions, AnswerTheDialogueOrNameWhatIsWrong)
{
    // A port of -1 means that no port was chosen. In rows with ok false, port and help are only
    // fillers, since they are compared for accepted rows alone.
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
        {{"-h"}, true, -1, true, ""},
        {{"--console", "-h"}, true, kPortConsole, true, ""},
        {{"-h=1"}, false, -1, false, "-h takes no value"},
        {{"-hh"}, false, -1, false, "unknown argument '-hh'"},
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
        // The first word stands for the program's name, so the empty row still gives a count of 1.
        // Unlike main's argv, the vector has no null pointer at its end: the parser must stop by
        // the count, also when it looks for the value of a final "--line".
        std::vector<const char*> argv{"korvel"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string what;
        for (const char* a : c.args)
            what += std::string(" ") + a;
        Invocation inv;
        // Starts empty so that an accepted row, whose expected reason is "", also passes when the
        // parser leaves the buffer alone.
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

// A line's speed: 115200 over a whole number, from 50 baud; any other
// named with the nearest ones that are.
TEST(StartOptions, ALineRunsAtAnySpeedThatDividesTheUartClock)
{
    struct Case {
        std::vector<const char*> args;
        int16_t divisor;  // 0: refused, or none asked for
        std::string why;
    };
    // The divisor is 115200 over the speed: 9600 gives 12 and 50 gives 2304. The suggested
    // neighbours must be whole numbers of baud themselves: 16000 lies between divisors 7 and 8,
    // but 115200 / 7 is not whole, so the upper neighbour is 19200, from divisor 6.
    const std::vector<Case> cases = {
        {{"--line", "1"}, 0, ""},
        {{"--line", "1", "--speed", "115200"}, 1, ""},
        {{"--speed", "57600", "--line", "2"}, 2, ""},
        {{"--line", "1", "--speed=28800"}, 4, ""},
        {{"--line", "1", "--speed", "9600"}, 12, ""},
        {{"--line", "1", "--speed", "50"}, 2304, ""},
        {{"--line", "1", "--speed", "100000"}, 0,
         "--speed 100000: not 115200 divided by a whole number; the nearest are 57600 and 115200"},
        {{"--line", "1", "--speed", "16000"}, 0,
         "--speed 16000: not 115200 divided by a whole number; the nearest are 14400 and 19200"},
        {{"--line", "1", "--speed", "230400"}, 0, "--speed 230400: the fastest speed is 115200"},
        {{"--line", "1", "--speed", "45"}, 0, "--speed 45: the slowest speed is 50"},
        {{"--line", "1", "--speed", "0"}, 0, "--speed 0: the slowest speed is 50"},
        {{"--line", "1", "--speed", "fast"}, 0,
         "--speed fast: the speed is a number of baud, 115200 divided by a whole number"},
        {{"--line", "1", "--speed", "99999999999"}, 0,
         "--speed 99999999999: the speed is a number of baud, 115200 divided by a whole number"},
        {{"--line", "1", "--speed"}, 0, "--speed needs B"},
        {{"--speed", "9600"}, 0, "--speed goes with --line"},
        {{"--console", "--speed", "9600"}, 0, "--speed goes with --line"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"korvel"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string what = "korvel";
        for (const char* a : c.args)
            what += std::string(" ") + a;
        Invocation inv;
        char why[256] = "";
        bool ok = ParseArguments(static_cast<int>(argv.size()), argv.data(), &inv, why, sizeof why);
        // An empty reason marks a row as accepted, so a divisor of 0 in such a row means that no
        // speed was asked for.
        EXPECT_EQ(ok, c.why.empty()) << what;
        EXPECT_EQ(std::string(why), c.why) << what;
        if (ok) {
            EXPECT_EQ(inv.divisor, c.divisor) << what;
        }
    }
}

// What --help prints: the usage, then the body.
std::string HelpText()
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    Usage(out);
    std::fputs(kHelpBody, out);
    // The stream sets text and size only when it is flushed or closed, so both are read after this
    // call. The buffer then belongs to the caller, who copies it and frees it.
    std::fclose(out);
    std::string s(text, size);
    std::free(text);
    return s;
}

TEST(StartOptions, UsageShowsTheShortHelpAndEveryLineFitsEightyColumns)
{
    const std::string help = HelpText();
    EXPECT_EQ(help.substr(0, help.find('\n')),
              "Usage: korvel [-h|--help] [--version] [--console] [--line N] [--speed B]");
    // The newlines on both sides make this match one complete line, not part of a longer one.
    EXPECT_NE(help.find("\n  -h, --help       show this help and exit\n"), std::string::npos) << help;
    std::istringstream lines(help);
    int n = 0;
    for (std::string line; std::getline(lines, line);) {
        ++n;
        EXPECT_LT(line.size(), 80u) << "line " << n << ": " << line;
        // Unsigned, so that a byte from 0x80 up fails the upper bound instead of turning negative.
        // With printable ASCII alone, the byte count above equals the columns taken; a tab would
        // break that and is refused too.
        for (unsigned char c : line)
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "line " << n << " holds byte " << int(c) << ": " << line;
    }
}

// The help's entry for a variable: its first line and the lines indented
// under it.
std::string Entry(const std::string& help, const std::string& name)
{
    // The newline and exactly two spaces tie the name to the start of an entry, so "ESCDELAY"
    // doesn't match inside "UI_COMn_ESCDELAY"; the space after it keeps a name from matching a
    // longer one that begins alike.
    size_t at = help.find("\n  " + name + " ");
    if (at == std::string::npos)
        return "";
    // Steps past the leading newline, so that the first search finds the end of the entry's own
    // line. After each round end is the start of the next line, which still belongs to the entry
    // if it opens with 20 spaces. At the end of the text the comparison meets an empty rest and
    // the loop stops.
    size_t end = at + 1;
    do
        end = help.find('\n', end) + 1;
    while (help.compare(end, 20, std::string(20, ' ')) == 0);
    return help.substr(at + 1, end - at - 1);
}

// Finds word only where no letter or digit touches it, so "at most 1000" is not found in "at most
// 10000". A hit inside a longer word doesn't end the search, which resumes one character further
// on.
bool HasWord(const std::string& text, const std::string& word)
{
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        bool starts = at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
        size_t after = at + word.size();
        if (starts && (after == text.size() || !std::isalnum(static_cast<unsigned char>(text[after]))))
            return true;
    }
    return false;
}

// Each value the settings accept, and each limit they keep, stands in the
// help's entry for its variable.
TEST(StartOptions, HelpListsEveryValueTheSettingsAcceptAndTheirLimits)
{
    // entry is the heading as the help prints it, which may stand for several variables, while
    // variable is the one really set. listed is the wording the entry must contain, for refused
    // values as well.
    struct Case {
        const char* entry;
        const char* variable;
        const char* value;
        bool accepted;
        const char* listed;
    };
    // Each limit comes as a pair, such as 86400 accepted and 86401 refused, which proves that the
    // number in the help is the exact border.
    const std::vector<Case> cases = {
        {"UI_COM1..UI_COM4", "UI_COM1", "stdio", true, "stdio"},
        {"UI_COM1..UI_COM4", "UI_COM1", "telnet", true, "telnet"},
        {"UI_COM1..UI_COM4", "UI_COM1", "", false, "empty is an error"},
        {"UI_COMn_CHARSET", "UI_COM1_CHARSET", "utf8", true, "utf8"},
        {"UI_COMn_CHARSET", "UI_COM1_CHARSET", "cp437", true, "cp437"},
        {"UI_COMn_CHARSET", "UI_COM1_CHARSET", "ascii", true, "ascii"},
        {"UI_COMn_KEYS", "UI_COM1_KEYS", "terminal", true, "terminal"},
        {"UI_COMn_KEYS", "UI_COM1_KEYS", "bytes", true, "bytes"},
        {"UI_COMn_IDLE", "UI_COM1_IDLE", "86400", true, "at most 86400"},
        {"UI_COMn_IDLE", "UI_COM1_IDLE", "86401", false, "at most 86400"},
        {"UI_COMn_ESCDELAY", "UI_COM1_ESCDELAY", "10000", true, "at most 10000"},
        {"UI_COMn_ESCDELAY", "UI_COM1_ESCDELAY", "10001", false, "at most 10000"},
        {"UI_COMn_PROBE_MS", "UI_COM1_PROBE_MS", "10000", true, "at most 10000"},
        {"UI_COMn_PROBE_MS", "UI_COM1_PROBE_MS", "10001", false, "at most 10000"},
        {"UI_COMn_FLOW", "UI_COM1_FLOW", "none", true, "none"},
        {"UI_COMn_FLOW", "UI_COM1_FLOW", "xonxoff", true, "xonxoff"},
        {"UI_COMn_FLOW", "UI_COM1_FLOW", "rtscts", true, "rtscts"},
        {"UI_CHARSET", "UI_CHARSET", "utf8", true, "utf8"},
        {"UI_CHARSET", "UI_CHARSET", "cp437", true, "cp437"},
        {"UI_CHARSET", "UI_CHARSET", "ascii", true, "ascii"},
        {"UI_WIRE", "UI_WIRE", "pass", true, "pass"},
        {"UI_WIRE", "UI_WIRE", "lean", true, "lean"},
        {"UI_COMn_WIRE", "UI_COM1_WIRE", "pass", true, "pass"},
        {"UI_COMn_WIRE", "UI_COM1_WIRE", "lean", true, "lean"},
        {"ESCDELAY", "ESCDELAY", "10000", true, "at most 10000"},
        {"ESCDELAY", "ESCDELAY", "10001", false, "at most 10000"},
    };
    const std::string help = HelpText();
    for (const Case& c : cases) {
        const std::string what = std::string(c.variable) + "='" + c.value + "'";
        // Clears every variable of the table, including any inherited from the caller's
        // environment, so that the result depends on this row's value alone.
        for (const Case& other : cases)
            unsetenv(other.variable);
        // An empty value still leaves the variable set, which is how the row for an empty UI_COM1
        // differs from an unset one.
        setenv(c.variable, c.value, 1);
        KorvelLinuxSettings s;
        KorvelLinuxDefaults(&s);
        char why[256] = "";
        EXPECT_EQ(KorvelLinuxFromEnv(&s, why, sizeof why), c.accepted ? KORVEL_OK : KORVEL_ERR_SETTING)
            << what << ": " << why;
        unsetenv(c.variable);
        const std::string entry = Entry(help, c.entry);
        if (entry.empty()) {
            ADD_FAILURE() << "no entry for " << c.entry << " in\n" << help;
            continue;
        }
        EXPECT_TRUE(HasWord(entry, c.listed)) << what << ": the help's entry does not say \"" << c.listed << "\":\n"
                                              << entry;
    }
}

}  // namespace
