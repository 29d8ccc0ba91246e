// Runs programs on ptys of a given window, each with libvterm as its
// terminal, and types the keys of a script into them: with one program it
// prints the screen wherever the script says; with two it checks at every
// step that both show the same in every cell of the window (a blank compared
// by what shows of it).
// Usage: vterm_pty COLS ROWS SCRIPT COMMAND [COMMAND]; each command runs
// under /bin/sh -c. Script lines:
//   key NAME...    keys by name (Up, Down, Left, Right, Home, End, PageUp,
//                  PageDown, Insert, Delete, F1 to F12, Enter, Escape, Tab,
//                  BSpace, C-x) or a word typed as it is
//   text WORDS     the rest of the line typed as it is
//   wait TEXT      until the text shows (in every program)
//   resize COLS ROWS   the window resized
//   screen         the screen as text (one program), or compared (two)
//   mouse on|off   whether each screen also prints the mouse mode in force
//   highlight      the reverse-video text of each row, as "ROW:text"
//   end            until every program has ended; their statuses printed
// Exits 1 at the first difference or time-out, with what differed.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The lead byte carries the high bits and each following byte six more: 0x2591 becomes E2 96 91.
std::string Utf8(uint32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// One command on its own pty, with a libvterm screen fed from what it writes. Output reaches the
// model only through Read, so the screen stands still between calls of Pump. The libvterm callback
// holds this object's address, so a Program must stay where it was built; main keeps them by
// pointer. The screen belongs to vt_ and goes with it.
class Program {
public:
    Program(const std::string& command, int cols, int rows) : cols_(cols), rows_(rows)
    {
        vt_ = vterm_new(rows, cols);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
        // What the terminal answers (a cursor report) goes back to the program.
        vterm_output_set_callback(
            vt_, [](const char* s, size_t len, void* user) { static_cast<Program*>(user)->answer_.append(s, len); },
            this);
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
        if (pid_ < 0) {
            std::perror("forkpty");
            std::exit(2);
        }
        // Only the child runs this, so TERM is set for the command alone. If the exec fails, _exit
        // leaves without flushing the stdio buffers copied from the parent, which would print
        // their contents twice.
        if (pid_ == 0) {
            setenv("TERM", "xterm", 1);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Read loops until the pty has nothing more, which it can tell only if an empty pty gives
        // EAGAIN instead of blocking.
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~Program()
    {
        if (fd_ >= 0)
            close(fd_);
        // A child already reaped is left alone, since its process id may belong to another process
        // by now. One still running is killed and waited for, so that no zombie remains.
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        vterm_free(vt_);
    }

    int fd() const { return fd_; }
    bool ended() const { return ended_; }
    int status() const { return status_; }
    int64_t last_output() const { return last_output_; }

    // Takes what the program wrote; false once its end of the pty closed.
    bool Read()
    {
        char buf[65536];
        // Drains the pty: one poll may stand for more than a buffer of output. A closed far end
        // shows as zero bytes or as an error other than the two handled below.
        for (;;) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n > 0) {
                Feed(std::string_view(buf, static_cast<size_t>(n)));
                last_output_ = NowMs();
                continue;
            }
            if (n < 0 && errno == EAGAIN)
                return true;
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
    }

    // The pty may take only part of the bytes, or none while its input queue is full, so this goes
    // on from the offset reached after a short sleep. Another error drops the rest.
    void Write(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
            else
                usleep(1000);
        }
    }

    void Resize(int cols, int rows)
    {
        // Row, Text, Cells and Reversed walk cols_ by rows_, so these must change together with
        // the model's size and the pty's window.
        cols_ = cols;
        rows_ = rows;
        vterm_set_size(vt_, rows, cols);
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ioctl(fd_, TIOCSWINSZ, &ws);  // the kernel signals the program
    }

    // Never blocks, and may be called again after the end: the status can be collected from the
    // kernel only once, so it is kept. An exit code is kept as it is and a signal as 128 plus its
    // number, so SIGKILL gives 137.
    bool Reap()
    {
        if (ended_)
            return true;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            ended_ = true;
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        }
        return ended_;
    }

    // Row r as text, trailing blanks aside.
    std::string Row(int r) const
    {
        std::string s;
        for (int c = 0; c < cols_; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
            s += cell.chars[0] == 0 ? " " : Utf8(cell.chars[0]);
        }
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves an
        // empty string.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    std::string Text() const
    {
        // Every row ends in a newline, so a text looked for with wait cannot match across two
        // rows, nor with blanks that end a row.
        std::string s;
        for (int r = 0; r < rows_; ++r)
            s += Row(r) + "\n";
        return s;
    }
    // Every cell as what shows of it, a row a line.
    std::string Cells() const
    {
        std::string s;
        for (int r = 0; r < rows_; ++r) {
            for (int c = 0; c < cols_; ++c) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
                const int fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? -1 : cell.fg.indexed.idx;
                const int bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? -1 : cell.bg.indexed.idx;
                // A blank shows only its background, so its foreground and, unless reversed, its
                // bold are left out: a plain blank on colour 4 is "_4 " whatever else was set.
                // Reversed, it shows the foreground, hence "_r7.1 " for bold on 7. Other
                // characters list foreground, background, bold and reverse. Default colours count
                // as -1, which keeps them apart from palette entry 0.
                const uint32_t ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
                char buf[64];
                if (ch == ' ' || ch == 0xA0)
                    std::snprintf(buf, sizeof buf, cell.attrs.reverse ? "_r%d.%d " : "_%d ",
                                  cell.attrs.reverse ? fg : bg, cell.attrs.bold);
                else
                    std::snprintf(buf, sizeof buf, "%s%d.%d.%d.%d ", Utf8(ch).c_str(), fg, bg, cell.attrs.bold,
                                  cell.attrs.reverse);
                s += buf;
            }
            s += "\n";
        }
        // The cursor goes in as a last line, so two screens with equal cells still differ if their
        // cursors do.
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        s += "cursor " + std::to_string(pos.row) + "," + std::to_string(pos.col) + "\n";
        return s;
    }
    // The reverse-video text of each row that has some, "ROW:text" a line.
    std::string Reversed() const
    {
        std::string s;
        for (int r = 0; r < rows_; ++r) {
            std::string text;
            for (int c = 0; c < cols_; ++c) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
                // Separate reversed stretches of a row are joined without a gap: "File" and "Edit"
                // apart on row 0 give "0:FileEdit".
                if (cell.attrs.reverse)
                    text += cell.chars[0] == 0 ? " " : Utf8(cell.chars[0]);
            }
            if (!text.empty())
                s += std::to_string(r) + ":" + text + "\n";
        }
        return s;
    }
    // The mouse reports asked for (1000, 1002, 1003 with 1006), as "mouse
    // N sgr" or "mouse off", from the modes the program set.
    std::string Mouse() const { return "mouse " + std::string(mouse_ ? "on" : "off") + (sgr_ ? " sgr" : ""); }
    bool CursorVisible() const { return cursor_visible_; }

