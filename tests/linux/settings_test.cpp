// The platform's settings: the wire mode from the environment, and a record
// with values out of range refused with a reason before anything starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "korvel/linux.h"
#include "platform_fixture.h"
#include "settings.h"

namespace {

// setenv changes the environment of the whole test process, so a value left by one test would be
// read by the next. The fixture therefore removes its three variables both before and after each
// test, with one function for both.
class WireEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"UI_WIRE", "UI_COM1_WIRE", "UI_COM2_WIRE"})
            unsetenv(v);
    }
    void TearDown() override { SetUp(); }
};

TEST_F(WireEnv, TheConsoleAndEveryLineTakeUiWireAndALineItsOwn)
{
    // A null pointer means that the variable stays unset, which is a different case from an empty
    // value. The three expected modes are for the console, COM1 and COM2; COM1 has no variable set
    // here, so it shows what a line inherits.
    struct Case {
        const char* wire;
        const char* com2_wire;
        KorvelWire console, com1, com2;
    };
    // The third case shows both rules at once: UI_WIRE=LEAN gives lean to the console and COM1 and
    // shows that case does not matter, while UI_COM2_WIRE=pass takes COM2 back to pass. The last
    // case is the reverse, a line going lean on its own while the console keeps the default.
    const std::vector<Case> cases = {
        {nullptr, nullptr, KORVEL_WIRE_PASS, KORVEL_WIRE_PASS, KORVEL_WIRE_PASS},
        {"lean", nullptr, KORVEL_WIRE_LEAN, KORVEL_WIRE_LEAN, KORVEL_WIRE_LEAN},
        {"LEAN", "pass", KORVEL_WIRE_LEAN, KORVEL_WIRE_LEAN, KORVEL_WIRE_PASS},
        {nullptr, "lean", KORVEL_WIRE_PASS, KORVEL_WIRE_PASS, KORVEL_WIRE_LEAN},
    };
    for (const Case& c : cases) {
        // Each case needs a clean start: the last one leaves UI_WIRE unset, and without this call
        // it would still see "LEAN" from the case before.
        SetUp();
        if (c.wire != nullptr)
            setenv("UI_WIRE", c.wire, 1);
        if (c.com2_wire != nullptr)
            setenv("UI_COM2_WIRE", c.com2_wire, 1);
        KorvelLinuxSettings s;
        KorvelLinuxDefaults(&s);
        char why[128] = "";
        ASSERT_EQ(KorvelLinuxFromEnv(&s, why, sizeof why), KORVEL_OK) << why;
        // Building a std::string from a null pointer is undefined, so an unset variable is shown
        // as empty text.
        std::string what = std::string("UI_WIRE=") + (c.wire ? c.wire : "") + " UI_COM2_WIRE=" + (c.com2_wire ? c.com2_wire : "");
        EXPECT_EQ(s.wire, c.console) << what;
        // Lines are counted from 0 in the record: line[0] is COM1 and line[1] is COM2.
        EXPECT_EQ(s.line[0].wire, c.com1) << what;
        EXPECT_EQ(s.line[1].wire, c.com2) << what;
    }
}

TEST_F(WireEnv, AnUnknownWireModeIsABadSettingNamingIt)
{
    // The same bad word goes into one variable at a time, so the reason can be right only if it
    // names the variable that really held it.
    for (const char* var : {"UI_WIRE", "UI_COM2_WIRE"}) {
        SetUp();
        setenv(var, "fast", 1);
        KorvelLinuxSettings s;
        KorvelLinuxDefaults(&s);
        char why[128] = "";
        EXPECT_EQ(KorvelLinuxFromEnv(&s, why, sizeof why), KORVEL_ERR_SETTING) << var;
        EXPECT_EQ(std::string(why), std::string(var) + "=fast: not a wire mode (pass or lean)");
    }
}

class MouseEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"UI_MOUSE", "UI_COM1_MOUSE", "UI_COM2_MOUSE"})
            unsetenv(v);
    }
    void TearDown() override { SetUp(); }
};

// Off unless asked for; UI_MOUSE for the console and every line, a line's
// own over it; any other word a bad setting naming it; a record's value
// other than 0 and 1 refused.
TEST_F(MouseEnv, OffByDefaultOnForTheConsoleAndEveryLineOrOneLine)
{
    struct Case {
        const char* mouse;
        const char* com2;
        // The wanted values are 0 or 1, as in the C record. They are compared with 1 further down,
        // where the record has become a plat::Settings with boolean members.
        int console, com1, com2_want;
    };
    // The elements name their type because a range-for over a braced list cannot deduce it from
    // bare braces. The third case is the override: "ON" reaches the console and COM1, and "off"
    // wins on COM2.
    for (const Case& c : {Case{nullptr, nullptr, 0, 0, 0}, Case{"on", nullptr, 1, 1, 1}, Case{"ON", "off", 1, 1, 0},
                          Case{nullptr, "on", 0, 0, 1}}) {
        SetUp();
        if (c.mouse != nullptr)
            setenv("UI_MOUSE", c.mouse, 1);
        if (c.com2 != nullptr)
            setenv("UI_COM2_MOUSE", c.com2, 1);
        KorvelLinuxSettings s;
        KorvelLinuxDefaults(&s);
        char why[128] = "";
        ASSERT_EQ(KorvelLinuxFromEnv(&s, why, sizeof why), KORVEL_OK) << why;
        EXPECT_EQ(s.mouse, c.console);
        EXPECT_EQ(s.line[0].mouse, c.com1);
        EXPECT_EQ(s.line[1].mouse, c.com2_want);
        // The second half takes the same record one step on, through MakeSettings, so a value that
        // was read correctly but lost in the conversion is caught too.
        plat::Settings made;
        std::string reason;
        ASSERT_TRUE(plat::MakeSettings(s, &made, &reason)) << reason;
        EXPECT_EQ(made.mouse, c.console == 1);
        EXPECT_EQ(made.lines[1].mouse, c.com2_want == 1);
    }
    for (const char* var : {"UI_MOUSE", "UI_COM2_MOUSE"}) {
        SetUp();
        setenv(var, "yes", 1);
        KorvelLinuxSettings s;
        KorvelLinuxDefaults(&s);
        char why[128] = "";
        EXPECT_EQ(KorvelLinuxFromEnv(&s, why, sizeof why), KORVEL_ERR_SETTING) << var;
        EXPECT_EQ(std::string(why), std::string(var) + "=yes: not on or off");
    }
    KorvelLinuxSettings s;
    KorvelLinuxDefaults(&s);
    // The environment yields only on or off, so a value such as 2 has to be put into the record by
    // hand. Index 2 is reported as COM3, one more than the index.
    s.line[2].mouse = 2;
    plat::Settings made;
    std::string reason;
    EXPECT_FALSE(plat::MakeSettings(s, &made, &reason));
    EXPECT_EQ(reason, "COM3 mouse 2 is not 0 (off) or 1 (on)");
}

class CapsEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"UI_TERM_CAPS", "UI_COM1_TERM_CAPS", "UI_COM2_TERM_CAPS", "TERM"})
            unsetenv(v);
    }
    // Later tests of this process start terminals that read TERM.
    void TearDown() override
    {
        SetUp();
        if (term_.has_value())
            setenv("TERM", term_->c_str(), 1);
    }

    // Initialised when the fixture object is built, which is before SetUp removes TERM. Taken any
    // later, the value would already be gone. With no TERM at the start it stays empty, and
    // TearDown then leaves TERM unset.
    std::optional<std::string> term_ =
        std::getenv("TERM") != nullptr ? std::optional<std::string>(std::getenv("TERM")) : std::nullopt;

    static plat::Settings Read() { return SettingsFromEnv(); }
};

