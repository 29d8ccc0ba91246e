/* SPDX-License-Identifier: MIT */
// Declarations shared by the demonstration program's modules: the entry, the
// status line, and the menus and actions of the main menu and the sub-menu.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "korvel/rxtx.h"
#include "korvel/userint.h"

// N copies of one character, NUL-terminated: the rules of the menus.
template <size_t N>
struct RuleLine {
    std::array<char, N + 1> text{};
    constexpr explicit RuleLine(char c)
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = c;
    }
};

// The program: start-up dialogue, desktop, main menu, shutdown. Returns 0
// after quitting the dialogue, -1 otherwise: after a confirmed Exit, or when
// the desktop cannot be built (gExitConfirmed tells the two apart).
int16_t KorvelMain(void);
// The start-up dialogue alone: the port for SetCOM, or -1 to quit.
int16_t KorvelChooseMode(void);
// The program after the dialogue, on the port it chose (SetCOM's number),
// a line at the speed of the divisor.
int16_t KorvelOnPort(int16_t port, int16_t divisor = kDivisor9600);

// Fill of every desktop cell; its attribute also clears the terminal at start.
extern Cell SCREENBACKGROUND;

// Status line on screen row 23, held in StatusWin.
void StatusLineOpen(Screen* screen);
void StatusLineClose(void);

// Main menu actions.
extern MenuItem mainmenuitems[9];
int16_t WinMessageExample(void);
int16_t WinYesNoExample(void);
int16_t WinOnOffExample(void);
int16_t ExitFuncExample(void);
int16_t NoFunc(void);
// Set when the user answers Yes to Exit: the main menu's -1 is then the
// normal end of the program, not a failure.
extern bool gExitConfirmed;

// Sub-menu, pick list and display-only menu.
extern Menu submenu;
extern MenuItem submenuitems[9];
extern Menu picklistmenu;
extern MenuItem picklistmenuitems[5];
extern Menu displaymenu;
extern MenuItem displaymenuitems[5];
int16_t SubMenu(void);
int16_t DisplayOnlyMenu(void);
void DisplaySubMenu(Window* win);
int16_t ChgStatus(void);
int16_t ChgColor(void);
int16_t PickListMenu(void);
int16_t SubMenuHelp(void);

// The Pick List value as shown: "None" for 0, else the decimal number. The
// buffer holds any 16-bit value with its sign.
using PickListText = std::array<char, sizeof "-32768">;
PickListText PickListValueText(int16_t value);
