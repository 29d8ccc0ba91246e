// Runs a program on a pty of 80 x 24, types the given keys at it, feeds all
// it writes into a terminal emulator (libvterm) and writes the screen as an
// SVG picture: one glyph per cell at a fixed position, the 16 VGA colours,
// bold as bright and heavy, reverse as swapped colours, the cursor if asked.
// The same program and keys give the same bytes: no time, no size from the
// caller's terminal, and an environment of its own.
//
// Usage: picture [--cursor] [--env NAME=VALUE]... [--wait TEXT | --keys KEYS]...
//                --out FILE -- PROGRAM [ARG...]
// --wait waits (10 s at most) until a row of the screen contains TEXT
// (UTF-8); --keys sends KEYS, where \e, \r, \n, \t, \\ and \xHH are escapes.
// The steps run in order; then the screen is taken once the program has
// written nothing for a while.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Both the pty and the emulator get this size. If they differed, the program would lay out its
// screen for other dimensions than the picture shows.
constexpr int kRows = 24;
constexpr int kCols = 80;
// Cell sizes are in SVG units, so 80 by 24 cells make a picture of 800 by 480.
constexpr int kCellW = 10;
constexpr int kCellH = 20;
// Distance from the top of a cell to the baseline of its text: row 2 has its baseline at 2 * 20 +
// 16 = 56.
constexpr int kBaseline = 16;
// Limits each --wait step separately, and once more the wait for quiet at the end.
constexpr int kWaitMs = 10000;
// Quiet this long after the last step and the screen is taken.
constexpr int kSettleMs = 800;

// VGA's 16 colours; the terminal's own colours are 7 on 0.
constexpr std::array<const char*, 16> kPalette = {
    "#000000", "#AA0000", "#00AA00", "#AA5500", "#0000AA", "#AA00AA", "#00AAAA", "#AAAAAA",
    "#555555", "#FF5555", "#55FF55", "#FFFF55", "#5555FF", "#FF55FF", "#55FFFF", "#FFFFFF",
};
constexpr int kDefaultFg = 7;
constexpr int kDefaultBg = 0;

// With wait set, text is what must appear on the screen; otherwise it is the bytes to type, with
// the escapes already resolved.
struct Step {
    bool wait;
    std::string text;
};

struct Options {
    bool cursor = false;
    std::vector<std::string> env;
    std::vector<Step> steps;
    std::string out;
    // Points into main's own argv and ends with a null pointer, as execvp requires.
    std::vector<char*> argv;
};

[[noreturn]] void Usage(const char* why)
{
    std::fprintf(stderr, "picture: %s\nUsage: picture [--cursor] [--env NAME=VALUE]... "
                         "[--wait TEXT | --keys KEYS]... --out FILE -- PROGRAM [ARG...]\n", why);
    std::exit(2);
}

// Gives nothing for a backslash at the end, an unknown letter or an incomplete \x, so that a
// mistyped key string is reported instead of sent.
std::optional<std::string> Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size())
            return std::nullopt;
        switch (s[i]) {
        case 'e': out += '\x1B'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        case 'x': {
            // Two characters must follow the x. In "\x41" the x is at index 1 and the size is 4,
            // so 3 is still inside; in "\x4" the size is 3 and the test fails.
            if (i + 2 >= s.size())
                return std::nullopt;
            char hex[3] = {s[i + 1], s[i + 2], '\0'};
            char* end = nullptr;
            long v = std::strtol(hex, &end, 16);
            // strtol stops at the first character that is no hex digit: for "4g" end is hex + 1,
            // and the escape is refused.
            if (end != hex + 2)
                return std::nullopt;
            out += static_cast<char>(v);
            i += 2;
            break;
        }
        default: return std::nullopt;
        }
    }
    return out;
}

Options Parse(int argc, char** argv)
{
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the value, so the loop's own increment then goes to the next option. Usage
        // does not return, which keeps argv[i] in range.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage(("no value after " + a).c_str());
            return argv[++i];
        };
        if (a == "--") {
            // The break skips the loop's increment, so i is moved past "--" to the program's name
            // here.
            ++i;
            break;
        } else if (a == "--cursor") {
            o.cursor = true;
        } else if (a == "--env") {
            std::string v = value();
            // An empty string has no '=' and stops at the first test, so front() is not called on
            // it.
            if (v.find('=') == std::string::npos || v.front() == '=')
                Usage(("not NAME=VALUE: " + v).c_str());
            o.env.push_back(v);
        } else if (a == "--wait") {
            o.steps.push_back({true, value()});
        } else if (a == "--keys") {
            std::string v = value();
            auto keys = Unescape(v);
            if (!keys)
                Usage(("a bad escape in " + v).c_str());
            o.steps.push_back({false, *keys});
        } else if (a == "--out") {
            o.out = value();
        } else {
            Usage(("unknown option " + a).c_str());
        }
    }
    if (o.out.empty())
        Usage("no --out");
    // Covers a command line without "--" as well as one that ends with it.
    if (i >= argc)
        Usage("no program");
    for (; i < argc; ++i)
        o.argv.push_back(argv[i]);
    o.argv.push_back(nullptr);
    return o;
}