private:
    void Feed(std::string_view bytes)
    {
        // The private modes the checks read, followed here as they pass.
        for (char ch : bytes) {
            // The last 16 bytes are kept from one call to the next, so a sequence split between
            // two reads is still recognised; the longest one looked for has 8. Testing after each
            // byte also catches several sequences in one read, in the order they were sent.
            modes_ += ch;
            if (modes_.size() > 16)
                modes_.erase(0, modes_.size() - 16);
            const auto ends = [&](const char* s) {
                const size_t n = std::strlen(s);
                return modes_.size() >= n && modes_.compare(modes_.size() - n, n, s) == 0;
            };
            if (ends("\x1B[?1000h") || ends("\x1B[?1002h"))
                mouse_ = true;
            if (ends("\x1B[?1000l") || ends("\x1B[?1002l"))
                mouse_ = false;
            if (ends("\x1B[?1006h"))
                sgr_ = true;
            if (ends("\x1B[?1006l"))
                sgr_ = false;
            if (ends("\x1B[?25l"))
                cursor_visible_ = false;
            if (ends("\x1B[?25h"))
                cursor_visible_ = true;
        }
        vterm_input_write(vt_, bytes.data(), bytes.size());
        // The model's replies were gathered by the callback during the write above; they are sent
        // once it has taken in the whole chunk.
        if (!answer_.empty()) {
            Write(answer_);
            answer_.clear();
        }
    }

    int cols_, rows_;
    VTerm* vt_;
    VTermScreen* screen_;
    pid_t pid_ = -1;
    int fd_ = -1;
    bool ended_ = false;
    int status_ = -1;
    int64_t last_output_ = 0;
    std::string answer_;
    std::string modes_;
    bool mouse_ = false;
    bool sgr_ = false;
    bool cursor_visible_ = true;
};

