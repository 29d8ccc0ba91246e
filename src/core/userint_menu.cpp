/* SPDX-License-Identifier: MIT */
#include <algorithm>
#include <cstring>

#include "keys.h"
#include "korvel/userint.h"
#include "list_view.h"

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
    return n < menu->count ? n : first_selectable;
}

// The line `by` lines from h (up when negative) for the page keys: on from an
// unselectable line the way the move goes, back from the end of the menu, so
// no further than the first or the last ordinary line; h in a menu without.
int16_t PageFrom(const Menu* menu, int16_t h, int by)
{
    const int n = std::clamp(h + by, 0, menu->count - 1);
    const int step = by < 0 ? -1 : 1;
    for (int s : {step, -step})
        for (int i = n; i >= 0 && i < menu->count; i += s)
            if (menu->items[i].hotkey >= 0)
                return static_cast<int16_t>(i);
    return h;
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

// '+' and Right step BoxNumber up, '-' and Left down, within 0 to kMaxBox;
// true when it changed.
bool StepBox(KeyCode key)
{
    if ((key == kPlus || key == kKeyRight) && BoxNumber < kMaxBox)
        ++BoxNumber;
    else if ((key == kMinus || key == kKeyLeft) && BoxNumber > 0)
        --BoxNumber;
    else
        return false;
    return true;
}

bool IsFirstItemKey(KeyCode k) { return k == kKeySeqInsert || k == kKeySeqDelete || k == kKeySeqHome; }
bool IsLastItemKey(KeyCode k) { return k == kKeySeqPageUp || k == kKeySeqPageDown || k == kKeySeqEnd; }

// The lines a running menu's window shows: `shown` of them from `first`, all
// of them unless the menu was cut to the screen. Each MenuOpen keeps one for
// as long as it runs, so that MenuUpdate, from the loop or from the
// program, draws the lines where the window shows them.
struct MenuView : listview::Slice {
    const Window* win;
    const Menu* menu;
    MenuView* outer;
};

MenuView* g_views = nullptr;  // the innermost running menu's, linked outwards

class ViewScope {
public:
    explicit ViewScope(MenuView& view) : view_(view)
    {
        view_.outer = g_views;
        g_views = &view_;
    }
    ~ViewScope() { g_views = view_.outer; }
    ViewScope(const ViewScope&) = delete;
    ViewScope& operator=(const ViewScope&) = delete;

private:
    MenuView& view_;
};

const MenuView* ViewOf(const Window* win)
{
    for (const MenuView* v = g_views; v != nullptr; v = v->outer)
        if (v->win == win)
            return v;
    return nullptr;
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
void Redraw(Window* win, Menu* menu, const MenuView& view, int16_t choice, Send send, int16_t left = -1)
{
    MenuUpdate(win, menu, choice);
    switch (send) {
    case Send::kLine: WinTxLine(win, view.Row(choice)); break;
    case Send::kMove:
        WinTxLine(win, view.Row(left));
        WinTxLine(win, view.Row(choice));
        break;
    case Send::kWindow: WinTx(win); break;
    case Send::kScreen: TxScreen(GetActiveScreen(), 1); break;
    }
}

// A cut display-only menu moves its slice with the keys that move a
// highlight; true for those keys.
bool ScrollKey(MenuView& view, KeyCode key)
{
    if (key == kKeyUp)
        view.first = view.Clamped(view.first - 1);
    else if (key == kKeyDown)
        view.first = view.Clamped(view.first + 1);
    else if (key == kKeyPageUp)
        view.first = view.Clamped(view.first - view.shown);
    else if (key == kKeyPageDown)
        view.first = view.Clamped(view.first + view.shown);
    else if (IsFirstItemKey(key) || key == kKeyHome)
        view.first = 0;
    else if (IsLastItemKey(key) || key == kKeyEnd)
        view.first = view.Clamped(view.menu->count);
    else
        return false;
    return true;
}

int16_t DisplayOnly(Window* win, Menu* menu, MenuView& view)
{
    KeyCode last = 0;
    for (;;) {
        Clear(win, menu);
        if (last != kKeyRefresh)
            Redraw(win, menu, view, -1, Send::kWindow);
        ParkCursor();
        const KeyCode key = RxMenuItem();
        last = key;
        switch (key) {
        case kKeyRefresh: Redraw(win, menu, view, -1, Send::kScreen); break;
        case kPlus:
        case kKeyRight:
        case kMinus:
        case kKeyLeft: StepBox(key); break;
        case kHelp: CallHelp(menu); break;
        default:
            if (view.Cut() && ScrollKey(view, key))
                break;
            WinClose(win);
            return key == kKeyHangup ? int16_t{kResultHangup} : int16_t{kKeyEscape};
        }
    }
}

int16_t Interactive(Window* win, Menu* menu, MenuView& view, int16_t first_selectable, int16_t start)
{
    view.Show(start, first_selectable);
    Clear(win, menu);
    Redraw(win, menu, view, start, Send::kWindow);
    gUserChoice = start;  // whatever the display function did to it
    int16_t h = start;
    const auto last_line = static_cast<int16_t>(menu->count - 1);

    // turn: lines the slice moves first, for the page keys.
    auto move = [&](int16_t n, int turn = 0) {
        const int16_t first = view.first;
        const bool more_above = view.MoreAbove();
        const bool more_below = view.MoreBelow();
        view.first = view.Clamped(first + turn);
        view.Show(n, first_selectable);
        if (view.first == first) {
            Redraw(win, menu, view, n, Send::kMove, h);
        } else {
            MenuUpdate(win, menu, n);
            listview::SendSlice(win, view, more_above, more_below);
        }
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
            const int16_t r = action();
            if (r == -2) {
                Redraw(win, menu, view, h, Send::kWindow);
            } else if (r == 0) {
                Redraw(win, menu, view, h, Send::kLine);
            } else {
                WinClose(win);
                return r;
            }
            break;
        }
        case kKeyHangup: WinClose(win); return kResultHangup;
        case kKeyCtrlZ:
        case kKeyEscape:
            if (menu != &mainmenu) {
                WinClose(win);
                return static_cast<int16_t>(key);
            }
            break;
        case kPlus:
        case kKeyRight:
        case kMinus:
        case kKeyLeft:
            if (StepBox(key))
                Redraw(win, menu, view, h, Send::kWindow);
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
        case kKeyRefresh: Redraw(win, menu, view, h, Send::kScreen); break;
        // Without these the console could reach the far end of a long list
        // only line by line.
        case kKeyHome:
            if (view.Cut())
                move(0);
            break;
        case kKeyEnd:
            if (view.Cut())
                move(last_line);
            break;
        // The lines turn as far as the highlight moves, so that it keeps its
        // row and the next page shows whole; the title area comes back with
        // the first choice.
        case kKeyPageUp:
        case kKeyPageDown:
            if (view.Cut()) {
                const int16_t n = PageFrom(menu, h, key == kKeyPageUp ? -view.shown : view.shown);
                move(n, n <= first_selectable ? -view.first : n - h);
            }
            break;
        default:
            if (int16_t n = HotLine(menu, key); n >= 0)
                move(n);
        }
    }
}