// Writes one code point as one to four bytes, six bits in each byte after the first. U+2502 takes
// the third branch: 0xE0 | 2, 0x80 | 0x14 and 0x80 | 0x02 give E2 94 82.
void AppendUtf8(std::string& s, uint32_t c)
{
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Owns the libvterm instance but not the descriptor, which main closes. It cannot be copied,
// because libvterm holds a pointer to this object for its callbacks and the destructor frees the
// instance.
class Emulator {
public:
    explicit Emulator(int master) : master_(master), vt_(vterm_new(kRows, kCols))
    {
        vterm_set_utf8(vt_, 1);
        // Answers to the program's queries go back to it, as a terminal's do.
        vterm_output_set_callback(vt_, &Emulator::Answer, this);
        screen_ = vterm_obtain_screen(vt_);
        // libvterm keeps the pointer to this table, so it is a member that lives as long as the
        // terminal. It is installed before the reset, so that properties reported during the reset
        // reach TermProp.
        callbacks_.settermprop = &Emulator::TermProp;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vt_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // May write to the program as well: a query among these bytes makes libvterm call Answer
    // before this returns.
    void Feed(const char* bytes, size_t n) { vterm_input_write(vt_, bytes, n); }

    VTermScreenCell Cell(int row, int col) const
    {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
        return cell;
    }

    std::string Row(int row) const
    {
        std::string s;
        for (int c = 0; c < kCols; ++c) {
            VTermScreenCell cell = Cell(row, c);
            // An empty cell becomes a blank, which keeps later text in its column. After a
            // character two cells wide the second cell is skipped, so that a search text matches
            // without a gap.
            AppendUtf8(s, cell.chars[0] == 0 ? ' ' : cell.chars[0]);
            if (cell.width == 2)
                ++c;
        }
        return s;
    }

    // Searches row by row, so a text that runs over the end of a row is not found. An empty text
    // is found at once.
    bool Shows(const std::string& text) const
    {
        for (int r = 0; r < kRows; ++r)
            if (Row(r).find(text) != std::string::npos)
                return true;
        return false;
    }

    VTermPos Cursor() const
    {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }
    bool CursorVisible() const { return cursor_visible_; }

private:
    static void Answer(const char* s, size_t len, void* user)
    {
        auto* self = static_cast<Emulator*>(user);
        while (len > 0) {
            // write may take just part of the answer, so the loop goes on from where it stopped.
            // An interrupted call is repeated; after another error the rest of the answer is
            // dropped.
            ssize_t n = write(self->master_, s, len);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            s += n;
            len -= static_cast<size_t>(n);
        }
    }
    static int TermProp(VTermProp prop, VTermValue* val, void* user)
    {
        if (prop == VTERM_PROP_CURSORVISIBLE)
            static_cast<Emulator*>(user)->cursor_visible_ = val->boolean != 0;
        return 1;
    }

    int master_;
    VTerm* vt_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
    bool cursor_visible_ = true;
};

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, because poll takes a negative timeout as no limit at all.
    return left < 0 ? 0 : static_cast<int>(left);
}

// Reads what the program wrote into the emulator, for at most ms; false once
// the program has closed its side.
bool Pump(int master, Emulator& term, int ms, bool* wrote)
{
    pollfd p{master, POLLIN, 0};
    int r = poll(&p, 1, ms);
    // An interrupting signal is no sign that the program ended, so the caller may simply call
    // again. A timeout below counts as still open too.
    if (r < 0)
        return errno == EINTR;
    if (r == 0)
        return true;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
        return true;
    // On Linux, reading the master fails with EIO once the other side is closed, so an error here
    // means the same as an end of file.
    if (n <= 0)
        return false;
    term.Feed(buf, static_cast<size_t>(n));
    // Set but never cleared here; the caller resets it before each call.
    if (wrote != nullptr)
        *wrote = true;
    return true;
}

// Colours as indexes into kPalette, with bold and reverse already worked in.
struct Look {
    int fg;
    int bg;
    bool bold;
    bool operator==(const Look&) const = default;
};

Look LookOf(const VTermScreenCell& cell)
{
    auto index = [](const VTermColor& c, int fallback) {
        // Only the 16 palette colours are kept. Default colours, direct RGB values and indexes
        // from 16 up turn into the fallback.
        if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c) || !VTERM_COLOR_IS_INDEXED(&c))
            return fallback;
        return c.indexed.idx < 16 ? static_cast<int>(c.indexed.idx) : fallback;
    };
    Look look{index(cell.fg, kDefaultFg), index(cell.bg, kDefaultBg), cell.attrs.bold != 0};
    // Brightening comes before the swap, so a bold reversed cell gets the bright colour as its
    // background: 7 on 0 becomes 15 on 0 and then 0 on 15.
    if (look.bold && look.fg < 8)
        look.fg += 8;
    if (cell.attrs.reverse)
        std::swap(look.fg, look.bg);
    return look;
}

