// The terminal model against a table of sequences and against libvterm, and
// the lean encoder's output applied to a second model and to libvterm.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>
#include <vector>

#include "bytes.h"
#include "cp437.h"
#include "fake_platform.h"
#include "term_compare.h"
#include "term_model.h"
#include "term_output.h"
#include "wire_lean.h"

namespace {

using plat::Look;
using plat::TermCell;
using plat::TermModel;

// A view and not a copy, so the string must outlive its use. Passing a temporary straight into
// Feed is fine, because it lives to the end of that statement; keeping the span of one would not
// be. std::string carries the length, so a NUL byte built into one is passed on too.
std::span<const uint8_t> Bytes(const std::string& s)
{
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

Look MakeLook(int fg, int bg, bool bold = false, bool blink = false, bool reverse = false)
{
    // A negative colour stands for the terminal's default, which is different from colour 0,
    // black. MakeLook(-1, 4) is thus the default foreground on blue.
    Look l;
    l.SetFg(static_cast<uint8_t>(fg < 0 ? Look::kDefaultColour : fg));
    l.SetBg(static_cast<uint8_t>(bg < 0 ? Look::kDefaultColour : bg));
    l.SetBold(bold);
    l.SetBlink(blink);
    l.SetReverse(reverse);
    return l;
}

struct ParseCase {
    const char* name;
    std::string bytes;
    // Positions here count from 0, while the parameters in the sequences count from 1.
    // "\x1B[5;10Hx" writes its x at row 4, column 9 and leaves the cursor at column 10.
    int row, col;
    bool pending;
    // True when the bytes hold something the model does not follow. The other expectations still
    // apply: the model skips what it cannot follow and goes on with the text after it.
    bool unknown;
    int cell_row, cell_col;  // a cell to check
    uint8_t ch;
    Look look;
};

// A fresh model after the case's bytes, with what it claims checked.
TermModel Parsed(const ParseCase& c, plat::LowBytes low = plat::LowBytes::kControls)
{
    // The checks are EXPECT and not ASSERT, so one case reports all that is wrong with it. The
    // model is returned for callers that go on to compare it with libvterm.
    TermModel m(24, low);
    m.Feed(Bytes(c.bytes));
    EXPECT_EQ(m.Row(), c.row);
    EXPECT_EQ(m.Col(), c.col);
    EXPECT_EQ(m.PendingWrap(), c.pending);
    EXPECT_EQ(m.Unknown(), c.unknown);
    EXPECT_EQ(m.At(c.cell_row, c.cell_col).ch, c.ch);
    EXPECT_EQ(m.At(c.cell_row, c.cell_col).look, c.look);
    return m;
}

TEST(TermModel, FollowsTheSequencesTheLibrarySendsAndFlagsTheRest)
{
    const Look plain{};
    // Relative moves, traced: position 10;10 is row 9, column 9; up 2 gives row 7, down 1 row 8,
    // right 3 column 12, left 1 column 11. The star lands at 8,11 and the cursor ends at 8,12.
    // Literals such as "\x7F" "A" are split because a hex escape takes every hex digit after it,
    // and A is one.
    const std::vector<ParseCase> cases = {
        {"cursor position", "\x1B[5;10Hx", 4, 10, false, false, 4, 9, 'x', plain},
        {"home without parameters", "abc\x1B[Hy", 0, 1, false, false, 0, 0, 'y', plain},
        {"row only", "\x1B[3Hz", 2, 1, false, false, 2, 0, 'z', plain},
        {"column only, empty row", "\x1B[;7Hz", 0, 7, false, false, 0, 6, 'z', plain},
        {"zero parameters mean one", "\x1B[0;0Hq", 0, 1, false, false, 0, 0, 'q', plain},
        {"position clamped to the screen", "\x1B[99;99H", 23, 79, false, false, 0, 0, ' ', plain},
        {"carriage return, line feed, backspace", "ab\r\ncd\bX", 1, 2, false, false, 1, 1, 'X', plain},
        {"backspace stops at the margin", "\b\bk", 0, 1, false, false, 0, 0, 'k', plain},
        {"bell does nothing", "\x07w", 0, 1, false, false, 0, 0, 'w', plain},
        {"last column leaves the wrap pending", "\x1B[1;80HZ", 0, 79, true, false, 0, 79, 'Z', plain},
        {"the next character wraps", "\x1B[1;80HZY", 1, 1, false, false, 1, 0, 'Y', plain},
        {"carriage return cancels the wrap", "\x1B[1;80HZ\rY", 0, 1, false, false, 0, 0, 'Y', plain},
        {"backspace from the pending wrap", "\x1B[1;80HZ\bY", 0, 79, false, false, 0, 78, 'Y', plain},
        {"code page 437 bytes print", "\x1B[2;2H\xC9\xCD", 1, 3, false, false, 1, 1, 0xC9, plain},
        {"attributes in one selection", "\x1B[1;5;7;31;42mA", 0, 1, false, false, 0, 0, 'A', MakeLook(1, 2, true, true, true)},
        {"attributes one by one", "\x1B[m\x1B[37m\x1B[44m\x1B[1mA", 0, 1, false, false, 0, 0, 'A', MakeLook(7, 4, true)},
        {"reset by empty and zero", "\x1B[1;31m\x1B[mA\x1B[32m\x1B[0mB", 0, 2, false, false, 0, 1, 'B', plain},
        {"reset inside a selection", "\x1B[1;31;;44mA", 0, 1, false, false, 0, 0, 'A', MakeLook(-1, 4)},
        {"erase display in the pen's colours", "\x1B[1m\x1B[47m\x1B[34m\x1B[2J", 0, 0, false, false, 10, 40, ' ', MakeLook(4, 7, true)},
        {"erase to end of line", "\x1B[3;70Habc\x1B[3;71H\x1B[41m\x1B[K", 2, 70, false, false, 2, 71, ' ', MakeLook(-1, 1)},
        {"relative moves", "\x1B[10;10H\x1B[2A\x1B[B\x1B[3C\x1B[D*", 8, 12, false, false, 8, 11, '*', plain},
        {"line feed at the bottom scrolls", "\x1B[24;1Ha\x1B[43m\n", 23, 1, false, false, 22, 0, 'a', plain},
        {"private mode", "\x1B[?25lA", 0, 1, false, true, 0, 0, 'A', plain},
        {"character set designation", "\x1B(BA", 0, 1, false, true, 0, 0, 'A', plain},
        {"other erase", "\x1B[3JA", 0, 1, false, true, 0, 0, 'A', plain},
        {"other attribute", "\x1B[4mA", 0, 1, false, true, 0, 0, 'A', plain},
        {"256 colours", "\x1B[38;5;1mA", 0, 1, false, true, 0, 0, 'A', plain},
        {"shift out", "\x0E" "A", 0, 1, false, true, 0, 0, 'A', plain},
        {"tab", "\tA", 0, 1, false, true, 0, 0, 'A', plain},
        {"NUL", std::string(1, '\0') + "A", 0, 1, false, true, 0, 0, 'A', plain},
        {"DEL", "\x7F" "A", 0, 1, false, true, 0, 0, 'A', plain},
        {"control byte inside a sequence", "\x1B[1\r;2HA", 0, 2, false, true, 0, 1, 'A', plain},
        {"too many parameters", "\x1B[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1mA", 0, 1, false, true, 0, 0, 'A', plain},
        {"insert line", "\x1B[LA", 0, 1, false, true, 0, 0, 'A', plain},
        {"cancel inside a sequence", "\x1B[5\x18" "A", 0, 1, false, false, 0, 0, 'A', plain},
        {"cancel outside a sequence", "\x18" "A", 0, 1, false, true, 0, 0, 'A', plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed(c);
    }
}

TEST(TermModel, BottomRightCellDoesNotScrollUntilTheNextCharacter)
{
    TermModel m(24);
    // Z fills the last cell but leaves the cursor on it with the wrap pending, so "top" is still
    // in the first row. A model that scrolled at once would lose it here.
    m.Feed(Bytes("\x1B[1;1Htop\x1B[24;80HZ"));
    EXPECT_EQ(m.At(0, 0).ch, 't');
    EXPECT_EQ(m.At(23, 79).ch, 'Z');
    EXPECT_TRUE(m.PendingWrap());
    // The pending wrap is carried out by N: the screen moves up, Z goes from row 23 to row 22, and
    // N starts the new last row. The colour is changed first so that the rest of the new row shows
    // which pen it was blanked with.
    m.Feed(Bytes("\x1B[44mN"));
    EXPECT_EQ(m.At(22, 79).ch, 'Z') << "scrolled up one line";
    EXPECT_EQ(m.At(23, 0).ch, 'N');
    EXPECT_EQ(m.At(23, 1).look.Bg(), 4) << "the new line is blank in the pen";
    EXPECT_EQ(m.Row(), 23);
    EXPECT_EQ(m.Col(), 1);
}

// libvterm as the reference terminal, fed code page 437 turned into UTF-8,
// with the low bytes that are text as their glyphs when the model has them.
class Vterm {
public:
    // The order is rows, low-byte mode, columns, unlike WindowSize and SetWindow, which put
    // columns first. The mode has to match that of the model it is compared with, or the same low
    // byte is text on one side and a control on the other.
    explicit Vterm(int rows, plat::LowBytes low = plat::LowBytes::kControls, int cols = 80)
        : rows_(rows), cols_(cols), low_(low), vt_(vterm_new(rows, cols))
    {
        // Feed writes UTF-8, so the terminal must expect it before the first byte arrives. The
        // screen layer is obtained next and then reset, which libvterm needs before cells are read
        // from it.
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    // The screen belongs to the VTerm and is freed with it. Copying is deleted below because two
    // objects would otherwise free the same terminal.
    ~Vterm() { vterm_free(vt_); }
    Vterm(const Vterm&) = delete;
    Vterm& operator=(const Vterm&) = delete;
    void Feed(const std::string& bytes)
    {
        std::string utf8;
        // The glyph converter is a member, so one converter sees the whole stream of this
        // terminal, chunk after chunk. The other conversion is a plain function applied to the
        // bytes of this call.
        if (low_ == plat::LowBytes::kGlyphs)
            glyphs_.Convert(Bytes(bytes), utf8);
        else
            utf8 = cp437::ToUtf8(bytes);
        vterm_input_write(vt_, utf8.data(), utf8.size());
    }
    void Resize(int rows, int cols)
    {
        // The comparisons loop over rows_ and cols_, so these have to change together with the
        // terminal's own size.
        rows_ = rows;
        cols_ = cols;
        vterm_set_size(vt_, rows, cols);
    }
    // The first cell of the window that shows otherwise in `other`, or the
    // cursor; empty when there is none.
    std::string Differs(const Vterm& other) const
    {
        // The cursor is compared first, then the cells row by row, and the first difference ends
        // the search. Both terminals must have the same size, since the loops use this one's and
        // read the same cells from the other.
        VTermPos a, b;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &a);
        vterm_state_get_cursorpos(vterm_obtain_state(other.vt_), &b);
        if (a.row != b.row || a.col != b.col)
            return "cursor " + std::to_string(a.row) + "," + std::to_string(a.col) + " other " +
                   std::to_string(b.row) + "," + std::to_string(b.col);
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c) {
                const TermCell x = Cell(r, c), y = other.Cell(r, c);
                // Cells are compared by what shows, not bit by bit: two streams may reach the same
                // picture with looks that differ where nobody can see it.
                if (!plat::LooksSame(x, y))
                    return "cell " + std::to_string(r) + "," + std::to_string(c) + ": " + std::to_string(x.ch) + "/" +
                           std::to_string(x.look.bits) + " other " + std::to_string(y.ch) + "/" +
                           std::to_string(y.look.bits);
            }
        return "";
    }
    // A cell as the model would hold it (its character as ASCII or '?').
    TermCell Cell(int r, int c) const
    {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        // The palette index may be read directly because the bytes these tests feed select colours
        // by number and not by RGB value. The default colour is asked for separately, as it has no
        // number of its own in the model.
        auto colour = [](const VTermColor& col, bool is_default) {
            return static_cast<uint8_t>(is_default ? Look::kDefaultColour : col.indexed.idx);
        };
        TermCell got;
        // libvterm reports a cell that was never written with a zero character; the model holds a
        // blank there.
        got.ch = cell.chars[0] == 0 ? ' ' : cell.chars[0] < 0x80 ? static_cast<uint8_t>(cell.chars[0]) : '?';
        got.look.SetFg(colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)));
        got.look.SetBg(colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)));
        got.look.SetBold(cell.attrs.bold != 0);
        got.look.SetBlink(cell.attrs.blink != 0);
        got.look.SetReverse(cell.attrs.reverse != 0);
        return got;
    }

    // The first difference from the model, empty when there is none. In a
    // window larger than the model the margins are compared too.
    std::string Differs(const TermModel& m, bool exact) const
    {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        // The model keeps a full row's cursor at column 79 with the wrap pending. In a window
        // wider than 80, a real terminal has no wrap to make there and its cursor stands at column
        // 80, so the model's position is translated before the comparison. At 80 columns both say
        // 79.
        const int model_col = m.PendingWrap() && m.Wide() ? 80 : m.Col();
        if (pos.row != m.Row() || pos.col != model_col)
            return "cursor " + std::to_string(pos.row) + "," + std::to_string(pos.col) + " model " +
                   std::to_string(m.Row()) + "," + std::to_string(model_col);
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
                TermCell got;
                char32_t ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
                // The expected cell comes from one of three places: below the model's rows, the
                // single look kept for that area; right of column 79, the look kept for that row's
                // margin; otherwise the cell itself. Both margins are expected to hold blanks.
                const TermCell want = r >= m.Rows() ? TermCell{' ', m.Below()}
                                      : c >= 80     ? TermCell{' ', m.Right(r)}
                                                    : m.At(r, c);
                auto colour = [](const VTermColor& col, bool is_default) {
                    return static_cast<uint8_t>(is_default ? Look::kDefaultColour : col.indexed.idx);
                };
                // The character is compared on its own below, as a Unicode code point. Copying it
                // here leaves the look as the one thing in which `got` and `want` can differ.
                got.ch = want.ch;
                got.look = Look{};
                got.look.SetFg(colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)));
                got.look.SetBg(colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)));
                got.look.SetBold(cell.attrs.bold != 0);
                got.look.SetBlink(cell.attrs.blink != 0);
                got.look.SetReverse(cell.attrs.reverse != 0);
                const bool same_char = ch == cp437::Shown(want.ch);
                const bool margin = r >= m.Rows() || c >= 80;
                // With `exact`, a cell's look must match bit for bit, which suits a model fed the
                // same bytes as the terminal. Encoder output is held to what shows only, and so
                // are the margins in either case.
                if (!same_char || (exact && !margin ? got.look != want.look : !plat::LooksSame(got, want)))
                    return "cell " + std::to_string(r) + "," + std::to_string(c) + " look " +
                           std::to_string(got.look.bits) + " model " + std::to_string(want.look.bits) + " char " +
                           std::to_string(static_cast<uint32_t>(ch)) + " model " + std::to_string(want.ch);
            }
        return "";
    }

