/*
 * Serves the Platform calls with C stdio, flushing stdout after each write and before waiting for
 * a key or sleeping, so that text shows at once. Port writes are discarded, and the end of input
 * in Getch ends the program with status 1.
 */
#include "stdio_platform.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace plat {

void StdioPlatform::ConsoleByte(uint8_t b)
{
    std::putchar(b);
    std::fflush(stdout);
}

int StdioPlatform::Getch()
{
    std::fflush(stdout);
    int c = std::getchar();
    if (c == EOF) {
        std::fputs("korvel: input ended\n", stderr);
        std::exit(1);
    }
    // Enter arrives from stdin as a newline, but callers get the carriage return, 13.
    return c == '\n' ? 13 : c;
}

void StdioPlatform::PutLine(const char* text)
{
    std::puts(text);
    std::fflush(stdout);
}

void StdioPlatform::PutText(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

bool StdioPlatform::ReadInt(int16_t* out)
{
    int v = 0;
    if (std::scanf("%d", &v) != 1)
        return false;
    *out = static_cast<int16_t>(v);
    return true;
}

uint8_t StdioPlatform::PortIn(uint16_t) { return 0xFF; }

void StdioPlatform::PortOut(uint16_t, uint8_t) {}

void StdioPlatform::Delay(unsigned ms)
{
    std::fflush(stdout);
    // Split because tv_nsec must stay below one second: 1500 ms gives 1 s and 500000000 ns.
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

}  // namespace plat
