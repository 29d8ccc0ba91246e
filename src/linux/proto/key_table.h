/* SPDX-License-Identifier: MIT */
// The keys terminals send as sequences, and what each whole sequence stands
// for: a PC key with modifiers, or the ordinary byte of an application
// keypad key. One table for the console's decoder and the lines' normaliser.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat::keys {

enum Key : uint8_t {
    kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
    kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
    kBackTab,
    kKeyCount
};

// Modifier bits: xterm's modifier parameter less one.
constexpr uint8_t kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// The PC scan code of a key with these modifiers.
int ScanFor(Key key, uint8_t mods);

struct Meaning {
    enum class Kind : uint8_t { kNone, kKey, kByte };
    Kind kind = Kind::kNone;
    Key key = kUp;
    uint8_t mods = 0;
    uint8_t byte = 0;
};

// A whole sequence: ESC, introducer, parameters, final byte. kNone for one
// that is no key of the table.
Meaning MeaningOf(std::string_view seq);

}  // namespace plat::keys
