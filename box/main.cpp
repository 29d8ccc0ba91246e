/* SPDX-License-Identifier: MIT */
// korvel-box: whiptail's command line for shell scripts, drawn by korvel.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "boxes.h"
#include "korvel/linux.h"
#include "options.h"

namespace {

const char kUsage[] =
    "Usage: korvel-box [options] BOX TEXT HEIGHT WIDTH [...]\n"
    "Box options:\n"
    "\t--msgbox <text> <height> <width>\n"
    "\t--yesno  <text> <height> <width>\n"
    "\t--infobox <text> <height> <width>\n"
    "\t--inputbox <text> <height> <width> [init]\n"
    "\t--passwordbox <text> <height> <width> [init]\n"
    "\t--textbox <file> <height> <width>\n"
    "\t--menu <text> <height> <width> <listheight> [tag item] ...\n"
    "\t--checklist <text> <height> <width> <listheight> [tag item status]...\n"
    "\t--radiolist <text> <height> <width> <listheight> [tag item status]...\n"
    "\t--gauge <text> <height> <width> <percent>\n"
    "Options: (depend on box-option)\n"
    "\t--clear\t\t\t\tclear screen on exit\n"
    "\t--defaultno\t\t\tdefault no button\n"
    "\t--default-item <string>\t\tset default string\n"
    "\t--fb, --fullbuttons\t\taccepted; buttons are always one row\n"
    "\t--nocancel\t\t\tno cancel button\n"
    "\t--yes-button <text>\t\tset text of yes button\n"
    "\t--no-button <text>\t\tset text of no button\n"
    "\t--ok-button <text>\t\tset text of ok button\n"
    "\t--cancel-button <text>\t\tset text of cancel button\n"
    "\t--noitem\t\t\tdon't display items\n"
    "\t--notags\t\t\tdon't display tags\n"
    "\t--separate-output\t\toutput one line at a time\n"
    "\t--output-fd <fd>\t\toutput to fd, not standard error\n"
    "\t--title <title>\t\t\tdisplay title\n"
    "\t--backtitle <backtitle>\t\tdisplay backtitle\n"
    "\t--scrolltext\t\t\taccepted\n"
    "\t--topleft\t\t\tput window in top-left corner\n"
    "\t-h, --help\t\t\tprint this message\n"
    "\t-v, --version\t\t\tprint version information\n"
    "The answer goes to standard error (or --output-fd); exit status 0 for Ok\n"
    "or Yes, 1 for Cancel or No, 255 for Escape and errors. Settings: UI_CHARSET,\n"
    "UI_WIRE, UI_TERM_CAPS, ESCDELAY (see korvel-box(1)).\n";

// Terminals whose entries switch to the alternate screen, as whiptail's
// library does there: the script's screen comes back after the box.
bool HasAlternateScreen(const char* term)
{
    if (term == nullptr)
        return false;
    const std::string_view t(term);
    for (std::string_view prefix : {"xterm", "screen", "tmux", "rxvt", "putty", "gnome", "konsole", "alacritty",
                                    "kitty", "foot", "st-", "vte"})
        if (t.substr(0, prefix.size()) == prefix)
            return true;
    return false;
}

// Terminals without colour, as their names tell: whiptail draws in black
// and white there, and so, sending no colours they cannot show, does
// korvel-box (^B still switches colour on).
bool HasColour(const char* term)
{
    if (term == nullptr)
        return true;
    const std::string_view t(term);
    return !(t.substr(0, 2) == "vt" || t == "dumb");
}

void WriteAll(int fd, const std::string& s)
{
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

int Refuse(std::string why, int status)
{
    for (char& c : why)  // one line, whatever the names in it hold
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    std::fprintf(stderr, "korvel-box: %s\n", why.c_str());
    return status;
}

bool ReadFile(const std::string& path, std::string* out, std::string* why)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *why = path + ": " + std::strerror(errno);
        return false;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out->append(buf, n);
    const bool bad = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (bad) {
        *why = path + ": " + std::strerror(err);
        return false;
    }
    return true;
}

}  // namespace

// The C++ runtime's own handler for an exception nobody catches prints its
// type through a demangler that alone is a sixth of the program; korvel-box
// throws none of its own, and aborts just the same without it.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int main(int argc, char** argv)
{
    box::Request r;
    const box::Parsed p = box::Parse(std::vector<std::string>(argv + 1, argv + argc), &r);
    if (!p.ok)
        return Refuse(p.why, p.status);
    if (r.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (r.version) {
        std::printf("korvel-box (korvel): %s\n", KORVEL_VERSION);
        return 0;
    }
    // Everything that can be refused is refused before the terminal is touched.
    if (fcntl(r.output_fd, F_GETFD) < 0)
        return Refuse("--output-fd " + std::to_string(r.output_fd) + ": " + std::strerror(errno), box::kStatusEscape);
    std::string file, why;
    if (r.kind == box::Kind::kTextBox && !ReadFile(r.text, &file, &why))
        return Refuse(why, box::kStatusEscape);
    winsize ws{};
    if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && (ws.ws_col < 80 || ws.ws_row < 24))
        return Refuse("the terminal is " + std::to_string(ws.ws_col) + " x " + std::to_string(ws.ws_row) +
                          ", smaller than 80 x 24",
                      box::kStatusEscape);

    KorvelLinuxSettings s;
    KorvelLinuxDefaults(&s);
    char reason[256];
    if (KorvelLinuxFromEnv(&s, reason, sizeof reason) != KORVEL_OK)
        return Refuse(reason, box::kStatusEscape);
    // Keys come from the terminal even when standard input is a pipe (the
    // gauge's percentages).
    int keys = 0;
    if (isatty(0) == 0) {
        const char* tty = isatty(1) != 0 ? ttyname(1) : nullptr;
        keys = open(tty != nullptr ? tty : "/dev/tty", O_RDONLY | O_CLOEXEC);
        if (keys < 0 && r.kind == box::Kind::kGauge)
            keys = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (keys < 0)
            keys = 0;
    }
    s.console_in = keys;
    s.console_out = 1;
    s.interrupt = KORVEL_INTERRUPT_SESSION;
    if (KorvelLinuxStart(&s, reason, sizeof reason) != KORVEL_OK)
        return Refuse(reason, box::kStatusEscape);
    const bool alternate = r.kind != box::Kind::kInfoBox && isatty(1) != 0 && HasAlternateScreen(s.term);
    if (alternate)
        WriteAll(1, "\x1B[?1049h");

    box::Outcome out = box::Run(r, file, stdin, HasColour(s.term));
    const int ended = KorvelLinuxEnded(reason, sizeof reason);
    KorvelLinuxStop();
    if (alternate)
        WriteAll(1, "\x1B[?1049l");
    if (ended >= 0) {
        if (reason[0] != '\0')
            std::fprintf(stderr, "%s\n", reason);
        return ended == 130 ? 130 : box::kStatusEscape;
    }
    WriteAll(r.output_fd, out.answer);
    return out.status;
}