private:
    int rows_;
    int cols_;
    plat::LowBytes low_;
    plat::Utf8Output glyphs_;
    VTerm* vt_;
    VTermScreen* screen_;
};

// With glyphs (the UTF-8 and ASCII character sets), a byte below 0x20 that
// the library sends as text is a cell's character and moves the cursor on;
// its five controls, and any low byte inside a sequence, are what they were.
TEST(TermModel, WithGlyphsALowByteSentAsTextIsACellsCharacter)
{
    // In this mode "\tA" ends at column 2, because the tab is itself a character in a cell. In the
    // control mode the same bytes end at column 1 with the model marked unknown. Inside a sequence
    // 0x0E is a control in both modes, so that case is still flagged.
    const Look plain{};
    const std::vector<ParseCase> cases = {
        {"up and down triangles", "\x1B[3;5H\x1E\x1F", 2, 6, false, false, 2, 4, 0x1E, plain},
        {"the cursor moves on after each", "\x1E\x1F" "A", 0, 3, false, false, 0, 2, 'A', plain},
        {"in the pen", "\x1B[1;33;41m\x03", 0, 1, false, false, 0, 0, 0x03, MakeLook(3, 1, true)},
        {"tab is the circle", "\tA", 0, 2, false, false, 0, 0, '\t', plain},
        {"shift out and shift in", "\x0E\x0F", 0, 2, false, false, 0, 1, 0x0F, plain},
        {"cancel outside a sequence is the up arrow", "\x18", 0, 1, false, false, 0, 0, 0x18, plain},
        {"cancel inside a sequence still cancels it", "\x1B[5\x18" "A", 0, 1, false, false, 0, 0, 'A', plain},
        {"at the last column the wrap is pending", "\x1B[1;80H\x1E", 0, 79, true, false, 0, 79, 0x1E, plain},
        {"and the next one wraps", "\x1B[1;80H\x1E\x1F", 1, 1, false, false, 1, 0, 0x1F, plain},
        {"the five controls stay controls", "ab\r\ncd\bX\x07", 1, 2, false, false, 1, 1, 'X', plain},
        {"NUL is no text", std::string(1, '\0') + "A", 0, 1, false, true, 0, 0, 'A', plain},
        {"DEL is no text", "\x7F" "A", 0, 1, false, true, 0, 0, 'A', plain},
        {"a low byte inside a sequence is a control", "\x1B[1\x0E;2HA", 0, 2, false, true, 0, 1, 'A', plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TermModel m = Parsed(c, plat::LowBytes::kGlyphs);
        // Where the model reports unknown it makes no claim about the screen, so there is nothing
        // to hold against libvterm.
        if (!c.unknown) {
            Vterm vt(24, plat::LowBytes::kGlyphs);
            vt.Feed(c.bytes);
            EXPECT_EQ(vt.Differs(m, true), "") << fake::Escaped(c.bytes);
        }
    }
}

// Parameters in every form a program may write them: empty ones anywhere
// (0 for an attribute, 1 for a position), extra ones, leading zeros, large
// ones and more than terminals keep. What the model follows it follows as
// libvterm does; the rest leaves its state unknown.
TEST(TermModel, TakesParametersAsTerminalsDo)
{
    const Look plain{};
    // Fifteen zeros, each with its separator: whatever is appended becomes the sixteenth
    // parameter. "31" is therefore still followed, while "31;" opens an empty seventeenth and is
    // not.
    const std::string sixteen = "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;";
    // An empty attribute acts as a 0 in its place: "1;;5" sets bold, resets, then sets blink, so
    // only blink is left. For moves an empty count is 1 and extras are ignored: from 5;5,
    // "\x1B[;2A" goes up one row, not two. After "\x1B[1;80HZ\n" the wrap is given up, so Y goes
    // into column 79 of the next row and makes a new one pending.
    const std::vector<ParseCase> cases = {
        {"empty last attribute resets", "\x1B[1;mA", 0, 1, false, false, 0, 0, 'A', plain},
        {"empty last after colours resets", "\x1B[1;31;44;mA", 0, 1, false, false, 0, 0, 'A', plain},
        {"only a separator resets", "\x1B[44m\x1B[;mA", 0, 1, false, false, 0, 0, 'A', plain},
        {"empty first attribute", "\x1B[44m\x1B[;1mA", 0, 1, false, false, 0, 0, 'A', MakeLook(-1, -1, true)},
        {"empty middle attribute", "\x1B[1;;5mA", 0, 1, false, false, 0, 0, 'A', MakeLook(-1, -1, false, true)},
        {"two empty in a row", "\x1B[31;;;42mA", 0, 1, false, false, 0, 0, 'A', MakeLook(-1, 2)},
        {"leading zeros", "\x1B[0031;0001mA", 0, 1, false, false, 0, 0, 'A', MakeLook(1, -1, true)},
        {"attributes switched off", "\x1B[1;5;7;31;42m\x1B[22;25;27;39mA", 0, 1, false, false, 0, 0, 'A', MakeLook(-1, 2)},
        {"default background", "\x1B[31;42m\x1B[49mA", 0, 1, false, false, 0, 0, 'A', MakeLook(1, -1)},
        {"sixteen parameters", "\x1B[" + sixteen + "31mA", 0, 1, false, false, 0, 0, 'A', MakeLook(1, -1)},
        {"a seventeenth, empty", "\x1B[" + sixteen + "31;mA", 0, 1, false, true, 0, 0, 'A', plain},
        {"position with an empty row", "\x1B[;5HA", 0, 5, false, false, 0, 4, 'A', plain},
        {"position with an empty column", "\x1B[5;HA", 4, 1, false, false, 4, 0, 'A', plain},
        {"position with both empty", "\x1B[3;3H\x1B[;HA", 0, 1, false, false, 0, 0, 'A', plain},
        {"position with a third parameter", "\x1B[5;5;9HA", 4, 5, false, false, 4, 4, 'A', plain},
        {"position with leading zeros", "\x1B[007;0012HA", 6, 12, false, false, 6, 11, 'A', plain},
        {"position at the largest parameter", "\x1B[65535;65535H", 23, 79, false, false, 0, 0, ' ', plain},
        {"a parameter past it", "\x1B[65536HA", 0, 1, false, true, 0, 0, 'A', plain},
        {"past what libvterm reads right", "\x1B[2147483679mA", 0, 1, false, true, 0, 0, 'A', plain},
        {"relative move with an empty count", "\x1B[5;5H\x1B[;2AA", 3, 5, false, false, 3, 4, 'A', plain},
        {"erase display with an extra parameter", "\x1B[2;1HB\x1B[44m\x1B[2;J", 1, 1, false, false, 1, 0, ' ', MakeLook(-1, 4)},
        {"erase line with an empty parameter", "\x1B[1;1HAB\x1B[1;2H\x1B[;K", 0, 1, false, false, 0, 1, ' ', plain},
        {"line feed gives up a pending wrap", "\x1B[1;80HZ\nY", 1, 79, true, false, 1, 79, 'Y', plain},
        {"but not at the bottom, for libvterm", "\x1B[24;80HZ\n", 23, 79, false, true, 22, 79, 'Z', plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TermModel m = Parsed(c);
        if (!c.unknown) {
            Vterm vt(24);
            vt.Feed(c.bytes);
            EXPECT_EQ(vt.Differs(m, true), "") << fake::Escaped(c.bytes);
        }
    }
}

// Random output made of what the library sends: positions, attribute
// selections, erases, text with box characters, CR, LF, BS.
std::string LibraryLikeStream(std::mt19937& rng, int tokens, plat::LowBytes low = plat::LowBytes::kControls)
{
    // The generator is taken by reference, so successive calls continue one random sequence. With
    // the fixed seeds of the callers a failing round comes back the same on every run.
    std::string s;
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::string chars = std::string("ab XY01.:") + "\xB0\xB3\xBA\xC4\xCD\xC9\xBB\xDA\xFE\x82\xE3";
    // The added bytes leave out the ones that stay controls in glyph mode (bell, backspace, line
    // feed, carriage return, escape) and NUL, which is no text in either mode.
    if (low == plat::LowBytes::kGlyphs)
        chars += "\x01\x03\x09\x0E\x0F\x18\x1A\x1E\x1F";
    for (int i = 0; i < tokens; ++i) {
        switch (pick(10)) {
        // Two of ten draws are positions and five are text. Rows run to 26 and columns to 82,
        // beyond a 24 by 80 screen, so clamping is exercised too.
        case 0:
        case 1:
            s += "\x1B[" + std::to_string(1 + pick(26)) + ";" + std::to_string(1 + pick(82)) + "H";
            break;
        case 2: {
            static const char* sgr[] = {"\x1B[m", "\x1B[0m", "\x1B[1m", "\x1B[5m", "\x1B[7m", "\x1B[1;7m"};
            s += sgr[pick(6)];
            break;
        }
        case 3:
            s += "\x1B[3" + std::to_string(pick(8)) + "m\x1B[4" + std::to_string(pick(8)) + "m";
            break;
        case 4:
            // The draws are nested: one in eight clears the screen; of the rest, half are carriage
            // returns, and the remainder is split evenly between line feed and backspace. Clears
            // are kept rare so that earlier text survives to be overwritten.
            s += pick(8) == 0 ? "\x1B[2J" : pick(2) == 0 ? "\r" : pick(2) == 0 ? "\n" : "\b";
            break;
        default:
            // Counting down to 0 gives at least one character and at most thirty.
            for (int k = pick(30); k >= 0; --k)
                s += chars[static_cast<size_t>(pick(static_cast<int>(chars.size())))];
            break;
        }
    }
    return s;
}

TEST(TermModel, AgreesWithLibvtermOnLibraryOutputCellForCell)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // Model and terminal live through all ten chunks of a round, so cursor, pen and pending
        // wrap carry over from chunk to chunk. The checks are ASSERT because after a first
        // difference every later one would merely follow from it.
        TermModel m(24);
        Vterm vt(24);
        for (int chunk = 0; chunk < 10; ++chunk) {
            const std::string s = LibraryLikeStream(rng, 40);
            m.Feed(Bytes(s));
            vt.Feed(s);
            // The seed matters here: a line feed at the bottom-right cell with the wrap pending
            // makes the model unknown. Another seed or generator may reach that case and fail this
            // line without any disagreement.
            ASSERT_FALSE(m.Unknown());
            ASSERT_EQ(vt.Differs(m, true), "") << "after " << fake::Escaped(s);
        }
    }
}

