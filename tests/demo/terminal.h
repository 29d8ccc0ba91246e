// A real terminal emulator (libvterm) of 24 rows by 80 columns, fed with what
// the program sends, and the way the library's encoding tells a terminal to
// show a buffer cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "korvel/types.h"

struct VTerm;
struct VTermScreen;

namespace e2e {

constexpr int kTermRows = 24;
constexpr int kTermCols = 80;

// What one terminal cell shows. Colours are ANSI numbers 0 to 7, or -1 for
// the terminal's default colour.
struct Look {
    char32_t ch = U' ';
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool reverse = false;
    bool operator==(const Look&) const = default;
};

std::string Describe(const Look& look);

// A buffer cell as the encoding renders it: in colour mode its colours, or
// reverse video without colours when bit 7 is set; in black-and-white mode no
// colours, reverse for bit 7. Bold is bit 3 in both.
Look Rendered(Cell cell, bool colour);

class Terminal {
public:
    Terminal();
    // A window of another size.
    Terminal(int rows, int cols);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Bytes as the program sends them, characters in code page 437.
    void Feed(std::string_view bytes);
    Look At(int row, int col) const;
    // The characters of a stretch of a row, as UTF-8.
    std::string Text(int row, int col = 0, int len = kTermCols) const;
    int CursorRow() const;
    int CursorCol() const;
    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    // The window resized, as a terminal emulator's user resizes it.
    void Resize(int rows, int cols);

private:
    int rows_ = kTermRows;
    int cols_ = kTermCols;
    VTerm* vt_;
    VTermScreen* screen_;
};

std::string Utf8(char32_t c);

}  // namespace e2e