void AppendEscaped(std::string& s, uint32_t c)
{
    switch (c) {
    case '&': s += "&amp;"; break;
    case '<': s += "&lt;"; break;
    case '>': s += "&gt;"; break;
    default: AppendUtf8(s, c);
    }
}

// SVG paints in document order, so the backgrounds come first, then the cursor bar, then the
// glyphs on top of both.
std::string Svg(const Emulator& term, bool cursor)
{
    std::ostringstream o;
    const int w = kCols * kCellW;
    const int h = kRows * kCellH;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 "
      << w << ' ' << h << "\" font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"17\">\n"
      << "<rect width=\"" << w << "\" height=\"" << h << "\" fill=\"" << kPalette[kDefaultBg] << "\"/>\n"
      << "<g shape-rendering=\"crispEdges\">\n";
    std::array<std::array<Look, kCols>, kRows> looks{};
    std::array<std::array<uint32_t, kCols>, kRows> chars{};
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            VTermScreenCell cell = term.Cell(r, c);
            looks[r][c] = LookOf(cell);
            // The value 0xFFFFFFFF marks the second cell of a wide character. It counts as blank,
            // since the glyph is drawn from the first cell.
            chars[r][c] = cell.chars[0] == 0 || cell.chars[0] == 0xFFFFFFFF ? ' ' : cell.chars[0];
        }
    // Backgrounds: one rectangle for each run of a colour in a row.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols;) {
            int end = c + 1;
            while (end < kCols && looks[r][end].bg == looks[r][c].bg)
                ++end;
            // Runs in the default background need no rectangle, because the one covering the whole
            // picture already has that colour.
            if (looks[r][c].bg != kDefaultBg)
                o << "<rect x=\"" << c * kCellW << "\" y=\"" << r * kCellH << "\" width=\"" << (end - c) * kCellW
                  << "\" height=\"" << kCellH << "\" fill=\"" << kPalette[looks[r][c].bg] << "\"/>\n";
            c = end;
        }
    if (cursor && term.CursorVisible()) {
        VTermPos pos = term.Cursor();
        // The bar is two units high near the bottom of the cell, in the cell's text colour: in row
        // 1 it starts at 20 + 20 - 3 = 37.
        if (pos.row >= 0 && pos.row < kRows && pos.col >= 0 && pos.col < kCols)
            o << "<rect x=\"" << pos.col * kCellW << "\" y=\"" << pos.row * kCellH + kCellH - 3 << "\" width=\""
              << kCellW << "\" height=\"2\" fill=\"" << kPalette[looks[pos.row][pos.col].fg] << "\"/>\n";
    }
    o << "</g>\n";
    // Glyphs: each run of visible characters of one look, every glyph placed
    // on its cell, so that the picture keeps the grid whatever the font.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols;) {
            if (chars[r][c] == ' ') {
                ++c;
                continue;
            }
            int end = c + 1;
            // The background does not end a run of text, since it has been painted separately; a
            // blank, another text colour or a change of weight does.
            while (end < kCols && chars[r][end] != ' ' && looks[r][end].fg == looks[r][c].fg &&
                   looks[r][end].bold == looks[r][c].bold)
                ++end;
            o << "<text x=\"";
            // Lists one x for each character: a run over columns 2 to 4 gets "20 30 40".
            for (int x = c; x < end; ++x)
                o << (x == c ? "" : " ") << x * kCellW;
            o << "\" y=\"" << r * kCellH + kBaseline << "\" fill=\"" << kPalette[looks[r][c].fg] << '"'
              << (looks[r][c].bold ? " font-weight=\"bold\"" : "") << '>';
            std::string text;
            for (int x = c; x < end; ++x)
                AppendEscaped(text, chars[r][x]);
            o << text << "</text>\n";
            c = end;
        }
    o << "</svg>\n";
    return o.str();
}

