/*
 * Stands in for malloc and free behind the allocation table, so that tests can refuse requests and
 * see what is released. Install starts with empty records and no refusals; HeapAlloc and
 * HeapRelease then keep the shared lists up to date, and Uninstall hands the hooks back to the C
 * library.
 */
#include "test_heap.h"

#include <algorithm>
#include <cstdlib>

#include "korvel/mmalloc.h"

namespace support {

namespace {

void* HeapAlloc(size_t size)
{
    TestHeap::requests.push_back(size);
    // This limit is checked first, so a request it refuses does not use up refuse_countdown.
    if (TestHeap::grants_left == 0)
        return nullptr;
    if (TestHeap::grants_left > 0)
        --TestHeap::grants_left;
    // RefuseRequest(2) serves the next request, refuses the one after it, and then serves again.
    if (TestHeap::refuse_countdown > 0 && --TestHeap::refuse_countdown == 0)
        return nullptr;
    void* block = std::malloc(size);
    TestHeap::live.push_back(block);
    return block;
}

void HeapRelease(void* block)
{
    TestHeap::released.push_back(block);
    auto it = std::find(TestHeap::live.begin(), TestHeap::live.end(), block);
    if (it == TestHeap::live.end()) {
        TestHeap::stray.push_back(block);
        return;
    }
    TestHeap::live.erase(it);
    std::free(block);
}

}  // namespace

void TestHeap::Install()
{
    refuse_countdown = 0;
    grants_left = -1;
    requests.clear();
    released.clear();
    stray.clear();
    live.clear();
    mSetHeapHooks({HeapAlloc, HeapRelease});
}

void TestHeap::Uninstall()
{
    mSetHeapHooks({std::malloc, std::free});
    // These blocks are freed directly, so they do not appear in released.
    for (void* b : live)
        std::free(b);
    live.clear();
}

void TestHeap::RefuseRequest(int n) { refuse_countdown = n; }

void TestHeap::RefuseAfter(int granted) { grants_left = granted; }

void* TestHeap::Malloc(size_t size)
{
    void* block = std::malloc(size);
    live.push_back(block);
    return block;
}

size_t TestHeap::Live() { return live.size(); }

bool TestHeap::IsLive(const void* block)
{
    return std::find(live.begin(), live.end(), block) != live.end();
}

int LiveBlocks()
{
    return static_cast<int>(std::count_if(std::begin(malloctable), std::end(malloctable),
                                          [](void* p) { return p != nullptr; }));
}

}  // namespace support
