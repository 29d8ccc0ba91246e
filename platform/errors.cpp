/*
 * Looks up a KorvelError in one constant table that holds its texts, its exit status and whether
 * it is reported. ErrorMessage only builds a text and returns it; Fail and KorvelLinuxFail build a
 * line that begins with the program's name and hand it, with the status, to tty::Quit. For an
 * entry that is not reported they pass a null line instead.
 */
#include "errors.h"

#include <errno.h>

#include <array>
#include <cstring>

#include "tty_restore.h"

namespace plat {

namespace {

struct ErrorEntry {
    KorvelError error;
    const char* text;     // KorvelErrorText
    const char* message;  // the message, with "%s" where the subject goes
    int status;           // the program's exit status
    bool reported;        // whether the message goes to standard error
};

constexpr std::array<ErrorEntry, 10> kErrors{{
    {KORVEL_OK, "no error", "no error", 1, true},
    {KORVEL_ERR_SETTING, "bad setting", "%s", 1, true},
    {KORVEL_ERR_TERMINAL_SMALL, "the terminal is too small", "the terminal is %s; it needs at least 80x24", 1, true},
    {KORVEL_ERR_LINE_OPEN, "cannot open the line", "cannot open %s", 1, true},
    {KORVEL_ERR_LINE_SETUP, "cannot set up the terminal", "cannot set up %s", 1, true},
    {KORVEL_ERR_INPUT_ENDED, "keyboard input ended", "keyboard input ended", 1, true},
    {KORVEL_ERR_HANGUP, "hung up", "%s hung up", 1, true},
    {KORVEL_ERR_WRITE, "cannot write", "cannot write to %s", 1, true},
    // How a telnet user leaves: a supervisor must not log it as a failure.
    {KORVEL_SESSION_ENDED, "the session ended", "%s closed the connection", 0, false},
    // Sent on the line, not to standard error: a limit the operator set.
    {KORVEL_SESSION_IDLE, "the line was idle too long", "%s idle for %s s; session closed", 0, false},
}};

const ErrorEntry& Entry(KorvelError error)
{
    for (const ErrorEntry& e : kErrors)
        if (e.error == error)
            return e;
    // A code that is not in the table gets the first entry, so the lookup always yields one and
    // such a code ends with status 1.
    return kErrors[0];
}

}  // namespace

std::string Program() { return program_invocation_short_name; }

std::string ErrorMessage(KorvelError error, std::initializer_list<std::string_view> subjects, int err)
{
    std::string_view message = Entry(error).message;
    std::string out;
    const std::string_view* subject = subjects.begin();
    // Each turn copies the text before a place, then a subject, and cuts both off the front: "%s
    // idle for %s s; session closed" with COM1 and 300 gives "COM1 idle for 300 s; session
    // closed". Only the template is searched, so a %s inside a subject stays as it is; a place
    // with no subject left becomes empty.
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

void Fail(KorvelError error, std::initializer_list<std::string_view> subjects, int err)
{
    const ErrorEntry& e = Entry(error);
    std::string line = Program() + ": " + ErrorMessage(error, subjects, err);
    tty::Quit(e.status, e.reported ? line.c_str() : nullptr);
}

}  // namespace plat

extern "C" const char* KorvelErrorText(KorvelError error) { return plat::Entry(error).text; }

extern "C" void KorvelLinuxFail(KorvelError error, const char* detail)
{
    const plat::ErrorEntry& e = plat::Entry(error);
    bool given = detail != nullptr && *detail != '\0';
    // A given detail replaces the table's short text whole; it is not filled into the message's
    // %s.
    std::string line = plat::Program() + ": " + (given ? detail : e.text);
    plat::tty::Quit(e.status, e.reported ? line.c_str() : nullptr);
}
