/* SPDX-License-Identifier: MIT */
// The heap of a port without a C library: a fixed arena, first fit, adjacent
// free blocks merged. KorvelPortAlloc and KorvelPortFree (mmalloc.h) are the
// library's default heap; the figures are for the footprint report.
#pragma once

#include <stddef.h>

namespace arena {

// Bytes handed out and not yet given back, and the most there ever were.
size_t InUse();
size_t Peak();
// The arena's size in bytes.
size_t Capacity();

}  // namespace arena
