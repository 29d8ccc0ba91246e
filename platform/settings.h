// The Linux platform's settings as its components take them, made once from
// the public settings record.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "charset.h"
#include "korvel/linux.h"
#include "term_output.h"

namespace plat {

enum class LineKind { kDevice, kStdio, kTelnet };

struct LineSettings {
    std::string name;  // "COM1"
    std::string path;  // a device, "stdio" or "telnet"
    LineKind kind() const
    {
        return path == "stdio" ? LineKind::kStdio : path == "telnet" ? LineKind::kTelnet : LineKind::kDevice;
    }
    // How the remote terminal shows code page 437.
    Charset charset = Charset::kCp437;
    Wire wire = Wire::kPass;
    // How long after an ESC a byte still belongs to the key.
    unsigned escdelay_ms = 25;
};

struct Settings {
    int console_in = 0;
    int console_out = 1;
    Charset charset = Charset::kCp437;
    Wire wire = Wire::kPass;
    unsigned escdelay_ms = 25;
    std::array<LineSettings, KORVEL_LINES> lines;
};

// Checks the public record and turns it into Settings; false with a reason
// for a value out of range. The charset "auto" is resolved from the locale.
bool MakeSettings(const KorvelLinuxSettings& in, Settings* out, std::string* why);

// ESCDELAY as curses reads it: milliseconds; 25 when unset or not a number,
// at most 10000.
unsigned EscDelayFrom(const char* value);

}  // namespace plat
