#include "start_options.h"

#include <cstring>

#include "korvel/rxtx.h"

const char kStartOptionsHelp[] =
    "  --console    run on this terminal, without the start-up dialogue\n"
    "  --line N     run on line N (COM1 to COM4, 9600 baud), without the dialogue\n"
    "  --help       show this help\n";

namespace {

bool Is(const char* arg, const char* name) { return std::strcmp(arg, name) == 0; }

StartChoice Bad(const char* arg) { return {StartChoice::kBad, 0, arg}; }

}  // namespace

StartChoice ParseStartOptions(int argc, const char* const* argv)
{
    if (argc <= 1)
        return {};
    const char* a = argv[1];
    int used = 2;
    StartChoice c{StartChoice::kPort, 0, nullptr};
    if (Is(a, "--help")) {
        c.kind = StartChoice::kHelp;
    } else if (Is(a, "--console")) {
        c.port = kPortConsole;
    } else if (Is(a, "--line")) {
        const char* n = argc > 2 ? argv[2] : nullptr;
        if (n == nullptr)
            return Bad(a);
        if (n[0] < '1' || n[0] > '4' || n[1] != '\0')
            return Bad(n);
        c.port = static_cast<int16_t>(kPortCom1 + (n[0] - '1'));
        used = 3;
    } else {
        return Bad(a);
    }
    if (argc > used)
        return Bad(argv[used]);
    return c;
}
