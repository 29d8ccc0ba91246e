// Fixture and heap for the library core's tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "korvel/userint.h"

namespace coretest {

// The heap behind the allocation table while a test runs. It hands out
// malloc'd blocks, refuses requests on demand and records every request and
// release; a release of a block it does not hold live is recorded, not done.
struct TestHeap {
    static void Install();
    static void Uninstall();  // gives back whatever is still live

    // The n-th request from now (1 = the next one) gets null.
    static void RefuseRequest(int n);
    static void RefuseAll();
    // A block the program takes from the heap itself, past the table.
    static void* Malloc(size_t size);

    static size_t Live();
    static bool IsLive(const void* block);

    static inline int refuse_countdown = 0;
    static inline bool refuse_all = false;
    static inline std::vector<size_t> requests;  // sizes asked for, refused ones included
    static inline std::vector<void*> released;   // in order
    static inline std::vector<void*> stray;      // releases of blocks not live
    static inline std::vector<void*> live;
};

// Resets every library global, installs the fakes and the test heap, and
// empties the allocation table.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A Screen outside the allocation table, so that table counts in a test
    // see only what the test itself allocates.
    Screen* Desk(Cell fill);

    int LiveSlots() const;
    std::array<void*, kMallocSlots> Table() const;

    fake::FakePlatform plat;

private:
    std::vector<std::vector<Cell>> desks_;
};

}  // namespace coretest

// Byte streams compared exactly; the failure shows both escaped.
#define EXPECT_BYTES(actual, expected) EXPECT_EQ(fake::Escaped(actual), fake::Escaped(expected))