// The same with low bytes as text among the characters. Their runs reach
// the bottom-right cell more often, and a line feed with the wrap pending
// there is what the model leaves unknown; such a round ends there.
TEST(TermModel, WithGlyphsAgreesWithLibvtermOnLibraryOutputCellForCell)
{
    std::mt19937 rng(78);
    int compared = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        TermModel m(24, plat::LowBytes::kGlyphs);
        Vterm vt(24, plat::LowBytes::kGlyphs);
        for (int chunk = 0; chunk < 10; ++chunk) {
            const std::string s = LibraryLikeStream(rng, 40, plat::LowBytes::kGlyphs);
            m.Feed(Bytes(s));
            vt.Feed(s);
            if (m.Unknown())
                break;
            ASSERT_EQ(vt.Differs(m, true), "") << "after " << fake::Escaped(s);
            ++compared;
        }
    }
    // At most 600 chunks can be compared. The floor keeps the test from passing with nearly every
    // round broken off early.
    EXPECT_GT(compared, 400);
}


// Output made to reach the margins of a larger window: positions past the
// 80th column and below the model's rows, relative moves from and into the
// column after the 80th, erases to the end of a row, a full row, then
// characters, backspaces and line feeds from there.
std::string WindowStream(std::mt19937& rng, int tokens, int window_rows)
{
    std::string s;
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int i = 0; i < tokens; ++i) {
        switch (pick(12)) {
        case 0:
            // Columns 78 to 83 lie on both sides of the 80th, and rows go two past the window's
            // last, so a position may land on the screen, in a margin or be clamped.
            s += "\x1B[" + std::to_string(1 + pick(window_rows + 2)) + ";" + std::to_string(78 + pick(6)) + "H";
            break;
        case 1:
            s += "\x1B[" + std::to_string(1 + pick(26)) + ";" + std::to_string(1 + pick(80)) + "H";
            break;
        case 2:
            s += "\x1B[3" + std::to_string(pick(8)) + ";4" + std::to_string(pick(8)) + "m";
            break;
        case 3:
            s += pick(3) == 0 ? "\x1B[m" : pick(2) == 0 ? "\x1B[7m" : "\x1B[1m";
            break;
        case 4:
            s += "\x1B[K";
            break;
        case 5:
            // The subscript picks one letter of "ABCD", giving a move up, down, right or left by 1
            // to 4.
            s += pick(10) == 0 ? "\x1B[2J" : "\x1B[" + std::to_string(1 + pick(4)) + "ABCD"[pick(4)];
            break;
        case 6:
            s += pick(3) == 0 ? "\r" : pick(2) == 0 ? "\n" : "\b";
            break;
        case 7:
            // Ten digits from column 71 end exactly in column 80, which leaves a full row behind
            // for the next token to continue from.
            s += "\x1B[" + std::to_string(1 + pick(24)) + ";71H0123456789";
            break;
        default:
            // The two literals join before the subscript applies, so the choice is among five
            // characters: a, b, blank and two line-drawing bytes.
            for (int k = pick(6); k >= 0; --k)
                s += "ab \xC4" "\xB3"[pick(5)];
            break;
        }
    }
    return s;
}

