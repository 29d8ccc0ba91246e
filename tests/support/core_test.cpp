#include "core_test.h"

#include <algorithm>
#include <cstdlib>

namespace coretest {

namespace {

void* HeapAlloc(size_t size)
{
    TestHeap::requests.push_back(size);
    if (TestHeap::refuse_all)
        return nullptr;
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
    refuse_all = false;
    requests.clear();
    released.clear();
    stray.clear();
    live.clear();
    mSetHeapHooks({HeapAlloc, HeapRelease});
}

void TestHeap::Uninstall()
{
    mSetHeapHooks({std::malloc, std::free});
    for (void* b : live)
        std::free(b);
    live.clear();
}

void TestHeap::RefuseRequest(int n) { refuse_countdown = n; }

void TestHeap::RefuseAll() { refuse_all = true; }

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

void CoreTest::SetUp()
{
    Colormode = 0;
    BoxNumber = 0;
    gUserChoice = 0;
    StatusWin = nullptr;
    CursorX = 0;
    CursorY = 0;
    Comport = 4;
    BaudDelay = 0;
    SetActiveScreen(nullptr);
    TestHeap::Install();
    mMallocInit();
}

void CoreTest::TearDown()
{
    EXPECT_TRUE(TestHeap::stray.empty()) << "a block was released twice or was never handed out";
    TestHeap::Uninstall();
    mMallocInit();
    SetActiveScreen(nullptr);
}

Screen* CoreTest::Desk(Cell fill)
{
    desks_.emplace_back(kScreenCells, fill);
    return desks_.back().data();
}

int CoreTest::LiveSlots() const
{
    int n = 0;
    for (void* p : malloctable)
        n += p != nullptr;
    return n;
}

std::array<void*, kMallocSlots> CoreTest::Table() const
{
    std::array<void*, kMallocSlots> t;
    std::copy(std::begin(malloctable), std::end(malloctable), t.begin());
    return t;
}

}  // namespace coretest
