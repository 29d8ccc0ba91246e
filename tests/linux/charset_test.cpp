#include "charset.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using plat::Charset;

TEST(Cp437ToUtf8, BoxLinesShadesAndLettersBecomeTheirUnicodeCharacters)
{
    const plat::Utf8Table& t = plat::Cp437ToUtf8();
    ASSERT_TRUE(t.ok);
    struct Row {
        uint8_t cp437;
        std::string utf8;
        const char* name;
    };
    for (const Row& r : std::vector<Row>{
             {0xB0, "\xE2\x96\x91", "light shade U+2591"},
             {0xB3, "\xE2\x94\x82", "light vertical U+2502"},
             {0xC4, "\xE2\x94\x80", "light horizontal U+2500"},
             {0xDA, "\xE2\x94\x8C", "light down and right U+250C"},
             {0xBF, "\xE2\x94\x90", "light down and left U+2510"},
             {0xC0, "\xE2\x94\x94", "light up and right U+2514"},
             {0xD9, "\xE2\x94\x98", "light up and left U+2518"},
             {0xCD, "\xE2\x95\x90", "double horizontal U+2550"},
             {0xBA, "\xE2\x95\x91", "double vertical U+2551"},
             {0xC9, "\xE2\x95\x94", "double down and right U+2554"},
             {0xBB, "\xE2\x95\x97", "double down and left U+2557"},
             {0xC8, "\xE2\x95\x9A", "double up and right U+255A"},
             {0xBC, "\xE2\x95\x9D", "double up and left U+255D"},
             {0xDB, "\xE2\x96\x88", "full block U+2588"},
             {0x80, "\xC3\x87", "C cedilla U+00C7"},
             {0xE1, "\xC3\x9F", "sharp s U+00DF"},
             {0xFF, "\xC2\xA0", "no-break space U+00A0"},
         })
        EXPECT_EQ(t.Of(r.cp437), r.utf8) << r.name;
}

TEST(Cp437ToUtf8, AsciiAndControlBytesStandForThemselves)
{
    const plat::Utf8Table& t = plat::Cp437ToUtf8();
    for (int b = 0; b < 0x80; ++b)
        EXPECT_EQ(t.Of(static_cast<uint8_t>(b)), std::string(1, static_cast<char>(b))) << "byte " << b;
}

class CharsetDetection : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"UI_CHARSET", "LC_ALL", "LC_CTYPE", "LANG"})
            unsetenv(v);
    }
    void TearDown() override { SetUp(); }
};

TEST_F(CharsetDetection, FollowsTheLocaleAndTheOverride)
{
    struct Case {
        const char* ui_charset;
        const char* lc_all;
        const char* lang;
        Charset expected;
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, "C.UTF-8", Charset::kUtf8},
        {nullptr, nullptr, "C", Charset::kAscii},
        {nullptr, nullptr, "POSIX", Charset::kAscii},
        {nullptr, nullptr, nullptr, Charset::kAscii},
        {nullptr, "C", "C.UTF-8", Charset::kAscii},
        {nullptr, nullptr, "xx_YY.ISO-8859-1", Charset::kAscii},  // named, not installed
        {"ascii", nullptr, "C.UTF-8", Charset::kAscii},
        {nullptr, "C.UTF-8", "C", Charset::kUtf8},
        {nullptr, nullptr, "xx_YY.UTF-8", Charset::kUtf8},  // named, not installed
        {"cp437", nullptr, "C.UTF-8", Charset::kCp437},
        {"utf8", nullptr, "C", Charset::kUtf8},
        {"UTF-8", nullptr, "C", Charset::kUtf8},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.ui_charset)
            setenv("UI_CHARSET", c.ui_charset, 1);
        if (c.lc_all)
            setenv("LC_ALL", c.lc_all, 1);
        if (c.lang)
            setenv("LANG", c.lang, 1);
        const std::string what = std::string("UI_CHARSET=") + (c.ui_charset ? c.ui_charset : "") +
                                 " LC_ALL=" + (c.lc_all ? c.lc_all : "") + " LANG=" + (c.lang ? c.lang : "");
        KorvelLinuxSettings s;
        KorvelLinuxDefaults(&s);
        ASSERT_EQ(KorvelLinuxFromEnv(&s, nullptr, 0), KORVEL_OK);
        plat::Settings made;
        std::string why;
        ASSERT_TRUE(plat::MakeSettings(s, &made, &why)) << why;
        EXPECT_EQ(made.charset, c.expected) << what;
        if (c.ui_charset != nullptr)
            continue;
        EXPECT_EQ(s.charset, KORVEL_CHARSET_AUTO) << what << ": the locale is left to the start";
        // A program that fills the record itself gets the same answer.
        KorvelLinuxSettings own;
        KorvelLinuxDefaults(&own);
        plat::Settings direct;
        ASSERT_TRUE(plat::MakeSettings(own, &direct, &why)) << why;
        EXPECT_EQ(direct.charset, c.expected) << what << ", without KorvelLinuxFromEnv";
    }
}

TEST_F(CharsetDetection, WithoutUiCharsetTheProgramsOwnChoiceStands)
{
    setenv("LANG", "C.UTF-8", 1);
    KorvelLinuxSettings s;
    KorvelLinuxDefaults(&s);
    s.charset = KORVEL_CHARSET_CP437;
    ASSERT_EQ(KorvelLinuxFromEnv(&s, nullptr, 0), KORVEL_OK);
    EXPECT_EQ(s.charset, KORVEL_CHARSET_CP437);
    setenv("UI_CHARSET", "ascii", 1);
    ASSERT_EQ(KorvelLinuxFromEnv(&s, nullptr, 0), KORVEL_OK);
    EXPECT_EQ(s.charset, KORVEL_CHARSET_ASCII) << "the user's variable over it";
}

TEST_F(CharsetDetection, AnUnknownCharsetIsABadSettingNamingTheValue)
{
    setenv("UI_CHARSET", "latin1", 1);
    setenv("LANG", "C.UTF-8", 1);
    KorvelLinuxSettings s;
    KorvelLinuxDefaults(&s);
    char why[128] = "";
    EXPECT_EQ(KorvelLinuxFromEnv(&s, why, sizeof why), KORVEL_ERR_SETTING);
    EXPECT_STREQ(why, "UI_CHARSET=latin1: not a character set (utf8, cp437 or ascii)");
}

}  // namespace
