/* SPDX-License-Identifier: MIT */
#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "wire.h"

namespace plat {

namespace {

struct Known {
    std::string_view name;
    TermCaps caps;
};

// Only xterm's own entries: the many terminals that call themselves xterm
// without its extensions are what "xterm-color" and the like name, and
// screen, tmux, linux and the VTs declare neither sequence.
constexpr std::array<Known, 8> kKnown{{
    {"xterm", {true, true}},
    {"xterm-256color", {true, true}},
    {"xterm-new", {true, true}},
    {"xterm-direct", {true, true}},
    {"xterm-16color", {true, true}},
    {"xterm-88color", {true, true}},
    {"xterm-xfree86", {true, true}},
    {"xterm-xi", {true, true}},
}};

}  // namespace

TermCaps CapsForTerminal(std::string_view name)
{
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Known& k : kKnown)
        if (lower == k.name)
            return k.caps;
    return {};
}

}  // namespace plat
