/* SPDX-License-Identifier: MIT */
// A line's speed in baud, any rate and not only the ones termios has a code
// for: set and read through the kernel's own speed fields (termios2).
#pragma once

#include <cstdint>

namespace plat {

// Sets fd's input and output speed to `baud`, keeping its other settings;
// false (errno set) when the terminal refuses.
bool SetLineSpeed(int fd, uint32_t baud);
// The output speed fd holds, in baud; 0 when it cannot be read.
uint32_t LineSpeed(int fd);

}  // namespace plat
