/*
 * Runs menu code against a fake console and a screen held in memory, and records what each key
 * press saw. SetUp builds fresh state, Press queues keys, and WatchingPlatform::Getch stores a
 * copy of the screen and the console length just before a key is read. Steps cuts the console
 * output at those lengths, so it has to run before Sent, which empties that output. Text and Attrs
 * turn the low and high bytes of cells into strings that a test can compare.
 */
#include "ui_fixture.h"

#include <algorithm>

namespace {

const char* Cp437(uint8_t c)
{
    switch (c) {
    case 0xB0: return "░";
    case 0xB3: return "│";
    case 0xBA: return "║";
    case 0xBB: return "╗";
    case 0xBC: return "╝";
    case 0xBF: return "┐";
    case 0xC0: return "└";
    case 0xC4: return "─";
    case 0xC8: return "╚";
    case 0xC9: return "╔";
    case 0xCD: return "═";
    case 0xD9: return "┘";
    case 0xDA: return "┌";
    default: return nullptr;
    }
}

}  // namespace

int WatchingPlatform::Getch()
{
    // An extended key takes two reads, 0 and then its code, and only the first is recorded, so
    // there is one entry per key. Up is read as 0, 72: the 0 sets in_extended_, and the 72 clears
    // it without a snapshot. With no active screen the snapshot stays all zero.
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
    SetCOM(4, 12);
    mMallocInit();
    Colormode = 1;
    BoxNumber = 0;
    gUserChoice = 0;
    StatusWin = nullptr;
    CursorX = 0;
    CursorY = 0;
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
        // Codes below 0x100 are queued as plain bytes. The rest become extended keys: the four
        // arrows by name, others by their low byte if the high byte is 0x5B, so 0x5B3B queues
        // 0x3B. A failed ASSERT_EQ returns from Press, leaving the later keys unqueued.
        if (k < 0x100) {
            fake.Key(k);
            continue;
        }
        switch (k) {
        case kKeyUp: fake.ExtKey(72); break;
        case kKeyDown: fake.ExtKey(80); break;
        case kKeyRight: fake.ExtKey(77); break;
        case kKeyLeft: fake.ExtKey(75); break;
        default:
            ASSERT_EQ(k >> 8, 0x5B) << "no console key gives " << k;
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
    // N keys give N + 1 pieces, the last being what was sent after the final key. Offsets 3 and 8
    // in 10 bytes cut it into 0-2, 3-7 and 8-9.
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

std::vector<std::string> Text(const Cell* cells, Rect r)
{
    std::vector<std::string> rows;
    // Both ends of the rectangle are included, so top == bottom still gives one row.
    for (int y = r.top; y <= r.bottom; ++y) {
        std::string row;
        for (int x = r.left; x <= r.right; ++x) {
            auto ch = static_cast<uint8_t>(cells[y * kScreenCols + x] & 0xFF);
            if (const char* u = Cp437(ch))
                row += u;
            else if (ch >= 32 && ch < 127)
                row += static_cast<char>(ch);
            else
                row += '?';
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Attrs(const Cell* cells, Rect r, const std::map<uint8_t, char>& legend)
{
    std::vector<std::string> rows;
    for (int y = r.top; y <= r.bottom; ++y) {
        std::string row;
        for (int x = r.left; x <= r.right; ++x) {
            auto a = static_cast<uint8_t>(cells[y * kScreenCols + x] >> 8);
            auto it = legend.find(a);
            row += it != legend.end() ? it->second : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

int LiveBlocks()
{
    return static_cast<int>(std::count_if(std::begin(malloctable), std::end(malloctable),
                                          [](void* p) { return p != nullptr; }));
}
