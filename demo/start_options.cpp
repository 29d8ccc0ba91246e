/* SPDX-License-Identifier: MIT */
#include "start_options.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "korvel/rxtx.h"

namespace {

// One option: "--name", or "--name VALUE" / "--name=VALUE" when it has an
// argument; a short name is the same option. apply returns null, or what is
// wrong with the value.
struct Option {
    const char* name;
    const char* short_name;  // "-x", or null
    // Being non-null is also what makes ParseArguments fetch a value for the option.
    const char* argument;  // shown in the usage; null: the option takes none
    const char* text;
    // The returned text is read after the call has ended, so it must be a literal or static
    // storage. Options without an argument get an empty string as value.
    const char* (*apply)(Invocation* inv, const char* value);
};

const char* SetPort(Invocation* inv, int16_t port)
{
    // -1 means that no port has been chosen yet, so a second choice is refused even if it repeats
    // the first.
    if (inv->port != -1)
        return "only one of --console and --line can be given";
    inv->port = port;
    return nullptr;
}

// A line's speed: 115200 (the 8250's clock) divided by a whole number, from
// 50 baud up. What is wrong with any other names the nearest ones.
constexpr uint32_t kClockBaud = 115200, kSlowestBaud = 50;

// Turns the text into a divisor: "9600" gives 115200 / 9600 = 12. The range checks come before the
// remainder, which keeps baud from being zero there and gives both searches an end.
const char* SetSpeed(Invocation* inv, const char* text)
{
    uint32_t baud = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // Testing baud before the next digit is added keeps it at 1152009 or less, so a long row
        // of digits can't overflow 32 bits.
        if (*p < '0' || *p > '9' || baud > kClockBaud)
            return "the speed is a number of baud, 115200 divided by a whole number";
        baud = baud * 10 + static_cast<uint32_t>(*p - '0');
    }
    // Reached with "--speed=", where the loop has nothing to read; otherwise the 0 would be
    // reported as too slow.
    if (*text == '\0')
        return "the speed is a number of baud, 115200 divided by a whole number";
    if (baud > kClockBaud)
        return "the fastest speed is 115200";
    if (baud < kSlowestBaud)
        return "the slowest speed is 50";
    // For 10000 the search upwards stops at 11520 (115200 / 10) and the one downwards at 9600
    // (115200 / 12). They end at 115200 and 50 at the latest, since both divide the clock.
    if (kClockBaud % baud != 0) {
        uint32_t above = baud, below = baud;
        while (kClockBaud % above != 0)
            ++above;
        while (kClockBaud % below != 0)
            --below;
        // Static because the caller formats the text after this function has returned; the next
        // bad speed overwrites it.
        static char why[96];
        std::snprintf(why, sizeof why, "not 115200 divided by a whole number; the nearest are %u and %u",
                      static_cast<unsigned>(below), static_cast<unsigned>(above));
        return why;
    }
    // The divisor runs from 1 at 115200 baud to 2304 at 50, so it fits 16 bits and is never the 0
    // that means no speed was given.
    inv->divisor = static_cast<int16_t>(kClockBaud / baud);
    return nullptr;
}

// ParseArguments and Usage both walk this table, so a new entry is accepted and listed at once, in
// the order given here. The long text in kHelpBody has to be kept in step by hand.
constexpr Option kOptions[] = {
    {"--help", "-h", nullptr, "show this help and exit",
     [](Invocation* inv, const char*) -> const char* {
         // Parsing goes on after this, so a bad argument later in the line still makes the whole
         // command line fail.
         inv->help = true;
         return nullptr;
     }},
    {"--version", nullptr, nullptr, "show the version and exit",
     [](Invocation* inv, const char*) -> const char* {
         inv->version = true;
         return nullptr;
     }},
    {"--console", nullptr, nullptr, "run in this terminal, without the start-up dialogue",
     [](Invocation* inv, const char*) { return SetPort(inv, kPortConsole); }},
    {"--line", nullptr, "N", "run on line N (COM1 to COM4), no dialogue",
     [](Invocation* inv, const char* n) {
         // An empty value fails the first comparison, so n[1] is read only when n[0] is a digit
         // from 1 to 4.
         if (n[0] < '1' || n[0] > '4' || n[1] != '\0')
             return "the line is 1, 2, 3 or 4";
         // "3" gives kPortCom1 + 2, the port of COM3.
         return SetPort(inv, static_cast<int16_t>(kPortCom1 + (n[0] - '1')));
     }},
    {"--speed", nullptr, "B", "line speed in baud (default 9600), 115200 / a whole number", SetSpeed},
};

}  // namespace

