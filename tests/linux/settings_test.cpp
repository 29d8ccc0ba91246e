// The platform's settings: the wire mode from the environment, and a record
// with values out of range refused with a reason before anything starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "korvel/linux.h"
#include "settings.h"

namespace {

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
    struct Case {
        const char* wire;
        const char* com2_wire;
        KorvelWire console, com1, com2;
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, KORVEL_WIRE_PASS, KORVEL_WIRE_PASS, KORVEL_WIRE_PASS},
        {"lean", nullptr, KORVEL_WIRE_LEAN, KORVEL_WIRE_LEAN, KORVEL_WIRE_LEAN},
        {"LEAN", "pass", KORVEL_WIRE_LEAN, KORVEL_WIRE_LEAN, KORVEL_WIRE_PASS},
        {nullptr, "lean", KORVEL_WIRE_PASS, KORVEL_WIRE_PASS, KORVEL_WIRE_LEAN},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.wire != nullptr)
            setenv("UI_WIRE", c.wire, 1);
        if (c.com2_wire != nullptr)
            setenv("UI_COM2_WIRE", c.com2_wire, 1);
        KorvelLinuxSettings s;
        KorvelLinuxDefaults(&s);
        char why[128] = "";
        ASSERT_EQ(KorvelLinuxFromEnv(&s, why, sizeof why), KORVEL_OK) << why;
        std::string what = std::string("UI_WIRE=") + (c.wire ? c.wire : "") + " UI_COM2_WIRE=" + (c.com2_wire ? c.com2_wire : "");
        EXPECT_EQ(s.wire, c.console) << what;
        EXPECT_EQ(s.line[0].wire, c.com1) << what;
        EXPECT_EQ(s.line[1].wire, c.com2) << what;
    }
}

TEST_F(WireEnv, AnUnknownWireModeIsABadSettingNamingIt)
{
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

TEST(StartSettings, ValuesOutOfRangeAreRefusedWithAReason)
{
    struct Case {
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
