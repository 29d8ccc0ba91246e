/*
 * Builds the platform's settings in two stages. KorvelLinuxDefaults fills the public record and
 * KorvelLinuxFromEnv lays the environment over it, so the defaults must come first: a variable
 * that is not set mostly leaves its field alone. MakeSettings then checks the ranges and turns the
 * record into Settings with their own copies of the paths. The first bad value stops either stage
 * with a reason in text.
 */
#include "settings.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

constexpr unsigned kDefaultEscDelay = 25;
constexpr unsigned kMaxEscDelay = 10000;

// The reason is cut to fit the caller's buffer and still ends in a NUL; with a null buffer or size
// 0 it is dropped.
void Say(char* why, size_t size, const std::string& text)
{
    if (why != nullptr && size > 0)
        std::snprintf(why, size, "%s", text.c_str());
}

// Leaves *out alone for an unknown name. "auto" is not among the names, so the environment cannot
// ask for it by name.
bool ParseCharset(const char* value, int32_t* out)
{
    if (strcasecmp(value, "utf8") == 0 || strcasecmp(value, "utf-8") == 0)
        *out = KORVEL_CHARSET_UTF8;
    else if (strcasecmp(value, "cp437") == 0)
        *out = KORVEL_CHARSET_CP437;
    else if (strcasecmp(value, "ascii") == 0)
        *out = KORVEL_CHARSET_ASCII;
    else
        return false;
    return true;
}

bool ParseWire(const char* value, int32_t* out)
{
    if (strcasecmp(value, "pass") == 0)
        *out = KORVEL_WIRE_PASS;
    else if (strcasecmp(value, "lean") == 0)
        *out = KORVEL_WIRE_LEAN;
    else
        return false;
    return true;
}

// The record carries plain integers, so a value outside the enumeration can arrive; it is refused
// here before it becomes a Wire.
bool MakeWire(int32_t in, Wire* out, const std::string& what, std::string* why)
{
    switch (in) {
    case KORVEL_WIRE_PASS: *out = Wire::kPass; return true;
    case KORVEL_WIRE_LEAN: *out = Wire::kLean; return true;
    }
    *why = what + " wire mode " + std::to_string(in) + " is not one of the KorvelWire values";
    return false;
}

// A wire mode from the environment variable `name`, when it is set.
bool WireFromEnv(const char* name, int32_t* out, char* why, size_t why_size)
{
    const char* v = std::getenv(name);
    // An unset or empty variable counts as success and leaves *out as it was, which lets a line
    // keep the mode it already has.
    if (v == nullptr || *v == '\0' || ParseWire(v, out))
        return true;
    Say(why, why_size, std::string(name) + "=" + v + ": not a wire mode (pass or lean)");
    return false;
}

}  // namespace

unsigned EscDelayFrom(const char* value)
{
    if (value == nullptr || *value == '\0')
        return kDefaultEscDelay;
    char* end = nullptr;
    long v = std::strtol(value, &end, 10);
    // The whole text must be a number: "40ms" stops at the "m" and gives 25, as do "-5" and text
    // without digits. "0" is kept, and "20000" is cut to 10000, as is a number too big for a long,
    // which strtol returns as the largest one.
    if (*end != '\0' || v < 0)
        return kDefaultEscDelay;
    return v > static_cast<long>(kMaxEscDelay) ? kMaxEscDelay : static_cast<unsigned>(v);
}

bool MakeSettings(const KorvelLinuxSettings& in, Settings* out, std::string* why)
{
    // Everything is gathered in a local record and moved out at the end, so *out is unchanged when
    // a check fails.
    Settings s;
    s.console_in = in.console_in;
    s.console_out = in.console_out;
    switch (in.charset) {
    case KORVEL_CHARSET_AUTO: s.charset = LocaleCharset(); break;
    case KORVEL_CHARSET_UTF8: s.charset = Charset::kUtf8; break;
    case KORVEL_CHARSET_CP437: s.charset = Charset::kCp437; break;
    case KORVEL_CHARSET_ASCII: s.charset = Charset::kAscii; break;
    default: *why = "charset " + std::to_string(in.charset) + " is not one of the KorvelCharset values"; return false;
    }
    // Checked while still signed: a negative delay turned into unsigned would become a huge one.
    if (in.escdelay_ms < 0 || in.escdelay_ms > static_cast<int32_t>(kMaxEscDelay)) {
        *why = "escape delay " + std::to_string(in.escdelay_ms) + " ms is not within 0 to 10000";
        return false;
    }
    s.escdelay_ms = static_cast<unsigned>(in.escdelay_ms);
    for (size_t i = 0; i < s.lines.size(); ++i) {
        LineSettings& line = s.lines[i];
        // Names count from 1 but device numbers from 0: index 0 is COM1 and, without a path of its
        // own, /dev/ttyS0.
        line.name = "COM" + std::to_string(i + 1);
        const char* path = in.line[i].path;
        line.path = path != nullptr && *path != '\0' ? path : "/dev/ttyS" + std::to_string(i);
        switch (in.line[i].charset) {
        // For a line, auto means code page 437; the locale is asked only for the console.
        case KORVEL_CHARSET_AUTO:
        case KORVEL_CHARSET_CP437: line.charset = Charset::kCp437; break;
        case KORVEL_CHARSET_UTF8: line.charset = Charset::kUtf8; break;
        case KORVEL_CHARSET_ASCII: line.charset = Charset::kAscii; break;
        default:
            *why = line.name + " charset " + std::to_string(in.line[i].charset) + " is not one of the KorvelCharset values";
            return false;
        }
        if (in.line[i].escdelay_ms < 0 || in.line[i].escdelay_ms > static_cast<int32_t>(kMaxEscDelay)) {
            *why = line.name + " escape window " + std::to_string(in.line[i].escdelay_ms) + " ms is not within 0 to 10000";
            return false;
        }
        line.escdelay_ms = static_cast<unsigned>(in.line[i].escdelay_ms);
        if (!MakeWire(in.line[i].wire, &line.wire, line.name, why))
            return false;
    }
    if (!MakeWire(in.wire, &s.wire, "console", why))
        return false;
    *out = std::move(s);
    return true;
}

}  // namespace plat

