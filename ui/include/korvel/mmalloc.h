/* Tracked allocation: every heap block of the library is recorded in a fixed
 * table of 16 slots so that whatever is left can be released at exit.
 * Usable from C and C++. */
#ifndef KORVEL_MMALLOC_H
#define KORVEL_MMALLOC_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { kMallocSlots = 16 };

extern void* malloctable[kMallocSlots];
extern int16_t menusrunning;

void mMallocInit(void);
void* mmalloc(uint16_t size);
void mfree(void* block);
void mFreeAll(void);

/* The heap behind the table; tests swap it to refuse or observe requests. */
typedef struct HeapHooks {
    void* (*alloc)(size_t size);
    void (*release)(void* block);
} HeapHooks;
HeapHooks mSetHeapHooks(HeapHooks hooks);

#ifdef __cplusplus
}
#endif

#endif
