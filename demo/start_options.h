/* SPDX-License-Identifier: MIT */
// The demonstration program's command line: --help, --version, and the
// options that answer the start-up dialogue, so that a supervisor (socat,
// systemd, inetd, ssh) can start a session directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct Invocation {
    bool help = false;
    bool version = false;
    // The port SetCOM takes (kPortConsole, or 0 to 3 for COM1 to COM4), or
    // -1 for the dialogue to ask.
    int16_t port = -1;
    // SetCOM's divisor for the line: 115200 / the speed asked for; 0 when
    // none was asked for (9600 baud).
    int16_t divisor = 0;
};

// Fills inv from the arguments; false, with the reason in why, for a command
// line that asks for nothing the program knows.
bool ParseArguments(int argc, const char* const* argv, Invocation* inv, char* why, size_t why_size);

// "Usage: korvel [-h|--help] ..." and one line per option.
void Usage(FILE* to);

// What --help says after the usage.
extern const char kHelpBody[];
