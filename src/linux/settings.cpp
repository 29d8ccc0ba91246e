/* SPDX-License-Identifier: MIT */
#include "settings.h"

#include <langinfo.h>
#include <locale.h>
#include <string.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "escape_window.h"

namespace plat {

namespace {

// Takes the public settings record from defaults to the checked Settings the platform uses.
// KorvelLinuxDefaults fills a whole record, KorvelLinuxFromEnv then overwrites the fields whose
// variables hold a value, and MakeSettings checks the result and converts it, whoever filled it.
// That order matters, since the defaults wipe the record and the environment step leaves untouched
// what it does not find. Both later steps stop at the first bad value and give a reason: the
// environment step in a caller's buffer of fixed size, MakeSettings in a string.
constexpr unsigned kDefaultProbeMs = 300;
// Long enough for any device path or word a user means; a longer value is
// cut so that the reason after it still fits the message.
constexpr size_t kQuoteMax = 48;

// A caller that wants no reason passes null or a size of 0. A text too long for the buffer is cut,
// and snprintf still ends it with a zero byte.
void Say(char* why, size_t size, const std::string& text)
{
    if (why != nullptr && size > 0)
        std::snprintf(why, size, "%s", text.c_str());
}

// The words a setting takes and the record's value for each.
struct Word {
    const char* text;
    int32_t value;
};

constexpr Word kCharsetWords[] = {
    {"utf8", KORVEL_CHARSET_UTF8}, {"utf-8", KORVEL_CHARSET_UTF8},
    {"cp437", KORVEL_CHARSET_CP437}, {"ascii", KORVEL_CHARSET_ASCII},
};
constexpr Word kWireWords[] = {{"pass", KORVEL_WIRE_PASS}, {"lean", KORVEL_WIRE_LEAN}};
constexpr Word kKeyWords[] = {{"terminal", KORVEL_KEYS_TERMINAL}, {"bytes", KORVEL_KEYS_BYTES}};
constexpr Word kFlowWords[] = {
    {"none", KORVEL_FLOW_NONE}, {"xonxoff", KORVEL_FLOW_XONXOFF}, {"rtscts", KORVEL_FLOW_RTSCTS}};

// One of `kWords`, in any case.
template <const auto& kWords>
bool ParseWord(const char* value, int32_t* out)
{
    // The whole word must match, so "utf" is refused where "utf8" is taken. Without a match *out
    // keeps its earlier value.
    for (const Word& w : kWords)
        if (strcasecmp(value, w.text) == 0) {
            *out = w.value;
            return true;
        }
    return false;
}

// Each table gets its own function with the plain signature WordFromEnv takes, the same one
// ParseCaps has, so one reader serves them all.
constexpr auto ParseCharset = &ParseWord<kCharsetWords>;
constexpr auto ParseWire = &ParseWord<kWireWords>;
constexpr auto ParseKeys = &ParseWord<kKeyWords>;
constexpr auto ParseFlow = &ParseWord<kFlowWords>;

// "auto", "none", or a comma list of "rep" and "ech".
bool ParseCaps(const char* value, int32_t* out)
{
    if (strcasecmp(value, "auto") == 0) {
        *out = KORVEL_CAPS_AUTO;
        return true;
    }
    if (strcasecmp(value, "none") == 0) {
        *out = 0;
        return true;
    }
    // Collected apart from *out, so that a bad word late in the list leaves the caller's value as
    // it was.
    int32_t caps = 0;
    const char* p = value;
    for (;;) {
        const char* end = std::strchr(p, ',');
        // The length of this item, up to the comma or the end. For "rep,ech" the first round has n
        // = 3 and sets p to "ech", and the second finds no comma and ends the loop. "rep," fails
        // on an empty last item, and "rep, ech" on an item of 4 characters, as blanks are not
        // skipped.
        const size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        // The length is compared too, because strncasecmp alone would also accept "report" by its
        // first three letters.
        if (n == 3 && strncasecmp(p, "rep", 3) == 0)
            caps |= KORVEL_CAP_REP;
        else if (n == 3 && strncasecmp(p, "ech", 3) == 0)
            caps |= KORVEL_CAP_ECH;
        else
            return false;
        if (end == nullptr)
            break;
        p = end + 1;
    }
    *out = caps;
    return true;
}

constexpr int32_t kAllCaps = KORVEL_CAP_REP | KORVEL_CAP_ECH;

// Turns the record's capability value into TermCaps. `what` names the console or the line at the
// head of the message.
bool MakeCaps(int32_t in, const char* term, TermCaps* out, const std::string& what, std::string* why)
{
    // AUTO is a request to go by the terminal's name and no set of flags, so it is settled before
    // the check on the bits. With no name there is nothing to look up, and the caps stay at their
    // default.
    if (in == KORVEL_CAPS_AUTO) {
        *out = term != nullptr ? CapsForTerminal(term) : TermCaps{};
        return true;
    }
    // A bit outside the known flags is refused instead of dropped, so the caller hears of it. 0
    // passes and means no capability.
    if (in < 0 || (in & ~kAllCaps) != 0) {
        *why = what + " terminal capabilities " + std::to_string(in) + " are not a set of KORVEL_CAP_ values";
        return false;
    }
    *out = TermCaps{(in & KORVEL_CAP_REP) != 0, (in & KORVEL_CAP_ECH) != 0};
    return true;
}

// A value that matches no case leaves the switch and ends in the error below, with *out unchanged.
bool MakeWire(int32_t in, Wire* out, const std::string& what, std::string* why)
{
    switch (in) {
    case KORVEL_WIRE_PASS: *out = Wire::kPass; return true;
    case KORVEL_WIRE_LEAN: *out = Wire::kLean; return true;
    }
    *why = what + " wire mode " + std::to_string(in) + " is not one of the KorvelWire values";
    return false;
}

// Both ends count: with a `max` of 10000, 0 and 10000 pass, -1 and 10001 do not. `max` itself must
// fit an int32_t, or the cast would spoil the comparison.
bool InRange(int32_t v, unsigned max) { return v >= 0 && v <= static_cast<int32_t>(max); }

// A word setting from the environment variable `name`, when it is set and
// not empty (then *taken, when given, is set); `what` lists the words it
// takes.
bool WordFromEnv(const std::string& name, bool (*parse)(const char*, int32_t*), const char* what, int32_t* out,
                 char* why, size_t why_size, bool* taken = nullptr)
{
    const char* v = std::getenv(name.c_str());
    // Tells that the variable holds a value, not that the value is good: it is set before the
    // parse, which may still fail.
    if (taken != nullptr)
        *taken = v != nullptr && *v != '\0';
    // Unset and empty both count as success and leave *out alone, so the default or the caller's
    // own value stands.
    if (v == nullptr || *v == '\0' || parse(v, out))
        return true;
    // Reads like "UI_WIRE=fast: not a wire mode (pass or lean)".
    Say(why, why_size, name + "=" + Quoted(v) + ": not " + what);
    return false;
}

// A numeric setting from the environment, when it is set and not empty.
bool NumberFromEnv(const std::string& name, unsigned max, const char* unit, int32_t* out, char* why,
                   size_t why_size)
{
    const char* v = std::getenv(name.c_str());
    if (v == nullptr || *v == '\0')
        return true;
    // Parsed into an unsigned of its own, as the record's field is an int32_t. The cast back loses
    // nothing for the limits passed here, the largest being 86400.
    unsigned n = 0;
    if (!ParseNumber(v, max, &n)) {
        Say(why, why_size, name + "=" + Quoted(v) + ": not a number of " + unit + " from 0 to " + std::to_string(max));
        return false;
    }
    *out = static_cast<int32_t>(n);
    return true;
}

// A search within the name, so it works for a bare codeset such as "UTF-8" and for a full locale
// name such as "en_US.UTF-8". LocaleCharset passes both kinds.
bool HasCodeset(const char* name, const char* a, const char* b)
{
    return name != nullptr && (strcasestr(name, a) != nullptr || strcasestr(name, b) != nullptr);
}

Charset ForCodeset(const char* codeset)
{
    if (HasCodeset(codeset, "UTF-8", "UTF8"))
        return Charset::kUtf8;
    if (HasCodeset(codeset, "IBM437", "CP437"))
        return Charset::kCp437;
    return Charset::kAscii;
}

// The character set of the process's locale (as LC_ALL, LC_CTYPE and LANG
// set it) without changing the program's own: UTF-8, code page 437 for a
// locale whose codeset is IBM437, otherwise (C, POSIX and none too) ascii.
// A locale that is named but not installed goes by the first of those
// names that is set.
Charset LocaleCharset()
{
    // An empty name makes newlocale read the environment. The result is a separate object, so
    // setlocale's global state is not touched.
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc != static_cast<locale_t>(0)) {
        // The codeset's text belongs to `loc`, so it is turned into a Charset before the locale is
        // freed.
        Charset c = ForCodeset(nl_langinfo_l(CODESET, loc));
        freelocale(loc);
        return c;
    }
    // The first name with a value decides, even if it mentions no codeset: LC_ALL=de_DE gives
    // ascii although LANG may be de_DE.UTF-8.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* v = std::getenv(name); v != nullptr && *v != '\0')
            return ForCodeset(v);
    return Charset::kAscii;
}

}  // namespace

