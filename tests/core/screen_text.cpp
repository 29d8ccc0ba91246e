/*
 * Turns a rectangle of screen cells into strings, one per row, for comparison in tests. Text reads
 * the low byte of each cell and Attrs the byte above it, both finding column c of row r at r *
 * kScreenCols + c. The caller keeps the corners on the screen; a right edge before the left gives
 * empty strings, and a bottom above the top gives no rows.
 */
#include "screen_text.h"

namespace coretest {

namespace {

// Null sends the caller on to its ASCII test. A glyph takes several bytes, so a row's length is
// not its column count.
const char* Glyph(uint8_t ch)
{
    switch (ch) {
    case 0xB0: return "░";
    case 0xB1: return "▒";
    case 0xB2: return "▓";
    case 0xDB: return "█";
    case 0xB3: return "│";
    case 0xC4: return "─";
    case 0xDA: return "┌";
    case 0xBF: return "┐";
    case 0xC0: return "└";
    case 0xD9: return "┘";
    case 0xBA: return "║";
    case 0xCD: return "═";
    case 0xC9: return "╔";
    case 0xBB: return "╗";
    case 0xC8: return "╚";
    case 0xBC: return "╝";
    default: return nullptr;
    }
}

}  // namespace

std::vector<std::string> Text(const Screen* screen, int left, int top, int right, int bottom)
{
    std::vector<std::string> rows;
    for (int r = top; r <= bottom; ++r) {
        std::string row;
        for (int c = left; c <= right; ++c) {
            uint8_t ch = static_cast<uint8_t>(screen[r * kScreenCols + c] & 0xFF);
            if (const char* g = Glyph(ch))
                row += g;
            else if (ch >= 32 && ch < 127)
                row += static_cast<char>(ch);
            else
                row += '~';
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Attrs(const Screen* screen, int left, int top, int right, int bottom,
                               Legend legend)
{
    std::vector<std::string> rows;
    for (int r = top; r <= bottom; ++r) {
        std::string row;
        for (int c = left; c <= right; ++c) {
            uint8_t attr = static_cast<uint8_t>(screen[r * kScreenCols + c] >> 8);
            char letter = '?';
            // The scan runs to the end, so the last entry wins if an attribute is listed twice.
            for (const auto& [a, l] : legend)
                if (a == attr)
                    letter = l;
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace coretest
