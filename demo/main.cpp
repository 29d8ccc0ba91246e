#include <cstdio>

#include "korvel.h"
#include "korvel/linux.h"

int main()
{
    KorvelLinuxSettings settings;
    KorvelLinuxDefaults(&settings);
    char why[256];
    KorvelError e = KorvelLinuxFromEnv(&settings, why, sizeof why);
    if (e == KORVEL_OK)
        e = KorvelLinuxStart(&settings, why, sizeof why);
    if (e != KORVEL_OK)
        KorvelLinuxFail(e, why);
    return KorvelMain();
}
