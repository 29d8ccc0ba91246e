// The bare ports' heap, built for the host with a small arena: blocks never
// overlap or leave the arena, keep their contents, come back whole when
// freed in any order, and a full arena says no.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "arena.h"

extern "C" void* KorvelPortAlloc(size_t size);
extern "C" void KorvelPortFree(void* block);

namespace {

struct Live {
    unsigned char* p;
    size_t size;
    unsigned char fill;
};

void ExpectIntact(const std::vector<Live>& live)
{
    for (const Live& b : live)
        for (size_t i = 0; i < b.size; ++i)
            ASSERT_EQ(b.p[i], b.fill) << "a block of " << b.size << " bytes was written over";
}

TEST(Arena, RandomUseKeepsBlocksApartIntactAndGivesEverythingBack)
{
    std::mt19937 rng(7);
    std::vector<Live> live;
    size_t in_use = 0;
    for (int step = 0; step < 20000; ++step) {
        if (live.size() < 16 && (live.empty() || rng() % 2 == 0)) {
            const size_t size = 1 + rng() % 600;
            auto* p = static_cast<unsigned char*>(KorvelPortAlloc(size));
            if (p == nullptr)
                continue;  // the arena is full for now
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
            for (const Live& b : live)
                ASSERT_TRUE(p + size <= b.p || b.p + b.size <= p) << "blocks overlap";
            const auto fill = static_cast<unsigned char>(step);
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
            in_use += size;
        } else {
            const size_t i = rng() % live.size();
            KorvelPortFree(live[i].p);
            in_use -= live[i].size;
            live.erase(live.begin() + static_cast<long>(i));
        }
        ASSERT_EQ(arena::InUse(), in_use);
        if (step % 100 == 0)
            ExpectIntact(live);
    }
    ExpectIntact(live);
    for (const Live& b : live)
        KorvelPortFree(b.p);
    EXPECT_EQ(arena::InUse(), 0u);
    EXPECT_GE(arena::Peak(), 600u);
    // Nothing is lost to fragments: the whole arena is one block again.
    void* all = KorvelPortAlloc(arena::Capacity() - 8);
    EXPECT_NE(all, nullptr);
    KorvelPortFree(all);
}

TEST(Arena, FreedNeighboursMergeAndAFullArenaRefuses)
{
    void* a = KorvelPortAlloc(1000);
    void* b = KorvelPortAlloc(1000);
    void* c = KorvelPortAlloc(1000);
    ASSERT_NE(c, nullptr);
    KorvelPortFree(a);
    KorvelPortFree(b);
    // Only the two freed neighbours together hold this, before c.
    void* ab = KorvelPortAlloc(2000);
    EXPECT_EQ(ab, a);
    EXPECT_EQ(KorvelPortAlloc(arena::Capacity()), nullptr);
    EXPECT_EQ(KorvelPortAlloc(0), nullptr);
    // Three blocks of 1000 bytes and a header each, in 8-byte units: 3 x 1008.
    void* rest = KorvelPortAlloc(arena::Capacity() - 3 * 1008 - 8);
    EXPECT_NE(rest, nullptr);
    EXPECT_EQ(KorvelPortAlloc(1), nullptr);
    KorvelPortFree(rest);
    KorvelPortFree(ab);
    KorvelPortFree(c);
    KorvelPortFree(nullptr);
    EXPECT_EQ(arena::InUse(), 0u);
}

}  // namespace
