/* SPDX-License-Identifier: MIT */
#include "errors.h"

#include <errno.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "tty_restore.h"

namespace plat {

namespace {

struct ErrorEntry {
    KorvelError error;
    const char* text;     // KorvelErrorText
    const char* message;  // the message, with "%s" where the subject goes
};

constexpr std::array<ErrorEntry, 8> kErrors{{
    {KORVEL_OK, "no error", "no error"},
    {KORVEL_ERR_SETTING, "bad setting", "%s"},
    {KORVEL_ERR_TERMINAL_SMALL, "the terminal is too small", "the terminal is %s; it needs at least 80x24"},
    {KORVEL_ERR_LINE_OPEN, "cannot open the line", "cannot open %s"},
    {KORVEL_ERR_LINE_SETUP, "cannot set up the terminal", "cannot set up %s"},
    {KORVEL_ERR_INPUT_ENDED, "keyboard input ended", "keyboard input ended"},
    {KORVEL_ERR_HANGUP, "hung up", "%s hung up"},
    {KORVEL_ERR_WRITE, "cannot write", "cannot write to %s"},
}};

// A value from outside the table (a program built against another release).
constexpr ErrorEntry kUnknown{KORVEL_OK, "unknown error", "unknown error"};

const ErrorEntry& Entry(KorvelError error)
{
    for (const ErrorEntry& e : kErrors)
        if (e.error == error)
            return e;
    return kUnknown;
}

}  // namespace

std::string Program() { return program_invocation_short_name; }

std::string ErrorMessage(KorvelError error, std::initializer_list<std::string_view> subjects, int err)
{
    std::string_view message = Entry(error).message;
    std::string out;
    const std::string_view* subject = subjects.begin();
    for (size_t at; (at = message.find("%s")) != std::string_view::npos; message.remove_prefix(at + 2)) {
        out.append(message.substr(0, at));
        if (subject != subjects.end())
            out.append(*subject++);
    }
    out.append(message);
    if (err != 0)
        out += std::string(": ") + std::strerror(err);
    return out;
}

// Sent on the line, not to standard error: a limit the operator set.
std::string IdleNotice(std::string_view line, unsigned seconds)
{
    return std::string(line) + " idle for " + std::to_string(seconds) + " s; session closed";
}

int ExitStatus(const Stop& stop)
{
    switch (stop.kind()) {
    case Stop::Kind::kFailure: return 1;
    // How a telnet user leaves: a supervisor must not log it as a failure.
    case Stop::Kind::kSessionClosed:
    case Stop::Kind::kSessionIdle: return 0;
    case Stop::Kind::kInterrupted: return 130;
    case Stop::Kind::kNone: break;
    }
    std::abort();  // only a recorded stop has a status
}

void Leave(const Stop& stop)
{
    int status = ExitStatus(stop);
    std::string line = stop.kind() == Stop::Kind::kFailure ? Program() + ": " + stop.message() : std::string();
    tty::Quit(status, line.empty() ? nullptr : line.c_str());
}

}  // namespace plat

extern "C" const char* KorvelErrorText(KorvelError error) { return plat::Entry(error).text; }

extern "C" void KorvelLinuxFail(KorvelError error, const char* detail)
{
    bool given = detail != nullptr && *detail != '\0';
    plat::Leave(plat::Stop::Reported(error, given ? detail : plat::Entry(error).text));
}
