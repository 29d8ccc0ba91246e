// A decimal number into a text buffer, NUL-terminated: a port's closing and
// heap lines, with no C library to format them.
#pragma once

#include <charconv>

namespace bare {

// p must hold at least 12 bytes.
inline void AppendNumber(char* p, int v) { *std::to_chars(p, p + 11, v).ptr = '\0'; }

}  // namespace bare
