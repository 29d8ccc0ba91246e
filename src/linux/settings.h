/* SPDX-License-Identifier: MIT */
// The Linux platform's settings as its components take them, made once from
// the public settings record.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "korvel/linux.h"
#include "term/charset.h"
#include "term/wire.h"

namespace plat {

enum class LineKind { kDevice, kStdio, kTelnet };

// How a line's far end stops and starts its output.
enum class Flow { kNone, kXonXoff, kRtsCts };

// Whether a line's key sequences are normalised before the library sees them.
enum class LineKeys { kTerminal, kBytes };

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
    LineKeys keys = LineKeys::kTerminal;
    // Seconds without a received byte before the session ends; 0: never.
    unsigned idle_s = 0;
    // What the remote terminal does beyond the baseline.
    TermCaps caps;
    // Left to "auto": on a telnet line the client's terminal type, once it
    // names one, decides caps from then on.
    bool caps_auto = false;
    Flow flow = Flow::kNone;
    // How long the far end's terminal is asked for what it does before the
    // first paint (caps "auto", lean, terminal keys); 0: it is not asked.
    unsigned probe_ms = 300;
};

struct Settings {
    int console_in = 0;
    int console_out = 1;
    Charset charset = Charset::kCp437;
    Wire wire = Wire::kPass;
    unsigned escdelay_ms = 25;
    TermCaps caps;
    std::array<LineSettings, KORVEL_LINES> lines;
    // ^C on the console ends the session as a hang-up does, instead of the
    // program.
    bool interrupt_ends_session = false;
};

// Checks the public record and turns it into Settings; false with a reason
// for a value out of range. The charset "auto" is resolved from the locale.
bool MakeSettings(const KorvelLinuxSettings& in, Settings* out, std::string* why);

// Longest escape delay or window, in milliseconds, and longest idle limit,
// in seconds.
constexpr unsigned kMaxEscDelayMs = 10000;
constexpr unsigned kMaxIdleS = 86400;

// A numeric setting: decimal digits only, at most `max`; false otherwise.
bool ParseNumber(const char* value, unsigned max, unsigned* out);

// A value quoted in a message, cut to a length that leaves room for the
// reason after it.
std::string Quoted(const char* value);

}  // namespace plat
