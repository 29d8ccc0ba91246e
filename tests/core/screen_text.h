// A rectangle of a Screen as rows of text, so that tests read like the
// screens they check.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "types.h"

namespace coretest {

// Characters of the rectangle (inclusive), one string per row, in UTF-8:
// code page 437 box and shade characters as their Unicode look-alikes,
// printable ASCII as itself, anything else as '~'.
std::vector<std::string> Text(const Screen* screen, int left, int top, int right, int bottom);

// Attributes of the rectangle, one string per row: each Cell's attribute as
// the letter the legend gives it, '?' for attributes not in the legend.
using Legend = std::initializer_list<std::pair<uint8_t, char>>;
std::vector<std::string> Attrs(const Screen* screen, int left, int top, int right, int bottom,
                               Legend legend);

}  // namespace coretest