constexpr plat::TermCaps kNone{};
// The first member is REP and the second ECH, as the "rep" and "ech" rows of the table below show.
constexpr plat::TermCaps kRepEch{true, true};

// Unset or auto, the console goes by TERM; a line's terminal has no name
// here, so only what is declared for it.
TEST_F(CapsEnv, TheConsoleGoesByTermAndALineByWhatIsDeclared)
{
    struct Case {
        const char* term;  // null: unset
        const char* caps;  // UI_TERM_CAPS; null: unset
        plat::TermCaps want;
    };
    // Terminal names match as a whole: "xterm-color" gets nothing although it begins with "xterm".
    // A declared value replaces what the name gives in both directions: "none" takes the
    // capabilities from xterm, and "rep" gives one to vt100.
    const std::vector<Case> cases = {
        {nullptr, nullptr, kNone},        {"xterm", nullptr, kRepEch},      {"xterm-256color", "auto", kRepEch},
        {"XTERM", nullptr, kRepEch},      {"xterm-color", nullptr, kNone},  {"vt100", nullptr, kNone},
        {"vt220", nullptr, kNone},        {"linux", nullptr, kNone},        {"screen", nullptr, kNone},
        {"screen-256color", nullptr, kNone}, {"tmux-256color", nullptr, kNone}, {"dumb", nullptr, kNone},
        {"xterm", "none", kNone},         {"vt100", "rep", {true, false}},  {"linux", "ech", {false, true}},
        {"vt100", "ech,REP", kRepEch},    {"", nullptr, kNone},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.term != nullptr)
            setenv("TERM", c.term, 1);
        if (c.caps != nullptr)
            setenv("UI_TERM_CAPS", c.caps, 1);
        const plat::Settings s = Read();
        EXPECT_EQ(s.caps, c.want) << "TERM=" << (c.term ? c.term : "(unset)") << " caps " << (c.caps ? c.caps : "");
        for (const plat::LineSettings& line : s.lines)
            EXPECT_EQ(line.caps, kNone) << line.name << " with TERM " << (c.term ? c.term : "(unset)");
    }
    // TERM is set to a terminal that has both capabilities, so COM2 with "auto" coming out with
    // none proves that a line does not borrow the console's terminal.
    SetUp();
    setenv("TERM", "xterm", 1);
    setenv("UI_COM1_TERM_CAPS", "rep,ech", 1);
    setenv("UI_COM2_TERM_CAPS", "auto", 1);
    const plat::Settings s = Read();
    EXPECT_EQ(s.lines[0].caps, kRepEch);
    EXPECT_EQ(s.lines[1].caps, kNone);
    // Only "auto", set or left, lets a telnet client's terminal type decide.
    EXPECT_FALSE(s.lines[0].caps_auto);
    EXPECT_TRUE(s.lines[1].caps_auto);
    EXPECT_TRUE(s.lines[2].caps_auto);
    // "none" is a declaration as much as a list is, so it also ends the automatic choice. The
    // environment is read afresh, since `s` holds the values from before this change.
    setenv("UI_COM1_TERM_CAPS", "none", 1);
    EXPECT_FALSE(Read().lines[0].caps_auto);
}

// A telnet client names its terminal in capitals as often as not.
TEST(TerminalNames, AreKnownWhateverTheirCase)
{
    EXPECT_EQ(plat::CapsForTerminal("XTERM-256COLOR"), kRepEch);
    EXPECT_EQ(plat::CapsForTerminal("Xterm"), kRepEch);
    EXPECT_EQ(plat::CapsForTerminal("SCREEN-256COLOR"), kNone);
    EXPECT_EQ(plat::CapsForTerminal("TMUX-256COLOR"), kNone);
    EXPECT_EQ(plat::CapsForTerminal("XTERM-256COLOR "), kNone) << "no name but the exact one";
    EXPECT_EQ(plat::CapsForTerminal(""), kNone);
}

