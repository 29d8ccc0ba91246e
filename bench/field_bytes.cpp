// Bytes on the wire of the input box and the form, step by step, beside
// whiptail and dialog doing the same on an 80 x 25 pty: the input box (open,
// 10 characters typed, Enter) and a form of 3 fields (open, 10 characters,
// Tab, Escape; whiptail has no form). The library's dialogs open over a
// desktop already on the terminal, so their first paint is the box; the
// others' is the whole screen they draw. Lean is counted for the terminal
// named (xterm-256color: REP and ECH; vt220: neither). Prints the figures
// and the targets: with TERM=xterm-256color, lean's first paint and whole
// session at most half of the peer's (whiptail; dialog for the form), and
// one key within the peer's. Exits non-zero when one is missed.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "korvel/dialogs.h"
#include "korvel/korvel.h"
#include "peer_pty.h"
#include "term_model.h"
#include "wire_lean.h"

namespace {

constexpr int kRows = 25;
const char kTen[] = "router-one";  // 10 characters

// The library's bytes: before the dialog (the desktop), then up to each wait
// for a key, and to the end.
struct Capture {
    std::string console;
    size_t desktop = 0;
    std::vector<size_t> ends;
};

Capture Run(const std::vector<std::string>& steps, const std::function<void()>& dialog)
{
    Capture cap;
    fake::FakePlatform fake;
    size_t next = 0;
    fake.on_getch = [&] {
        if (!fake.keys.empty())
            return;
        cap.ends.push_back(fake.console.size());
        if (next < steps.size())
            fake.Keys(steps[next++]);
    };
    SetCOM(kPortConsole, kDivisor9600);
    Colormode = 1;
    mMallocInit();
    Screen* desktop = CreateScreen(0x47B0);
    TxClrscr(0x47);
    TxScreen(desktop, 1);
    cap.desktop = fake.console.size();
    dialog();
    cap.ends.push_back(fake.console.size());
    cap.console = fake.console;
    SetActiveScreen(nullptr);
    mFreeAll();
    return cap;
}

std::span<const uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

struct Figures {
    std::vector<size_t> pass, lean;
};

// Pass: the bytes as sent. Lean: what the lean encoder sends for the same
// screens to a terminal already showing the desktop.
Figures Measure(const Capture& cap, plat::TermCaps caps)
{
    Figures f;
    plat::TermModel want(kRows);
    want.Feed(Bytes(std::string_view(cap.console).substr(0, cap.desktop)));
    want.ClearUnknown();
    plat::TermModel shown = want;
    size_t from = cap.desktop;
    for (size_t end : cap.ends) {
        const std::string_view pass = std::string_view(cap.console).substr(from, end - from);
        from = end;
        want.Feed(Bytes(pass));
        std::string out;
        plat::LeanUpdate(shown, want, out, plat::OneBytePerChar(), caps);
        f.pass.push_back(pass.size());
        f.lean.push_back(out.size());
    }
    return f;
}

size_t Sum(const std::vector<size_t>& v)
{
    size_t n = 0;
    for (size_t x : v)
        n += x;
    return n;
}

// The median of the steps from..to (inclusive).
size_t Median(std::vector<size_t> v, size_t from, size_t to)
{
    if (v.size() <= to)
        return 0;
    std::vector<size_t> part(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(to) + 1);
    std::sort(part.begin(), part.end());
    return part[part.size() / 2];
}

// One dialog's row of figures: first paint, one key, whole session.
struct Row {
    size_t paint = 0, key = 0, session = 0;
    bool there = false;
};

Row Of(const std::vector<size_t>& steps, size_t first_key, size_t last_key)
{
    if (steps.empty())
        return {};
    return {steps[0], Median(steps, first_key, last_key), Sum(steps), true};
}

std::vector<std::string> TenKeys()
{
    std::vector<std::string> keys;
    for (const char* p = kTen; *p != '\0'; ++p)
        keys.emplace_back(1, *p);
    return keys;
}

void PrintRow(const char* what, const Row& r)
{
    if (r.there)
        std::printf("  %-22s %11zu %9zu %9zu\n", what, r.paint, r.key, r.session);
    else
        std::printf("  %-22s %11s %9s %9s\n", what, "-", "-", "-");
}

int failures = 0;

void Target(bool ok, const char* what, size_t got, size_t limit)
{
    std::printf("%-52s %6zu %s %6zu  %s\n", what, got, ok ? "<=" : "> ", limit, ok ? "ok" : "MISSED");
    failures += ok ? 0 : 1;
}

}  // namespace

