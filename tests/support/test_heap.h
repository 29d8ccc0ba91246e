// The heap behind the allocation table while a test runs, and the table's
// count of live blocks.
#pragma once

#include <cstddef>
#include <vector>

namespace support {

// Hands out malloc'd blocks, refuses requests on demand and records every
// request and release; a release of a block it does not hold live is
// recorded, not done.
struct TestHeap {
    static void Install();
    static void Uninstall();  // gives back whatever is still live

    // The n-th request from now (1 = the next one) gets null.
    static void RefuseRequest(int n);
    // Every request after the next `granted` ones gets null.
    static void RefuseAfter(int granted);
    static void RefuseAll() { RefuseAfter(0); }
    // A block the program takes from the heap itself, past the table.
    static void* Malloc(size_t size);

    static size_t Live();
    static bool IsLive(const void* block);

    static inline int refuse_countdown = 0;
    static inline int grants_left = -1;  // no limit while negative
    static inline std::vector<size_t> requests;  // sizes asked for, refused ones included
    static inline std::vector<void*> released;   // in order
    static inline std::vector<void*> stray;      // releases of blocks not live
    static inline std::vector<void*> live;
};

// Slots of the allocation table in use.
int LiveBlocks();

// What a full table of 16 slots shows (mmalloc through os_printf).
inline constexpr const char* kTableFull16 =
    "\r\nMalloc Table Full!\a All 16 slots are taken; mMallocSlots(n) before the first allocation allows more.";

}  // namespace support
