/*
 * At each wait for a key, the hook set in the constructor calls OnKeyWait, which feeds the
 * emulator the bytes sent since the last wait, compares it with the screen buffer and, once the
 * typed keys are used up, takes the next step. Type hands keys to the fake in the form the chosen
 * line needs; Run starts the program and checks that steps and keys were used up. Both Run and
 * OnKeyWait advance fed_, the count of bytes already fed, and Compare is right only after that
 * feeding.
 */
#include "korvel_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "cp437.h"
#include "korvel.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace e2e {

Keys operator+(Keys a, const Keys& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Keys Text(std::string_view s)
{
    Keys k;
    for (unsigned char c : s)
        k.push_back(c);
    return k;
}

namespace {

using Cells = std::array<Cell, kScreenCells>;

constexpr int Index(int row, int col) { return row * kScreenCols + col; }

// A stretch of cells that may show either the buffer or one other content.
struct LagRegion {
    Lag lag;
    std::vector<int> cells;
    Cells other;
};

// The attribute is a cell's high byte and the character its low one: 0x1B with 'B' is 0x1B42. The
// caller must keep the text inside the row.
bool Matches(const Cells& buf, int row, int col, uint8_t attr, std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (buf[static_cast<size_t>(Index(row, col + static_cast<int>(i)))] !=
            static_cast<Cell>(attr << 8 | static_cast<uint8_t>(text[i])))
            return false;
    return true;
}

std::string CharsAt(const Cells& buf, int row, int col, int len)
{
    std::string s;
    for (int i = 0; i < len; ++i)
        s += static_cast<char>(buf[static_cast<size_t>(Index(row, col + i))] & 0xFF);
    return s;
}

// The display-only menu's window at (5,8)-(39,15); its lines stand on rows 9
// to 13 from column 6. Cleared, the first line's row is all blanks.
std::optional<LagRegion> DisplayOnlyAfterRefresh(const Cells& buf)
{
    const uint8_t attr = displaymenu.attr;
    if (buf[Index(displaymenu.y, displaymenu.x)] != static_cast<Cell>(attr << 8 | 0xDA))
        return std::nullopt;
    const int first = displaymenu.x + 1;
    const int width = 32;
    // Once the lines are back in the buffer this row is no longer blank, and the window is then
    // compared strictly.
    if (!Matches(buf, displaymenu.y + 1, first, attr, std::string(width, ' ')))
        return std::nullopt;
    LagRegion region{Lag::kDisplayOnlyAfterRefresh, {}, buf};
    Window drawn{};
    // With x 5, y 8 and five lines, the right edge is 5 + 32 + 2 = 39 and the bottom 8 + 5 + 2 =
    // 15. The lines are painted into the copy in region.other.
    drawn.left = displaymenu.x;
    drawn.top = displaymenu.y;
    drawn.right = static_cast<int16_t>(displaymenu.x + width + 2);
    drawn.bottom = static_cast<int16_t>(displaymenu.y + displaymenu.count + 2);
    drawn.screen = region.other.data();
    for (int16_t i = 0; i < displaymenu.count; ++i)
        WinPairXY(&drawn, 1, static_cast<int16_t>(i + 1), attr, displaymenuitems[i].text);
    displaymenu.display(&drawn);
    // Only cells still blank in the buffer may lag; a cell that holds anything else must match it.
    for (int r = displaymenu.y + 1; r <= displaymenu.y + displaymenu.count; ++r)
        for (int c = first; c < first + width; ++c)
            if (buf[static_cast<size_t>(Index(r, c))] == static_cast<Cell>(attr << 8 | ' '))
                region.cells.push_back(Index(r, c));
    return region;
}

// The sub-menu's Color Mode line: screen row 10, value at columns 22 to 24.
std::optional<LagRegion> SubMenuColourValue(const Cells& buf)
{
    const uint8_t attr = submenu.attr;
    const int row = submenu.y + 4;
    const int col = submenu.x + 17;
    // The label fills columns 6 to 20 and the value starts at 5 + 17 = 22. The label's attributes
    // are ignored, but a value in another attribute than the menu's is allowed no lag.
    if (CharsAt(buf, row, submenu.x + 1, 15) != " Color Mode   :")
        return std::nullopt;
    std::string_view other;
    if (Matches(buf, row, col, attr, "ON "))
        other = "OFF";
    else if (Matches(buf, row, col, attr, "OFF"))
        other = "ON ";
    else
        return std::nullopt;
    LagRegion region{Lag::kSubMenuColourValue, {}, buf};
    for (int i = 0; i < 3; ++i) {
        region.cells.push_back(Index(row, col + i));
        region.other[static_cast<size_t>(Index(row, col + i))] =
            static_cast<Cell>(attr << 8 | static_cast<uint8_t>(other[static_cast<size_t>(i)]));
    }
    return region;
}

std::string CellText(Cell c)
{
    std::string s;
    cp437::AppendUtf8(s, cp437::ToUnicode(static_cast<uint8_t>(c & 0xFF)));
    return s;
}

}  // namespace

// The hook captures this, so the object must stay at its address while the program runs.
KorvelRun::KorvelRun(Line line) : line(line)
{
    if (line == Line::kConsole)
        fake.on_getch = [this] { OnKeyWait(); };
    else
        fake.on_line_wait = [this] { OnKeyWait(); };
}

void KorvelRun::Type(const Keys& keys)
{
    if (line == Line::kConsole) {
        for (int k : keys)
            fake.Key(k);
        return;
    }
    // Keys typed while earlier ones are still due queue behind them; otherwise they start now.
    // With the next arrival at 30000 and the clock at 50000, two keys arrive at 50000 and 70000.
    next_arrival_us_ = std::max(next_arrival_us_, fake.now_us);
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string bytes(1, static_cast<char>(keys[i]));
        // A cursor key takes two elements and becomes three bytes, {0, 72} giving ESC [ A. All
        // three share one arrival time, so the key gap never splits the sequence.
        if (keys[i] == 0) {
            ASSERT_LT(i + 1, keys.size()) << "a cursor key without its scan code";
            const int scan = keys[++i];
            const char* letter = scan == kUp[1] ? "A" : scan == kDown[1] ? "B" : scan == kRight[1] ? "C"
                                 : scan == kLeft[1] ? "D" : nullptr;
            ASSERT_NE(letter, nullptr) << "no line sequence for scan code " << scan;
            bytes = std::string("\x1B[") + letter;
        }
        for (char b : bytes) {
            fake.Receive(static_cast<uint8_t>(b), next_arrival_us_);
            pressed.push_back(static_cast<uint8_t>(b));
        }
        next_arrival_us_ += kKeyGapUs;
    }
}