// Columns come first, as in "120x30" and in SetWindow, but the Vterm class takes rows first. Both
// are plain ints, so a mix-up would compile.
struct WindowSize {
    int cols, rows;
};
// The sizes cover each way of being larger: wider only, taller only and both, with 81 columns and
// 25 rows as the smallest steps past the screen.
constexpr WindowSize kWindows[] = {{80, 25}, {81, 24}, {120, 30}, {200, 60}, {100, 24}, {80, 40}};

TermModel InWindow(WindowSize w, plat::LowBytes low = plat::LowBytes::kControls)
{
    // Built with 24 rows; SetWindow may then raise that. A window of 25 rows or more gives the
    // model 25, and what lies below shows the look of Below().
    TermModel m(24, low);
    m.SetWindow(w.cols, w.rows);
    return m;
}

// In a window larger than the screen the margins show what the erases
// painted there, and a position, move or character that would take the
// cursor elsewhere in them (but to the column after the 80th) is not
// followed.
TEST(TermModel, InALargerWindowAgreesWithLibvtermOnTheMarginsToo)
{
    std::mt19937 rng(80);
    int compared = 0;
    int unknown = 0;
    for (const WindowSize w : kWindows)
        for (int round = 0; round < 80; ++round) {
            SCOPED_TRACE(std::to_string(w.cols) + "x" + std::to_string(w.rows) + " round " + std::to_string(round));
            TermModel m = InWindow(w);
            EXPECT_EQ(m.Rows(), std::min(w.rows, 25));
            Vterm vt(w.rows, plat::LowBytes::kControls, w.cols);
            for (int chunk = 0; chunk < 10; ++chunk) {
                const std::string s = WindowStream(rng, 12, w.rows);
                m.Feed(Bytes(s));
                vt.Feed(s);
                // From here on the model and the terminal may hold different things for good, so
                // the round ends and the next starts with fresh ones.
                if (m.Unknown()) {
                    ++unknown;
                    break;
                }
                ASSERT_EQ(vt.Differs(m, true), "") << "after " << fake::Escaped(s);
                ++compared;
            }
        }
    // Two floors, so that neither outcome is missing: enough chunks must really be compared, and
    // enough rounds must run into something the model does not follow.
    EXPECT_GT(compared, 800);
    EXPECT_GT(unknown, 20) << "the stream leaves the model's area";
}

