// The PC console's ANSI interpreter on the host, writing to a guarded buffer
// instead of the VGA's memory: a table of byte strings and the cells,
// attributes and cursor they must leave, then random streams of the
// sequences the library sends against libvterm, where both mean the same.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <utility>
#include <random>
#include <string>
#include <vector>

#include "console.h"
#include "pc_host.h"

namespace {

using pc_host::kCols;
using pc_host::kRows;

// Bytes as a reader checks them: ESC as \e, other controls and the upper
// half in hex.
std::string Readable(const std::string& bytes)
{
    std::string out;
    // Read as unsigned, so that 0xC9 prints as \xC9; a negative char would widen to FFFFFFC9 in
    // the format.
    for (unsigned char b : bytes) {
        if (b == 0x1B) {
            out += "\\e";
        } else if (b < 0x20 || b >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

// The last bytes of a stream.
std::string Tail(const std::string& sent) { return Readable(sent.size() > 60 ? sent.substr(sent.size() - 60) : sent); }

// Text at a place in one attribute.
struct Span {
    // Zero-based, while CUP's parameters start at one: \e[5;10H puts its glyph at row 4, column 9.
    int row;
    int col;
    std::string text;
    uint8_t attr;
};

// One stream, fed to a freshly reset console, and the whole screen it must leave: the runs laid
// over `rest`. A cell that no run names is still checked, so a stray glyph or a wrongly coloured
// blank fails the case.
struct Case {
    const char* what;
    std::string bytes;
    int row;  // where the cursor ends
    int col;
    std::vector<Span> runs;
    // Every cell outside the runs.
    uint16_t rest = 0x0720;
};

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// Attributes: the background in the high nibble, the foreground in the low
// one, in the VGA's colour order (blue 1, green 2, red 4); bold sets 8.
const Case kCases[] = {
    {"text from home", "AB", 0, 2, {{0, 0, "AB", 0x07}}},
    {"CUP without parameters goes home", "xyz\x1B[HQ", 0, 1, {{0, 0, "Qyz", 0x07}}},
    {"CUP with row and column", "\x1B[5;10HQ", 4, 10, {{4, 9, "Q", 0x07}}},
    {"CUP with the row only", "\x1B[5HQ", 4, 1, {{4, 0, "Q", 0x07}}},
    {"CUP with an empty row", "\x1B[;10HQ", 0, 10, {{0, 9, "Q", 0x07}}},
    {"CUP with zeros goes home", "ab\x1B[0;0HQ", 0, 1, {{0, 0, "Qb", 0x07}}},
    {"HVP as CUP", "\x1B[3;4fQ", 2, 4, {{2, 3, "Q", 0x07}}},
    {"CUP past the screen stops at its edge", "top\x1B[99;200HQ", 24, 79, {{0, 0, "top", 0x07}, {24, 79, "Q", 0x07}}},
    {"cursor moves with counts, clamped", "\x1B[10;10H\x1B[3A\x1B[2C\x1B[D\x1B[0BQ\x1B[99D\x1B[99AR", 0, 1,
     {{0, 0, "R", 0x07}, {7, 10, "Q", 0x07}}},
    {"SGR 31 red", "\x1B[31mR", 0, 1, {{0, 0, "R", 0x04}}},
    {"SGR 34 blue", "\x1B[34mB", 0, 1, {{0, 0, "B", 0x01}}},
    {"SGR 1;32 bright green", "\x1B[1;32mG", 0, 1, {{0, 0, "G", 0x0A}}},
    {"SGR 44 on blue", "\x1B[44mB", 0, 1, {{0, 0, "B", 0x17}}},
    {"SGR 37;41 white on red", "\x1B[37;41mW", 0, 1, {{0, 0, "W", 0x47}}},
    {"SGR 7 reverse", "\x1B[7mV", 0, 1, {{0, 0, "V", 0x70}}},
    {"SGR 7;1 reverse and bold", "\x1B[7;1mV", 0, 1, {{0, 0, "V", 0x78}}},
    {"SGR 1;7;33;44 swaps the colours, bold brightens the shown foreground", "\x1B[1;7;33;44mV", 0, 1,
     {{0, 0, "V", 0x69}}},
    {"the library's pair: reset, colours, bold", "\x1B[m\x1B[34m\x1B[47m\x1B[1mX", 0, 1, {{0, 0, "X", 0x79}}},
    {"SGR with no parameter resets", "\x1B[1;31;44m\x1B[mX", 0, 1, {{0, 0, "X", 0x07}}},
    {"SGR 0 in the middle resets what came before", "\x1B[1;31;0;32mX", 0, 1, {{0, 0, "X", 0x02}}},
    {"SGR 22, 27, 39, 49 undo 1, 7, the colours", "\x1B[1;7;31;44m\x1B[22;27;39;49mX", 0, 1, {{0, 0, "X", 0x07}}},
    {"SGR 5 shows no blink, the rest applies", "\x1B[5;31mR", 0, 1, {{0, 0, "R", 0x04}}},
    {"SGR codes it does not know are skipped", "\x1B[4;38;90;31mR", 0, 1, {{0, 0, "R", 0x04}}},
    {"SGR with leading zeros", "\x1B[0000031mR", 0, 1, {{0, 0, "R", 0x04}}},
    {"SGR past every limit is not 37", "\x1B[31m\x1B[3000000000037mR", 0, 1, {{0, 0, "R", 0x04}}},
    {"ED 2 clears in the pen and goes home", "abc\x1B[5;5H\x1B[44m\x1B[2JQ", 0, 1, {{0, 0, "Q", 0x17}}, 0x1720},
    {"the library's clear in colour", "\x1B[m\x1B[2J\x1B[1;1H\x1B[1m\x1B[46m\x1B[30m\x1B[2J", 0, 0, {}, 0x3820},
    {"ED from the cursor", "abcd\x1B[1;3H\x1B[J", 0, 2, {{0, 0, "ab", 0x07}}},
    {"ED 1 to the cursor, inclusive", "abcd\x1B[1;3H\x1B[1J", 0, 2, {{0, 3, "d", 0x07}}},
    {"ED 3 leaves the screen", "abcd\x1B[1;3H\x1B[3J", 0, 2, {{0, 0, "abcd", 0x07}}},
    {"EL from the cursor in the pen", "abcd\x1B[1;3H\x1B[41m\x1B[K", 0, 2,
     {{0, 0, "ab", 0x07}, {0, 2, Repeat(' ', 78), 0x47}}},
    {"EL 1 to the cursor, inclusive", "abcd\x1B[1;3H\x1B[1K", 0, 2, {{0, 3, "d", 0x07}}},
    {"EL 2 the whole line only", "abcd\r\nefgh\x1B[1;3H\x1B[2K", 0, 2, {{1, 0, "efgh", 0x07}}},
    {"CR", "ab\rc", 0, 1, {{0, 0, "cb", 0x07}}},
    {"LF keeps the column", "ab\nc", 1, 3, {{0, 0, "ab", 0x07}, {1, 2, "c", 0x07}}},
    {"BS", "ab\bc", 0, 2, {{0, 0, "ac", 0x07}}},
    {"BS at the left edge stays", "\bc", 0, 1, {{0, 0, "c", 0x07}}},
    {"BEL shows nothing", "a\ab", 0, 2, {{0, 0, "ab", 0x07}}},
    {"low bytes and the upper half are glyphs", "\x01\x7F\xC9\x0E", 0, 4, {{0, 0, "\x01\x7F\xC9\x0E", 0x07}}},
    {"TAB writes blanks in the pen to the next stop", "a\x1B[44m\tX", 0, 9,
     {{0, 0, "a", 0x07}, {0, 1, "       X", 0x17}}},
    {"the last column waits for the next glyph", Repeat('x', 80), 0, 79, {{0, 0, Repeat('x', 80), 0x07}}},
    {"wrap at column 80", Repeat('x', 80) + "y", 1, 1, {{0, 0, Repeat('x', 80), 0x07}, {1, 0, "y", 0x07}}},
    {"CR at a pending wrap", Repeat('x', 80) + "\rY", 0, 1, {{0, 0, "Y" + Repeat('x', 79), 0x07}}},
    {"BS at a pending wrap", Repeat('x', 80) + "\bY", 0, 79, {{0, 0, Repeat('x', 78) + "Yx", 0x07}}},
    {"SGR at a pending wrap keeps it", Repeat('x', 80) + "\x1B[31mY", 1, 1,
     {{0, 0, Repeat('x', 80), 0x07}, {1, 0, "Y", 0x04}}},
    {"CUP at a pending wrap ends it", Repeat('x', 80) + "\x1B[1;80HY", 0, 79, {{0, 0, Repeat('x', 79) + "Y", 0x07}}},
    {"the bottom right cell without a scroll", "top\x1B[25;80HZ", 24, 79, {{0, 0, "top", 0x07}, {24, 79, "Z", 0x07}}},
    {"the glyph after the bottom right cell scrolls", "top\r\nnext\x1B[25;80HZW", 24, 1,
     {{0, 0, "next", 0x07}, {23, 79, "Z", 0x07}, {24, 0, "W", 0x07}}},
    {"LF at the bottom scrolls in a blank line in the pen", "top\r\nnext\x1B[25;1Hbot\x1B[44m\n", 24, 3,
     {{0, 0, "next", 0x07}, {23, 0, "bot", 0x07}, {24, 0, Repeat(' ', 80), 0x17}}},
    {"an overlong row is the bottom", "\x1B[99999999999;5HQ", 24, 5, {{24, 4, "Q", 0x07}}},
    {"the ninth SGR parameter leaves the eighth", "\x1B[0;0;0;0;0;0;0;3;1mX", 0, 1, {{0, 0, "X", 0x07}}},
    {"CUP with many parameters", "\x1B[5;10;1;1;1;1;1;1;1;1;1;1HQ", 4, 10, {{4, 9, "Q", 0x07}}},
    {"ESC in a CSI starts another", "\x1B[31\x1B[32mG", 0, 1, {{0, 0, "G", 0x02}}},
    {"ESC after ESC starts another", "\x1B\x1B[32mG", 0, 1, {{0, 0, "G", 0x02}}},
    {"a private sequence is ignored whole", "\x1B[?25lA", 0, 1, {{0, 0, "A", 0x07}}},
    {"an unknown final is ignored", "ab\x1B[1;2xc", 0, 3, {{0, 0, "abc", 0x07}}},
    {"an ESC sequence that is not CSI is ignored", "\x1B" "7A", 0, 1, {{0, 0, "A", 0x07}}},
    {"a control byte ends a CSI", "\x1B[31\x01mA", 0, 2, {{0, 0, "mA", 0x07}}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what << ": " << Readable(c.bytes); }

class PcVga : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        pc_host::Reset();
        vga_.Reset();
    }
    pc::Vga vga_;
};

TEST_P(PcVga, LeavesTheCellsAndTheCursor)
{
    const Case& c = GetParam();
    // One byte at a time, so the interpreter has to keep its state between calls; unsigned, so
    // that a glyph such as 0xC9 arrives as 201.
    for (unsigned char b : c.bytes)
        vga_.Put(b);
    // The cursor check below reads the hardware's position, so the console hands it over after the
    // last byte.
    vga_.ShowCursor();
    // The expected screen starts as `rest` throughout and the runs go over it. A Q in 0x07 at row
    // 4, column 9 lands at index 4 * 80 + 9 = 329 as 0x0751. The inner cast to uint8_t matters for
    // the upper half: 0xC9 as a negative char would set every bit of the attribute.
    std::vector<uint16_t> want(kCols * kRows, c.rest);
    for (const Span& r : c.runs)
        for (size_t i = 0; i < r.text.size(); ++i)
            want[static_cast<size_t>(r.row * kCols + r.col) + i] =
                static_cast<uint16_t>(r.attr << 8 | static_cast<uint8_t>(r.text[i]));
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            ASSERT_EQ(pc_host::Cell(row, col), want[static_cast<size_t>(row * kCols + col)])
                << "row " << row << " column " << col;
    // Row and column as one number: the bottom right cell is 24 * 80 + 79 = 1999.
    EXPECT_EQ(pc_host::HardwareCursor(), c.row * kCols + c.col);
    EXPECT_TRUE(pc_host::GuardsIntact());
}

// gtest takes only letters, digits and underscores in a test name, so "SGR 1;32 bright green"
// becomes SGR_1_32_bright_green. Two descriptions that differ in punctuation alone would give the
// same name, which gtest rejects.
INSTANTIATE_TEST_SUITE_P(Table, PcVga, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.what; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(PcVgaReset, ClearsInWhiteOnBlackAndLeavesAnySequence)
{
    pc_host::Reset();
    pc::Vga vga;
    vga.Reset();
    // Leaves all that a reset has to undo: a changed pen, glyphs, a cursor away from home and a
    // CSI cut off after its 3.
    vga.Put("\x1B[1;7;31;44mabc\x1B[5;5H\x1B[3");
    vga.Reset();
    // Plain text after the reset: 1, m and X fill columns 0 to 2. Had the CSI survived, \e[31m
    // would be complete and a lone X would stand at column 0 in red.
    vga.Put("1mX");
    EXPECT_EQ(pc_host::Cell(0, 0), 0x0700 | '1');
    EXPECT_EQ(pc_host::Cell(0, 2), 0x0700 | 'X');
    EXPECT_EQ(pc_host::Cell(0, 3), 0x0720);
    EXPECT_EQ(pc_host::Cell(4, 4), 0x0720);
    vga.ShowCursor();
    EXPECT_EQ(pc_host::HardwareCursor(), 3);
}

// libvterm, fed each glyph byte b as U+0100 + b (one column wide), so that
// its cells give the byte back.
class Vterm {
public:
    Vterm() : vt_(vterm_new(kRows, kCols))
    {
        // Needed before the first Write: the glyphs arrive as two-byte UTF-8, and without this
        // each byte would be read on its own.
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
        state_ = vterm_obtain_state(vt_);
    }
    // Frees the screen and the state as well, since libvterm keeps both with the terminal; the two
    // pointers are borrowed.
    ~Vterm() { vterm_free(vt_); }
    Vterm(const Vterm&) = delete;
    Vterm& operator=(const Vterm&) = delete;

    void Write(const std::string& s) { vterm_input_write(vt_, s.data(), s.size()); }

    int Cursor() const
    {
        VTermPos pos;
        vterm_state_get_cursorpos(state_, &pos);
        return pos.row * kCols + pos.col;
    }

    // A cell as the VGA would hold it, by the same colour mapping the
    // console uses: the test is of where things go, not of the mapping.
    uint16_t Cell(int row, int col) const
    {
        // Indexed by the ANSI colour. ANSI has red as bit 0 and blue as bit 2, the VGA the
        // reverse, so the two bits trade places: red 1 becomes 4, cyan 6 becomes 3, and 0, 2, 5
        // and 7 stay.
        static constexpr uint8_t kVgaColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
        // An erased cell holds 0 and counts as a blank. A glyph loses its offset of 0x100 again,
        // U+01C9 giving 0xC9; anything else becomes a question mark, to stand out as a difference.
        const uint32_t ch = cell.chars[0];
        const uint8_t glyph = ch == 0 ? ' ' : ch >= 0x100 && ch < 0x200 ? static_cast<uint8_t>(ch - 0x100) : '?';
        // Defaults are tested first, as they stand for the console's 7 on 0 and not for a palette
        // entry. Other colours can be read as an index because the streams set them by SGR 30 to
        // 37 and 40 to 47 alone.
        uint8_t fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : kVgaColour[cell.fg.indexed.idx & 7];
        uint8_t bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : kVgaColour[cell.bg.indexed.idx & 7];
        // Reverse comes before bold, so that bold brightens the colour that ends up in front: SGR
        // 1;7;33;44 gives 6 on 1, swapped to 1 on 6, then 9 on 6, which is 0x69 as in the table.
        if (cell.attrs.reverse)
            std::swap(fg, bg);
        if (cell.attrs.bold)
            fg |= 8;
        return static_cast<uint16_t>((bg << 4 | fg) << 8 | glyph);
    }

private:
    VTerm* vt_;
    VTermScreen* screen_;
    VTermState* state_;
};

// Writes U+0100 + b as two UTF-8 bytes, a form that fits every b. For 0xC9, u is 0x1C9: its top
// bits give 0xC0 | 7 = 0xC7 and its low six 0x80 | 9 = 0x89. Low bytes such as 0x01 thus reach
// libvterm as glyphs, not as controls.
void AppendGlyph(std::string& out, uint8_t b)
{
    const unsigned u = 0x100u + b;
    out += static_cast<char>(0xC0 | u >> 6);
    out += static_cast<char>(0x80 | (u & 0x3F));
}

// One step of a stream as the library could send it: the console's bytes,
// and what libvterm is fed for the same.
struct Step {
    std::string vga;
    std::string vterm;
};

// Draws one of twelve cases, three of which are glyph runs and two SGR. Where both sides take the
// same bytes, the case breaks out and the end copies vga to vterm; the glyph and ED cases fill in
// both themselves and return.
Step RandomStep(std::mt19937& rng)
{
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Empty one time in four, for the default; otherwise 0 to n - 1. The limits passed in lie
    // beyond the screen, so number(30) can give rows 26 to 29 and the clamping is tested too.
    auto number = [&](int n) { return pick(4) == 0 ? std::string() : std::to_string(pick(n)); };
    static constexpr int kSgr[] = {0, 1, 5, 7, 22, 27, 30, 31, 32, 33, 34, 35, 36, 37, 39,
                                   40, 41, 42, 43, 44, 45, 46, 47, 49};
    Step s;
    switch (pick(12)) {
    case 0:
    case 1:
    case 2: {
        // Glyphs: anything the console shows, low bytes and the upper half.
        for (int n = 1 + pick(30); n > 0; --n) {
            uint8_t b;
            // Bytes the console acts on are drawn again: libvterm would get them as U+0100 + b and
            // show them, and the two screens would part.
            do
                b = static_cast<uint8_t>(rng());
            while (b == 0x1B || b == '\r' || b == '\n' || b == '\b' || b == '\t' || b == '\a');
            s.vga += static_cast<char>(b);
            AppendGlyph(s.vterm, b);
        }
        return s;
    }
    case 3: s.vga = "\x1B[" + number(30) + ";" + number(90) + (pick(4) == 0 ? "f" : "H"); break;
    case 4: s.vga = "\x1B[" + number(30) + "H"; break;
    case 5:
    case 6: {
        s.vga = "\x1B[";
        // Eight parameters at most, since the console drops a ninth; none at all gives \e[m, a
        // reset.
        for (int n = pick(9), i = 0; i < n; ++i)
            s.vga += (i > 0 ? ";" : "") + std::to_string(kSgr[pick(std::size(kSgr))]);
        s.vga += 'm';
        break;
    }
    case 7: {
        // The console goes home after ED 2, as the PC's console driver does.
        // Erases come after a CUP: terminals differ on whether one at a
        // pending wrap ends it (the console does, as xterm).
        const int mode = pick(3);
        // Mode 0 goes out without its number about half of the time, as both forms mean the same.
        s.vga = "\x1B[" + std::to_string(1 + pick(25)) + ";" + std::to_string(1 + pick(80)) + "H\x1B[" +
                (mode == 0 && pick(2) == 0 ? std::string() : std::to_string(mode)) + "J";
        s.vterm = s.vga + (mode == 2 ? "\x1B[H" : "");
        return s;
    }
    case 8:
        // EL leaves the cursor where it is even in mode 2, so unlike ED it needs no extra bytes
        // for libvterm.
        s.vga = "\x1B[" + std::to_string(1 + pick(25)) + ";" + std::to_string(1 + pick(80)) + "H\x1B[" +
                (pick(2) == 0 ? std::string() : std::to_string(pick(3))) + "K";
        break;
    // An empty count and 0 both move by one; counts up to 99 run into the edges.
    case 9: s.vga = "\x1B[" + number(100) + "ABCD"[pick(4)]; break;
    case 10: {
        // A bare LF never meets a pending wrap: xterm and libvterm differ there.
        static const char* const kControls[] = {"\r", "\r\n", "\b", "\b\n", "\a"};
        s.vga = kControls[pick(std::size(kControls))];
        break;
    }
    default:
        // A sequence cut short by the next one.
        s.vga = "\x1B[" + number(50) + (pick(2) == 0 ? ";" : "") + "\x1B[" + number(30) + ";" + number(90) + "H";
        break;
    }
    s.vterm = s.vga;
    return s;
}

TEST(PcVgaAgainstLibvterm, RandomStreamsOfTheLibrarysSequences)
{
    // A fixed seed, so that a build of the test repeats the same streams on each run and a failure
    // can be looked into.
    std::mt19937 rng(1);
    for (int stream = 0; stream < 300; ++stream) {
        pc_host::Reset();
        pc::Vga vga;
        vga.Reset();
        Vterm vt;
        std::string sent;
        for (int step = 0; step < 150; ++step) {
            const Step s = RandomStep(rng);
            sent += s.vga;
            for (unsigned char b : s.vga)
                vga.Put(b);
            vt.Write(s.vterm);
            // The cursor is compared after each step, a cheap check that names the step that went
            // wrong. The 2000 cells are compared after each tenth; with 150 steps the last
            // comparison falls on step 149, so no stream ends unchecked.
            vga.ShowCursor();
            ASSERT_EQ(pc_host::HardwareCursor(), vt.Cursor()) << "after ..." << Tail(sent);
            if (step % 10 != 9)
                continue;
            for (int row = 0; row < kRows; ++row)
                for (int col = 0; col < kCols; ++col)
                    ASSERT_EQ(pc_host::Cell(row, col), vt.Cell(row, col))
                        << "row " << row << " column " << col << " after ..." << Tail(sent);
        }
        ASSERT_TRUE(pc_host::GuardsIntact());
    }
}

}  // namespace
