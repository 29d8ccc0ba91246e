/* SPDX-License-Identifier: MIT */
#include <errno.h>

#include <cstdio>

#include "korvel.h"
#include "korvel/linux.h"
#include "korvel/rxtx.h"
#include "start_options.h"

int main(int argc, char** argv)
{
    constexpr int kUsageError = 2;
    Invocation inv;
    char why[256];
    if (!ParseArguments(argc, argv, &inv, why, sizeof why)) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why);
        Usage(stderr);
        return kUsageError;
    }
    if (inv.help) {
        Usage(stdout);
        std::fputs(kHelpBody, stdout);
        return 0;
    }
    if (inv.version) {
        std::printf("korvel %s\n", KORVEL_VERSION);
        return 0;
    }

    KorvelLinuxStartFromEnv();
    int16_t result =
        inv.port < 0 ? KorvelMain() : KorvelOnPort(inv.port, inv.divisor != 0 ? inv.divisor : int16_t{kDivisor9600});
    // A session that ended (a client that left, a hang-up) ends the program
    // with the status that tells how, and a failure's line after the
    // terminal is given back.
    int ended = KorvelLinuxEnded(why, sizeof why);
    if (ended >= 0) {
        KorvelLinuxStop();
        if (why[0] != '\0')
            std::fprintf(stderr, "%s\n", why);
        return ended;
    }
    // The menu ends a confirmed Exit with the -1 of a failure; for the shell
    // and a supervisor it is a success.
    return gExitConfirmed ? 0 : result;
}
