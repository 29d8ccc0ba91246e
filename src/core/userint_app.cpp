/* SPDX-License-Identifier: MIT */
// What a program gets when it has no main menu or no status line of its own.
// Weak, so that a definition in the program is the one linked; kept apart
// from the menu code, so that this member is only linked when one is missing.
#include "korvel/userint.h"

__attribute__((weak)) Menu mainmenu = {0, 0, "", 0, nullptr, nullptr, 0, 0, nullptr};

__attribute__((weak)) void StatusLineFunction(void) {}
