/*
 * Keeps a borrowed pointer to the platform in use; while it is null, Current puts a stdio fallback
 * there.
 */
#include "platform.h"
#include "stdio_platform.h"

namespace plat {

namespace {
Platform* g_current = nullptr;
}

Platform& Current()
{
    if (g_current == nullptr) {
        static StdioPlatform fallback;
        g_current = &fallback;
    }
    return *g_current;
}

void Install(Platform* p) { g_current = p; }

}  // namespace plat
