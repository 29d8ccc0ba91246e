// The options that answer the start-up dialogue, so that a supervisor (socat,
// systemd, inetd, ssh) can start a session directly.
#pragma once

#include <cstdint>

struct StartChoice {
    enum Kind { kDialogue, kPort, kHelp, kBad } kind = kDialogue;
    // For kPort: the port number SetCOM takes (kPortConsole, or 0 to 3).
    int16_t port = 0;
    // For kBad: the argument that is not understood.
    const char* bad = nullptr;
};

// --console: the local terminal; --line N (N 1 to 4): COMN at 9600 baud;
// none: the dialogue asks.
StartChoice ParseStartOptions(int argc, const char* const* argv);

// One line per option, for --help.
extern const char kStartOptionsHelp[];
