#include <cstdio>
#include <cstring>

#include "korvel.h"
#include "korvel/linux.h"

namespace {

constexpr int kUsageError = 2;

// What the command line asks for; the options below fill it.
struct Invocation {
    bool help = false;
    bool version = false;
};

// One option: "--name", or "--name VALUE" / "--name=VALUE" when it has an
// argument. apply returns false when the value is not acceptable.
struct Option {
    const char* name;
    const char* argument;  // shown in the usage; null: the option takes none
    const char* text;
    bool (*apply)(Invocation* inv, const char* value);
};

constexpr Option kOptions[] = {
    {"--help", nullptr, "show this help and exit",
     [](Invocation* inv, const char*) { return inv->help = true; }},
    {"--version", nullptr, "show the version and exit",
     [](Invocation* inv, const char*) { return inv->version = true; }},
};

constexpr const char* kHelpBody =
    "\n"
    "Demonstrates the korvel library: windows, menus and dialog boxes on an ANSI\n"
    "terminal. It first asks where to run: 1 in this terminal (at least 80x24),\n"
    "2 on a serial line (then 1 for COM1, 2 for COM2), 3 to quit.\n"
    "\n"
    "Environment:\n"
    "  UI_COM1..UI_COM4  the line of each port: a terminal device (default\n"
    "                    /dev/ttyS0../dev/ttyS3), or stdio for this program's\n"
    "                    standard input and output\n"
    "  UI_CHARSET        utf8 or cp437: how this terminal shows code page 437\n"
    "                    (default: the locale decides)\n"
    "  ESCDELAY          milliseconds a lone Escape key waits for the rest of a\n"
    "                    key sequence in this terminal (default 25)\n"
    "\n"
    "To quit: choose Exit in the main menu and answer Yes, answer 3 at the\n"
    "start, or press ^C in the terminal korvel was started from.\n"
    "\n"
    "Exit status:\n"
    "  0    quit in the start-up dialogue\n"
    "  1    a failure, named in one line on standard error\n"
    "  2    a bad command line\n"
    "  130  ended with ^C\n"
    "  255  Exit confirmed in the main menu\n";

void Usage(FILE* to)
{
    std::fputs("Usage: korvel", to);
    for (const Option& o : kOptions)
        std::fprintf(to, o.argument != nullptr ? " [%s %s]" : " [%s]", o.name, o.argument);
    std::fputs("\n\nOptions:\n", to);
    for (const Option& o : kOptions) {
        char left[32];
        std::snprintf(left, sizeof left, o.argument != nullptr ? "%s %s" : "%s", o.name, o.argument);
        std::fprintf(to, "  %-16s %s\n", left, o.text);
    }
}

// Fills inv from the arguments; false, with the reason in why, for a
// command line that asks for nothing the program knows.
bool ParseArguments(int argc, char** argv, Invocation* inv, char* why, size_t why_size)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* eq = std::strchr(arg, '=');
        size_t len = eq != nullptr ? static_cast<size_t>(eq - arg) : std::strlen(arg);
        const Option* found = nullptr;
        for (const Option& o : kOptions)
            if (std::strlen(o.name) == len && std::strncmp(o.name, arg, len) == 0)
                found = &o;
        if (found == nullptr) {
            std::snprintf(why, why_size, "unknown argument '%s'", arg);
            return false;
        }
        const char* value = nullptr;
        if (found->argument == nullptr && eq != nullptr) {
            std::snprintf(why, why_size, "%s takes no value", found->name);
            return false;
        }
        if (found->argument != nullptr) {
            if (eq != nullptr)
                value = eq + 1;
            else if (i + 1 < argc)
                value = argv[++i];
            else {
                std::snprintf(why, why_size, "%s needs %s", found->name, found->argument);
                return false;
            }
        }
        if (!found->apply(inv, value)) {
            std::snprintf(why, why_size, "%s: bad value '%s'", found->name, value != nullptr ? value : "");
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Invocation inv;
    char why[256];
    if (!ParseArguments(argc, argv, &inv, why, sizeof why)) {
        std::fprintf(stderr, "korvel: %s\n", why);
        Usage(stderr);
        return kUsageError;
    }
    if (inv.help) {
        Usage(stdout);
        std::fputs(kHelpBody, stdout);
        return 0;
    }
    if (inv.version) {
        std::printf("korvel %s\n", KORVEL_VERSION);
        return 0;
    }

    KorvelLinuxStartFromEnv();
    return KorvelMain();
}
