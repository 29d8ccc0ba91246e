/* SPDX-License-Identifier: MIT */
#include "korvel/mmalloc.h"

#include <array>
#if __STDC_HOSTED__
#include <cstdlib>
#endif

#include "append.h"
#include "korvel/rxtx.h"

// The table's size when the program does not choose one: at least the 16
// slots of malloctable; a build may give more.
#ifndef KORVEL_MALLOC_SLOTS
#define KORVEL_MALLOC_SLOTS 16
#endif

void* malloctable[kMallocSlots];
int16_t menusrunning = 0;

namespace {

#if __STDC_HOSTED__
HeapHooks g_heap{std::malloc, std::free};
#else
HeapHooks g_heap{KorvelPortAlloc, KorvelPortFree};
#endif

constexpr int kBuiltInSlots = KORVEL_MALLOC_SLOTS > kMallocSlots ? KORVEL_MALLOC_SLOTS : kMallocSlots;

// mFreeAll leaves the released pointers in their slots; these marks tell such
// stale records from live blocks so that nothing is released twice.
std::array<bool, kMallocSlots> g_stale{};

// Slots past the first 16: the build's own, or an array from the heap for a
// table larger than the build's.
struct ExtraSlot {
    void* block;
    bool stale;
};
std::array<ExtraSlot, kBuiltInSlots - kMallocSlots + 1> g_builtin_extra{};
ExtraSlot* g_extra = g_builtin_extra.data();
bool g_extra_on_heap = false;
int g_slots = kBuiltInSlots;

void*& Block(int i) { return i < kMallocSlots ? malloctable[i] : g_extra[i - kMallocSlots].block; }
bool& Stale(int i) { return i < kMallocSlots ? g_stale[static_cast<size_t>(i)] : g_extra[i - kMallocSlots].stale; }

int FindSlot(const void* block, bool stale)
{
    for (int i = 0; i < g_slots; ++i)
        if (Block(i) == block && Stale(i) == stale)
            return i;
    return -1;
}

void ClearSlots()
{
    for (int i = 0; i < g_slots; ++i) {
        Block(i) = nullptr;
        Stale(i) = false;
    }
}

// "All 16 slots ..." after the message every caller knows, so that the
// limit and the way past it are named where the failure is seen.
void TableFull()
{
    char text[160];
    char* p = append::Str(text, "\r\nMalloc Table Full!\a All ");
    p = append::Num(p, g_slots);
    p = append::Str(p, " slots are taken; mMallocSlots(n) before the first allocation allows more.");
    *p = '\0';
    os_printf(text);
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

int16_t mMallocSlots(uint16_t slots)
{
    if (slots == 0)
        return -1;
    for (int i = 0; i < g_slots; ++i)
        if (Block(i) != nullptr && !Stale(i))
            return -1;
    ExtraSlot* extra = g_builtin_extra.data();
    if (slots > kBuiltInSlots) {
        extra = static_cast<ExtraSlot*>(g_heap.alloc(sizeof(ExtraSlot) * static_cast<size_t>(slots - kMallocSlots)));
        if (extra == nullptr)
            return -1;
    }
    if (g_extra_on_heap)
        g_heap.release(g_extra);
    g_extra = extra;
    g_extra_on_heap = slots > kBuiltInSlots;
    // The first 16 are malloctable's, whatever the size.
    g_slots = slots > int{kMallocSlots} ? int{slots} : int{kMallocSlots};
    ClearSlots();
    g_slots = slots;
    return 0;
}

uint16_t mMallocSlotCount(void) { return static_cast<uint16_t>(g_slots); }

void mMallocInit(void)
{
    menusrunning = 1;
    ClearSlots();
}

void* mmalloc(uint16_t size)
{
    void* block = g_heap.alloc(size);
    if (block == nullptr)
        return nullptr;
    for (int i = 0; i < g_slots; ++i) {
        if (Block(i) == nullptr) {
            Block(i) = block;
            Stale(i) = false;
            return block;
        }
    }
    TableFull();
    g_heap.release(block);
    return nullptr;
}

void mfree(void* block)
{
    if (block == nullptr)
        return;
    int slot = FindSlot(block, false);
    if (slot >= 0) {
        g_heap.release(block);
        Block(slot) = nullptr;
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
    for (int i = 0; i < g_slots; ++i) {
        if (Block(i) != nullptr && !Stale(i)) {
            g_heap.release(Block(i));
            Stale(i) = true;
        }
    }
    menusrunning = 0;
}
