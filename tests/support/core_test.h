// The fixture of tests that call the library's functions one at a time.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

#include "bytes.h"
#include "fake_platform.h"
#include "test_heap.h"
#include "korvel/userint.h"

namespace coretest {

using support::LiveBlocks;
using support::TestHeap;

// Resets every library global, installs the fakes and the test heap, and
// empties the allocation table.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A Screen outside the allocation table, so that table counts in a test
    // see only what the test itself allocates.
    Screen* Desk(Cell fill);

    std::array<void*, kMallocSlots> Table() const;

    fake::FakePlatform plat;

private:
    std::vector<std::vector<Cell>> desks_;
};

}  // namespace coretest
