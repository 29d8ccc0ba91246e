// Bytes on the wire for the demo's interaction, step by step: the library's
// own encoding (pass), the lean encoder, the least that drawing every changed
// cell in turn needs (the yardstick lean is held to), and ncurses painting
// the same screens. Exits non-zero when lean misses one of its targets.
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cp437.h"
#include "fake_platform.h"
#include "in_child.h"
#include "korvel.h"
#include "term_model.h"
#include "term_probe.h"
#include "wire_lean.h"

#ifdef WIRE_NCURSES
#include <curses.h>
#endif

namespace {

constexpr int kRows = 24;

using Keys = std::vector<int>;

struct Step {
    const char* name;
    Keys keys;  // typed as one burst before the next wait
};

// What the console received up to each wait with an empty keyboard, and at
// the end; whether the keys of each step held a refresh key.
struct Capture {
    // All the bytes in one string; ends holds offsets into it. The output of steps[i] lies between
    // ends[i] and ends[i + 1], and what comes before ends[0] is the first paint.
    std::string console;
    std::vector<size_t> ends;
    // One entry per step typed, so it is one shorter than ends when the program finishes on the
    // last step's keys.
    std::vector<bool> refresh;
};

// Runs a program on the fakes, typing the keys of each step when it waits
// with an empty keyboard.
Capture Run(const std::vector<Step>& steps, const std::function<void(fake::FakePlatform&)>& program)
{
    Capture cap;
    fake::FakePlatform fake;
    size_t next = 0;
    fake.on_getch = [&] {
        // A burst is still being read: its keys belong to one step, so no boundary is recorded
        // between them.
        if (!fake.keys.empty())
            return;
        cap.ends.push_back(fake.console.size());
        if (next < steps.size()) {
            bool refresh = false;
            for (int k : steps[next].keys) {
                fake.Key(k);
                // Control-L is 12 and Control-R is 18. One of them anywhere in the burst marks the
                // whole step as a repaint.
                refresh = refresh || k == 12 || k == 18;
            }
            cap.refresh.push_back(refresh);
            ++next;
        }
    };
    program(fake);
    // The last step has no wait after it, so its output is closed off here, once the program has
    // returned.
    cap.ends.push_back(fake.console.size());
    cap.console = fake.console;
    return cap;
}

Capture RunDemo(const std::vector<Step>& steps)
{
    return Run(steps, [](fake::FakePlatform& fake) {
        fake.answers = {1};
        KorvelMain();
    });
}

// A pick list of 100 lines on the desktop's background, cut to the screen:
// 18 lines shown, from row 4 to 21.
Capture RunLongPickList(const std::vector<Step>& steps)
{
    return Run(steps, [](fake::FakePlatform&) {
        std::vector<std::string> texts;
        std::vector<MenuItem> items;
        for (int i = 0; i < 100; ++i) {
            char t[16];
            std::snprintf(t, sizeof t, " Item %02d ", i);
            texts.emplace_back(t);
        }
        // A second loop, because c_str() pointers may be taken only when texts has stopped
        // growing: a reallocation moves the strings, and short ones keep their characters inside
        // the object. Both vectors must outlive MenuOpen, which reads the items.
        for (const std::string& t : texts)
            items.push_back({t.c_str(), 1, nullptr});
        Menu pick{30, 3, "", 100, items.data(), nullptr, 0x57, 0x06, nullptr};
        SetCOM(kPortConsole, kDivisor9600);
        Colormode = 1;
        mMallocInit();
        Screen* desktop = CreateScreen(SCREENBACKGROUND);
        // The high byte of a cell is its attribute, the low byte its character; the clear takes
        // the attribute alone.
        TxClrscr(static_cast<uint16_t>(SCREENBACKGROUND >> 8));
        TxScreen(desktop, 1);
        MenuOpen(&pick);
        // The active screen is reset before the desktop is freed, so that the library is not left
        // pointing at it.
        SetActiveScreen(nullptr);
        mfree(desktop);
        mFreeAll();
    });
}

// Bytes each code page 437 character takes in UTF-8. The lower half keeps its cost of one; the
// upper half is measured by encoding it. 0x82 (U+00E9) costs 2 and 0xB0 (U+2591) costs 3.
plat::CharCosts Utf8Costs()
{
    plat::CharCosts c = plat::OneBytePerChar();
    for (int b = 0x80; b < 0x100; ++b) {
        std::string s;
        cp437::AppendUtf8(s, cp437::ToUnicode(static_cast<uint8_t>(b)));
        c[static_cast<size_t>(b)] = static_cast<uint8_t>(s.size());
    }
    return c;
}

// The least that drawing every differing cell in turn needs: its character,
// the least attribute change between cells drawn one after another, one
// byte to reach each run of differing cells, and an erase of the whole
// screen when it pays. A yardstick, not a bound: an encoder that draws some
// cells out of turn, or reaches a run for nothing, sends less (lean does, in
// the sub-menu's step).
size_t GreedyEstimate(const plat::TermModel& shown, const plat::TermModel& want, const plat::CharCosts& costs)
{
    using plat::Look;
    using plat::TermCell;
    auto sgr = [](Look from, Look to) { return plat::SgrTransition(from, to).size(); };
    auto estimate_from = [&](const plat::TermModel& from, Look pen, bool pen_known) {
        size_t n = 0;
        bool in_run = false;
        for (int r = 0; r < want.Rows(); ++r)
            for (int c = 0; c < plat::TermModel::kCols; ++c) {
                const TermCell& w = want.At(r, c);
                if (plat::LooksSame(from.At(r, c), w)) {
                    in_run = false;
                    continue;
                }
                if (!in_run)
                    ++n;
                in_run = true;
                n += costs[w.ch];
                if (!pen_known || !plat::LooksSame(TermCell{w.ch, pen}, w)) {
                    n += sgr(pen_known ? pen : plat::kUnknownPen, w.look);
                    pen = w.look;
                    pen_known = true;
                }
            }
        return n;
    };
    const Look erase = plat::ErasePen(want);
    plat::TermModel cleared = shown;
    cleared.Erase(erase);
    const size_t erase_cost = 4 + sgr(shown.Unknown() ? plat::kUnknownPen : shown.Pen(), erase);
    const size_t with_erase = erase_cost + estimate_from(cleared, erase, true);
    if (shown.Unknown())
        return with_erase;
    return std::min(with_erase, estimate_from(shown, shown.Pen(), true));
}

// Size of a code page 437 stream once encoded for the terminal, without converting it. Escape
// sequences go through the same table; their bytes are ASCII and cost one each.
size_t WireSize(const std::string& bytes, const plat::CharCosts& costs)
{
    size_t n = 0;
    for (unsigned char b : bytes)
        n += costs[b];
    return n;
}

// The span does not own the bytes, so the string behind it must live until the call using it
// returns.
std::span<const uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

struct Figures {
    std::vector<size_t> pass, lean, greedy, curses;
};

#ifdef WIRE_NCURSES
// ncurses painting each screen on an xterm, counted in the encoding given:
// in code page 437 each character is one byte, so the upper half is drawn as
// two-byte UTF-8 characters and each counts as one.
class CursesPainter {
public:
    explicit CursesPainter(bool utf8) : utf8_(utf8)
    {
        // The locale and the screen size must be set before newterm reads them. The output is a
        // plain file with no window size to ask for, so the size comes from the environment.
        std::setlocale(LC_ALL, "C.UTF-8");
        setenv("LINES", "24", 1);
        setenv("COLUMNS", "80", 1);
        out_ = std::tmpfile();
        in_ = std::fopen("/dev/null", "r");
        screen_ = newterm("xterm", out_, in_);
        set_term(screen_);
        start_color();
        use_default_colors();
        // Nine values for each of the two colours: 0 to 7, and 8 for the terminal's default, which
        // ncurses calls -1. Pair 0 is reserved by ncurses, hence the 1: white on blue (7, 4) is
        // pair 68, default on default is 81. Paint uses the same formula.
        for (int fg = 0; fg < 9; ++fg)
            for (int bg = 0; bg < 9; ++bg)
                init_pair(static_cast<short>(1 + fg * 9 + bg), static_cast<short>(fg == 8 ? -1 : fg),
                          static_cast<short>(bg == 8 ? -1 : bg));
    }
    ~CursesPainter()
    {
        // endwin still writes to out_, so the files are closed only after ncurses is done with
        // them.
        endwin();
        delscreen(screen_);
        std::fclose(out_);
        std::fclose(in_);
    }
    // A copy would close the same files and delete the same screen a second time.
    CursesPainter(const CursesPainter&) = delete;
    CursesPainter& operator=(const CursesPainter&) = delete;

