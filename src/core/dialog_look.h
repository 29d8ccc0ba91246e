/* SPDX-License-Identifier: MIT */
// How the dialogs look: one place, so that they look alike.
#pragma once

#include <cstdint>

#include "korvel/types.h"

namespace dialog {

constexpr uint8_t kBoxAttr = 0x6F;    // the Yes/No box's: bold white on cyan
constexpr uint8_t kBoxStyle = 1 | kStyleShadow;  // single line, shadow
constexpr uint8_t kButtonOn = 0xE0;   // the focused button, as in the Yes/No box
constexpr uint8_t kButtonOff = 0x60;
constexpr uint8_t kFieldAttr = 0x70;  // an input field: black on white
constexpr uint8_t kFieldFocus = 0x47; // the field that has the focus: white on blue
constexpr uint8_t kRefusedAttr = 0x1F; // a check's message in a form: bold white on red

}  // namespace dialog
