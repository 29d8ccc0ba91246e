// Allocation table: recording, the full table, unrecorded blocks, releasing
// everything at exit, and never releasing a block twice.
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "core_test.h"

namespace coretest {
namespace {

// Checks the allocation table by comparing what mmalloc, mfree, mFreeAll and mMallocInit leave
// behind in several places at once: the slots of malloctable, the heap's log of requests and
// releases, the printed lines and the number of key reads. Slots alone are not enough, because
// mFreeAll leaves released pointers in them, so the tests also watch which blocks the heap still
// counts as live. Most tests use TestHeap; the last two install other heap hooks, first the real
// heap and then one that hands out a single address again and again.
class MallocTest : public CoreTest {
protected:
    // Fills slots 0 to 15; each block is a distinct size so that the heap's
    // request log can be matched to the slots.
    std::array<void*, kMallocSlots> Fill()
    {
        std::array<void*, kMallocSlots> blocks{};
        for (int i = 0; i < kMallocSlots; ++i) {
            blocks[static_cast<size_t>(i)] = mmalloc(static_cast<uint16_t>(10 + i));
            // A fatal ASSERT needs a function returning void, so a failure here is recorded and
            // the loop goes on.
            EXPECT_NE(blocks[static_cast<size_t>(i)], nullptr);
        }
        return blocks;
    }
};

TEST_F(MallocTest, BlocksAreRecordedInTheFirstEmptySlot)
{
    void* a = mmalloc(100);
    void* b = mmalloc(200);
    // A request for zero bytes reaches the heap unchanged and still takes a slot.
    void* c = mmalloc(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(TestHeap::requests, (std::vector<size_t>{100, 200, 0}));
    EXPECT_EQ(malloctable[0], a);
    EXPECT_EQ(malloctable[1], b);
    EXPECT_EQ(malloctable[2], c);
    EXPECT_EQ(menusrunning, 1);

    mfree(a);
    EXPECT_EQ(malloctable[0], nullptr);
    EXPECT_FALSE(TestHeap::IsLive(a));
    // Slots 0 and 3 are both empty here; the lowest one wins.
    void* d = mmalloc(8);
    EXPECT_EQ(malloctable[0], d);
    EXPECT_TRUE(plat.lines.empty());
}

TEST_F(MallocTest, FreedSlotInAFullTableIsTakenByTheNextBlock)
{
    auto blocks = Fill();
    mfree(blocks[3]);
    void* fresh = mmalloc(64);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(malloctable[3], fresh);
    EXPECT_EQ(LiveBlocks(), 16);
    EXPECT_TRUE(plat.lines.empty());
}

TEST_F(MallocTest, SeventeenthBlockIsRefusedWithAMessageAndTheHeapAsBefore)
{
    auto blocks = Fill();
    const auto table = Table();
    plat.Key(' ');

    EXPECT_EQ(mmalloc(32), nullptr);

    EXPECT_EQ(plat.lines, (std::vector<std::string>{support::kTableFull16}));
    EXPECT_EQ(plat.getch_calls, 1);
    EXPECT_EQ(Table(), table);
    EXPECT_EQ(TestHeap::Live(), 16u) << "the 17th block went back to the heap";
    ASSERT_EQ(TestHeap::released.size(), 1u);
    EXPECT_EQ(TestHeap::requests.back(), 32u);
    for (void* b : blocks)
        EXPECT_TRUE(TestHeap::IsLive(b));
}

TEST_F(MallocTest, ExhaustedHeapGivesNullWithoutAMessage)
{
    TestHeap::RefuseAll();
    EXPECT_EQ(mmalloc(16), nullptr);
    EXPECT_TRUE(plat.lines.empty());
    EXPECT_EQ(plat.getch_calls, 0);
    EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(MallocTest, UnrecordedBlockIsReleasedWithAMessage)
{
    mmalloc(10);
    const auto table = Table();
    // Taken from the heap directly, so no slot knows this block.
    void* own = TestHeap::Malloc(40);
    plat.Key(' ');

    mfree(own);

    EXPECT_EQ(plat.lines, (std::vector<std::string>{"\r\nEntry not in Malloc Table!"}));
    EXPECT_EQ(plat.getch_calls, 1);
    EXPECT_FALSE(TestHeap::IsLive(own));
    EXPECT_EQ(Table(), table);
}

TEST_F(MallocTest, FreeAllReleasesEveryRecordedBlockOnceInSlotOrder)
{
    void* a = mmalloc(1);
    void* b = mmalloc(2);
    void* c = mmalloc(3);
    void* d = mmalloc(4);
    mfree(b);  // its owner gave it back already
    void* e = mmalloc(5);  // takes slot 1
    mfree(c);  // slot 2 stays empty
    // Drops the releases of b and c from the log, leaving only what mFreeAll does.
    TestHeap::released.clear();

    mFreeAll();

    // Slot order, not age: e was allocated last but sits in slot 1, ahead of d in slot 3.
    EXPECT_EQ(TestHeap::released, (std::vector<void*>{a, e, d}));
    EXPECT_EQ(TestHeap::Live(), 0u);
    EXPECT_EQ(menusrunning, 0);
    // The slots keep the released pointers.
    EXPECT_EQ(malloctable[0], a);
    EXPECT_EQ(malloctable[1], e);
    EXPECT_EQ(malloctable[2], nullptr);
    EXPECT_EQ(malloctable[3], d);

    // The slots still hold a, e and d, but menusrunning is 0, which makes this call do nothing.
    mFreeAll();
    EXPECT_EQ(TestHeap::released.size(), 3u) << "a second mFreeAll releases nothing";
    EXPECT_TRUE(plat.lines.empty());
}

TEST_F(MallocTest, FreeAllBeforeInitDoesNothing)
{
    void* a = mmalloc(8);
    menusrunning = 0;
    mFreeAll();
    EXPECT_TRUE(TestHeap::IsLive(a));
    EXPECT_EQ(malloctable[0], a);
}

TEST_F(MallocTest, InitForgetsRecordedBlocksWithoutReleasingThem)
{
    void* a = mmalloc(8);
    mMallocInit();
    EXPECT_EQ(LiveBlocks(), 0);
    EXPECT_EQ(menusrunning, 1);
    EXPECT_TRUE(TestHeap::IsLive(a));
    mFreeAll();
    EXPECT_TRUE(TestHeap::IsLive(a)) << "a forgotten block is not the table's to release";
}

TEST_F(MallocTest, FreeOfNullReleasesNothingAndSaysNothing)
{
    mmalloc(8);
    const auto table = Table();
    // Empty slots hold null as well, so null must count neither as a recorded block nor as an
    // unrecorded one.
    mfree(nullptr);
    EXPECT_TRUE(TestHeap::released.empty());
    EXPECT_TRUE(plat.lines.empty());
    EXPECT_EQ(Table(), table);
}

TEST_F(MallocTest, FreeOfABlockThatFreeAllReleasedReleasesNothing)
{
    void* a = mmalloc(8);
    void* b = mmalloc(8);
    mFreeAll();
    TestHeap::released.clear();

    // Both pointers are still in their slots; mfree has to recognise them as released, whatever
    // the order or repetition.
    mfree(b);
    mfree(a);
    mfree(b);

    EXPECT_TRUE(TestHeap::released.empty());
    EXPECT_TRUE(plat.lines.empty());
    EXPECT_EQ(plat.getch_calls, 0);
}

// The same order of calls on the real heap, so that the sanitizers see any
// second release.
TEST_F(MallocTest, FreeAfterFreeAllOnTheRealHeapIsClean)
{
    mSetHeapHooks({std::malloc, std::free});
    std::array<void*, 5> blocks{};
    for (auto& b : blocks)
        b = mmalloc(100);
    mfree(blocks[2]);
    mFreeAll();
    // The slot of blocks[2] was emptied by the earlier mfree, so its pointer would now count as
    // unrecorded and be freed a second time; null stands in for it.
    for (void* b : blocks)
        mfree(b == blocks[2] ? nullptr : b);
    mFreeAll();
    EXPECT_TRUE(plat.lines.empty());
}

// After mFreeAll the heap may hand out an address that a stale slot still
// holds. The new block is live and is released; the stale record is not.
void* g_recycled;
std::vector<void*> g_recycle_releases;

TEST_F(MallocTest, NewBlockAtAStaleAddressIsReleasedOnce)
{
    g_recycled = std::malloc(16);
    g_recycle_releases.clear();
    // The release hook only logs, so the address stays valid and can be handed out again.
    mSetHeapHooks({[](size_t) { return g_recycled; }, [](void* p) { g_recycle_releases.push_back(p); }});

    void* old_block = mmalloc(16);
    mFreeAll();
    void* new_block = mmalloc(16);
    ASSERT_EQ(new_block, old_block);
    EXPECT_EQ(malloctable[0], old_block) << "stale record";
    EXPECT_EQ(malloctable[1], new_block);

    // Slots 0 and 1 hold the same address. Stopping at the stale slot 0 would leave the live block
    // unreleased.
    mfree(new_block);
    EXPECT_EQ(g_recycle_releases, (std::vector<void*>{old_block, new_block}));
    EXPECT_EQ(malloctable[1], nullptr);

    // Only the stale record in slot 0 matches now, so the log stays at two releases.
    mfree(new_block);
    EXPECT_EQ(g_recycle_releases.size(), 2u);
    EXPECT_TRUE(plat.lines.empty());
    std::free(g_recycled);
}

// A table of the program's size: more blocks live at once, the limit named
// when it is reached, all of them released once at the end, and the size
// changed only while no block is recorded.
class SlotsTest : public MallocTest {
protected:
    void TearDown() override
    {
        mFreeAll();
        EXPECT_EQ(mMallocSlots(kMallocSlots), 0);
        MallocTest::TearDown();
    }
};

TEST_F(SlotsTest, ALargerTableHoldsMoreBlocksAndNamesItsLimit)
{
    ASSERT_EQ(mMallocSlots(40), 0);
    mMallocInit();
    EXPECT_EQ(mMallocSlotCount(), 40);
    std::vector<void*> blocks;
    for (int i = 0; i < 40; ++i) {
        blocks.push_back(mmalloc(static_cast<uint16_t>(8 + i)));
        ASSERT_NE(blocks.back(), nullptr) << "block " << i;
    }
    EXPECT_TRUE(plat.lines.empty());
    EXPECT_EQ(malloctable[15], blocks[15]);
    plat.Key(' ');
    EXPECT_EQ(mmalloc(1), nullptr);
    EXPECT_EQ(plat.lines, (std::vector<std::string>{"\r\nMalloc Table Full!\a All 40 slots are taken; "
                                                    "mMallocSlots(n) before the first allocation allows more."}));
    // A block past the 16th is freed and its slot taken again.
    mfree(blocks[30]);
    EXPECT_FALSE(TestHeap::IsLive(blocks[30]));
    EXPECT_NE(mmalloc(3), nullptr);
    mfree(blocks[31]);
    mFreeAll();
    EXPECT_EQ(TestHeap::Live(), 1u) << "only the heap's own slots past the 16th stay";
    mfree(blocks[32]);  // released by mFreeAll: not again, and no message
    EXPECT_EQ(plat.lines.size(), 1u);
}

TEST_F(SlotsTest, TheSizeChangesOnlyWhileNoBlockIsRecorded)
{
    void* a = mmalloc(10);
    EXPECT_EQ(mMallocSlots(32), -1);
    EXPECT_EQ(mMallocSlotCount(), kMallocSlots);
    mfree(a);
    EXPECT_EQ(mMallocSlots(0), -1);
    EXPECT_EQ(mMallocSlots(4), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(mmalloc(1), nullptr);
    plat.Key(' ');
    EXPECT_EQ(mmalloc(1), nullptr);
    mFreeAll();
    // Stale records of a finished table do not stop a new size.
    EXPECT_EQ(mMallocSlots(20), 0);
}

TEST_F(SlotsTest, ATableTheHeapCannotHoldIsRefused)
{
    TestHeap::RefuseRequest(1);
    EXPECT_EQ(mMallocSlots(1000), -1);
    EXPECT_EQ(mMallocSlotCount(), kMallocSlots);
}

}  // namespace
}  // namespace coretest