    // Puts the model's screen on stdscr, lets ncurses send what it finds necessary, and returns
    // the size of just that output.
    size_t Paint(const plat::TermModel& m, bool refresh)
    {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < plat::TermModel::kCols; ++c) {
                const plat::TermCell& cell = m.At(r, c);
                wchar_t wc[2] = {static_cast<wchar_t>(Char(cell.ch)), 0};
                attr_t attrs = A_NORMAL;
                if (cell.look.Bold())
                    attrs |= A_BOLD;
                if (cell.look.Blink())
                    attrs |= A_BLINK;
                if (cell.look.Reverse())
                    attrs |= A_REVERSE;
                cchar_t cc;
                setcchar(&cc, wc, attrs, static_cast<short>(1 + cell.look.Fg() * 9 + cell.look.Bg()), nullptr);
                mvwadd_wch(stdscr, r, c, &cc);
            }
        // Leaves the cursor where the model has it, so ncurses pays for that move as well.
        wmove(stdscr, m.Row(), m.Col());
        // Makes the next doupdate clear the terminal and draw everything, the counterpart of
        // LeanRepaint.
        if (refresh)
            clearok(curscr, TRUE);
        wnoutrefresh(stdscr);
        doupdate();
        std::fflush(out_);
        // The file keeps the output of every paint; done_ is where this one begins. On the first
        // call it is 0, so whatever ncurses wrote while starting up is counted with the first
        // paint.
        const long end = std::ftell(out_);
        std::string sent(static_cast<size_t>(end - done_), '\0');
        std::fseek(out_, done_, SEEK_SET);
        const size_t got = std::fread(sent.data(), 1, sent.size(), out_);
        // Reading moved the position, and the next paint has to be appended at the end.
        std::fseek(out_, end, SEEK_SET);
        done_ = end;
        size_t n = got;
        // Each upper-half character went out as a lead byte of 0xC0 or more and one continuation
        // byte. Taking one off per lead byte leaves one byte per character.
        if (!utf8_)
            for (size_t i = 0; i < got; ++i)
                n -= static_cast<unsigned char>(sent[i]) >= 0xC0;
        return n;
    }

private:
    char32_t Char(uint8_t b) const
    {
        if (b < 0x80)
            return b;
        return utf8_ ? cp437::ToUnicode(b) : static_cast<char32_t>(0x100 + b - 0x80);
    }
    bool utf8_;
    FILE* out_;
    FILE* in_;
    SCREEN* screen_;
    long done_ = 0;
};
#endif