int main()
{
    // Steps: the keys, then the closing key.
    std::vector<std::string> input_keys = TenKeys();
    input_keys.push_back("\r");
    std::vector<std::string> form_keys = TenKeys();
    form_keys.push_back("\t");
    form_keys.push_back("\x1B");

    char text[64] = "";
    const Capture input = Run(input_keys, [&] { WinInputBox(20, 9, "", "Host name:", text, sizeof text, 36, 0); });
    char host[64] = "", address[64] = "", port[64] = "";
    FormField fields[] = {
        {kFieldText, "Host:", 20, host, sizeof host, 0, 0, 0, nullptr, 0, nullptr, nullptr},
        {kFieldText, "Address:", 20, address, sizeof address, 0, 0, 0, nullptr, 0, nullptr, nullptr},
        {kFieldText, "Port:", 20, port, sizeof port, 0, 0, 0, nullptr, 0, nullptr, nullptr},
    };
    const Capture form = Run(form_keys, [&] { WinForm(20, 7, "[ Device ]", fields, 3); });
    if (input.ends.size() != input_keys.size() + 1 || form.ends.size() != form_keys.size() + 1) {
        std::printf("the dialogs took %zu and %zu steps, not %zu and %zu\n", input.ends.size(), form.ends.size(),
                    input_keys.size() + 1, form_keys.size() + 1);
        return 1;
    }

    std::vector<peer::Step> peer_input, peer_form;
    for (const std::string& k : input_keys)
        peer_input.push_back({k});
    for (const std::string& k : form_keys)
        peer_form.push_back({k});
    const std::vector<std::string> whiptail_input = {"whiptail", "--inputbox", "Host name:", "8", "40", ""};
    const std::vector<std::string> dialog_input = {"dialog", "--inputbox", "Host name:", "8", "40", ""};
    const std::vector<std::string> dialog_form = {"dialog", "--form", "Device", "12", "50", "3",
                                                  "Host:", "1", "1", "", "1", "10", "20", "0",
                                                  "Address:", "2", "1", "", "2", "10", "20", "0",
                                                  "Port:", "3", "1", "", "3", "10", "20", "0"};

    struct Table {
        Row pass_input, lean_input, whiptail_input, dialog_input, pass_form, lean_form, dialog_form;
    } xterm;
    for (const char* term : {"xterm-256color", "vt220"}) {
        const bool is_xterm = term[0] == 'x';
        const plat::TermCaps caps{is_xterm, is_xterm, true};
        const Figures in = Measure(input, caps);
        const Figures fm = Measure(form, caps);
        // Steps 1 to 10 are the characters typed.
        const Table t{
            Of(in.pass, 1, 10),
            Of(in.lean, 1, 10),
            Of(peer::Run(whiptail_input, term, peer_input).steps, 1, 10),
            Of(peer::Run(dialog_input, term, peer_input).steps, 1, 10),
            Of(fm.pass, 1, 10),
            Of(fm.lean, 1, 10),
            Of(peer::Run(dialog_form, term, peer_form).steps, 1, 10),
        };
        std::printf("TERM=%-15s bytes    first paint   one key   session\n", term);
        std::printf(" input box (10 characters typed, Enter)\n");
        PrintRow("korvel pass", t.pass_input);
        PrintRow("korvel lean", t.lean_input);
        PrintRow("whiptail --inputbox", t.whiptail_input);
        PrintRow("dialog --inputbox", t.dialog_input);
        std::printf(" form of 3 fields (10 characters typed, Tab, Escape)\n");
        PrintRow("korvel pass", t.pass_form);
        PrintRow("korvel lean", t.lean_form);
        PrintRow("whiptail (no form)", Row{});
        PrintRow("dialog --form", t.dialog_form);
        std::printf("\n");
        if (is_xterm)
            xterm = t;
    }

    // The table docs/guide.md shows, in Markdown.
    auto cell = [](const Row& r, size_t Row::*field) { return r.there ? std::to_string(r.*field) : std::string("none"); };
    struct Line {
        const char* what;
        const Row *lean, *pass, *whiptail, *dialog;
        size_t Row::*field;
    };
    const Row none{};
    const Line lines[] = {
        {"input box: first paint", &xterm.lean_input, &xterm.pass_input, &xterm.whiptail_input, &xterm.dialog_input,
         &Row::paint},
        {"input box: a character typed", &xterm.lean_input, &xterm.pass_input, &xterm.whiptail_input,
         &xterm.dialog_input, &Row::key},
        {"input box: open, 10 characters, Enter", &xterm.lean_input, &xterm.pass_input, &xterm.whiptail_input,
         &xterm.dialog_input, &Row::session},
        {"form of 3 fields: first paint", &xterm.lean_form, &xterm.pass_form, &none, &xterm.dialog_form, &Row::paint},
        {"form: a character typed", &xterm.lean_form, &xterm.pass_form, &none, &xterm.dialog_form, &Row::key},
        {"form: open, 10 characters, Tab, Escape", &xterm.lean_form, &xterm.pass_form, &none, &xterm.dialog_form,
         &Row::session},
    };
    std::printf("| bytes, TERM=xterm-256color | korvel lean | korvel pass | whiptail | dialog |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const Line& l : lines)
        std::printf("| %s | %s | %s | %s | %s |\n", l.what, cell(*l.lean, l.field).c_str(), cell(*l.pass, l.field).c_str(),
                    cell(*l.whiptail, l.field).c_str(), cell(*l.dialog, l.field).c_str());
    if (!xterm.whiptail_input.there)
        std::printf("not measured: whiptail: not installed\n");
    if (!xterm.dialog_input.there)
        std::printf("not measured: dialog: not installed\n");
    std::printf("\n");

    if (xterm.whiptail_input.there) {
        const Row& ours = xterm.lean_input;
        const Row& theirs = xterm.whiptail_input;
        Target(ours.paint * 2 <= theirs.paint, "input box first paint, lean, half of whiptail's", ours.paint,
               theirs.paint / 2);
        Target(ours.session * 2 <= theirs.session, "input box session, lean, half of whiptail's", ours.session,
               theirs.session / 2);
        Target(ours.key <= theirs.key, "input box key, lean, within whiptail's", ours.key, theirs.key);
    } else {
        std::printf("whiptail not found: no input box targets\n");
    }
    if (xterm.dialog_form.there) {
        const Row& ours = xterm.lean_form;
        const Row& theirs = xterm.dialog_form;
        Target(ours.paint * 2 <= theirs.paint, "form first paint, lean, half of dialog's", ours.paint,
               theirs.paint / 2);
        Target(ours.session * 2 <= theirs.session, "form session, lean, half of dialog's", ours.session,
               theirs.session / 2);
        Target(ours.key <= theirs.key, "form key, lean, within dialog's", ours.key, theirs.key);
    } else {
        std::printf("dialog not found: no form targets\n");
    }
    std::printf("%d targets missed\n", failures);
    return failures == 0 ? 0 : 1;
}
