/* SPDX-License-Identifier: MIT */
// What is sent to a terminal: the library's bytes as they are, or, at each
// flush point, only what brings the terminal to what the library drew.
#pragma once

#include <string_view>

namespace plat {

enum class Wire { kPass, kLean };

// What a terminal does beyond the sequences every ANSI terminal follows; the
// lean encoder sends nothing else.
struct TermCaps {
    bool rep = false;  // CSI n b: the last character again, n times
    bool ech = false;  // CSI n X: n cells blank, the cursor staying
    // Known to be as wide as the screen: a full row wraps to the next by
    // itself. Not a capability of a kind of terminal but of its window now.
    bool wraps = false;
    constexpr bool operator==(const TermCaps&) const = default;
};

// What a terminal of this name (TERM, or a telnet client's terminal type)
// is known to do; nothing beyond the baseline for a name not known.
TermCaps CapsForTerminal(std::string_view name);

}  // namespace plat