void DumpScreen(const Emulator& term)
{
    std::fprintf(stderr, "--- the screen:\n");
    for (int r = 0; r < kRows; ++r)
        std::fprintf(stderr, "%s\n", term.Row(r).c_str());
}

// Ends the program (it gets SIGTERM, as from a supervisor, and puts its
// terminal back) and collects it.
void Stop(pid_t pid, int master, Emulator& term)
{
    kill(pid, SIGTERM);
    auto deadline = Clock::now() + std::chrono::seconds(3);
    int status = 0;
    // WNOHANG lets the loop keep reading while the program shuts down; otherwise its last output
    // could fill the pty and block it. After three seconds SIGKILL ends it, and the blocking
    // waitpid collects it.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (MsLeft(deadline) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        // Once the other side is closed Pump returns at once, so the pause keeps this loop from
        // spinning until the process can be collected.
        if (!Pump(master, term, 50, nullptr))
            usleep(10000);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Options o = Parse(argc, argv);
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kCols;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        std::perror("picture: forkpty");
        return 1;
    }
    if (pid == 0) {
        // Only what the picture depends on, whatever the caller's environment.
        std::vector<std::string> keep;
        // The values are copied into keep, since clearenv below may invalidate what getenv
        // returned.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* v = std::getenv(name))
                keep.push_back(std::string(name) + "=" + v);
        clearenv();
        for (const char* v : {"PATH=/usr/local/bin:/usr/bin:/bin", "TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                              "TZ=UTC", "HOME=/"})
            putenv(const_cast<char*>(v));
        for (std::string& v : keep)
            putenv(v.data());
        // Comes last, so --env can replace the fixed settings above. putenv keeps the pointer
        // instead of a copy, which works because keep and o.env live until execvp.
        for (std::string& v : o.env)
            putenv(v.data());
        // A name without a slash is looked up in the PATH set above, not in the caller's.
        execvp(o.argv[0], o.argv.data());
        // The child's standard error is the pty by now, so this message appears on the emulated
        // screen, where a failed --wait prints it with the rest.
        std::fprintf(stderr, "picture: cannot run %s: %s\n", o.argv[0], std::strerror(errno));
        // _exit leaves out the exit handlers and stream buffers that the child inherited from the
        // parent.
        _exit(127);
    }

    Emulator term(master);
    bool open = true;
    for (const Step& step : o.steps) {
        if (!step.wait) {
            if (write(master, step.text.data(), step.text.size()) != static_cast<ssize_t>(step.text.size())) {
                std::fprintf(stderr, "picture: cannot send keys to %s\n", o.argv[0]);
                Stop(pid, master, term);
                return 1;
            }
            continue;
        }
        auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
        // The screen is checked before anything is read, so text that is already there ends the
        // step at once. Text in the program's last output still counts, because the check also
        // comes before the test of open.
        while (!term.Shows(step.text)) {
            if (!open || MsLeft(deadline) == 0) {
                std::fprintf(stderr, "picture: \"%s\" did not appear on the screen of %s%s\n", step.text.c_str(),
                             o.argv[0], open ? "" : ", which ended");
                DumpScreen(term);
                Stop(pid, master, term);
                return 1;
            }
            open = Pump(master, term, MsLeft(deadline), nullptr);
        }
    }
    // The last keys' answer is complete once the program has been quiet.
    auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
    // Each round waits up to 800 ms for output and the loop ends after a round without any. A
    // program that keeps drawing is cut off by the deadline, and one that has ended by open.
    for (bool wrote = true; wrote && open && MsLeft(deadline) > 0;) {
        wrote = false;
        open = Pump(master, term, kSettleMs, &wrote);
    }
    // Taken before Stop, which feeds the program's closing output into the same emulator and would
    // change the picture.
    std::string svg = Svg(term, o.cursor);
    Stop(pid, master, term);
    close(master);

    std::ofstream out(o.out, std::ios::binary);
    out << svg;
    // Closing flushes the buffer, so the test after it catches a failed write as well as a file
    // that could not be opened.
    out.close();
    if (!out) {
        std::fprintf(stderr, "picture: cannot write %s\n", o.out.c_str());
        return 1;
    }
    return 0;
}
