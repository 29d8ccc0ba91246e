/*
 * Wraps a libvterm screen so that tests can compare what a terminal shows with what a buffer cell
 * should look like. Feed passes the program's bytes to the emulator, and At reads one cell back as
 * a Look. Rendered builds the expected Look from a buffer cell, so the two can be compared
 * directly.
 */
#include "terminal.h"

#include <vterm.h>

#include <cstdio>

#include "cp437.h"

namespace e2e {

std::string Utf8(char32_t c)
{
    std::string s;
    cp437::AppendUtf8(s, c);
    return s;
}

std::string Describe(const Look& look)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "'%s' fg %d bg %d%s%s", Utf8(look.ch).c_str(), look.fg, look.bg,
                  look.bold ? " bold" : "", look.reverse ? " reverse" : "");
    return buf;
}

Look Rendered(Cell cell, bool colour)
{
    // The high byte is the attribute, the low byte the character. In colour, 0x1E41 gives a bold
    // 'A' with fg 6 and bg 1.
    uint8_t attr = static_cast<uint8_t>(cell >> 8);
    Look look;
    look.ch = cp437::ToUnicode(static_cast<uint8_t>(cell & 0xFF));
    look.bold = (attr & 0x08) != 0;
    look.reverse = (attr & 0x80) != 0;
    if (colour && !look.reverse) {
        look.fg = attr & 7;
        look.bg = (attr & 0x70) >> 4;
    }
    return look;
}

Terminal::Terminal() : Terminal(kTermRows, kTermCols) {}

Terminal::Terminal(int rows, int cols) : rows_(rows), cols_(cols), vt_(vterm_new(rows, cols))
{
    // Feed relies on this mode, since it turns code page 437 into UTF-8 before writing.
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
}

Terminal::~Terminal() { vterm_free(vt_); }

void Terminal::Feed(std::string_view bytes)
{
    std::string utf8 = cp437::ToUtf8(bytes);
    vterm_input_write(vt_, utf8.data(), utf8.size());
}

namespace {
int ColourOf(const VTermColor& c, bool is_default)
{
    if (is_default)
        return -1;
    if (VTERM_COLOR_IS_INDEXED(&c))
        return c.indexed.idx;
    return 100;  // an RGB colour: never sent by the program
}
}  // namespace

Look Terminal::At(int row, int col) const
{
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    Look look;
    // An erased cell holds no character and is read as a space, so that it equals a written blank.
    look.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    look.fg = ColourOf(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
    look.bg = ColourOf(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
    look.bold = cell.attrs.bold != 0;
    look.reverse = cell.attrs.reverse != 0;
    return look;
}

std::string Terminal::Text(int row, int col, int len) const
{
    std::string s;
    // Stops at the right edge, so the default length also works in a narrower window.
    for (int c = col; c < col + len && c < cols_; ++c)
        s += Utf8(At(row, c).ch);
    return s;
}

void Terminal::Resize(int rows, int cols)
{
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
}

int Terminal::CursorRow() const
{
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row;
}

int Terminal::CursorCol() const
{
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col;
}

}  // namespace e2e
