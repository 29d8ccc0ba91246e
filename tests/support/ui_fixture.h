// A desktop for driving menus and boxes: a screen of 0xB0 in 0x74, console
// mode, a scripted keyboard that snapshots the screen each time a key is read,
// and helpers that show screen rectangles as rows of text.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "app_stubs.h"
#include "bytes.h"
#include "fake_platform.h"
#include "screen_text.h"
#include "test_heap.h"
#include "korvel/userint.h"

using ScreenCells = std::array<Cell, kScreenCells>;

// Keeps a copy of the active screen, and the count of console bytes sent so
// far, at the start of every key read.
class WatchingPlatform : public fake::FakePlatform {
public:
    int Getch() override;
    std::vector<ScreenCells> at_key;
    std::vector<size_t> sent_at_key;

private:
    bool in_extended_ = false;
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Keys by KeyCode: bytes as typed, kKeyExtended + xx as an extended key
    // with scan code xx (Up, Down, Right and Left by their own scan codes).
    void Press(std::initializer_list<KeyCode> keys);
    void Press(const std::string& typed) { fake.Keys(typed); }

    // Console bytes since the last call.
    std::string Sent();
    // Console bytes cut at every key read: [0] what was sent before the first
    // key, [i] what the i-th key made the code send before it read the next.
    std::vector<std::string> Steps() const;
    ScreenCells Now() const;

    WatchingPlatform fake;
    Screen* screen = nullptr;
};

inline std::vector<std::string> Text(const ScreenCells& s, Rect r) { return Text(s.data(), r); }
inline std::vector<std::string> Attrs(const ScreenCells& s, Rect r, const std::map<uint8_t, char>& legend)
{
    return Attrs(s.data(), r, legend);
}

using support::LiveBlocks;
using support::Pos;
using support::Repeat;
using support::kPark;

inline constexpr Cell kBackground = 0x74B0;