// The bytes are fixed: the arrows go out as ESC [ A to D even if the program has asked for
// application cursor keys.
const std::map<std::string, std::string>& KeyNames()
{
    static const std::map<std::string, std::string> names = {
        {"Up", "\x1B[A"},       {"Down", "\x1B[B"},      {"Right", "\x1B[C"},     {"Left", "\x1B[D"},
        {"Home", "\x1B[H"},     {"End", "\x1B[F"},       {"PageUp", "\x1B[5~"},   {"PageDown", "\x1B[6~"},
        {"Insert", "\x1B[2~"},  {"Delete", "\x1B[3~"},   {"F1", "\x1BOP"},        {"F2", "\x1BOQ"},
        {"F3", "\x1BOR"},       {"F4", "\x1BOS"},        {"F5", "\x1B[15~"},      {"F6", "\x1B[17~"},
        {"F7", "\x1B[18~"},     {"F8", "\x1B[19~"},      {"F9", "\x1B[20~"},      {"F10", "\x1B[21~"},
        {"F11", "\x1B[23~"},    {"F12", "\x1B[24~"},     {"Enter", "\r"},         {"Escape", "\x1B"},
        {"Tab", "\t"},          {"BSpace", "\x7F"},      {"Space", " "},
    };
    return names;
}

// Names are looked up first, so a word that is also a key name, such as End, can be typed only
// with the text verb. C-x keeps the low five bits of the letter: C-c is 0x63 & 0x1F, which is 3.
// What matches no form is typed as it stands.
std::string KeyBytes(const std::string& name)
{
    const auto& names = KeyNames();
    if (auto it = names.find(name); it != names.end())
        return it->second;
    if (name.size() == 3 && name[0] == 'C' && name[1] == '-')
        return std::string(1, static_cast<char>(name[2] & 0x1F));
    // SGR mouse: "click:COL,ROW" (a press and release of the first
    // button), "wheelup:COL,ROW", "wheeldown:COL,ROW", counted from 1.
    if (size_t colon = name.find(':'); colon != std::string::npos) {
        const std::string what = name.substr(0, colon);
        const std::string at = name.substr(colon + 1);
        // "click:10,5" gives the position "10;5", sent once with M for the press and once with m
        // for the release.
        const std::string pos = at.substr(0, at.find(',')) + ";" + at.substr(at.find(',') + 1);
        if (what == "click")
            return "\x1B[<0;" + pos + "M\x1B[<0;" + pos + "m";
        if (what == "wheelup")
            return "\x1B[<64;" + pos + "M";
        if (what == "wheeldown")
            return "\x1B[<65;" + pos + "M";
    }
    return name;
}

// What Pump and the comparisons work on. The pointers are borrowed; main deletes the programs
// through its own list.
std::vector<Program*> programs;
int64_t deadline_ms = 15000;

