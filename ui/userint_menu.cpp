/*
 * Puts a menu in its own window and runs it until a key or an action ends it. MenuOpen checks the
 * menu, sizes and opens the window, then hands it to one of two key loops: one that only shows the
 * lines, or one that moves a highlight and runs actions. Both loops draw through Redraw, which has
 * MenuUpdate write the lines into the window before anything is sent. They share BoxNumber, which
 * the plus, minus, left and right keys step, and each way out of a loop closes the window first.
 */
#include <algorithm>
#include <cstring>

#include "keys.h"
#include "korvel/userint.h"

namespace {

using keys::AsciiUpper;

constexpr KeyCode kPlus = '+';
constexpr KeyCode kMinus = '-';
constexpr KeyCode kHelp = '?';
constexpr uint8_t kMaxBox = 7;

// Lines beyond the menu count as ordinary choices, so a menu that breaks the
// layout rules cannot steer the rules below out of its items.
int16_t Kind(const Menu* menu, int i)
{
    return i >= 0 && i < menu->count ? menu->items[i].hotkey : 0;
}

// Skips up to two title lines at the top. The result is capped at the last line, so a menu holding
// a single title gives min(1, 0) = 0 and stays a valid index. The count must be at least 1, which
// MenuOpen checks first.
int16_t FirstSelectable(const Menu* menu)
{
    int16_t first = 0;
    if (Kind(menu, 0) == kItemTitle)
        first = Kind(menu, 1) == kItemTitle ? 2 : 1;
    return std::min(first, static_cast<int16_t>(menu->count - 1));
}

// The hot letter of a line, or -1 for a line without one. An index past the
// end of the text gives none rather than a read beyond it.
int HotLetter(const MenuItem& item)
{
    if (item.hotkey < 0 || static_cast<size_t>(item.hotkey) >= std::strlen(item.text))
        return -1;
    // The cast keeps bytes of 128 and above positive; as a signed char, 0xFF would read as the -1
    // that means no letter.
    return static_cast<unsigned char>(item.text[item.hotkey]);
}

int16_t UpFrom(const Menu* menu, int16_t h)
{
    const int16_t last = static_cast<int16_t>(menu->count - 1);
    switch (h) {
    case 0: return last;
    case 1: return Kind(menu, 0) == kItemTitle ? last : 0;
    case 2:
        if (Kind(menu, 1) == kItemTitle)
            return last;
        return Kind(menu, 1) == kItemUnselectable ? 0 : 1;
    default: return static_cast<int16_t>(Kind(menu, h - 1) == kItemUnselectable ? h - 2 : h - 1);
    }
}

int16_t DownFrom(const Menu* menu, int16_t h, int16_t first_selectable)
{
    if (h >= menu->count - 1)
        return first_selectable;
    int16_t n = static_cast<int16_t>(Kind(menu, h + 1) == kItemUnselectable ? h + 2 : h + 1);
    // Stepping over an unselectable last line runs past the end: with 5 lines and h = 3, n becomes
    // 5 and the highlight wraps to first_selectable.
    return n < menu->count ? n : first_selectable;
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

// What a redraw sends: the highlighted line, the line left then the line
// highlighted, the menu's window, or the whole screen.
enum class Send { kLine, kMove, kWindow, kScreen };

// Redraws the lines into the window with `choice` highlighted (-1: none),
// then sends.
void Redraw(Window* win, Menu* menu, int16_t choice, Send send, int16_t left = -1)
{
    MenuUpdate(win, menu, choice);
    switch (send) {
    case Send::kLine: WinTxLine(win, choice); break;
    case Send::kMove:
        WinTxLine(win, left);
        WinTxLine(win, choice);
        break;
    case Send::kWindow: WinTx(win); break;
    case Send::kScreen: TxScreen(GetActiveScreen(), 1); break;
    }
}

// Runs a menu whose first line is unselectable. Nothing is highlighted, so MenuUpdate gets -1 and
// gUserChoice keeps its value. A key without a case of its own closes the window and returns
// kKeyEscape, whichever key it was.
int16_t DisplayOnly(Window* win, Menu* menu)
{
    KeyCode last = 0;
    for (;;) {
        Clear(win, menu);
        if (last != kKeyRefresh)
            Redraw(win, menu, -1, Send::kWindow);
        ParkCursor();
        const KeyCode key = RxMenuItem();
        last = key;
        switch (key) {
        case kKeyRefresh: Redraw(win, menu, -1, Send::kScreen); break;
        case kPlus:
        case kKeyRight:
            if (BoxNumber < kMaxBox)
                ++BoxNumber;
            break;
        case kMinus:
        case kKeyLeft:
            if (BoxNumber > 0)
                --BoxNumber;
            break;
        case kHelp: CallHelp(menu); break;
        default: WinClose(win); return kKeyEscape;
        }
    }
}

int16_t Interactive(Window* win, Menu* menu, int16_t first_selectable)
{
    Clear(win, menu);
    Redraw(win, menu, first_selectable, Send::kWindow);
    gUserChoice = first_selectable;  // whatever the display function did to it
    int16_t h = first_selectable;
    const auto last_line = static_cast<int16_t>(menu->count - 1);

    // Both lines are sent because the old one loses its highlight as the new one gains it. h must
    // change only after Redraw, which still needs it as the line being left.
    auto move = [&](int16_t n) {
        Redraw(win, menu, n, Send::kMove, h);
        h = n;
    };

    for (;;) {
        ParkCursor();
        const KeyCode key = RxMenuItem();
        switch (key) {
        case kKeyEnter: {
            MenuFunc action = menu->items[h].action;
            if (action == nullptr) {
                WinClose(win);
                return h;
            }
            // The action's result decides what follows: -2 redraws the whole window and 0 just the
            // current line, both staying in the menu. Other values close the window and become the
            // result of MenuOpen.
            const int16_t r = action();
            if (r == -2) {
                Redraw(win, menu, h, Send::kWindow);
            } else if (r == 0) {
                Redraw(win, menu, h, Send::kLine);
            } else {
                WinClose(win);
                return r;
            }
            break;
        }
        case kKeyCtrlZ:
        case kKeyEscape:
            // The main menu ignores these keys and stays open; other menus close and return the
            // key code.
            if (menu != &mainmenu) {
                WinClose(win);
                return static_cast<int16_t>(key);
            }
            break;
        case kPlus:
        case kKeyRight:
            if (BoxNumber < kMaxBox) {
                ++BoxNumber;
                Redraw(win, menu, h, Send::kWindow);
            }
            break;
        case kMinus:
        case kKeyLeft:
            if (BoxNumber > 0) {
                --BoxNumber;
                Redraw(win, menu, h, Send::kWindow);
            }
            break;
        case kHelp: CallHelp(menu); break;
        case kKeyUp: move(UpFrom(menu, h)); break;
        case kKeyDown: move(DownFrom(menu, h, first_selectable)); break;
        case kKeySeqInsert:
        case kKeySeqDelete:
        case kKeySeqHome: move(0); break;
        case kKeySeqPageUp:
        case kKeySeqPageDown:
        case kKeySeqEnd: move(last_line); break;
        case kKeyRefresh: Redraw(win, menu, h, Send::kScreen); break;
        default:
            // Keys with a case above never get here, so a hot letter of '+', '-' or '?' cannot
            // select its line.
            if (int16_t n = HotLine(menu, key); n >= 0)
                move(n);
        }
    }
}

}  // namespace

// Writes into the window without sending it; Redraw does that afterwards. With a null window
// nothing happens, and neither gUserChoice nor the display function is touched.
void MenuUpdate(Window* win, Menu* menu, int16_t choice)
{
    if (win == nullptr)
        return;
    for (int16_t i = 0; i < menu->count; ++i) {
        const MenuItem& item = menu->items[i];
        uint8_t a = menu->attr;
        if (i == choice)
            a ^= kAttrReverse;
        const auto row = static_cast<int16_t>(i + 1);
        WinPairXY(win, 1, row, a, item.text);
        if (HotLetter(item) >= 0) {
            const char letter[2] = {item.text[item.hotkey], '\0'};
            // Text starts in column 1, so the letter at index 2 is written over column 3. Flipping
            // bold on top of `a` keeps the reverse video of a highlighted line.
            WinPairXY(win, static_cast<int16_t>(item.hotkey + 1), row, static_cast<uint8_t>(a ^ kAttrBold), letter);
        }
    }
    // Set before the display function runs, so that it can read the line now highlighted.
    if (choice != -1)
        gUserChoice = choice;
    if (menu->display != nullptr)
        menu->display(win);
    if (StatusWin != nullptr)
        StatusLineFunction();
}

// Returns -1 if the menu is unusable or no screen or window is available. Otherwise the result is
// a line index counted from 0, a key code or an action's own value.
int16_t MenuOpen(Menu* menu)
{
    if (menu == nullptr || menu->count < 1 || menu->items == nullptr)
        return -1;
    const int16_t first_selectable = FirstSelectable(menu);
    Screen* screen = GetActiveScreen();
    if (screen == nullptr)
        return -1;

    size_t longest = 0;
    for (int16_t i = 0; i < menu->count; ++i)
        longest = std::max(longest, std::strlen(menu->items[i].text));
    // Sizes are offsets from the menu's corner. A longest text of 10 characters and 3 lines give w
    // = 11 and h = 4, so a menu at (5, 3) ends at (16, 7), or at (17, 8) with a shadow.
    auto w = static_cast<int16_t>(std::max<size_t>(longest + 1, 2));
    auto h = static_cast<int16_t>(menu->count + 1);
    if ((menu->style & kStyleShadow) != 0) {
        ++w;
        ++h;
    }
    Window* win = WinOpen(screen, menu->x, menu->y, static_cast<int16_t>(menu->x + w),
                          static_cast<int16_t>(menu->y + h));
    if (win == nullptr)
        return -1;

    if (menu->items[0].hotkey == kItemUnselectable)
        return DisplayOnly(win, menu);
    return Interactive(win, menu, first_selectable);
}
