// A rectangle of a Screen as rows of text, so that tests read like the
// screens they check.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "korvel/types.h"

struct Rect {
    int left, top, right, bottom;
};

// Characters of the rectangle (inclusive), one string per row, in UTF-8:
// code page 437 characters as the terminal shows them, control bytes as '~'.
std::vector<std::string> Text(const Cell* cells, Rect r);
inline std::vector<std::string> Text(const Cell* cells, int left, int top, int right, int bottom)
{
    return Text(cells, Rect{left, top, right, bottom});
}

// Attributes of the rectangle, one string per row: each Cell's attribute as
// the letter the legend gives it, '?' for attributes not in the legend.
using Legend = std::map<uint8_t, char>;
std::vector<std::string> Attrs(const Cell* cells, Rect r, const Legend& legend);
inline std::vector<std::string> Attrs(const Cell* cells, int left, int top, int right, int bottom,
                                      const Legend& legend)
{
    return Attrs(cells, Rect{left, top, right, bottom}, legend);
}
