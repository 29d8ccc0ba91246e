/* SPDX-License-Identifier: MIT */
// Hot letters as the menus and the dialogs match them; the key codes
// themselves are in korvel/types.h.
#pragma once

namespace keys {

// Upper case as the C locale's toupper has it, whatever the process locale.
constexpr int AsciiUpper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

}  // namespace keys