// Reads from every program until none has written for `quiet` ms, or until
// `until` says so (checked whenever output arrived or the quiet passed).
template <typename F>
bool Pump(int quiet, F&& until)
{
    // The limit covers the whole call and output does not extend it, so a program that never stops
    // writing makes this return false.
    const int64_t give_up = NowMs() + deadline_ms;
    int64_t last = NowMs();
    for (;;) {
        std::vector<pollfd> fds;
        for (Program* p : programs)
            fds.push_back({p->fd(), POLLIN, 0});
        const int64_t now = NowMs();
        if (now >= give_up)
            return false;
        // Sleeps for what is left of the quiet time, between 1 and 50 ms. With a quiet of 200 and
        // output 180 ms ago it waits 20; with a quiet of 0 it waits 1, so the condition is tested
        // at nearly every turn.
        const int wait = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(last + quiet - now, 50)));
        const int n = poll(fds.data(), fds.size(), wait);
        bool any = false;
        for (size_t i = 0; i < fds.size(); ++i)
            if (n > 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const int64_t before = programs[i]->last_output();
                programs[i]->Read();
                any = any || programs[i]->last_output() != before;
                // The hang-up may come with output still unread, so the program is reaped only on
                // a turn that brought none.
                if ((fds[i].revents & (POLLHUP | POLLERR)) != 0 && programs[i]->last_output() == before)
                    programs[i]->Reap();
            }
        if (any)
            last = NowMs();
        // A condition that fails here is not final: the loop goes on, which lets a slower program
        // catch up until the limit.
        if (NowMs() - last >= quiet && until())
            return true;
    }
}

// With a single program there is nothing to compare and the answer is true.
bool AllSame()
{
    for (size_t i = 1; i < programs.size(); ++i)
        if (programs[i]->Cells() != programs[0]->Cells())
            return false;
    return true;
}

