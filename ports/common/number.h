/* SPDX-License-Identifier: MIT */
// A decimal number into a text buffer, NUL-terminated: a port's closing and
// heap lines, with no C library to format them.
#pragma once

#include "decimal.h"

namespace bare {

// p must hold at least 12 bytes.
inline void AppendNumber(char* p, int v) { *charset::Decimal(p, v) = '\0'; }

}  // namespace bare
