#include <cstdio>

#include "korvel.h"
#include "korvel/linux.h"
#include "start_options.h"

int main(int argc, char** argv)
{
    StartChoice start = ParseStartOptions(argc, argv);
    if (start.kind == StartChoice::kHelp || start.kind == StartChoice::kBad) {
        bool help = start.kind == StartChoice::kHelp;
        if (!help)
            std::fprintf(stderr, "%s: unknown option %s\n", argv[0], start.bad);
        std::fprintf(help ? stdout : stderr, "usage: %s [--console | --line N]\n%s", argv[0], kStartOptionsHelp);
        return help ? 0 : 2;
    }
    KorvelLinuxSettings settings;
    KorvelLinuxDefaults(&settings);
    char why[256];
    KorvelError e = KorvelLinuxFromEnv(&settings, why, sizeof why);
    if (e == KORVEL_OK)
        e = KorvelLinuxStart(&settings, why, sizeof why);
    if (e != KORVEL_OK)
        KorvelLinuxFail(e, why);
    return start.kind == StartChoice::kPort ? KorvelOnPort(start.port) : KorvelMain();
}
