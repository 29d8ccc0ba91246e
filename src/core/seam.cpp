#include <errno.h>

#include <cstdio>
#include <cstdlib>

#include "korvel/platform.h"

namespace plat {

namespace {
Platform* g_current = nullptr;
}

Platform& Current()
{
    if (g_current == nullptr) {
        std::fprintf(stderr, "%s: the korvel library was used before a platform was installed "
                             "(call KorvelLinuxStart first)\n", program_invocation_short_name);
        std::abort();
    }
    return *g_current;
}

Platform* Installed() { return g_current; }

void Install(Platform* p) { g_current = p; }

}  // namespace plat
