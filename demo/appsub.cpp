/* SPDX-License-Identifier: MIT */
#include "korvel.h"

namespace {

// Holds the sub-menu, its pick list and a display-only menu as tables for MenuOpen, together with
// the actions their lines run. DisplaySubMenu is named in two of the tables and writes the current
// values into the blank right part of their lines. Those values live outside the menus, in
// StatusWin, Colormode and picklistvalue, so an action only changes the state and the display
// function reads it afresh.
int16_t picklistvalue = 0;

// Results of the pick list below this are its lines (or -1, no window).
constexpr int16_t kPickListLines = 5;
// The colon of " Status Line  :" is at text index 14; with one column of border and one blank
// after it, the value starts at 17.
constexpr int16_t kValueColumn = 17;

constexpr RuleLine<32> kSeparator{'\xC4'};
constexpr RuleLine<32> kDoubleRule{'\xCD'};

}  // namespace

MenuItem submenuitems[9] = {
    {">>This area avail for headings<<", -2, NoFunc},
    {kDoubleRule.text.data(), -2, NoFunc},
    {" Status Line  :                 ", 1, ChgStatus},
    {" Color Mode   :                 ", 1, ChgColor},
    {" Pick List    :                 ", 1, PickListMenu},
    {kSeparator.text.data(), -1, NoFunc},
    {" Context-Sensitive Help         ", 1, SubMenuHelp},
    {kSeparator.text.data(), -1, NoFunc},
    {" Display-Only Menus             ", 1, DisplayOnlyMenu},
};

Menu submenu = {5, 6, "", 9, submenuitems, DisplaySubMenu, 0x60, 0x06, SubMenuHelp};

// A line's index is the value it stands for: "None" is 0 and "  3   " is 3, so a reordered or
// inserted line changes what PickListMenu stores.
MenuItem picklistmenuitems[5] = {
    {" None ", 1, nullptr},
    {"  1   ", 2, nullptr},
    {"  2   ", 2, nullptr},
    {"  3   ", 2, nullptr},
    {"  4   ", 2, nullptr},
};

Menu picklistmenu = {36, 11, "", 5, picklistmenuitems, nullptr, 0x57, 0x06, nullptr};

// The three value lines sit at indexes 2 to 4, as in submenuitems, because DisplaySubMenu writes
// to fixed rows 3 to 5 in both menus.
MenuItem displaymenuitems[5] = {
    {"    Item      |    Value        ", -1, NoFunc},
    {kDoubleRule.text.data(), -1, NoFunc},
    {" Status Line  :                 ", -1, NoFunc},
    {" Color Mode   :                 ", -1, NoFunc},
    {" Pick List    :                 ", -1, NoFunc},
};

Menu displaymenu = {5, 8, "", 5, displaymenuitems, DisplaySubMenu, 0x5B, 0x05, nullptr};

// Builds the number at the end of the buffer, then moves it to the front. For -45 the digits go to
// indexes 5 and 4 and the sign to 3, and the move leaves "-45" at index 0.
PickListText PickListValueText(int16_t value)
{
    PickListText text{};
    if (value == 0) {
        constexpr char kNone[] = "None";
        for (size_t i = 0; i < sizeof kNone; ++i)
            text[i] = kNone[i];
        return text;
    }
    // Digits from the right; the magnitude in 32 bits so that -32768 has one.
    int32_t v = value < 0 ? -int32_t{value} : value;
    size_t n = text.size() - 1;
    do {
        text[--n] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0)
        text[--n] = '-';
    size_t i = 0;
    // The move includes the final NUL, so digits left behind it are not part of the string.
    while (n < text.size())
        text[i++] = text[n++];
    return text;
}

int16_t SubMenu(void)
{
    MenuOpen(&submenu);
    return 0;
}

int16_t DisplayOnlyMenu(void)
{
    MenuOpen(&displaymenu);
    return 0;
}

void DisplaySubMenu(Window* win)
{
    // "ON " is padded to the width of "OFF" so that it covers the older word completely.
    WinTextXY(win, kValueColumn, 3, StatusWin != nullptr ? "ON " : "OFF");
    WinTextXY(win, kValueColumn, 4, Colormode != 0 ? "ON " : "OFF");
    WinTextXY(win, kValueColumn, 5, PickListValueText(picklistvalue).data());
}

int16_t ChgStatus(void)
{
    if (StatusWin == nullptr)
        StatusLineOpen(GetActiveScreen());
    else
        StatusLineClose();
    return 0;
}

int16_t ChgColor(void)
{
    Colormode = Colormode == 0 ? 1 : 0;
    TxScreen(GetActiveScreen(), 1);
    return 0;
}

int16_t PickListMenu(void)
{
    int16_t r = MenuOpen(&picklistmenu);
    // 0 to 4 is stored as the value itself; a result of 5 or more keeps the old one.
    if (r < kPickListLines)
        picklistvalue = r;
    return 0;
}

int16_t SubMenuHelp(void)
{
    struct HelpLine {
        int16_t row;
        uint8_t attr;
        const char* text;
    };
    static constexpr HelpLine kLines[] = {
        {2, 0x47, "Each menu can have a local, context-sensitive help function and/or it"},
        {3, 0x47, "can make use of the overall help function.  If the entry in the help"},
        {4, 0x47, "structure is NULL, the overall function is called."},
        {6, 0x46, "This sub-menu also makes use of a \"Special Title Area\" which allows"},
        {7, 0x46, "any menu to have one or two lines reserved at the top for text output"},
        {8, 0x46, "(instead of a menu choice).  Note also that the [menu title] on the top"},
        {9, 0x46, "border is optional, and the run-time display function can over-write any"},
        {10, 0x46, "portion of the border as desired.  See the bottom of this window..."},
    };

    Window* help = WinOpen(GetActiveScreen(), 1, 8, 78, 21);
    if (help == nullptr)
        return -1;
    WinClear(help, "Sub-Menu Help", ' ', 0x4F, 5);
    for (const HelpLine& line : kLines)
        WinPairXY(help, 2, line.row, line.attr, line.text);
    WinTextXY(help, 64, 12, "? for more");
    WinTx(help);
    KeyCode key = RxByte();
    // Each '?' opens the general help and then waits for another key; the first different key
    // closes this window.
    while (key == '?') {
        MenuHelp();
        key = RxByte();
    }
    WinClose(help);
    return 0;
}
