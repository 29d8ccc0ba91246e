/* SPDX-License-Identifier: MIT */
// Escape sequences written into a caller's buffer, for the rendering and for
// putting the cursor and pen back after the idle hook.
#pragma once

#include "decimal.h"

namespace append {

inline char* Str(char* p, const char* s)
{
    while (*s != '\0')
        *p++ = *s++;
    return p;
}

// The longest decimal int, minus sign included.
constexpr int kNumMax = charset::kDecimalMax;

inline char* Num(char* p, int n) { return charset::Decimal(p, n); }

// ESC [ row ; col H
inline char* Position(char* p, int row, int col)
{
    p = Str(p, "\x1B[");
    p = Num(p, row);
    *p++ = ';';
    p = Num(p, col);
    *p++ = 'H';
    return p;
}

}  // namespace append