extern "C" void KorvelLinuxDefaults(KorvelLinuxSettings* s)
{
    *s = KorvelLinuxSettings{};
    s->console_in = 0;
    s->console_out = 1;
    s->charset = KORVEL_CHARSET_AUTO;
    // Taken from the parser's own fallback, so the default of 25 ms is kept in one place.
    s->escdelay_ms = static_cast<int32_t>(plat::EscDelayFrom(nullptr));
    for (KorvelLine& line : s->line) {
        line.charset = KORVEL_CHARSET_AUTO;
        line.escdelay_ms = s->escdelay_ms;
    }
}

// The one place where the platform's settings are read from the environment.
extern "C" KorvelError KorvelLinuxFromEnv(KorvelLinuxSettings* s, char* why, size_t why_size)
{
    for (int i = 0; i < KORVEL_LINES; ++i) {
        std::string name = "UI_COM" + std::to_string(i + 1);
        const char* v = std::getenv(name.c_str());
        // Only the pointer into the environment is stored. The variable must not be changed before
        // MakeSettings has copied the path.
        if (v != nullptr && *v != '\0')
            s->line[i].path = v;
        // Unlike the path, a variable that is set but empty still counts here: it puts the delay
        // back to 25.
        if (const char* d = std::getenv((name + "_ESCDELAY").c_str()); d != nullptr)
            s->line[i].escdelay_ms = static_cast<int32_t>(plat::EscDelayFrom(d));
        const char* cs = std::getenv((name + "_CHARSET").c_str());
        // A return from here leaves what was already read in the record, so after an error it is
        // only partly filled.
        if (cs != nullptr && *cs != '\0' && !plat::ParseCharset(cs, &s->line[i].charset)) {
            plat::Say(why, why_size, name + "_CHARSET=" + cs + ": not a character set (utf8, cp437 or ascii)");
            return KORVEL_ERR_SETTING;
        }
    }
    if (const char* v = std::getenv("ESCDELAY"); v != nullptr)
        s->escdelay_ms = static_cast<int32_t>(plat::EscDelayFrom(v));
    const char* cs = std::getenv("UI_CHARSET");
    if (cs != nullptr && *cs != '\0') {
        if (!plat::ParseCharset(cs, &s->charset)) {
            plat::Say(why, why_size, std::string("UI_CHARSET=") + cs + ": not a character set (utf8, cp437 or ascii)");
            return KORVEL_ERR_SETTING;
        }
    } else {
        // With no UI_CHARSET the locale decides at once and replaces any charset already in the
        // record. The order is the precedence POSIX gives these variables; each may be null.
        const char* names[] = {std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")};
        switch (plat::LocaleCharset(names)) {
        case plat::Charset::kUtf8: s->charset = KORVEL_CHARSET_UTF8; break;
        case plat::Charset::kCp437: s->charset = KORVEL_CHARSET_CP437; break;
        case plat::Charset::kAscii: s->charset = KORVEL_CHARSET_ASCII; break;
        }
    }
    const char* wire = std::getenv("UI_WIRE");
    if (!plat::WireFromEnv("UI_WIRE", &s->wire, why, why_size))
        return KORVEL_ERR_SETTING;
    // Runs after UI_WIRE has been parsed, since that mode goes to every line first and a line's
    // own variable then overrides it: UI_WIRE=lean with UI_COM1_WIRE=pass leaves the console and
    // the other lines lean and COM1 on pass.
    for (int i = 0; i < KORVEL_LINES; ++i) {
        if (wire != nullptr && *wire != '\0')
            s->line[i].wire = s->wire;
        std::string name = "UI_COM" + std::to_string(i + 1) + "_WIRE";
        if (!plat::WireFromEnv(name.c_str(), &s->line[i].wire, why, why_size))
            return KORVEL_ERR_SETTING;
    }
    return KORVEL_OK;
}