TEST(TermModel, InAWindowTheColumnAfterTheEightiethIsAPendingWrap)
{
    struct Case {
        const char* name;
        WindowSize window;
        std::string bytes;
        int row, col;
        bool pending, unknown;
    };
    // With columns counted from 0, the one after the 80th is 80. "3;78H" is column 77, and a
    // forward move of 3 reaches 80: pending. From 80 a backspace gives 79 and a move back by 3
    // gives 77, neither pending. In the 81-column window "3;99H" is clamped to the last column,
    // which is that same 80, while "3;82H" in a wider window goes one further and is not followed.
    const std::vector<Case> cases = {
        {"a full row ends there", {120, 30}, "\x1B[3;80HZ", 2, 79, true, false},
        {"a position there", {120, 30}, "\x1B[3;81H", 2, 79, true, false},
        {"further right: not followed", {120, 30}, "\x1B[3;82H", 2, 79, false, true},
        {"clamped to the window's last column", {81, 24}, "\x1B[3;99H", 2, 79, true, false},
        {"a forward move into it", {120, 30}, "\x1B[3;78H\x1B[3C", 2, 79, true, false},
        {"a backspace from it", {120, 30}, "\x1B[3;81H\b", 2, 79, false, false},
        {"a backward move from it", {120, 30}, "\x1B[3;81H\x1B[3D", 2, 77, false, false},
        {"up keeps it", {120, 30}, "\x1B[3;81H\x1B[A", 1, 79, true, false},
        {"a line feed keeps it", {120, 30}, "\x1B[3;81H\n", 3, 79, true, false},
        {"a character there lands in the margin", {120, 30}, "\x1B[3;81Hx", 3, 1, false, true},
        {"a row below the model's: not followed", {120, 30}, "\x1B[27;1H", 24, 79, false, true},
        {"a line feed from the last row goes below", {80, 30}, "\x1B[25;1H\n", 24, 0, false, true},
        {"but at 80 x 25 the screen scrolls", {80, 25}, "\x1B[25;1H\n", 24, 0, false, false},
        {"an 80-column window wraps as before", {80, 25}, "\x1B[3;80HZx", 3, 1, false, false},
        {"an erase of blanks into the margin: not followed", {120, 30}, "\x1B[3;75H\x1B[9X", 2, 74, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TermModel m = InWindow(c.window);
        m.Feed(Bytes(c.bytes));
        EXPECT_EQ(m.Row(), c.row);
        EXPECT_EQ(m.Col(), c.col);
        EXPECT_EQ(m.PendingWrap(), c.pending);
        EXPECT_EQ(m.Unknown(), c.unknown);
    }
    TermModel m = InWindow({120, 30});
    // The clear paints screen and margins with background 7. An erase from column 81 of row 5 then
    // touches that row's margin alone, so its last cell keeps 7 while the margin takes 4. The
    // erase from column 10 of row 6 covers both the cells and the margin, which take 1.
    m.Feed(Bytes("\x1B[47m\x1B[2J\x1B[44m\x1B[5;81H\x1B[K\x1B[6;10H\x1B[41m\x1B[K"));
    EXPECT_EQ(m.Below().Bg(), 7);
    EXPECT_EQ(m.Right(0).Bg(), 7);
    EXPECT_EQ(m.Right(4).Bg(), 4) << "the margin only";
    EXPECT_EQ(m.At(4, 79).look.Bg(), 7);
    EXPECT_EQ(m.Right(5).Bg(), 1);
    EXPECT_EQ(m.At(5, 9).look.Bg(), 1);
    EXPECT_EQ(m.Changed() & (plat::RowBit(4) | plat::RowBit(5)), plat::RowBit(4) | plat::RowBit(5));
    // Grown by a row, the model shows it blank in the margin's look.
    m.SetWindow(120, 24);
    // The 30-row window had given the model 25 rows, so this change takes one away and makes room
    // for the growth checked next.
    EXPECT_EQ(m.Rows(), 24);
    // Cleared so that the mask read at the end tells what the growth itself marks: all rows, not
    // just the one added.
    m.ClearChanged();
    m.SetWindow(130, 40);
    EXPECT_EQ(m.Rows(), 25);
    EXPECT_EQ(m.At(24, 3).look.Bg(), 7);
    EXPECT_EQ(m.Right(24).Bg(), 7);
    EXPECT_EQ(m.Changed(), plat::kAllRows);
}

TEST(SgrTransition, ChangesOnlyWhatDiffersAndResetsOnlyWhenItMustOrPays)
{
    struct Case {
        Look from, to;
        const char* want;
    };
    // Taking bold away needs a reset, after which the colours have to be set again: in
    // "\x1B[;37;44m" the empty first parameter is the reset. Going from 7 on 4 to plain reverse
    // resets too, since both colours return to the default. Where attributes are only added or
    // colours replaced, nothing but the change is sent.
    const Case cases[] = {
        {MakeLook(7, 4), MakeLook(7, 4), ""},
        {MakeLook(7, 4), MakeLook(6, 4), "\x1B[36m"},
        {MakeLook(7, 4), MakeLook(0, 7), "\x1B[30;47m"},
        {MakeLook(7, 4), MakeLook(7, 4, true), "\x1B[1m"},
        {MakeLook(7, 4, true), MakeLook(7, 4), "\x1B[;37;44m"},
        {MakeLook(7, 4), MakeLook(-1, -1, false, false, true), "\x1B[;7m"},
        {MakeLook(-1, -1, false, false, true), MakeLook(-1, -1, true, false, true), "\x1B[1m"},
        {MakeLook(-1, -1, true, true, true), Look{}, "\x1B[m"},
        {MakeLook(3, -1), MakeLook(-1, -1), "\x1B[m"},
        {MakeLook(-1, -1), MakeLook(2, 5, false, true), "\x1B[5;32;45m"},
    };
    for (const auto& c : cases) {
        const std::string got = plat::SgrTransition(c.from, c.to);
        EXPECT_EQ(fake::Escaped(got), fake::Escaped(c.want));
        TermModel m;
        // The expected text alone would not prove that it works, so a model is first brought to
        // `from` by a transition from its own pen and then fed the result. The step is an ASSERT
        // because the final pen means nothing if the start was wrong.
        m.Feed(Bytes(plat::SgrTransition(m.Pen(), c.from)));
        ASSERT_EQ(m.Pen(), c.from);
        m.Feed(Bytes(got));
        EXPECT_EQ(m.Pen(), c.to) << fake::Escaped(got);
    }
}

// Every character is counted as one byte, so the expected outputs below can be worked out by
// counting. A character set that sends some characters in several bytes would shift what is
// cheapest.
constexpr plat::CharCosts kOne = plat::OneBytePerChar();
// xterm on a window of the screen's width.
constexpr plat::TermCaps kXterm80{true, true, true};


// Brings `shown` to `want` with the lean encoder and checks a second model
// and libvterm, each fed what `shown` had been sent and then the update. The
// pen is left as the last cell drawn needs it, and `shown` knows which.
std::string CheckedUpdate(const std::string& shown_stream, const TermModel& want, bool repaint = false,
                          plat::TermCaps caps = {})
{
    TermModel shown(want.Rows(), want.Low());
    // A window is passed on only if the wanted model has one larger than the screen, so that all
    // the models here share the same margins.
    const bool window = want.Wide() || want.Tall();
    if (window)
        shown.SetWindow(want.WindowCols(), want.WindowRows());
    shown.Feed(Bytes(shown_stream));
    std::string out;
    if (repaint)
        plat::LeanRepaint(shown, want, out, kOne, caps);
    else
        plat::LeanUpdate(shown, want, out, kOne, caps);
    // Nothing was fed to `shown` after the encoder ran: the encoder brings it up to date itself
    // while it writes. This checks that record; the replay below checks the bytes.
    EXPECT_TRUE(ShowsSame(shown, want));
    TermModel replay(want.Rows(), want.Low());
    if (window)
        replay.SetWindow(want.WindowCols(), want.WindowRows());
    replay.Feed(Bytes(shown_stream));
    // The earlier bytes may hold sequences the model does not follow, as in the repaint tests.
    // Forgetting that here makes the next Unknown() speak for the encoder's output alone.
    replay.ClearUnknown();
    replay.Feed(Bytes(out));
    EXPECT_FALSE(replay.Unknown()) << fake::Escaped(out);
    EXPECT_TRUE(ShowsSame(replay, want)) << fake::Escaped(out);
    // The encoder relies on `shown` for the pen at the start of the next update, so it must agree
    // with the pen these bytes really leave. The pen of `want` may be another one and is not
    // compared.
    EXPECT_EQ(replay.Pen(), shown.Pen());
    EXPECT_EQ(replay.PendingWrap(), want.PendingWrap());
    // The letters are the final bytes of the two sequences, REP and ECH. A terminal that lacks one
    // would ignore it and leave a gap on the screen, so they may appear only where `caps` declares
    // them.
    EXPECT_TRUE(caps.rep || support::CsiCount(out, 'b') == 0) << "REP where not declared: " << fake::Escaped(out);
    EXPECT_TRUE(caps.ech || support::CsiCount(out, 'X') == 0) << "ECH where not declared: " << fake::Escaped(out);
    // libvterm is a judge independent of the model's own reading of the bytes. It gets the old and
    // new bytes as one stream, as a terminal would, and is compared by what shows.
    Vterm vt(want.WindowRows(), want.Low(), want.WindowCols());
    vt.Feed(shown_stream + out);
    EXPECT_EQ(vt.Differs(want, false), "") << fake::Escaped(out);
    return out;
}

TermModel Screen(const std::string& stream, int rows = 24, plat::LowBytes low = plat::LowBytes::kControls)
{
    TermModel m(rows, low);
    m.Feed(Bytes(stream));
    return m;
}

TEST(LeanUpdate, SendsTheCheapestWayForSmallChanges)
{
    struct Case {
        const char* name;
        std::string before, after, want;
    };
    // "hello world" fills columns 10 to 20 of row 5, so the cursor waits at column 21. The
    // distances in the table are counted from there.
    const std::string base = "\x1B[37;44m\x1B[2J\x1B[5;10Hhello world";
    // To column 40 it is 19 to the right: "\x1B[19C". To column 22 it is one, and printing the
    // blank already there costs one byte instead of a move. Recolouring the h goes back 11 to
    // column 10, the h moves the cursor to 11, and 10 more return it to 21. The erase to the end
    // of the line does not move the cursor, so the way back there is the full 11.
    const std::vector<Case> cases = {
        {"nothing changed", base, base, ""},
        {"one character where the cursor is", base, base + "!", "!"},
        {"one character back: backspace", base, base + "\bD", "\bD"},
        {"past one unchanged blank: overwrite it", base, base + "\x1B[5;22H?", " ?"},
        {"far on the same row: forward move", base, base + "\x1B[5;40H?", "\x1B[19C?"},
        {"next row: line feed", base, base + "\x1B[6;21H!", "\n!"},
        {"start of the next row", base, base + "\x1B[6;1H!", "\r\n!"},
        {"far away: position", base, base + "\x1B[20;60H!", "\x1B[20;60H!"},
        {"one colour changes", base, base + "\x1B[5;10H\x1B[33mh\x1B[37m\x1B[5;21H", "\x1B[11D\x1B[33mh\x1B[10C"},
        {"blank in another background", base, base + "\x1B[41m \x1B[44m", "\x1B[41m "},
        {"trailing blanks: erase to end of line", base, base + "\x1B[5;10H\x1B[44m" + std::string(71, ' ') + "\x1B[5;21H", "\x1B[11D\x1B[K\x1B[11C"},
        {"cursor only", base, base + "\x1B[1;1H", "\x1B[H"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = CheckedUpdate(c.before, Screen(c.after));
        EXPECT_EQ(fake::Escaped(out), fake::Escaped(c.want));
    }
}

TEST(LeanUpdate, ReproducesPendingWrapAndNeverScrollsFromTheBottomRightCell)
{
    const std::string base = "\x1B[2J\x1B[1;1Htop";
    // The library left the cursor after the last column; then after the
    // bottom-right cell, with another cell still to change below the top.
    for (const std::string& after : {base + "\x1B[3;80HZ", base + "\x1B[24;80HZ", base + "\x1B[24;80HZ\x1B[2;1Hx"}) {
        SCOPED_TRACE(fake::Escaped(after));
        // The wanted model ends with the wrap pending in the first two cases, and CheckedUpdate
        // compares that flag as well. A stray scroll would push "top" off the replayed screen and
        // show as a difference.
        const TermModel want = Screen(after);
        CheckedUpdate(base, want);
        EXPECT_EQ(want.At(0, 0).ch, 't');
    }
}

TEST(LeanUpdate, RandomScreensFromRandomEarlierStates)
{
    std::mt19937 rng(2024);
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        const std::string first = LibraryLikeStream(rng, 60);
        // The second stream begins with the first, so `want` is a later state of the same session,
        // as between two flushes. With no tokens added the two are equal, and the update starts
        // from an identical screen.
        const std::string second = first + LibraryLikeStream(rng, static_cast<int>(rng() % 80));
        TermModel want = Screen(second);
        CheckedUpdate(first, want);
        CheckedUpdate(first, want, true);
        // An empty earlier stream makes the encoder build the whole screen from a blank terminal.
        // The last two calls allow one of REP and ECH at a time, so neither can be relied on to
        // stand in for the other.
        CheckedUpdate("", want);
        CheckedUpdate(first, want, false, kXterm80);
        CheckedUpdate(first, want, true, kXterm80);
        CheckedUpdate("", want, false, {true, false});
        CheckedUpdate("", want, false, {false, true});
    }
}

// In a larger window the margins are brought to what they show in `want`
// too: erases to the end of a row only where the margin takes their look,
// the margin right of a row erased from the column after the 80th, below
// the rows by an erase of the whole screen.
TEST(LeanUpdate, InALargerWindowRandomScreensShowTheMarginsToo)
{
    std::mt19937 rng(2026);
    int updates = 0;
    int margins_differ = 0;  // rows whose margin an update changes
    for (const WindowSize w : kWindows)
        for (int round = 0; round < 80; ++round) {
            SCOPED_TRACE(std::to_string(w.cols) + "x" + std::to_string(w.rows) + " round " + std::to_string(round));
            // A screen the library drew, then erases and more in the margins.
            const std::string first =
                "\x1B[4" + std::to_string(rng() % 8) + "m\x1B[2J" + WindowStream(rng, 10, w.rows) + "\x1B[H";
            // The second stream continues from the first and adds ordinary library output after
            // more work in the margins.
            const std::string second = first + WindowStream(rng, 10, w.rows) + LibraryLikeStream(rng, 10);
            TermModel want = InWindow(w);
            want.Feed(Bytes(second));
            // A model that lost track is no picture to aim for, so such rounds are left out. The
            // floor at the end makes sure enough remain.
            if (want.Unknown())
                continue;
            want.Feed(Bytes("\x1B[5;5H"));  // the cursor back inside
            TermModel before = InWindow(w);
            before.Feed(Bytes(first));
            // Counts the rows whose right margin really has to change, so that the test cannot
            // pass on screens where the margins happened to stay alike.
            for (int r = 0; r < want.Rows() && !before.Unknown(); ++r)
                margins_differ += !plat::RightSame(before, want, r);
            for (const plat::TermCaps caps : {plat::TermCaps{}, plat::TermCaps{true, true}}) {
                CheckedUpdate(first, want, false, caps);
                CheckedUpdate(first, want, true, caps);
                CheckedUpdate("", want, false, caps);
                // Three updates for each of two capability sets make six in a round, so the floor
                // of 600 asks for more than 100 usable rounds out of 480.
                updates += 3;
            }
        }
    EXPECT_GT(updates, 600);
    EXPECT_GT(margins_differ, 15);
}

TEST(LeanUpdate, InALargerWindowTheMarginsComeOutAsTheErasesLeftThem)
{
    struct Case {
        const char* name;
        WindowSize window;
        std::string after;  // on a blank screen in white
        std::string want;   // the bytes, or empty: only checked
        const char* never;  // a sequence it must not send
        const char* must = "";  // one it must send
    };
    const std::string base = "\x1B[47m\x1B[2J";
    // "abc" and 77 blanks fill all 80 columns in the default look, while the margin beside them
    // stays white from the base.
    const std::string mono_row = "\x1B[m\x1B[3;1Habc" + std::string(77, ' ') + "\x1B[H";
    // An erase to the end of the line would be short for those 77 blanks, but at 120 columns it
    // would also repaint the white margin, so it must not appear; at 80 columns there is no margin
    // and it is used. The area below the rows is out of reach for row erases, so a new look there
    // takes a clear of the whole screen.
    const std::vector<Case> cases = {
        {"only the margin right of a row", {120, 30}, "\x1B[44m\x1B[5;81H\x1B[K\x1B[H", "\x1B[5;81H\x1B[44m\x1B[K\x1B[H", ""},
        {"trailing blanks of another look than the margin's", {120, 30}, mono_row, "", "\x1B[K"},
        {"and the same at 80 x 25, where an erase pays", {80, 25}, mono_row, "\n\n\x1B[mabc\x1B[K\x1B[H", ""},
        {"trailing blanks of the margin's look", {120, 30}, "\x1B[3;1Habc\x1B[1;7H\x1B[41mX\x1B[H", "", ""},
        {"below the rows: a new erase", {80, 30}, "\x1B[44m\x1B[2J\x1B[1;1Hx", "", "", "\x1B[2J"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TermModel want = InWindow(c.window);
        want.Feed(Bytes(base + c.after));
        ASSERT_FALSE(want.Unknown());
        const std::string out = CheckedUpdate(base, want);
        // An empty `want` means that the exact bytes are left open, not that nothing may be sent;
        // CheckedUpdate has judged the result by then.
        if (!c.want.empty()) {
            EXPECT_EQ(fake::Escaped(out), fake::Escaped(c.want));
        }
        if (*c.never != '\0') {
            EXPECT_EQ(out.find(c.never), std::string::npos) << fake::Escaped(out);
        }
        if (*c.must != '\0') {
            EXPECT_NE(out.find(c.must), std::string::npos) << fake::Escaped(out);
        }
    }
}

// Cells whose character is a low byte sent as text are drawn like any other.
TEST(LeanUpdate, WithGlyphsRandomScreensFromRandomEarlierStates)
{
    std::mt19937 rng(2025);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const std::string first = LibraryLikeStream(rng, 60, plat::LowBytes::kGlyphs);
        const std::string second = first + LibraryLikeStream(rng, static_cast<int>(rng() % 80), plat::LowBytes::kGlyphs);
        // CheckedUpdate takes the low-byte mode from this model for its own models and for
        // libvterm, so a stored low byte is read back as text by all of them.
        TermModel want = Screen(second, 24, plat::LowBytes::kGlyphs);
        CheckedUpdate(first, want);
        CheckedUpdate(first, want, true);
        CheckedUpdate("", want);
    }
}

TEST(LeanUpdate, RunsOfOneCharacterAreRepeatedAndBlanksErasedWhereDeclared)
{
    struct Case {
        const char* name;
        std::string after;  // on a blank screen in white on blue
        plat::TermCaps caps;
        std::string want;
    };
    const std::string base = "\x1B[37;44m\x1B[2J";
    // Twenty signs become one and "\x1B[19b", since REP repeats what was just printed. For three
    // the repeat would take longer than the characters. From column 61, one and 17 repeats reach
    // column 78, and the last two are sent plainly. ECH leaves the cursor, so 30 erased blanks
    // need a move of 30; if the next text is at column 60 instead, a single move of 53 from column
    // 7 does both.
    const std::vector<Case> cases = {
        {"a run: the character and REP", "\x1B[3;5H" + std::string(20, '='), kXterm80, "\x1B[3;5H=\x1B[19b"},
        {"not declared: every character", "\x1B[3;5H" + std::string(6, '='), {}, "\x1B[3;5H======"},
        {"too short to pay", "\x1B[3;5H===", kXterm80, "\x1B[3;5H==="},
        // libvterm loses a character of a REP reaching the last two columns.
        {"never into the last two columns", "\x1B[3;61H" + std::string(20, '='), kXterm80,
         "\x1B[3;61H=\x1B[17b=="},
        {"blanks with ECH only: ECH and a move", "\x1B[3;5Hab\x1B[41m" + std::string(30, ' ') + "\x1B[44mcd",
         {false, true}, "\x1B[3;5Hab\x1B[41m\x1B[30X\x1B[30C\x1B[44mcd"},
        // The cursor goes elsewhere after the blanks anyway: ECH, which
        // leaves it, beats REP.
        {"blanks before a move: ECH", "\x1B[3;5Hab\x1B[41m" + std::string(30, ' ') + "\x1B[44m\x1B[3;60HQ", kXterm80,
         "\x1B[3;5Hab\x1B[41m\x1B[30X\x1B[53C\x1B[44mQ"},
        {"blanks without ECH: REP of a blank", "\x1B[3;5Hab\x1B[41m" + std::string(30, ' ') + "\x1B[44mcd",
         {true, false}, "\x1B[3;5Hab\x1B[41m \x1B[29b\x1B[44mcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = CheckedUpdate(base, Screen(base + c.after), false, c.caps);
        EXPECT_EQ(fake::Escaped(out), fake::Escaped(c.want));
    }
}

TEST(LeanUpdate, AFullRowGoesOnToTheNextByTheWrapButNeverScrolls)
{
    const std::string base = "\x1B[37;44m\x1B[2J";
    const std::string row(80, 'x');
    // Rows 3 and 4 are full and adjacent, so the step between them is what the two outputs differ
    // in. The last row is full as well: it must end with the wrap pending and nothing printed
    // after it, or the screen would scroll.
    const TermModel want = Screen(base + "\x1B[3;1H" + row + row + "\x1B[24;1H" + row);
    EXPECT_EQ(fake::Escaped(CheckedUpdate(base, want)),
              fake::Escaped("\n\n" + row + "\r\n" + row + "\x1B[24H" + row))
        << "a window of another width: CR LF";
    // The third flag says that the wrap may be used: the first character of the second row carries
    // the cursor over by itself, which saves the CR LF. On a wider window that character would go
    // into the margin instead.
    const std::string out = CheckedUpdate(base, want, false, {false, false, true});
    EXPECT_EQ(fake::Escaped(out), fake::Escaped("\n\n" + row + row + "\x1B[24H" + row))
        << "no CR LF between the rows";
}

TEST(LeanRepaint, RepairsAScreenSomethingElseWroteOver)
{
    TermModel want = Screen("\x1B[1;47;34m\x1B[2J\x1B[3;3H\x1B[m\x1B[7mmenu\x1B[m\x1B[31mred");
    // What another program might leave: a hidden cursor, underlining, stray text, a 256-colour
    // pen, a tab and inserted lines. Any of these would do to make the model unknown.
    std::string garbled = "\x1B[?25l\x1B[4m\x1B[10;10Hnoise\x1B[38;5;9mmore\t\x1B[3L";
    TermModel shown(24);
    shown.Feed(Bytes(garbled));
    ASSERT_TRUE(shown.Unknown());
    std::string out;
    plat::LeanUpdate(shown, want, out, kOne);
    EXPECT_EQ(out.find("\x1B[2J") == std::string::npos, false) << "an unknown screen is cleared";
    Vterm vt(24);
    // libvterm gets the foreign bytes too, so the update has to overcome their real effect, not
    // just the model's idea of it.
    vt.Feed(garbled + out);
    EXPECT_EQ(vt.Differs(want, false), "");
    CheckedUpdate(garbled, want, true);
}

TEST(LeanUpdate, TerminalCutOffInsideASequenceIsCancelledFirst)
{
    const TermModel want = Screen("\x1B[3;3Hok");
    // The three cuts stop at different depths: after the escape, among the parameters and inside a
    // private sequence. Without the cancel byte 0x18 in front, the first bytes of the update would
    // be read as the rest of the broken sequence.
    for (const std::string& cut : {std::string("\x1B"), std::string("\x1B[12;"), std::string("\x1B[?2")}) {
        const std::string out = CheckedUpdate(cut, want);
        EXPECT_EQ(out[0], '\x18') << fake::Escaped(out);
    }
}

TEST(LeanUpdate, EveryCellBlankInOneColourIsOneErase)
{
    // The blanks are bold blue on white although the pen is reset afterwards. The update therefore
    // selects that look, clears once and sets the cursor. The reset is not sent, since the pen has
    // no effect until something is drawn.
    const TermModel want = Screen("\x1B[1;47;34m\x1B[2J\x1B[m\x1B[24;1H");
    const std::string out = CheckedUpdate("\x1B[2;2Hsome text\x1B[5;5Hmore", want);
    EXPECT_EQ(fake::Escaped(out), fake::Escaped("\x1B[1;34;47m\x1B[2J\x1B[24H"));
}

// What a model says its bytes wrote, from a screen of text with the cursor
// in the middle; the rows a lean update compares.
TEST(TermModel, MarksTheRowsItsBytesWrite)
{
    using plat::RowBit;
    struct Case {
        const char* name;
        std::string bytes;
        plat::RowMask rows;
    };
    // Rows count from 0 in the mask. "abc" at row 2, column 79 puts a and b in the last two
    // columns and c on the next row, so rows 1 and 2 are marked. Moves and attributes mark
    // nothing, while whatever scrolls marks every row, because each one then holds other text.
    const Case cases[] = {
        {"text at a position", "\x1B[3;5Hab", RowBit(2)},
        {"text on to the next row", "\x1B[2;79Habc", RowBit(1) | RowBit(2)},
        {"the last column, the wrap pending", "\x1B[10;80HA", RowBit(9)},
        {"moves, attributes, a bell", "\x1B[5;5H\r\n\b\x1B[1;31m\x1B[A\x1B[3C\x1B[2B\x1B[D\x07", 0},
        {"an erase to the end of the line", "\x1B[4;10H\x1B[K", RowBit(3)},
        {"an erase of characters", "\x1B[6;1H\x1B[3X", RowBit(5)},
        {"a repeat", "\x1B[7;1Hx\x1B[5b", RowBit(6)},
        {"an erase of the screen", "\x1B[2J", plat::kAllRows},
        {"a line feed at the bottom", "\x1B[24;1H\n", plat::kAllRows},
        {"a character after the bottom-right one", "\x1B[24;80HAB", plat::kAllRows},
        {"a sequence not followed", "\x1B[8;1H\x1B[?25l", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TermModel m(24);
        // Each row gets its own letter, B for the first to Y for the last. A full row leaves the
        // wrap pending, and the next position drops it, so filling the last row does not scroll.
        for (int r = 1; r <= 24; ++r)
            m.Feed(Bytes("\x1B[" + std::to_string(r) + ";1H" + std::string(80, static_cast<char>('A' + r))));
        m.Feed(Bytes("\x1B[12;40H"));
        // Filling the screen marked the rows; they are cleared so that the mask holds the work of
        // the case alone.
        m.ClearChanged();
        m.Feed(Bytes(c.bytes));
        EXPECT_EQ(m.Changed(), c.rows);
    }
    TermModel m(24);
    EXPECT_EQ(m.Changed(), plat::kAllRows) << "a new model, as if every row were written";
}

// Updates that look only at the rows that can differ send what updates
// comparing every row send, flush after flush, with repaints, a terminal
// lost track of, the screen scrolled and rows written back as they were.
TEST(LeanTrack, SendsWhatAnUpdateComparingEveryRowSends)
{
    struct Pair {
        // `want` follows the program's bytes and `shown` what the terminal has. `shown` starts as
        // unknown, so the first update cannot assume anything about the terminal.
        TermModel want, shown;
        plat::LeanTrack track;
        Pair(int rows, plat::LowBytes low) : want(rows, low), shown(rows, low) { shown.MarkUnknown(); }
    };
    std::mt19937 rng(2026);
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(round);
        // The round number varies the low-byte mode, the height and the capabilities with
        // different periods, so many combinations occur. The 7-row screen receives positions meant
        // for 26 rows, so it is clamped and scrolls far more often.
        const plat::LowBytes low = round % 4 == 3 ? plat::LowBytes::kGlyphs : plat::LowBytes::kControls;
        const int rows = round % 3 == 2 ? 7 : 24;
        const plat::TermCaps caps{round % 2 == 1, round % 2 == 1, round % 5 != 0};
        Pair tracked(rows, low), full(rows, low), plain(rows, low);
        // Three ways to the same output: `tracked` looks only at the rows marked as written,
        // `full` uses the same class but compares all rows, and `plain` calls the free functions
        // and does not use its track.
        full.track.CompareAll(true);
        std::string last;
        for (int step = 0; step < 30; ++step) {
            // One step in four sends the previous bytes again. Rows are then marked as written
            // though they may hold what they held before, and the tracked update must not send
            // them for that.
            std::string s = rng() % 4 == 0 ? last : LibraryLikeStream(rng, static_cast<int>(1 + rng() % 12), low);
            last = s;
            for (Pair* p : {&tracked, &full, &plain})
                p->want.Feed(Bytes(s));
            // One step in sixteen is a repaint and another one in sixteen an update after the
            // terminal was lost track of; the rest are plain updates.
            const unsigned event = rng() % 16;
            std::string out[3];
            if (event == 0) {
                tracked.track.Repaint(tracked.shown, tracked.want, out[0], kOne, caps);
                full.track.Repaint(full.shown, full.want, out[1], kOne, caps);
                plat::LeanRepaint(plain.shown, plain.want, out[2], kOne, caps);
            } else {
                if (event == 1)
                    for (Pair* p : {&tracked, &full, &plain})
                        p->shown.MarkUnknown();
                tracked.track.Update(tracked.shown, tracked.want, out[0], kOne, caps);
                full.track.Update(full.shown, full.want, out[1], kOne, caps);
                plat::LeanUpdate(plain.shown, plain.want, out[2], kOne, caps);
            }
            // Done for all three alike after the flush: a wanted model left unknown would keep
            // affecting later steps and hide the ordinary updates.
            for (Pair* p : {&tracked, &full, &plain})
                p->want.ClearUnknown();
            // The bytes are compared, not just the screens: skipping rows may save work but must
            // not change what is sent.
            ASSERT_EQ(fake::Escaped(out[0]), fake::Escaped(out[1])) << "after " << fake::Escaped(s);
            ASSERT_EQ(fake::Escaped(out[0]), fake::Escaped(out[2])) << "after " << fake::Escaped(s);
            ASSERT_TRUE(ShowsSame(tracked.shown, tracked.want));
            ASSERT_EQ(tracked.shown.Pen(), plain.shown.Pen());
        }
    }
}

// A program writes sequences of its own through the library. In lean mode
// its bytes never reach the terminal: the terminal gets only the encoder's,
// made from the model. What the model follows shows as on a terminal fed
// the program's bytes; anything else makes the next flush a repaint of the
// whole screen from the model, and the terminal shows the model again.
// Pass and lean output of the same library bytes, each on a terminal of the
// window's size, show the same everywhere, margins included, as the window
// is resized (the platform then sets the window and repaints).
TEST(LeanOutput, InAnyWindowOfTheScreensSizeOrLargerShowsWhatPassShows)
{
    int pass_pipe[2];
    int lean_pipe[2];
    // Non-blocking, because the test reads from the same thread that writes: once the pipe is
    // empty, read returns -1 and the drain loop ends instead of waiting.
    ASSERT_EQ(pipe2(pass_pipe, O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_EQ(pipe2(lean_pipe, O_CLOEXEC | O_NONBLOCK), 0);
    auto drain = [](int fd) {
        std::string got;
        char buf[65536];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            got.append(buf, static_cast<size_t>(n));
        return got;
    };
    {
        // The inner block ends the life of the writers and outputs before their descriptors are
        // closed at the end of the test.
        plat::FdWriter pass_writer(pass_pipe[1]);
        plat::FdWriter lean_writer(lean_pipe[1]);
        plat::TermOutput pass(&pass_writer, plat::Charset::kCp437, plat::Wire::kPass, 24);
        plat::TermOutput lean(&lean_writer, plat::Charset::kCp437, plat::Wire::kLean, 24);
        Vterm pass_term(24);
        Vterm lean_term(24);
        std::mt19937 rng(31);
        const WindowSize windows[] = {{120, 30}, {80, 25}, {200, 60}, {80, 24}, {81, 25}};
        int steps = 0;
        for (const WindowSize w : windows) {
            SCOPED_TRACE(std::to_string(w.cols) + "x" + std::to_string(w.rows));
            // The terminals change size before the outputs are told of it and repaint, as with a
            // real window, where the terminal has already changed when the program learns of it.
            pass_term.Resize(w.rows, w.cols);
            lean_term.Resize(w.rows, w.cols);
            for (plat::TermOutput* out : {&pass, &lean}) {
                out->SetWindow(w.cols, w.rows);
                out->Repaint();
            }
            for (int i = 0; i < 30; ++i, ++steps) {
                // A clear as the library's, in colour or not, then rows.
                std::string bytes = rng() % 4 == 0 ? (rng() % 2 == 0 ? "\x1B[m\x1B[2J\x1B[1;1H\x1B[1m\x1B[47m\x1B[34m\x1B[2J"
                                                                      : "\x1B[m\x1B[2J\x1B[1;1H")
                                                   : "";
                // As the library sends them: each run positioned, within a
                // row, in the pen it selects (a repaint leaves the pen as it
                // may).
                for (int run = 0; run < 12; ++run) {
                    const int col = static_cast<int>(rng() % 80);
                    bytes += "\x1B[" + std::to_string(1 + rng() % 25) + ";" + std::to_string(col + 1) + "H";
                    bytes += "\x1B[m";
                    if (rng() % 4 != 0)
                        bytes += "\x1B[3" + std::to_string(rng() % 8) + "m\x1B[4" + std::to_string(rng() % 8) + "m";
                    // The length is at most 80 minus the starting column, so a run may fill the
                    // row but does not go past it. At column 70 that is 0 to 10 characters.
                    bytes += std::string(rng() % static_cast<unsigned>(81 - col), "ab \xC4"[rng() % 4]);
                }
                // The cursor is left in column 1 within 24 rows, a place that exists in every
                // window used here, because the comparison includes the cursor.
                bytes += "\x1B[" + std::to_string(1 + rng() % 24) + ";1H";
                pass.Put(bytes.data(), bytes.size());
                lean.Put(bytes.data(), bytes.size());
                pass.Flush();
                lean.Flush();
                pass_term.Feed(drain(pass_pipe[0]));
                lean_term.Feed(drain(lean_pipe[0]));
                // Terminal is compared with terminal, without a model in between, so the margins
                // are judged by what libvterm really shows in each.
                ASSERT_EQ(lean_term.Differs(pass_term), "") << "after " << fake::Escaped(bytes);
            }
        }
        EXPECT_EQ(steps, 150);
    }
    for (int fd : {pass_pipe[0], pass_pipe[1], lean_pipe[0], lean_pipe[1]})
        close(fd);
}

// Lean mode hides the cursor before the difference that a menu's wait
// follows and shows it after the one line input waits with; a stop and the
// way out show it again. Pass mode sends nothing for it.
TEST(LeanOutput, HidesTheCursorWhileAMenuWaitsAndShowsItWhereLineInputEchoes)
{
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    auto drain = [&] {
        std::string got;
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            got.append(buf, static_cast<size_t>(n));
        return got;
    };
    const std::string screen = "\x1B[m\x1B[2J\x1B[1;1Hmenu\x1B[24;1H";
    for (plat::Wire wire : {plat::Wire::kLean, plat::Wire::kPass}) {
        SCOPED_TRACE(wire == plat::Wire::kLean ? "lean" : "pass");
        const bool lean = wire == plat::Wire::kLean;
        plat::FdWriter writer(fds[1]);
        plat::TermOutput out(&writer, plat::Charset::kCp437, wire, 24);
        struct Step {
            const char* name;
            std::string bytes;
            bool echoes;
            std::string starts, ends;  // what lean output starts and ends with
        };
        // `starts` and `ends` fix the order. For a menu the hide comes first, so the cursor is not
        // seen running about during the update. For line input the show comes last, when the
        // cursor is already in its place. The echoed "a" goes out alone, since the cursor is
        // visible by then.
        const Step steps[] = {
            {"a menu waits", screen, false, "\x1B[?25l", "\x1B[24H"},
            {"line input", "\x1B[5;10H", true, "\x1B[5;10H", "\x1B[5;10H\x1B[?25h"},
            {"its echo", "a", true, "a", "a"},
            {"the menu again", "\x1B[24;1H", false, "\x1B[?25l", "\x1B[24H"},
            {"nothing changed", "", false, "", ""},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            out.Put(step.bytes.data(), step.bytes.size());
            // Set before Flush, because the flush is what decides on hiding and showing.
            out.CursorWanted(step.echoes);
            out.Flush();
            const std::string got = drain();
            if (!lean) {
                EXPECT_EQ(got, step.bytes);
                continue;
            }
            EXPECT_EQ(fake::Escaped(got.substr(0, step.starts.size())), fake::Escaped(step.starts));
            // ASSERT, because the next line subtracts the sizes: with shorter output the unsigned
            // difference would wrap to a huge offset.
            ASSERT_GE(got.size(), step.ends.size());
            EXPECT_EQ(fake::Escaped(got.substr(got.size() - step.ends.size())), fake::Escaped(step.ends));
        }
        // Continued after a stop, which showed it: hidden again.
        out.Resumed();
        out.Flush();
        EXPECT_EQ(drain().find("\x1B[?25l") != std::string::npos, lean);
        // The last step left the cursor hidden, so lean mode has to show it here. The flush that
        // follows must add nothing, or the user would be left without a cursor.
        out.Finish();
        out.Flush();
        EXPECT_EQ(drain(), lean ? "\x1B[?25h" : "") << "shown on the way out, and not hidden again";
    }
    close(fds[0]);
    close(fds[1]);
}

TEST(LeanOutput, AProgramsOwnSequencesShowAsTheyWouldOrAreRepairedByARepaint)
{
    struct Step {
        const char* name;
        std::string bytes;
        bool followed;
    };
    // In the third step "1;;33" ends as colour 3 without bold, the extra 7 of "3;2;7H" is ignored,
    // and "1;;5;;" ends in a reset. The sixteen parameters of the fourth step end in a reset and
    // 35, so bold does not survive. These are followed; the three steps marked false bring in what
    // the model cannot keep.
    const Step steps[] = {
        {"a screen", "\x1B[m\x1B[2J\x1B[1;1H\x1B[37;44mframe", true},
        {"an empty last attribute", "\x1B[2;1H\x1B[1;31;mplain", true},
        {"empty and extra parameters", "\x1B[;9H\x1B[1;;33mX\x1B[3;2;7HY\x1B[5;H\x1B[;1mZ\x1B[1;;5;;m", true},
        {"many parameters", "\x1B[6;1H\x1B[0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;35mM", true},
        {"an attribute the model does not keep", "\x1B[7;1H\x1B[4;32mU", false},
        {"a private mode", "\x1B[?25l\x1B[8;1HV", false},
        {"a line feed at the bottom with a wrap pending", "\x1B[24;80HW\n", false},
        {"after the repairs", "\x1B[9;1H\x1B[;34mafter", true},
    };
    int pass_pipe[2];
    int lean_pipe[2];
    ASSERT_EQ(pipe2(pass_pipe, O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_EQ(pipe2(lean_pipe, O_CLOEXEC | O_NONBLOCK), 0);
    auto drain = [](int fd) {
        std::string got;
        char buf[65536];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            got.append(buf, static_cast<size_t>(n));
        return got;
    };
    {
        plat::FdWriter pass_writer(pass_pipe[1]);
        plat::FdWriter lean_writer(lean_pipe[1]);
        plat::TermOutput pass(&pass_writer, plat::Charset::kCp437, plat::Wire::kPass, 24);
        plat::TermOutput lean(&lean_writer, plat::Charset::kCp437, plat::Wire::kLean, 24);
        Vterm pass_term(24);
        Vterm lean_term(24);
        // A separate model fed the program's own bytes says what the lean terminal should show.
        // TermOutput's inner model is not reachable from here.
        TermModel model(24);
        bool diverged = false;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            pass.Put(step.bytes.data(), step.bytes.size());
            lean.Put(step.bytes.data(), step.bytes.size());
            pass.Flush();
            lean.Flush();
            model.Feed(Bytes(step.bytes));
            EXPECT_EQ(model.Unknown(), !step.followed);
            // Cleared at each step so that the next Unknown() answers for its own bytes, not for
            // an earlier step.
            model.ClearUnknown();
            const std::string sent = drain(lean_pipe[0]);
            pass_term.Feed(drain(pass_pipe[0]));
            lean_term.Feed(sent);
            const bool first = &step == &steps[0];
            // A clear is expected in two situations: at the first output, when nothing is known of
            // the terminal, and after bytes that were not followed. In the other steps a clear
            // would mean a needless repaint.
            EXPECT_EQ(sent.find("\x1B[2J") != std::string::npos, first || !step.followed) << fake::Escaped(sent);
            // The cursor's own hide and show also begin this way, but CursorWanted is not called
            // in this test, so anything found here came from the program's bytes.
            EXPECT_EQ(sent.find("\x1B[?"), std::string::npos) << "a foreign sequence passed on: " << fake::Escaped(sent);
            EXPECT_EQ(lean_term.Differs(model, false), "") << fake::Escaped(sent);
            // Once set it stays set: the pass terminal received the foreign sequence itself and
            // may differ from the model for good. The lean terminal is still compared in each
            // step, because the repaint brings it back.
            diverged = diverged || !step.followed;
            if (!diverged) {
                EXPECT_EQ(pass_term.Differs(model, true), "") << "the model is what the program's bytes show";
            }
        }
    }
    for (int fd : {pass_pipe[0], pass_pipe[1], lean_pipe[0], lean_pipe[1]})
        close(fd);
}

}  // namespace