TEST_F(CapsEnv, BadCapabilitiesAreRefusedNamingTheVariable)
{
    // The ways a list can be malformed: a space for the comma, an empty item at the end, at the
    // start and in the middle, an unknown capability, and a word that merely begins with "auto".
    for (const char* value : {"rep ech", "rep,", ",ech", "bce", "rep,,ech", "autos"}) {
        for (const char* var : {"UI_TERM_CAPS", "UI_COM2_TERM_CAPS"}) {
            SetUp();
            setenv(var, value, 1);
            KorvelLinuxSettings s;
            KorvelLinuxDefaults(&s);
            char why[128] = "";
            EXPECT_EQ(KorvelLinuxFromEnv(&s, why, sizeof why), KORVEL_ERR_SETTING) << var << "=" << value;
            EXPECT_EQ(std::string(why), std::string(var) + "=" + value + ": not auto, none or a list of rep and ech");
        }
    }
}

TEST(StartSettings, ValuesOutOfRangeAreRefusedWithAReason)
{
    struct Case {
        // A plain function pointer is enough because the lambdas below capture nothing. Each
        // spoils one field of a record that is otherwise at its defaults, so the reason must come
        // from that field.
        void (*spoil)(KorvelLinuxSettings*);
        const char* why;
    };
    const std::vector<Case> cases = {
        {[](KorvelLinuxSettings* s) { s->escdelay_ms = -1; }, "escape delay -1 ms is not within 0 to 10000"},
        {[](KorvelLinuxSettings* s) { s->charset = 9; },
         "charset 9 is not one of the KorvelCharset values"},
        {[](KorvelLinuxSettings* s) { s->wire = 7; },
         "console wire mode 7 is not one of the KorvelWire values"},
        {[](KorvelLinuxSettings* s) { s->line[3].wire = 2; },
         "COM4 wire mode 2 is not one of the KorvelWire values"},
        {[](KorvelLinuxSettings* s) { s->term_caps = 4; },
         "console terminal capabilities 4 are not a set of KORVEL_CAP_ values"},
        {[](KorvelLinuxSettings* s) { s->line[1].term_caps = -2; },
         "COM2 terminal capabilities -2 are not a set of KORVEL_CAP_ values"},
    };
    for (const Case& c : cases) {
        KorvelLinuxSettings s;
        KorvelLinuxDefaults(&s);
        c.spoil(&s);
        char why[128] = "";
        // Refused before anything is installed: the call can be made here.
        EXPECT_EQ(KorvelLinuxStart(&s, why, sizeof why), KORVEL_ERR_SETTING);
        EXPECT_STREQ(why, c.why);
    }
    char why[32] = "";
    EXPECT_EQ(KorvelLinuxStart(nullptr, why, sizeof why), KORVEL_ERR_SETTING);
    EXPECT_STREQ(why, "no settings");
}

TEST(ErrorText, EveryErrorHasItsOwnText)
{
    // Every new text is compared with all those before it, which covers each pair once: the third
    // error, for example, is checked against the first two.
    std::vector<std::string> seen;
    for (KorvelError e : {KORVEL_OK, KORVEL_ERR_SETTING, KORVEL_ERR_TERMINAL_SMALL, KORVEL_ERR_LINE_OPEN,
                          KORVEL_ERR_LINE_SETUP, KORVEL_ERR_INPUT_ENDED, KORVEL_ERR_HANGUP, KORVEL_ERR_WRITE}) {
        std::string text = KorvelErrorText(e);
        EXPECT_FALSE(text.empty());
        for (const std::string& s : seen)
            EXPECT_NE(s, text) << "error " << e;
        seen.push_back(text);
    }
    // 8 was the end of a session in 0.2, which is no error any more.
    for (int other : {8, 9, -1})
        EXPECT_STREQ(KorvelErrorText(static_cast<KorvelError>(other)), "unknown error") << other;
}

}  // namespace
