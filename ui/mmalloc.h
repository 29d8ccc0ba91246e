// Tracked allocation: every heap block of the library is recorded in a fixed
// table of 16 slots so that whatever is left can be released at exit.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kMallocSlots = 16;

extern void* malloctable[kMallocSlots];
extern int16_t menusrunning;

void mMallocInit(void);
void* mmalloc(uint16_t size);
void mfree(void* block);
void mFreeAll(void);

// The heap behind the table; tests swap it to refuse or observe requests.
struct HeapHooks {
    void* (*alloc)(size_t size);
    void (*release)(void* block);
};
HeapHooks mSetHeapHooks(HeapHooks hooks);
