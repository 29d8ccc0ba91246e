/*
 * Resets the library and installs the test heap around each test, checking for stray releases
 * while that heap is still in place.
 */
#include "core_test.h"

#include <algorithm>

#include "library_state.h"

namespace coretest {

void CoreTest::SetUp()
{
    support::ResetLibrary();
    TestHeap::Install();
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
    // Stays valid as more desks are added: when desks_ grows, the inner vectors are moved and keep
    // their cells.
    return desks_.back().data();
}

std::array<void*, kMallocSlots> CoreTest::Table() const
{
    std::array<void*, kMallocSlots> t;
    std::copy(std::begin(malloctable), std::end(malloctable), t.begin());
    return t;
}

}  // namespace coretest