std::string FirstDifference()
{
    std::istringstream a(programs[0]->Cells()), b(programs[1]->Cells());
    std::string la, lb;
    int row = 0;
    while (std::getline(a, la) && std::getline(b, lb)) {
        if (la != lb) {
            size_t c = 0;
            while (c < la.size() && c < lb.size() && la[c] == lb[c])
                ++c;
            // Moves back from the first differing character to the start of its cell, so that the
            // message shows whole cells. A blank is written with '_', so a space occurs only
            // between cells. Rows count from 0, and a difference in the cursor alone is reported
            // as the row after the last, 24 in a window of 24.
            const size_t from = la.rfind(' ', c) == std::string::npos ? 0 : la.rfind(' ', c) + 1;
            return "row " + std::to_string(row) + ": first: " + la.substr(from, 120) + "\n  second: " +
                   lb.substr(from, 120);
        }
        ++row;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || argc > 6) {
        std::fprintf(stderr, "usage: vterm_pty COLS ROWS SCRIPT COMMAND [COMMAND]\n");
        return 2;
    }
    // WAIT_LIMIT is in seconds and applies to each call of Pump, not to the whole script.
    if (const char* limit = std::getenv("WAIT_LIMIT"))
        deadline_ms = std::atoi(limit) * 1000;
    // An ignored signal stays ignored through fork and exec, so the programs started below inherit
    // this.
    signal(SIGPIPE, SIG_IGN);
    int cols = std::atoi(argv[1]);
    int rows = std::atoi(argv[2]);
    std::ifstream script(argv[3]);
    std::vector<Program*> all;
    for (int i = 4; i < argc; ++i)
        all.push_back(new Program(argv[i], cols, rows));
    programs = all;
    const bool compare = programs.size() == 2;
    bool show_mouse = false;
    std::string line;
    int step = 0;
    int status = 0;
    // Waits for the effect of a step. Two programs must fall silent and also show the same, so one
    // that is merely slower does not count as different until the time limit.
    auto settle = [&]() {
        if (!compare)
            return Pump(200, [] { return true; });
        return Pump(150, AllSame);
    };
    while (status == 0 && std::getline(script, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb.empty() || verb[0] == '#')
            continue;
        // Blank lines and comments are not counted, so a step number in a message is not the line
        // number in the script.
        ++step;
        if (verb == "key" || verb == "text") {
            std::string bytes;
            if (verb == "text") {
                std::string rest;
                std::getline(words, rest);
                // Only the one blank after the verb is dropped; further leading blanks are typed.
                bytes = rest.empty() ? "" : rest.substr(1);
            } else {
                // All keys of a line go out in one write, without a pause between them. Where a
                // program has to react to one key before the next, they need lines of their own.
                for (std::string k; words >> k;)
                    bytes += KeyBytes(k);
            }
            for (Program* p : programs)
                p->Write(bytes);
            if (!settle()) {
                std::printf("step %d (%s): the screens differ\n  %s\n", step, line.c_str(), FirstDifference().c_str());
                status = 1;
            }
        } else if (verb == "wait") {
            std::string text;
            std::getline(words, text);
            text = text.empty() ? "" : text.substr(1);
            // No quiet time is asked for, so the step passes as soon as the text is on every
            // screen, even amid further output. The screens are not compared here.
            const bool ok = Pump(0, [&] {
                for (Program* p : programs)
                    if (p->Text().find(text) == std::string::npos)
                        return false;
                return true;
            });
            if (!ok) {
                std::printf("step %d: \"%s\" did not show; the screen:\n%s", step, text.c_str(),
                            programs[0]->Text().c_str());
                status = 1;
            }
        } else if (verb == "resize") {
            words >> cols >> rows;
            for (Program* p : programs)
                p->Resize(cols, rows);
            if (!settle()) {
                std::printf("step %d (%s): the screens differ\n  %s\n", step, line.c_str(), FirstDifference().c_str());
                status = 1;
            }
        } else if (verb == "mouse") {
            std::string on;
            words >> on;
            show_mouse = on == "on";
        } else if (verb == "screen") {
            if (compare) {
                if (!Pump(150, AllSame)) {
                    std::printf("step %d: the screens differ\n  %s\n", step, FirstDifference().c_str());
                    status = 1;
                }
            } else {
                settle();
                std::printf("--- screen %d\n%s", step, programs[0]->Text().c_str());
                if (show_mouse)
                    std::printf("%s, cursor %s\n", programs[0]->Mouse().c_str(),
                                programs[0]->CursorVisible() ? "shown" : "hidden");
            }
        } else if (verb == "highlight") {
            // Shows the first program's screen, also when two are running.
            settle();
            std::printf("--- highlight %d\n%s", step, programs[0]->Reversed().c_str());
        } else if (verb == "end") {
            // Pump keeps reading while it waits, so a program with much to write at its end is not
            // held up by a full pty, and its last output still reaches the screen.
            const bool ok = Pump(0, [] {
                for (Program* p : programs)
                    if (!p->Reap())
                        return false;
                return true;
            });
            if (!ok) {
                std::printf("step %d: the programs did not end\n", step);
                status = 1;
            }
            // The statuses are printed and not judged: a program that ends with 3 leaves this
            // tool's own exit status as it was. One that has not ended shows -1.
            for (Program* p : programs)
                std::printf("status %d\n", p->status());
            if (show_mouse)
                for (Program* p : programs)
                    std::printf("at the end: %s, cursor %s\n", p->Mouse().c_str(),
                                p->CursorVisible() ? "shown" : "hidden");
        } else {
            std::printf("step %d: unknown verb %s\n", step, verb.c_str());
            // A mistake in the script gives 2, apart from the 1 of a failed check.
            status = 2;
        }
    }
    if (status == 0 && compare)
        std::printf("%d steps, the screens alike at every one\n", step);
    // Programs still running are killed here, so a script may stop without the end verb.
    for (Program* p : all)
        delete p;
    return status;
}
