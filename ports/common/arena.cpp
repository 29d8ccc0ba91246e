/* SPDX-License-Identifier: MIT */
#include "arena.h"

#include <stdint.h>

#include "korvel/mmalloc.h"

#ifndef KORVEL_ARENA_BYTES
#define KORVEL_ARENA_BYTES 32768
#endif

namespace {

// Each block starts with its header; size counts the header too, and the
// blocks lie end to end from the start of the arena to g_end.
struct Header {
    uint32_t size;
    uint32_t used;
};
constexpr size_t kAlign = sizeof(Header);

alignas(8) unsigned char g_arena[KORVEL_ARENA_BYTES];
size_t g_end = 0;
size_t g_in_use = 0;
size_t g_peak = 0;

Header* At(size_t offset) { return reinterpret_cast<Header*>(g_arena + offset); }

// Merges the free blocks that follow the one at offset into it.
void Merge(size_t offset)
{
    Header* h = At(offset);
    while (offset + h->size < g_end && At(offset + h->size)->used == 0)
        h->size += At(offset + h->size)->size;
    if (offset + h->size == g_end) {
        // A free block at the end goes back to the untouched part.
        g_end = offset;
    }
}

}  // namespace

extern "C" void* KorvelPortAlloc(size_t size)
{
    if (size == 0 || size > KORVEL_ARENA_BYTES)
        return nullptr;
    const size_t need = (size + sizeof(Header) + kAlign - 1) / kAlign * kAlign;
    size_t offset = 0;
    while (offset < g_end) {
        Header* h = At(offset);
        if (h->used == 0) {
            Merge(offset);
            if (offset >= g_end)
                break;
            if (h->size >= need) {
                if (h->size - need >= 2 * sizeof(Header)) {
                    Header* rest = At(offset + need);
                    rest->size = static_cast<uint32_t>(h->size - need);
                    rest->used = 0;
                    h->size = static_cast<uint32_t>(need);
                }
                break;
            }
        }
        offset += h->size;
    }
    if (offset >= g_end) {
        if (KORVEL_ARENA_BYTES - g_end < need)
            return nullptr;
        offset = g_end;
        At(offset)->size = static_cast<uint32_t>(need);
        g_end += need;
    }
    Header* h = At(offset);
    h->used = static_cast<uint32_t>(size);
    g_in_use += size;
    if (g_in_use > g_peak)
        g_peak = g_in_use;
    return h + 1;
}

extern "C" void KorvelPortFree(void* block)
{
    if (block == nullptr)
        return;
    Header* h = static_cast<Header*>(block) - 1;
    g_in_use -= h->used;
    h->used = 0;
    Merge(static_cast<size_t>(reinterpret_cast<unsigned char*>(h) - g_arena));
}

namespace arena {

size_t InUse() { return g_in_use; }
size_t Peak() { return g_peak; }
size_t Capacity() { return KORVEL_ARENA_BYTES; }

}  // namespace arena