// Printed with fputs, so a percent sign here would need no doubling. It starts with an empty line
// because it follows the option list of Usage.
const char kHelpBody[] =
    "\n"
    "Demonstrates the korvel library: windows, menus and dialog boxes on an ANSI\n"
    "terminal. It first asks where to run: 1 in this terminal (at least 80x24),\n"
    "2 on a serial line (then 1 for COM1, 2 for COM2), 3 to quit; --console and\n"
    "--line answer that question.\n"
    "\n"
    "Environment:\n"
    "  UI_COM1..UI_COM4  the line of each port: a terminal device (default\n"
    "                    /dev/ttyS0../dev/ttyS3), stdio for this program's\n"
    "                    standard input and output, or telnet for a telnet\n"
    "                    connection on them (from socat, systemd or inetd);\n"
    "                    set but empty is an error\n"
    "  UI_COMn_CHARSET   utf8, cp437 or ascii: how line n's terminal shows code\n"
    "                    page 437 (default cp437)\n"
    "  UI_COMn_KEYS      terminal or bytes: terminal, the default, recognises\n"
    "                    whole terminal key sequences and swallows F-keys and\n"
    "                    other sequences with no meaning here; bytes hands on\n"
    "                    every byte as received\n"
    "  UI_COMn_IDLE      seconds, at most 86400, line n may go without a key\n"
    "                    before its session ends with status 0 (default 0, none)\n"
    "  UI_COMn_ESCDELAY  milliseconds the rest of a key may take after Escape on\n"
    "                    line n (default 25, at most 10000)\n"
    "  UI_COMn_FLOW      none, xonxoff or rtscts: line n's flow control (default\n"
    "                    none); with xonxoff ^S and ^Q stop and start the output\n"
    "  UI_CHARSET        utf8, cp437 or ascii: how this terminal shows code page\n"
    "                    437 (default: the locale decides; ascii draws lines\n"
    "                    with the DEC line set)\n"
    "  UI_WIRE           pass or lean: lean sends only what changed on the\n"
    "                    screen, for slow lines (default pass)\n"
    "  UI_COMn_WIRE      pass or lean for line n (default UI_WIRE)\n"
    "  UI_TERM_CAPS      auto, none or a list of rep and ech: what this terminal\n"
    "                    does beyond the baseline, for lean output (default auto:\n"
    "                    by TERM, rep and ech for xterm's own entries)\n"
    "  UI_COMn_TERM_CAPS the same for line n (default auto: on a telnet line by\n"
    "                    the terminal type the client names; in lean mode by\n"
    "                    asking the terminal; else none)\n"
    "  UI_COMn_PROBE_MS  milliseconds, at most 10000, the terminal on line n is\n"
    "                    waited for when asked what it does, or a telnet client\n"
    "                    for its terminal type (default 300, 0: not waited for)\n"
    "  ESCDELAY          milliseconds, at most 10000, a lone Escape key waits for\n"
    "                    the rest of a key sequence in this terminal (default 25)\n"
    "\n"
    "To quit: choose Exit in the main menu and answer Yes, answer 3 at the\n"
    "start, or press ^C in the terminal korvel was started from; a telnet\n"
    "user may also just close the connection.\n"
    "\n"
    "Exit status:\n"
    "  0    Exit confirmed in the main menu, quit in the start-up dialogue, a\n"
    "       telnet client left, or a line's idle limit passed\n"
    "  1    a failure, named in one line on standard error\n"
    "  2    a bad command line\n"
    "  130  ended with ^C\n"
    "  255  the desktop could not be built\n";