void DrawLine(Window* win, const Menu* menu, int16_t i, int16_t row, int16_t choice)
{
    const MenuItem& item = menu->items[i];
    uint8_t a = menu->attr;
    if (i == choice)
        a ^= kAttrReverse;
    WinPairXY(win, 1, row, a, item.text);
    if (HotLetter(item) >= 0) {
        const char letter[2] = {item.text[item.hotkey], '\0'};
        WinPairXY(win, static_cast<int16_t>(item.hotkey + 1), row, static_cast<uint8_t>(a ^ kAttrBold), letter);
    }
}

}  // namespace

void MenuUpdate(Window* win, Menu* menu, int16_t choice)
{
    if (win == nullptr)
        return;
    const MenuView* view = ViewOf(win);
    if (view != nullptr && view->menu == menu && view->Cut()) {
        for (int16_t r = 0; r < view->shown; ++r)
            DrawLine(win, menu, static_cast<int16_t>(view->first + r), static_cast<int16_t>(r + 1), choice);
        listview::DrawMarks(win, *view);
    } else {
        for (int16_t i = 0; i < menu->count; ++i)
            DrawLine(win, menu, i, static_cast<int16_t>(i + 1), choice);
    }
    if (choice != -1)
        gUserChoice = choice;
    if (menu->display != nullptr)
        menu->display(win);
    if (StatusWin != nullptr)
        StatusLineFunction();
}

int16_t MenuTopLine(const Window* win)
{
    const MenuView* view = ViewOf(win);
    return view != nullptr ? view->first : 0;
}

int16_t MenuOpen(Menu* menu) { return MenuOpenAt(menu, -1); }

int16_t MenuOpenAt(Menu* menu, int16_t line)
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
    const int shadow = (menu->style & kStyleShadow) != 0 ? 1 : 0;
    const auto w = static_cast<int16_t>(std::max<size_t>(longest + 1, 2) + shadow);
    int16_t shown = 0;
    const int bottom = listview::FitBottom(menu->y, menu->count, shadow, &shown);
    if (shown < 1)
        return -1;
    Window* win = WinOpen(screen, menu->x, menu->y, static_cast<int16_t>(menu->x + w), static_cast<int16_t>(bottom));
    if (win == nullptr)
        return -1;
    MenuView view{{0, shown, menu->count}, win, menu, nullptr};
    ViewScope scope(view);

    const bool in_range = line >= 0 && line < menu->count;
    if (menu->items[0].hotkey == kItemUnselectable) {
        if (in_range)
            view.Show(line, 0);
        return DisplayOnly(win, menu, view);
    }
    const bool ordinary = in_range && menu->items[line].hotkey >= 0;
    return Interactive(win, menu, view, first_selectable, ordinary ? line : first_selectable);
}