// Signs, blanks and a null or empty value are refused, while leading zeros are accepted: "0025"
// gives 25. *out is written only on success.
bool ParseNumber(const char* value, unsigned max, unsigned* out)
{
    if (value == nullptr || *value == '\0')
        return false;
    unsigned long v = 0;
    for (const char* p = value; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(*p - '0');
        // Tested after each digit, so a long run of digits ends here before `v` can overflow. With
        // a `max` of 10000, "99999" stops at its fifth digit.
        if (v > max)
            return false;
    }
    *out = static_cast<unsigned>(v);
    return true;
}

// `value` must not be null. The result carries no quotation marks, only the text itself.
std::string Quoted(const char* value)
{
    std::string v = value;
    // A value of 48 characters stays whole. One of 60 keeps its first 45 and gets three dots, 48
    // in all.
    if (v.size() > kQuoteMax)
        v = v.substr(0, kQuoteMax - 3) + "...";
    return v;
}

// Both `out` and `why` must be given, as neither is tested for null. The paths are copied and the
// terminal name is only looked up, so the record's strings need not outlive the call.
bool MakeSettings(const KorvelLinuxSettings& in, Settings* out, std::string* why)
{
    // Built here and moved to *out at the very end, so a refused record leaves the caller's
    // Settings unchanged.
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
    if (!InRange(in.escdelay_ms, kMaxEscDelayMs)) {
        *why = "escape delay " + std::to_string(in.escdelay_ms) + " ms is not within 0 to 10000";
        return false;
    }
    s.escdelay_ms = static_cast<unsigned>(in.escdelay_ms);
    for (size_t i = 0; i < s.lines.size(); ++i) {
        LineSettings& line = s.lines[i];
        const KorvelLine& l = in.line[i];
        line.name = "COM" + std::to_string(i + 1);
        // A null path asks for the default device, but an empty one is taken as a mistake and
        // refused.
        if (l.path != nullptr && *l.path == '\0') {
            *why = line.name + " line is empty: a terminal device, stdio or telnet";
            return false;
        }
        // Line names count from 1 and the devices from 0, so COM1 gets /dev/ttyS0.
        line.path = l.path != nullptr ? l.path : "/dev/ttyS" + std::to_string(i);
        switch (l.charset) {
        case KORVEL_CHARSET_AUTO:
        // AUTO does not consult the locale here as it does for the console: the locale describes
        // this process's surroundings, not the terminal at the far end of a line.
        case KORVEL_CHARSET_CP437: line.charset = Charset::kCp437; break;
        case KORVEL_CHARSET_UTF8: line.charset = Charset::kUtf8; break;
        case KORVEL_CHARSET_ASCII: line.charset = Charset::kAscii; break;
        default:
            *why = line.name + " charset " + std::to_string(l.charset) + " is not one of the KorvelCharset values";
            return false;
        }
        if (!InRange(l.escdelay_ms, kMaxEscDelayMs)) {
            *why = line.name + " escape window " + std::to_string(l.escdelay_ms) + " ms is not within 0 to 10000";
            return false;
        }
        line.escdelay_ms = static_cast<unsigned>(l.escdelay_ms);
        if (!MakeWire(l.wire, &line.wire, line.name, why))
            return false;
        switch (l.keys) {
        case KORVEL_KEYS_TERMINAL: line.keys = LineKeys::kTerminal; break;
        case KORVEL_KEYS_BYTES: line.keys = LineKeys::kBytes; break;
        default:
            *why = line.name + " keys " + std::to_string(l.keys) + " is not one of the KorvelKeys values";
            return false;
        }
        if (!InRange(l.idle_s, kMaxIdleS)) {
            *why = line.name + " idle limit " + std::to_string(l.idle_s) + " s is not within 0 to 86400";
            return false;
        }
        line.idle_s = static_cast<unsigned>(l.idle_s);
        // A line's terminal is not known by name at start: only what is
        // declared, until a telnet client names its terminal.
        if (!MakeCaps(l.term_caps, nullptr, &line.caps, line.name, why))
            return false;
        // Kept apart because `caps` no longer shows whether it was declared or left to AUTO.
        line.caps_auto = l.term_caps == KORVEL_CAPS_AUTO;
        if (!InRange(l.probe_ms, kMaxEscDelayMs)) {
            *why = line.name + " probe wait " + std::to_string(l.probe_ms) + " ms is not within 0 to 10000";
            return false;
        }
        line.probe_ms = static_cast<unsigned>(l.probe_ms);
        switch (l.flow) {
        case KORVEL_FLOW_NONE: line.flow = Flow::kNone; break;
        case KORVEL_FLOW_XONXOFF: line.flow = Flow::kXonXoff; break;
        case KORVEL_FLOW_RTSCTS: line.flow = Flow::kRtsCts; break;
        default:
            *why = line.name + " flow control " + std::to_string(l.flow) + " is not one of the KorvelFlow values";
            return false;
        }
    }
    // The console does have a terminal name, so AUTO can be looked up at once.
    if (!MakeCaps(in.term_caps, in.term, &s.caps, "console", why))
        return false;
    if (!MakeWire(in.wire, &s.wire, "console", why))
        return false;
    if (in.interrupt != KORVEL_INTERRUPT_EXIT && in.interrupt != KORVEL_INTERRUPT_SESSION) {
        *why = "interrupt " + std::to_string(in.interrupt) + " is not one of the KORVEL_INTERRUPT_ values";
        return false;
    }
    s.interrupt_ends_session = in.interrupt == KORVEL_INTERRUPT_SESSION;
    *out = std::move(s);
    return true;
}

}  // namespace plat