KorvelRun& KorvelRun::At(std::function<void()> check, const Keys& keys)
{
    steps_.push_back({std::move(check), keys});
    return *this;
}

KorvelRun& KorvelRun::Press(const Keys& keys) { return At(nullptr, keys); }

int16_t KorvelRun::Run(std::initializer_list<std::optional<int16_t>> answers)
{
    for (const auto& a : answers)
        fake.answers.push_back(a);
    int16_t result = KorvelMain();
    // The closing output comes after the last wait, so it is fed here. Sent() must not have
    // shrunk, because substr throws when fed_ lies past the end.
    term.Feed(std::string_view(Sent()).substr(fed_));
    fed_ = Sent().size();
    EXPECT_EQ(next_step_, steps_.size()) << "the program ended before every step was taken";
    EXPECT_FALSE(TypedAhead()) << "the program ended with keys unread";
    EXPECT_EQ(mismatched_waits, 0) << first_mismatch;
    return result;
}

void KorvelRun::OnKeyWait()
{
    // After the 0 of a cursor key the program asks again for the scan code. That call is no new
    // wait, and a step taken there would fall in the middle of a key.
    if (!after_prefix_) {
        ++waits;
        wait_bytes.push_back(Sent().size());
        term.Feed(std::string_view(Sent()).substr(fed_));
        fed_ = Sent().size();
        if (compare)
            Compare();
        if (at_wait)
            at_wait();
        if (!TypedAhead() && next_step_ < steps_.size()) {
            Step& step = steps_[next_step_++];
            if (step.check)
                step.check();
            Type(step.keys);
        }
    }
    // The front key is the one about to be taken. For {0, 72} the first call sets the flag and the
    // second clears it. On the serial line Type leaves fake.keys empty, so the flag stays false.
    after_prefix_ = !fake.keys.empty() && fake.keys.front() == 0;
    if (!fake.keys.empty())
        pressed.push_back(fake.keys.front());
}

Cell KorvelRun::BufferAt(int row, int col) const { return GetActiveScreen()[Index(row, col)]; }

