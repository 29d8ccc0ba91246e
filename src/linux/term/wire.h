// What is sent to a terminal: the library's bytes as they are, or, at each
// flush point, only what brings the terminal to what the library drew.
#pragma once

namespace plat {

enum class Wire { kPass, kLean };

}  // namespace plat
