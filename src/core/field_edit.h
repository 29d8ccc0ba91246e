/* SPDX-License-Identifier: MIT */
// The one-line field editor of the input box and the form, and what both
// need around it: their key reader and sending only the cells a key changed.
#pragma once

#include <cstdint>

#include "dialog_send.h"
#include "korvel/userint.h"

namespace field {

enum class Mode : uint8_t { kPlain, kHidden, kDigits };

// A text being edited in a buffer of its own: at most `room` characters and
// a NUL. `first` is the first character the field shows.
struct Field {
    char* text = nullptr;
    uint16_t room = 0;
    uint16_t len = 0;
    uint16_t cursor = 0;
    uint16_t first = 0;
    int16_t width = 1;
    Mode mode = Mode::kPlain;
};

// Copies the initial text (up to its NUL, at most room characters) into
// work, which holds room + 1 bytes, and puts the cursor after it.
void Start(Field& f, char* work, uint16_t room, const char* initial, int16_t width, Mode mode);

// Applies an editing key (cursor moves, rubbing out, a character typed);
// false for any other key, which is left to the dialog.
bool Key(Field& f, KeyCode key);

// Writes the field's width cells into win at (col, row), relative to the
// window, in attr: where the cursor has it scrolled, or from the start of the
// text for a field without the focus.
void Paint(const Field& f, Window* win, int16_t col, int16_t row, uint8_t attr, bool focused = true);

// The window column of the cell the cursor is on, for a field at col.
inline int16_t CursorColumn(const Field& f, int16_t col) { return static_cast<int16_t>(col + f.cursor - f.first); }

// Puts the terminal's cursor on the cell (col, row) of win.
void Park(const Window* win, int16_t col, int16_t row);

// Keys as the dialogs read them: through RxByte, with the '~' that ends a
// line's ESC [ n ~ in bytes mode taken out after the key it belongs to.
class Reader {
public:
    KeyCode Next();

private:
    bool after_tilde_key_ = false;
};

bool IsCancel(KeyCode key);
bool IsEnter(KeyCode key);

// Paints row `row` of win with paint(win, row), then sends the cells of the
// row that changed.
template <class Paint>
void RepaintRow(Window* win, int16_t row, Paint&& paint)
{
    dialog::RowCells before;
    dialog::Keep(win, row, 0, static_cast<int16_t>(win->right - win->left), &before);
    paint(win, row);
    dialog::SendChanged(win, before);
}

// A decimal number as text: at least kNumberRoom + 1 bytes.
constexpr uint16_t kNumberRoom = 11;
char* FormatNumber(char* out, int32_t n);
// Reads a whole text as a number: an optional '-' and 1 to 10 digits that fit
// in 32 bits.
bool ParseNumber(const char* text, int32_t* out);

}  // namespace field