// Waits count from 1: with wait_bytes {100, 160}, waits 1 and 2 give the 60 bytes from offset 100.
// A wait not yet reached makes at() throw, and from_wait must not be above to_wait.
std::string KorvelRun::BytesBetween(size_t from_wait, size_t to_wait) const
{
    size_t from = from_wait == 0 ? 0 : wait_bytes.at(from_wait - 1);
    size_t to = to_wait == 0 ? 0 : wait_bytes.at(to_wait - 1);
    return Sent().substr(from, to - from);
}

std::string KorvelRun::TermRows(int top, int bottom, int left, int right) const
{
    std::string s;
    for (int r = top; r <= bottom; ++r)
        s += term.Text(r, left, right - left + 1) + "\n";
    return s;
}

std::string KorvelRun::BufferRows(int top, int bottom, int left, int right) const
{
    std::string s;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c)
            s += CellText(BufferAt(r, c));
        s += "\n";
    }
    return s;
}

void KorvelRun::Compare()
{
    const Screen* screen = GetActiveScreen();
    if (screen == nullptr)
        return;  // nothing painted as a whole yet
    Cells buf;
    std::memcpy(buf.data(), screen, sizeof buf);
    const bool colour = Colormode != 0;

    std::vector<LagRegion> lags;
    for (auto region : {DisplayOnlyAfterRefresh(buf), SubMenuColourValue(buf)})
        if (region)
            lags.push_back(std::move(*region));
    std::vector<bool> lagging(kScreenCells, false);
    for (const auto& region : lags)
        for (int i : region.cells)
            lagging[static_cast<size_t>(i)] = true;

    std::string report;
    int bad = 0;
    auto note = [&](int i, const Cells& want) {
        if (++bad <= 12) {
            int r = i / kScreenCols;
            int c = i % kScreenCols;
            report += "  row " + std::to_string(r) + " col " + std::to_string(c) + ": terminal " +
                      Describe(term.At(r, c)) + ", buffer " + Describe(Rendered(want[static_cast<size_t>(i)], colour)) +
                      "\n";
        }
    };
    for (int r = 0; r < kTermRows; ++r)
        for (int c = 0; c < kTermCols; ++c)
            if (!lagging[static_cast<size_t>(Index(r, c))] &&
                term.At(r, c) != Rendered(buf[static_cast<size_t>(Index(r, c))], colour))
                note(Index(r, c), buf);
    // A region is judged as a whole: it must show all of the buffer's content or all of the other.
    // A mixture reports each of its cells, even those that match.
    for (const auto& region : lags) {
        auto shows = [&](const Cells& content) {
            for (int i : region.cells)
                if (term.At(i / kScreenCols, i % kScreenCols) != Rendered(content[static_cast<size_t>(i)], colour))
                    return false;
            return true;
        };
        if (shows(buf))
            continue;
        if (shows(region.other)) {
            ++lag_seen[static_cast<int>(region.lag)];
            continue;
        }
        for (int i : region.cells)
            note(i, buf);
    }
    if (bad == 0)
        return;
    if (++mismatched_waits > 1)
        return;
    std::string keys;
    size_t from = pressed.size() > 16 ? pressed.size() - 16 : 0;
    for (size_t i = from; i < pressed.size(); ++i)
        keys += std::to_string(pressed[i]) + " ";
    first_mismatch = "terminal and buffer differ at wait " + std::to_string(waits) + " in " +
                     std::to_string(bad) + " cells, after the keys ... " + keys + "\n" + report +
                     "terminal:\n" + TermRows(0, kTermRows - 1) + "buffer:\n" + BufferRows(0, kTermRows - 1);
}

void InFreshProcess(const std::function<void()>& scenario)
{
    // Text still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        try {
            scenario();
        } catch (const fake::ScriptEnded& e) {
            ADD_FAILURE() << e.what;
        }
        // Failures recorded in the child do not reach the parent's results, so the exit code
        // carries them: 0 for passed, 1 for failed, 2 for a leak.
        int code = testing::Test::HasFailure() ? 1 : 0;
#if defined(__SANITIZE_ADDRESS__)
        if (code == 0 && __lsan_do_recoverable_leak_check() != 0)
            code = 2;
#endif
        // _exit does not flush stdio, so the report is flushed by hand; it also skips the exit
        // handlers inherited from the parent.
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the scenario was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << (WEXITSTATUS(status) == 2 ? "the scenario leaked memory (see above)"
                                                                     : "the scenario failed (see above)");
}

}  // namespace e2e
