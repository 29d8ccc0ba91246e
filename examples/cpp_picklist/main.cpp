/* SPDX-License-Identifier: MIT */
// A korvel program in C++: a pick list whose choice the status line shows,
// and a Yes/No box before quitting.
#include <korvel/korvel.h>

namespace {

const char* const kFruits[] = {"Apple", "Banana", "Cherry"};
int16_t picked = -1;

// No actions: Enter closes the list and MenuOpen returns the line's index.
MenuItem fruits[] = {
    {" Apple      ", 1, nullptr},
    {" Banana     ", 1, nullptr},
    {" Cherry     ", 1, nullptr},
};
Menu picklist = {30, 7, "[ Fruit ]", 3, fruits, nullptr, 0x57, 1 | kStyleShadow, nullptr};

int16_t PickFruit()
{
    int16_t line = MenuOpen(&picklist);
    if (line >= 0 && line < 3)
        picked = line;
    return 0;  // stay in the main menu, which redraws and so runs the status line
}

int16_t Quit() { return WinYesNoBox(0, 20, 12, " Do you really want to quit? ") == 'Y' ? 1 : 0; }

MenuItem items[] = {{" Pick a fruit... ", 1, PickFruit}, {" Quit            ", 1, Quit}};

}  // namespace

// White on blue, the pick list white on magenta: hot letters show bright white.
Menu mainmenu = {5, 5, "[ C++ menu ]", 2, items, nullptr, 0x47, 2 | kStyleShadow, nullptr};

void StatusLineFunction()
{
    WinClear(StatusWin, "", ' ', 0x47, 0);
    WinTextXY(StatusWin, 2, 0, picked < 0 ? "No fruit picked" : kFruits[picked]);
    WinTx(StatusWin);
}

int main()
{
    KorvelLinuxStartFromEnv();

    SetCOM(kPortConsole, kDivisor9600);
    Colormode = 1;  // colour from the start; ^B still switches it off and on
    mMallocInit();
    Screen* desktop = CreateScreen(0x7000 | ' ');  // white
    StatusWin = WinOpen(desktop, 0, 23, 79, 23);
    if (StatusWin == nullptr)
        return 1;
    TxClrscr(0x70);
    TxScreen(desktop, 1);

    MenuOpen(&mainmenu);  // returns 1 once Quit is answered Yes

    WinClose(StatusWin);
    StatusWin = nullptr;
    Colormode = 0;  // the last clear leaves the terminal's own colours
    TxClrscr(7);
    mFreeAll();
    return 0;
}
