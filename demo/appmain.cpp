/* SPDX-License-Identifier: MIT */
#include "korvel.h"

namespace {

// Defines the demo's main menu and most of the handlers its rows point to. Each handler shown runs
// its boxes and returns 0, except that a confirmed exit returns -1. The colour and status line
// handlers change state kept outside this file, Colormode and StatusWin.
constexpr RuleLine<24> kSeparator{'\xC4'};

constexpr int16_t kYes = 'Y';
constexpr int16_t kNo = 'N';
// The same letter as kNo, so compare it only with a WinOnOffBox answer.
constexpr int16_t kOn = 'N';
constexpr int16_t kOff = 'F';

}  // namespace

MenuItem mainmenuitems[9] = {
    {" 1. WinMessage examples ", 1, WinMessageExample},
    {" 2. WinYesNo example    ", 1, WinYesNoExample},
    {" 3. WinOnOff example    ", 1, WinOnOffExample},
    {kSeparator.text.data(), -1, NoFunc},
    {"  Sub Menu...           ", 2, SubMenu},
    {kSeparator.text.data(), -1, NoFunc},
    {"  Display-Only Menus    ", 2, DisplayOnlyMenu},
    {kSeparator.text.data(), -1, NoFunc},
    {"  Exit                  ", 3, ExitFuncExample},
};

// The 9 must match the length of mainmenuitems.
Menu mainmenu = {3, 5, "[ Main Menu ]", 9, mainmenuitems, nullptr, 0x47, 0x06, nullptr};

bool gExitConfirmed = false;

int16_t NoFunc(void) { return 0; }

int16_t WinMessageExample(void)
{
    int16_t key = WinMessage(5, 9, "Hey!", " This is a WinMessage() popup with a title. Press any key to close...");
    // Escape at the first box skips the second.
    if (key != kKeyEscape)
        WinMessage(5, 9, "", " This is another WinMessage() box, but this time with no title.");
    return 0;
}

int16_t WinYesNoExample(void)
{
    // Any answer but 'Y' or 'N' leaves Colormode alone.
    int16_t answer = WinYesNoBox(Colormode == 0 ? 1 : 0, 35, 10, " Would you like the color on? ");
    if (answer == kYes)
        Colormode = 1;
    else if (answer == kNo)
        Colormode = 0;
    TxScreen(GetActiveScreen(), 1);
    return 0;
}

int16_t WinOnOffExample(void)
{
    int16_t choice = WinOnOffBox(1, 35, 10, " Set Status Line mode: ");
    // The null checks make repeating the current choice do nothing.
    if (choice == kOff) {
        if (StatusWin != nullptr)
            StatusLineClose();
    } else if (choice == kOn) {
        if (StatusWin == nullptr)
            StatusLineOpen(GetActiveScreen());
    }
    return 0;
}

int16_t ExitFuncExample(void)
{
    if (WinYesNoBox(1, 35, 10, "Are you sure you want to exit?") != kYes)
        return 0;
    // Set only together with the -1 return.
    gExitConfirmed = true;
    return -1;
}
