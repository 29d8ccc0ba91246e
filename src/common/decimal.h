/* SPDX-License-Identifier: MIT */
// A decimal integer written at p, as printf's %d writes it; returns the end.
// Smaller than std::to_chars, whose other bases come along with it.
#pragma once

namespace charset {

// The longest decimal int, minus sign included.
constexpr int kDecimalMax = 11;

constexpr char* Decimal(char* p, int n)
{
    unsigned u = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    if (n < 0)
        *p++ = '-';
    char digits[10] = {};
    int k = 0;
    do {
        digits[k++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (k > 0)
        *p++ = digits[--k];
    return p;
}

}  // namespace charset
