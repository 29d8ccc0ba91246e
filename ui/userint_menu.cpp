#include <algorithm>
#include <cstring>

#include "keys.h"
#include "korvel/userint.h"

namespace {

using namespace keys;

constexpr int16_t kTitleLine = -2;
constexpr int16_t kUnselectable = -1;

constexpr KeyCode kPlus = '+';
constexpr KeyCode kMinus = '-';
constexpr KeyCode kHelp = '?';
constexpr KeyCode kFirstKeys[] = {0x5B32, 0x5B33, 0x5B48};
constexpr KeyCode kLastKeys[] = {0x5B35, 0x5B36, 0x5B4B};
constexpr uint8_t kMaxBox = 7;

constexpr uint8_t kReverse = 0x80;
constexpr uint8_t kBold = 0x08;
constexpr uint8_t kShadow = 0x04;

template <size_t N>
bool OneOf(KeyCode key, const KeyCode (&set)[N])
{
    for (KeyCode k : set)
        if (k == key)
            return true;
    return false;
}

// Lines beyond the menu count as ordinary choices, so a menu that breaks the
// layout rules cannot steer the rules below out of its items.
int16_t Kind(const Menu* menu, int i)
{
    return i >= 0 && i < menu->count ? menu->items[i].hotkey : 0;
}

int16_t FirstSelectable(const Menu* menu)
{
    int16_t s0 = 0;
    if (Kind(menu, 0) == kTitleLine)
        s0 = Kind(menu, 1) == kTitleLine ? 2 : 1;
    return std::min(s0, static_cast<int16_t>(menu->count - 1));
}

// The hot letter of a line, or -1 for a line without one. An index past the
// end of the text gives none rather than a read beyond it.
int HotLetter(const MenuItem& item)
{
    if (item.hotkey < 0 || static_cast<size_t>(item.hotkey) >= std::strlen(item.text))
        return -1;
    return static_cast<unsigned char>(item.text[item.hotkey]);
}

int16_t UpFrom(const Menu* menu, int16_t h)
{
    const int16_t last = static_cast<int16_t>(menu->count - 1);
    switch (h) {
    case 0: return last;
    case 1: return Kind(menu, 0) == kTitleLine ? last : 0;
    case 2:
        if (Kind(menu, 1) == kTitleLine)
            return last;
        return Kind(menu, 1) == kUnselectable ? 0 : 1;
    default: return static_cast<int16_t>(Kind(menu, h - 1) == kUnselectable ? h - 2 : h - 1);
    }
}

int16_t DownFrom(const Menu* menu, int16_t h, int16_t s0)
{
    if (h >= menu->count - 1)
        return s0;
    int16_t n = static_cast<int16_t>(Kind(menu, h + 1) == kUnselectable ? h + 2 : h + 1);
    return n < menu->count ? n : s0;
}


// The earliest line whose hot letter matches the key in either case, or -1.
// Hot letters of 128 and above never match.
int16_t HotLine(const Menu* menu, KeyCode key)
{
    if (key > 0xFF)
        return -1;
    for (int16_t i = 0; i < menu->count; ++i) {
        int letter = HotLetter(menu->items[i]);
        if (letter >= 0 && letter < 0x80 && AsciiUpper(letter) == AsciiUpper(key))
            return i;
    }
    return -1;
}

void ParkCursor() { GoToXY(1, 24); }

void CallHelp(const Menu* menu)
{
    MenuFunc help = menu->help != nullptr ? menu->help : MenuHelp;
    help();
}

void Clear(Window* win, const Menu* menu) { WinClear(win, menu->title, ' ', menu->attr, menu->style); }

int16_t DisplayOnly(Window* win, Menu* menu)
{
    KeyCode last = 0;
    for (;;) {
        Clear(win, menu);
        if (last != kKeyRefresh) {
            MenuUpdate(win, menu, -1);
            WinTx(win);
        }
        ParkCursor();
        KeyCode key = RxMenuItem();
        last = key;
        if (key == kKeyRefresh) {
            MenuUpdate(win, menu, -1);
            TxScreen(GetActiveScreen(), 1);
        } else if (key == kPlus || key == kKeyRight) {
            if (BoxNumber < kMaxBox)
                ++BoxNumber;
        } else if (key == kMinus || key == kKeyLeft) {
            if (BoxNumber > 0)
                --BoxNumber;
        } else if (key == kHelp) {
            CallHelp(menu);
        } else {
            WinClose(win);
            return kEscape;
        }
    }
}

int16_t Interactive(Window* win, Menu* menu, int16_t s0)
{
    Clear(win, menu);
    MenuUpdate(win, menu, s0);
    gUserChoice = s0;
    WinTx(win);
    int16_t h = s0;

    auto move = [&](int16_t n) {
        MenuUpdate(win, menu, n);
        WinTxLine(win, h);
        WinTxLine(win, n);
        h = n;
    };

    for (;;) {
        ParkCursor();
        KeyCode key = RxMenuItem();
        if (key == kEnter) {
            MenuFunc action = menu->items[h].action;
            if (action == nullptr) {
                WinClose(win);
                return h;
            }
            int16_t r = action();
            if (r == -2) {
                MenuUpdate(win, menu, h);
                WinTx(win);
            } else if (r == 0) {
                MenuUpdate(win, menu, h);
                WinTxLine(win, h);
            } else {
                WinClose(win);
                return r;
            }
        } else if (key == kCtrlZ || key == kEscape) {
            if (menu != &mainmenu) {
                WinClose(win);
                return static_cast<int16_t>(key);
            }
        } else if (key == kPlus || key == kKeyRight) {
            if (BoxNumber < kMaxBox) {
                ++BoxNumber;
                MenuUpdate(win, menu, h);
                WinTx(win);
            }
        } else if (key == kMinus || key == kKeyLeft) {
            if (BoxNumber > 0) {
                --BoxNumber;
                MenuUpdate(win, menu, h);
                WinTx(win);
            }
        } else if (key == kHelp) {
            CallHelp(menu);
        } else if (key == kKeyUp) {
            move(UpFrom(menu, h));
        } else if (key == kKeyDown) {
            move(DownFrom(menu, h, s0));
        } else if (OneOf(key, kFirstKeys)) {
            move(0);
        } else if (OneOf(key, kLastKeys)) {
            move(static_cast<int16_t>(menu->count - 1));
        } else if (key == kKeyRefresh) {
            MenuUpdate(win, menu, h);
            TxScreen(GetActiveScreen(), 1);
        } else if (int16_t n = HotLine(menu, key); n >= 0) {
            move(n);
        }
    }
}

}  // namespace

