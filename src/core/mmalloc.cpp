/*
 * Wraps a replaceable pair of heap functions and records each block handed out in a fixed table,
 * so that mFreeAll can release what is still live in one call. A slot is empty (null), live, or
 * stale once mFreeAll has released its block. mMallocInit comes first: it empties the table and
 * sets menusrunning, without which mFreeAll does nothing.
 */
#include "korvel/mmalloc.h"

#include <array>
#if __STDC_HOSTED__
#include <cstdlib>
#endif

#include "korvel/rxtx.h"

void* malloctable[kMallocSlots];
int16_t menusrunning = 0;

namespace {

#if __STDC_HOSTED__
HeapHooks g_heap{std::malloc, std::free};
#else
HeapHooks g_heap{KorvelPortAlloc, KorvelPortFree};
#endif

// mFreeAll leaves the released pointers in their slots; these marks tell such
// stale records from live blocks so that nothing is released twice.
std::array<bool, kMallocSlots> g_stale{};

int FindSlot(const void* block, bool stale)
{
    for (int i = 0; i < kMallocSlots; ++i)
        if (malloctable[i] == block && g_stale[static_cast<size_t>(i)] == stale)
            return i;
    return -1;
}

}  // namespace

// Blocks are released through the hooks in force at that moment, so swap them only while no block
// from the old pair is live.
HeapHooks mSetHeapHooks(HeapHooks hooks)
{
    HeapHooks old = g_heap;
    g_heap = hooks;
    return old;
}

void mMallocInit(void)
{
    menusrunning = 1;
    for (int i = 0; i < kMallocSlots; ++i) {
        malloctable[i] = nullptr;
        g_stale[static_cast<size_t>(i)] = false;
    }
}

void* mmalloc(uint16_t size)
{
    void* block = g_heap.alloc(size);
    if (block == nullptr)
        return nullptr;
    for (int i = 0; i < kMallocSlots; ++i) {
        // A stale slot is not null, so it stays taken until mMallocInit.
        if (malloctable[i] == nullptr) {
            malloctable[i] = block;
            g_stale[static_cast<size_t>(i)] = false;
            return block;
        }
    }
    os_printf("\r\nMalloc Table Full!\a");
    g_heap.release(block);
    return nullptr;
}

void mfree(void* block)
{
    if (block == nullptr)
        return;
    // The live record is looked up first: after mFreeAll the heap may hand out an address again
    // that a stale slot still holds.
    int slot = FindSlot(block, false);
    if (slot >= 0) {
        g_heap.release(block);
        malloctable[slot] = nullptr;
        return;
    }
    if (FindSlot(block, true) >= 0)
        return;  // already released by mFreeAll
    g_heap.release(block);
    os_printf("\r\nEntry not in Malloc Table!");
}

void mFreeAll(void)
{
    if (menusrunning == 0)
        return;
    for (int i = 0; i < kMallocSlots; ++i) {
        if (malloctable[i] != nullptr && !g_stale[static_cast<size_t>(i)]) {
            g_heap.release(malloctable[i]);
            g_stale[static_cast<size_t>(i)] = true;
        }
    }
    menusrunning = 0;
}
