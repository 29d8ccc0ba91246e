// The control keys the link, the filters, the menus and the dialogs act on,
// shared by their sources.
#pragma once

#include "korvel/types.h"

namespace keys {

constexpr KeyCode kCtrlB = 2;
constexpr KeyCode kBackspace = 8;
constexpr KeyCode kLineFeed = 10;
constexpr KeyCode kCtrlL = 12;
constexpr KeyCode kEnter = 13;
constexpr KeyCode kCtrlR = 18;
constexpr KeyCode kCtrlZ = 26;
constexpr KeyCode kEscape = 27;
constexpr KeyCode kDelete = 127;

// Upper case as the C locale's toupper has it, whatever the process locale.
constexpr int AsciiUpper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

}  // namespace keys
