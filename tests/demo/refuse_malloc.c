/* Preloaded into the program under test: malloc refuses every request of
 * REFUSE_MALLOC_SIZE bytes, so that a test can make one of the program's
 * own allocations fail while everything else runs as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>

void* malloc(size_t size)
{
    static void* (*next)(size_t);
    static long refused;
    if (next == NULL)
        next = (void* (*)(size_t))dlsym(RTLD_NEXT, "malloc");
    /* Read once the environment is there: a sanitizer runtime allocates
     * before it is. */
    if (refused == 0) {
        const char* v = getenv("REFUSE_MALLOC_SIZE");
        refused = v != NULL ? strtol(v, NULL, 10) : 0;
    }
    if (refused > 0 && size == (size_t)refused) {
        errno = ENOMEM;
        return NULL;
    }
    return next(size);
}
