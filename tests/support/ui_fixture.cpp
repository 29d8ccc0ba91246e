/*
 * Builds a fresh desktop for each test and cuts the console output at the key reads.
 * WatchingPlatform notes the screen and the byte count before a key is taken, and Steps uses those
 * counts to split the output.
 */
#include "ui_fixture.h"

#include <algorithm>

#include "library_state.h"

int WatchingPlatform::Getch()
{
    // An extended key takes two reads; only the first is recorded, so there is one entry per key.
    if (!in_extended_) {
        ScreenCells snap{};
        if (Screen* s = GetActiveScreen())
            std::copy(s, s + kScreenCells, snap.begin());
        at_key.push_back(snap);
        sent_at_key.push_back(console.size());
    }
    int k = FakePlatform::Getch();
    in_extended_ = !in_extended_ && k == 0;
    return k;
}

void UiTest::SetUp()
{
    // The reset comes first because it empties the allocation table that then holds the screen.
    support::ResetLibrary();
    Colormode = 1;
    g_status_calls = 0;
    screen = CreateScreen(kBackground);
    SetActiveScreen(screen);
}

void UiTest::TearDown()
{
    SetActiveScreen(nullptr);
    StatusWin = nullptr;
    mFreeAll();
}

void UiTest::Press(std::initializer_list<KeyCode> keys)
{
    for (KeyCode k : keys) {
        if (k < kKeyExtended) {
            fake.Key(k);
            continue;
        }
        switch (k) {
        case kKeyUp: fake.ExtKey(72); break;
        case kKeyDown: fake.ExtKey(80); break;
        case kKeyRight: fake.ExtKey(77); break;
        case kKeyLeft: fake.ExtKey(75); break;
        default:
            ASSERT_EQ(k & 0xFF00, kKeyExtended) << "no console key gives " << k;
            fake.ExtKey(k & 0xFF);
        }
    }
}

std::string UiTest::Sent()
{
    std::string s;
    s.swap(fake.console);
    return s;
}

std::vector<std::string> UiTest::Steps() const
{
    std::vector<std::string> steps;
    size_t from = 0;
    // The counts run from the start of the console text, so Steps does not fit after Sent has
    // emptied it.
    for (size_t at : fake.sent_at_key) {
        steps.push_back(fake.console.substr(from, at - from));
        from = at;
    }
    steps.push_back(fake.console.substr(from));
    return steps;
}

ScreenCells UiTest::Now() const
{
    ScreenCells s{};
    std::copy(screen, screen + kScreenCells, s.begin());
    return s;
}
