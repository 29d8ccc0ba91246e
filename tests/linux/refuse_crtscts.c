/* Preloaded into the program under test: every terminal reads back without
 * RTS/CTS flow control, as a device without the wires (or a driver that
 * ignores them) answers, whatever it was told. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <termios.h>

int tcgetattr(int fd, struct termios* t)
{
    static int (*next)(int, struct termios*);
    if (next == NULL)
        next = (int (*)(int, struct termios*))dlsym(RTLD_NEXT, "tcgetattr");
    int r = next(fd, t);
    if (r == 0)
        t->c_cflag &= ~(tcflag_t)CRTSCTS;
    return r;
}
