/* SPDX-License-Identifier: MIT */
// Apart from the rest of the platform: the kernel's termios2 and the C
// library's termios cannot be declared in one file.
#include "line_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace plat {

bool SetLineSpeed(int fd, uint32_t baud)
{
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    return ioctl(fd, TCSETS2, &t) == 0;
}

uint32_t LineSpeed(int fd)
{
    termios2 t{};
    return ioctl(fd, TCGETS2, &t) == 0 ? t.c_ospeed : 0;
}

}  // namespace plat