// The walk's terminal is 80 columns wide: full rows wrap to the next.
constexpr plat::TermCaps kBaseline80{false, false, true};

Figures Measure(const Capture& cap, const plat::CharCosts& costs, bool utf8, std::vector<plat::TermModel>* screens,
                plat::TermCaps caps = kBaseline80)
{
    Figures f;
    plat::TermModel want(kRows);
    plat::TermModel shown(kRows);
    shown.MarkUnknown();  // whatever the terminal showed before the program
#ifdef WIRE_NCURSES
    CursesPainter curses(utf8);
#else
    (void)utf8;
#endif
    size_t from = 0;
    for (size_t i = 0; i < cap.ends.size(); ++i) {
        const std::string_view pass = std::string_view(cap.console).substr(from, cap.ends[i] - from);
        from = cap.ends[i];
        want.Feed(Bytes(pass));
        const bool refresh = i > 0 && cap.refresh[i - 1];
        f.pass.push_back(WireSize(std::string(pass), costs));
        plat::TermModel before = shown;
        if (refresh)
            before.MarkUnknown();
        f.greedy.push_back(GreedyEstimate(before, want, costs));
        std::string out;
        if (refresh)
            plat::LeanRepaint(shown, want, out, costs, caps);
        else
            plat::LeanUpdate(shown, want, out, costs, caps);
        want.ClearUnknown();
        f.lean.push_back(WireSize(out, costs));
        if (std::getenv("WIRE_DUMP") != nullptr && !utf8 && (caps.rep || std::getenv("WIRE_DUMP")[0] != 'r'))
            std::printf("step %zu lean: %s\n", i + 1, fake::Escaped(out).c_str());
#ifdef WIRE_NCURSES
        f.curses.push_back(curses.Paint(want, refresh));
#endif
        if (screens != nullptr)
            screens->push_back(want);
    }
    return f;
}