void Usage(FILE* to)
{
    std::fputs("Usage: korvel", to);
    for (const Option& o : kOptions) {
        std::fputs(" [", to);
        if (o.short_name != nullptr)
            std::fprintf(to, "%s|", o.short_name);
        std::fputs(o.name, to);
        if (o.argument != nullptr)
            std::fprintf(to, " %s", o.argument);
        std::fputs("]", to);
    }
    std::fputs("\n\nOptions:\n", to);
    for (const Option& o : kOptions) {
        char left[32] = "";
        // n is the length of the short name with its comma and space, 4 for "-h, ", and the long
        // name is written from there. Names must stay short enough for both to fit in left.
        size_t n = o.short_name != nullptr ? static_cast<size_t>(std::snprintf(left, sizeof left, "%s, ", o.short_name)) : 0;
        // Without an argument the format has a single %s, and printf functions ignore the extra
        // null pointer.
        std::snprintf(left + n, sizeof left - n, o.argument != nullptr ? "%s %s" : "%s", o.name, o.argument);
        std::fprintf(to, "  %-16s %s\n", left, o.text);
    }
}

// Handles the arguments from left to right: find the option, settle its value, call its apply. The
// first error stops the work with the reason in why, and inv then keeps what earlier arguments
// have set.
bool ParseArguments(int argc, const char* const* argv, Invocation* inv, char* why, size_t why_size)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* eq = std::strchr(arg, '=');
        // Only the part before '=' is the name: for "--line=2" len is 6.
        size_t len = eq != nullptr ? static_cast<size_t>(eq - arg) : std::strlen(arg);
        auto is = [&](const char* name) {
            // The lengths must agree as well, so a shortened "--lin" doesn't match "--line". The
            // null test is for options without a short name.
            return name != nullptr && std::strlen(name) == len && std::strncmp(name, arg, len) == 0;
        };
        const Option* found = nullptr;
        for (const Option& o : kOptions)
            if (is(o.name) || is(o.short_name))
                found = &o;
        if (found == nullptr) {
            std::snprintf(why, why_size, "unknown argument '%s'", arg);
            return false;
        }
        const char* value = nullptr;
        // Refuses forms such as "--help=x"; the message prints only the first len characters, the
        // name as it was typed.
        if (found->argument == nullptr && eq != nullptr) {
            std::snprintf(why, why_size, "%.*s takes no value", static_cast<int>(len), arg);
            return false;
        }
        if (found->argument != nullptr) {
            if (eq != nullptr) {
                // "--line=" gives an empty value, not a missing one, and leaves it to apply to
                // refuse it.
                value = eq + 1;
            } else if (i + 1 < argc) {
                // Steps over the next argument whatever it looks like: in "--line --speed" the
                // second word becomes the value, which the option then refuses.
                value = argv[++i];
            } else {
                std::snprintf(why, why_size, "%s needs %s", found->name, found->argument);
                return false;
            }
        }
        // A non-null result is the reason for the refusal. value stays null for options without an
        // argument, which also selects the shorter message below.
        if (const char* wrong = found->apply(inv, value ? value : "")) {
            if (value != nullptr)
                std::snprintf(why, why_size, "%s %s: %s", found->name, value, wrong);
            else
                std::snprintf(why, why_size, "%s: %s", found->name, wrong);
            return false;
        }
    }
    // Tested after the loop so that --speed may come before --line. With no port chosen, port is
    // still -1 and falls outside the COM range.
    if (inv->divisor != 0 && (inv->port < kPortCom1 || inv->port > kPortCom4)) {
        std::snprintf(why, why_size, "--speed goes with --line");
        return false;
    }
    return true;
}
