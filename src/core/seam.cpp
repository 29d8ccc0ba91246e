/* SPDX-License-Identifier: MIT */
#include "korvel/platform.h"

#if __STDC_HOSTED__
#include <errno.h>

#include <cstdio>
#include <cstdlib>
#endif

// Reached when the library is used before a platform is installed. A hosted
// build says so on stderr and aborts; a port without a console of its own
// may give its own definition, which replaces this weak one.
extern "C" [[gnu::weak, noreturn]] void KorvelNoPlatform(void)
{
#if __STDC_HOSTED__
    std::fprintf(stderr, "%s: the korvel library was used before a platform was installed "
                         "(call KorvelLinuxStart first)\n", program_invocation_short_name);
    std::abort();
#else
    __builtin_trap();
#endif
}

namespace plat {

namespace {
Platform* g_current = nullptr;
}

Platform& Current()
{
    if (g_current == nullptr)
        KorvelNoPlatform();
    return *g_current;
}

Platform* Installed() { return g_current; }

void Install(Platform* p) { g_current = p; }

}  // namespace plat
