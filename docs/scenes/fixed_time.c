/* Preloaded into a program whose picture shows the time of day: time()
 * always says 2026-01-01 12:34:56 UTC, so that the same run draws the same
 * picture. The program itself is the one users build. */
#include <time.h>

time_t time(time_t* t)
{
    const time_t fixed = 1767270896;
    if (t != NULL)
        *t = fixed;
    return fixed;
}