// Clears the record first, so a field not named below is zero. A line's path is thus null, which
// MakeSettings turns into the default device.
extern "C" void KorvelLinuxDefaults(KorvelLinuxSettings* s)
{
    *s = KorvelLinuxSettings{};
    s->console_in = 0;
    s->console_out = 1;
    s->charset = KORVEL_CHARSET_AUTO;
    s->escdelay_ms = static_cast<int32_t>(plat::kDefaultEscDelay);
    for (KorvelLine& line : s->line) {
        line.charset = KORVEL_CHARSET_AUTO;
        line.escdelay_ms = s->escdelay_ms;
        line.keys = KORVEL_KEYS_TERMINAL;
        line.idle_s = 0;
        line.term_caps = KORVEL_CAPS_AUTO;
        line.flow = KORVEL_FLOW_NONE;
        line.probe_ms = static_cast<int32_t>(plat::kDefaultProbeMs);
    }
    s->term_caps = KORVEL_CAPS_AUTO;
    s->term = nullptr;
    s->interrupt = KORVEL_INTERRUPT_EXIT;
}

// The one place where the platform's settings are read from the
// environment, each variable once. Values are only taken here: a charset
// left AUTO is resolved when the platform starts, whoever filled the record.
extern "C" KorvelError KorvelLinuxFromEnv(KorvelLinuxSettings* s, char* why, size_t why_size)
{
    using plat::kMaxEscDelayMs;
    static constexpr const char* kCapsWords = "auto, none or a list of rep and ech";
    for (int i = 0; i < KORVEL_LINES; ++i) {
        KorvelLine& line = s->line[i];
        std::string name = "UI_COM" + std::to_string(i + 1);
        // Unlike the other variables, this one may not be empty: an empty path would name no line.
        // The record keeps the pointer from getenv and no copy, so the environment must not change
        // before MakeSettings has read it.
        if (const char* v = std::getenv(name.c_str())) {
            if (*v == '\0') {
                plat::Say(why, why_size, name + " is empty: set it to a terminal device, stdio or telnet, or unset it");
                return KORVEL_ERR_SETTING;
            }
            line.path = v;
        }
        // The || chain ends at the first bad variable. Fields read before it keep their new
        // values, so after an error the record is partly updated.
        if (!plat::NumberFromEnv(name + "_ESCDELAY", kMaxEscDelayMs, "milliseconds", &line.escdelay_ms, why, why_size) ||
            !plat::NumberFromEnv(name + "_PROBE_MS", kMaxEscDelayMs, "milliseconds", &line.probe_ms, why, why_size) ||
            !plat::NumberFromEnv(name + "_IDLE", plat::kMaxIdleS, "seconds", &line.idle_s, why, why_size) ||
            !plat::WordFromEnv(name + "_CHARSET", plat::ParseCharset, "a character set (utf8, cp437 or ascii)",
                               &line.charset, why, why_size) ||
            !plat::WordFromEnv(name + "_KEYS", plat::ParseKeys, "a key mode (terminal or bytes)", &line.keys, why,
                               why_size) ||
            !plat::WordFromEnv(name + "_TERM_CAPS", plat::ParseCaps, kCapsWords, &line.term_caps, why, why_size) ||
            !plat::WordFromEnv(name + "_FLOW", plat::ParseFlow, "a flow control (none, xonxoff or rtscts)", &line.flow,
                               why, why_size))
            return KORVEL_ERR_SETTING;
    }
    // Sets the console's delay only. A line's delay comes from its own variable or stays as it
    // was.
    if (!plat::NumberFromEnv("ESCDELAY", kMaxEscDelayMs, "milliseconds", &s->escdelay_ms, why, why_size))
        return KORVEL_ERR_SETTING;
    if (!plat::WordFromEnv("UI_CHARSET", plat::ParseCharset, "a character set (utf8, cp437 or ascii)", &s->charset,
                           why, why_size))
        return KORVEL_ERR_SETTING;
    if (!plat::WordFromEnv("UI_TERM_CAPS", plat::ParseCaps, kCapsWords, &s->term_caps, why, why_size))
        return KORVEL_ERR_SETTING;
    // Also a pointer into the environment. MakeSettings uses the name only while the console's
    // capabilities are AUTO.
    if (const char* term = std::getenv("TERM"); term != nullptr && *term != '\0')
        s->term = term;
    bool wire = false;
    if (!plat::WordFromEnv("UI_WIRE", plat::ParseWire, "a wire mode (pass or lean)", &s->wire, why, why_size, &wire))
        return KORVEL_ERR_SETTING;
    // A second pass over the lines, since UI_WIRE must be known first: it sets every line, and a
    // line's own variable then overrides it. UI_WIRE=lean with UI_COM1_WIRE=pass leaves the
    // console lean and COM1 on pass. Without the `wire` flag, an unset UI_WIRE would overwrite
    // modes the caller had chosen for single lines.
    for (int i = 0; i < KORVEL_LINES; ++i) {
        if (wire)
            s->line[i].wire = s->wire;
        std::string name = "UI_COM" + std::to_string(i + 1) + "_WIRE";
        if (!plat::WordFromEnv(name, plat::ParseWire, "a wire mode (pass or lean)", &s->line[i].wire, why, why_size))
            return KORVEL_ERR_SETTING;
    }
    return KORVEL_OK;
}
