/* SPDX-License-Identifier: MIT */
/* Tracked allocation: every heap block of the library is recorded in a
 * table of slots, 16 unless the program or its build asks for more, so that
 * whatever is left can be released at exit. Usable from C and C++. */
#ifndef KORVEL_MMALLOC_H
#define KORVEL_MMALLOC_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { kMallocSlots = 16 };

/* The live blocks of the first 16 slots, searched from slot 0; null slots
 * are free. Slots past them, in a larger table, are the library's own. */
extern void* malloctable[kMallocSlots];
/* 1 after mMallocInit, 0 before it and after mFreeAll. */
extern int16_t menusrunning;

/* Sets the number of slots, the most blocks live at once: a desktop with a
 * status line, menus, sub-menus and boxes open together needs two blocks a
 * window. 16 by default, or what the library was built with
 * (-DKORVEL_MALLOC_SLOTS=n); a table larger than that takes its slots past
 * the 16th from the heap. Call it while no block is recorded: before the
 * first allocation, or after mFreeAll. Returns 0, or -1 (nothing changed)
 * when blocks are recorded, slots is 0 or the heap refuses. */
int16_t mMallocSlots(uint16_t slots);
/* The number of slots in use. */
uint16_t mMallocSlotCount(void);

/* Empties the table (blocks recorded before are forgotten, not released)
 * and sets menusrunning to 1. Call it once before the first Screen or
 * window is made. Sends nothing. */
void mMallocInit(void);

/* Returns a new uninitialised block of size bytes from malloc, recorded in
 * the first free slot; the caller owns it until mfree or mFreeAll. Returns
 * null when the heap refuses (silently) or when every slot is taken: then
 * the block is given back, "\r\nMalloc Table Full!\a" is shown through
 * os_printf, followed by the number of slots and how to have more, and a
 * local key is awaited. */
void* mmalloc(uint16_t size);

/* Releases block (from mmalloc) and clears its slot. A block not in the
 * table is released all the same, after "\r\nEntry not in Malloc Table!"
 * through os_printf (which waits for a local key). */
void mfree(void* block);

/* Releases every block still recorded, for the end of the program; after it
 * call mMallocInit before using the table again. Does nothing before
 * mMallocInit or a second time. Sends nothing. */
void mFreeAll(void);

/* The heap behind the table (malloc and free by default, the port's
 * KorvelPortAlloc and KorvelPortFree in a freestanding build); returns the hooks
 * in use before. Tests swap it to refuse or observe requests. */
typedef struct HeapHooks {
    void* (*alloc)(size_t size);
    void (*release)(void* block);
} HeapHooks;
HeapHooks mSetHeapHooks(HeapHooks hooks);

#if !__STDC_HOSTED__
/* Without a C library the port provides the default heap. */
void* KorvelPortAlloc(size_t size);
void KorvelPortFree(void* block);
#endif

#ifdef __cplusplus
}
#endif

#endif