// Lean bytes of a burst of ten Down keys, measured in a child so that the
// program starts from its initial state.
long BurstOfTenDowns()
{
    return InChild<long>(
        [] {
            Keys ten;
            // Down is two codes, 0 and then 80, so the burst is twenty codes typed before one
            // wait.
            for (int i = 0; i < 10; ++i)
                ten.insert(ten.end(), {0, 80});
            const Capture cap = RunDemo({{"ten Down", ten}, {"Exit + Yes", {'x', 13, 13}}});
            const Figures f = Measure(cap, plat::OneBytePerChar(), false, nullptr);
            // Index 0 is the first paint, 1 the burst. The second step only brings the program to
            // its end.
            return static_cast<long>(f.lean.at(1));
        },
        -1L);
}

int failures = 0;

// Prints one result and counts a miss. The caller decides ok; got and limit are only shown, so a
// strict comparison has to pass a limit one lower.
void Target(bool ok, const char* what, size_t got, size_t limit)
{
    std::printf("%-44s %6zu %s %6zu  %s\n", what, got, ok ? "<=" : "> ", limit, ok ? "ok" : "MISSED");
    failures += ok ? 0 : 1;
}

}  // namespace

int main()
{
    const Keys down{0, 80};
    const Keys up{0, 72};
    const std::vector<Step> steps = {
        {"Down", down},
        {"Up", up},
        {"Enter: first message box", {13}},
        {"a key: second message box", {'a'}},
        {"a key: box closed", {'b'}},
        {"Down to Sub Menu, Enter: sub-menu", {0, 80, 0, 80, 0, 80, 13}},
        {"^L", {12}},
        {"Escape: sub-menu closed", {27}},
        {"x: Exit", {'x'}},
        {"Enter: Yes/No box", {13}},
        {"Enter: Yes, program ends", {13}},
    };
    const Capture cap = RunDemo(steps);
    if (cap.ends.size() != steps.size() + 1) {
        std::printf("the demo took %zu steps, not %zu\n", cap.ends.size(), steps.size() + 1);
        return 1;
    }
    const Figures cp = Measure(cap, plat::OneBytePerChar(), false, nullptr);
    const Figures u8 = Measure(cap, Utf8Costs(), true, nullptr);
    const bool curses = !cp.curses.empty();

    std::printf("%-36s | %22s | %22s | %s\n", "", "code page 437", "UTF-8", "s at 9600 baud, cp437");
    std::printf("%-36s | %5s %5s %6s %5s | %5s %5s %6s %5s | %5s %5s\n", "step", "pass", "lean", "greedy", "curs",
                "pass", "lean", "greedy", "curs", "pass", "lean");
    Figures total_cp, total_u8;
    size_t tot[8] = {};
    for (size_t i = 0; i < cap.ends.size(); ++i) {
        const char* name = i == 0 ? "start: first paint" : steps[i - 1].name;
        const size_t row[8] = {cp.pass[i], cp.lean[i], cp.greedy[i], curses ? cp.curses[i] : 0,
                               u8.pass[i], u8.lean[i], u8.greedy[i], curses ? u8.curses[i] : 0};
        std::printf("%2zu %-33s | %5zu %5zu %6zu %5zu | %5zu %5zu %6zu %5zu | %5.2f %5.2f\n", i + 1, name, row[0],
                    row[1], row[2], row[3], row[4], row[5], row[6], row[7], static_cast<double>(row[0]) * 10 / 9600,
                    static_cast<double>(row[1]) * 10 / 9600);
        for (int k = 0; k < 8; ++k)
            tot[k] += row[k];
    }
    std::printf("%-36s | %5zu %5zu %6zu %5zu | %5zu %5zu %6zu %5zu | %5.2f %5.2f\n", "all steps", tot[0], tot[1],
                tot[2], tot[3], tot[4], tot[5], tot[6], tot[7], static_cast<double>(tot[0]) * 10 / 9600,
                static_cast<double>(tot[1]) * 10 / 9600);

    // The same walk for a terminal declared to have REP and ECH (xterm).
    const plat::TermCaps rep{true, true, true};
    const Figures cp_rep = Measure(cap, plat::OneBytePerChar(), false, nullptr, rep);
    const Figures u8_rep = Measure(cap, Utf8Costs(), true, nullptr, rep);
    size_t tot_rep[2] = {};
    std::printf("\n%-36s | %11s | %11s\n", "with REP and ECH", "cp437", "UTF-8");
    std::printf("%-36s | %5s %5s | %5s %5s\n", "step", "lean", "rep", "lean", "rep");
    for (size_t i = 0; i < cap.ends.size(); ++i) {
        std::printf("%2zu %-33s | %5zu %5zu | %5zu %5zu\n", i + 1, i == 0 ? "start: first paint" : steps[i - 1].name,
                    cp.lean[i], cp_rep.lean[i], u8.lean[i], u8_rep.lean[i]);
        tot_rep[0] += cp_rep.lean[i];
        tot_rep[1] += u8_rep.lean[i];
    }
    std::printf("%-36s | %5zu %5zu | %5zu %5zu\n", "all steps", tot[1], tot_rep[0], tot[5], tot_rep[1]);
    // The walk on a line whose terminal is asked before the first paint and
    // answers as libvterm does (REP, a VT100: no ECH, 80 columns), the
    // request's own bytes counted.
    const Figures cp_asked = Measure(cap, plat::OneBytePerChar(), false, nullptr, {true, false, true});
    size_t tot_asked = std::strlen(plat::kProbeRequest);
    for (size_t n : cp_asked.lean)
        tot_asked += n;
    const long burst = BurstOfTenDowns();
    std::printf("ten Down keys as one burst: lean %ld bytes (one Down %zu)\n\n", burst, cp.lean[1]);

    // A long pick list: the window cut to the screen, the lines moving with
    // the highlight.
    Keys sixteen_downs;
    for (int i = 0; i < 16; ++i)
        sixteen_downs.insert(sixteen_downs.end(), down.begin(), down.end());
    const std::vector<Step> pick_steps = {
        {"16 Down, inside the first lines", sixteen_downs},
        {"Down to the last row shown", down},
        {"Down: the lines move by one", down},
        {"Up inside the moved lines", up},
        {"Down inside the moved lines", down},
        {"Enter: list closed", {13}},
    };
    const Capture pick_cap = RunLongPickList(pick_steps);
    if (pick_cap.ends.size() != pick_steps.size() + 1) {
        std::printf("the pick list took %zu steps, not %zu\n", pick_cap.ends.size(), pick_steps.size() + 1);
        return 1;
    }
    const Figures pick = Measure(pick_cap, plat::OneBytePerChar(), false, nullptr);
    std::printf("\n%-36s | %21s\n", "pick list of 100 lines", "code page 437");
    std::printf("%-36s | %5s %5s %6s\n", "step", "pass", "lean", "greedy");
    for (size_t i = 0; i < pick_cap.ends.size(); ++i)
        std::printf("%2zu %-33s | %5zu %5zu %6zu\n", i + 1, i == 0 ? "start: desktop and list" : pick_steps[i - 1].name,
                    pick.pass[i], pick.lean[i], pick.greedy[i]);
    std::printf("\n");

    // The figures the README quotes, one line each.
    std::printf("the demo's walk: lean %zu bytes", tot[1]);
    if (curses)
        std::printf(", ncurses %zu", tot[3]);
    std::printf(" (code page 437)\n");
    std::printf("one Down: lean %zu bytes (%.2f s at 9600 baud)", cp.lean[1],
                static_cast<double>(cp.lean[1]) * 10 / 9600);
    if (curses)
        std::printf(", ncurses %zu", cp.curses[1]);
    std::printf("\n");
    std::printf("the demo's walk with REP and ECH: lean %zu bytes, %zu in UTF-8\n", tot_rep[0], tot_rep[1]);
    std::printf("the demo's walk on a line that asks its terminal, which answers REP and no ECH: lean %zu bytes, "
                "the request's %zu included (code page 437)\n\n",
                tot_asked, std::strlen(plat::kProbeRequest));

    const size_t exit_yes = cp.lean[9] + cp.lean[10] + cp.lean[11];
    Target(cp.lean[0] <= 2450, "first paint, lean, code page 437", cp.lean[0], 2450);
    Target(cp.lean[1] <= 96, "one Down, lean", cp.lean[1], 96);
    Target(exit_yes <= 480, "Exit + Yes (x, Enter, Enter), lean", exit_yes, 480);
    Target(tot[1] <= 7700, "all steps, lean", tot[1], 7700);
    Target(tot[1] * 10 <= tot[2] * 11, "all steps, lean within 1.1 x greedy", tot[1], tot[2] * 11 / 10);
    Target(burst >= 0 && static_cast<size_t>(burst) <= 2 * cp.lean[1], "ten Downs in a burst, lean",
           static_cast<size_t>(burst < 0 ? 0 : burst), 2 * cp.lean[1]);
    Target(pick.pass[5] == pick.pass[2], "Down inside moved lines, pass, as unmoved", pick.pass[5], pick.pass[2]);
    Target(pick.lean[5] <= 100, "Down inside moved lines, lean", pick.lean[5], 100);
    Target(pick.lean[3] <= pick.pass[3], "Down moving the lines, lean within pass", pick.lean[3], pick.pass[3]);
    Target(cp_rep.lean[0] <= 1000, "first paint, lean with REP, code page 437", cp_rep.lean[0], 1000);
    Target(tot_rep[0] <= 4400, "all steps, lean with REP, code page 437", tot_rep[0], 4400);
    Target(tot_rep[1] <= 5600, "all steps, lean with REP, UTF-8", tot_rep[1], 5600);
    Target(tot_asked <= 4400, "all steps, asked first, REP, no ECH, cp437", tot_asked, 4400);
    if (curses) {
        for (size_t i = 0; i < cap.ends.size(); ++i) {
            char what[64];
            std::snprintf(what, sizeof what, "step %zu, lean below ncurses, cp437", i + 1);
            Target(cp.lean[i] < cp.curses[i], what, cp.lean[i], cp.curses[i] - 1);
            std::snprintf(what, sizeof what, "step %zu, lean below ncurses, UTF-8", i + 1);
            Target(u8.lean[i] < u8.curses[i], what, u8.lean[i], u8.curses[i] - 1);
        }
    } else {
        std::printf("ncursesw not found: no ncurses column\n");
    }
    std::printf("%d targets missed\n", failures);
    return failures == 0 ? 0 : 1;
}