void MenuUpdate(Window* win, Menu* menu, int16_t choice)
{
    if (win == nullptr)
        return;
    for (int16_t i = 0; i < menu->count; ++i) {
        const MenuItem& item = menu->items[i];
        uint8_t a = menu->attr;
        if (i == choice)
            a ^= kReverse;
        const auto row = static_cast<int16_t>(i + 1);
        WinPairXY(win, 1, row, a, item.text);
        if (HotLetter(item) >= 0) {
            const char letter[2] = {item.text[item.hotkey], '\0'};
            WinPairXY(win, static_cast<int16_t>(item.hotkey + 1), row, static_cast<uint8_t>(a ^ kBold), letter);
        }
    }
    if (choice != -1)
        gUserChoice = choice;
    if (menu->display != nullptr)
        menu->display(win);
    if (StatusWin != nullptr)
        StatusLineFunction();
}

int16_t MenuOpen(Menu* menu)
{
    if (menu == nullptr || menu->count < 1 || menu->items == nullptr)
        return -1;
    const int16_t s0 = FirstSelectable(menu);
    Screen* screen = GetActiveScreen();
    if (screen == nullptr)
        return -1;

    size_t longest = 0;
    for (int16_t i = 0; i < menu->count; ++i)
        longest = std::max(longest, std::strlen(menu->items[i].text));
    auto w = static_cast<int16_t>(std::max<size_t>(longest + 1, 2));
    auto h = static_cast<int16_t>(menu->count + 1);
    if ((menu->style & kShadow) != 0) {
        ++w;
        ++h;
    }
    Window* win = WinOpen(screen, menu->x, menu->y, static_cast<int16_t>(menu->x + w),
                          static_cast<int16_t>(menu->y + h));
    if (win == nullptr)
        return -1;

    if (menu->items[0].hotkey == kUnselectable)
        return DisplayOnly(win, menu);
    return Interactive(win, menu, s0);
}
