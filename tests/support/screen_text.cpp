/*
 * Turns a rectangle of screen cells into one string per row, the character from a cell's low byte
 * and the attribute from its high byte.
 */
#include "screen_text.h"

#include "cp437.h"

std::vector<std::string> Text(const Cell* cells, Rect r)
{
    std::vector<std::string> rows;
    // Both edges count: {10, 4, 17, 8} gives 5 rows of 8 cells.
    for (int y = r.top; y <= r.bottom; ++y) {
        std::string row;
        for (int x = r.left; x <= r.right; ++x) {
            auto ch = static_cast<uint8_t>(cells[y * kScreenCols + x] & 0xFF);
            if (ch < 32 || ch == 127)
                row += '~';
            else
                cp437::AppendUtf8(row, cp437::ToUnicode(ch));
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Attrs(const Cell* cells, Rect r, const Legend& legend)
{
    std::vector<std::string> rows;
    for (int y = r.top; y <= r.bottom; ++y) {
        std::string row;
        for (int x = r.left; x <= r.right; ++x) {
            auto a = static_cast<uint8_t>(cells[y * kScreenCols + x] >> 8);
            auto it = legend.find(a);
            row += it != legend.end() ? it->second : '?';
        }
        rows.push_back(row);
    }
    return rows;
}
