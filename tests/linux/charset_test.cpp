/*
 * Tests the way from a code page 437 byte to what the terminal receives, and the choice of
 * character set that decides that way. The table tests read plat::Cp437ToUtf8 directly. The
 * LowBytes tests run whole strings through Utf8Output and Cp437Fallback, which follow escape
 * sequences and so treat a byte by its place in the stream. The detection tests set environment
 * variables, pass them through KorvelLinuxFromEnv and MakeSettings and look at the charset that
 * results; the process environment is the state they share, so their fixture clears it around each
 * test.
 */
#include "charset.h"
#include "cp437_fallback.h"
#include "settings.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fake_platform.h"

namespace {

using plat::Charset;

TEST(Cp437ToUtf8, BoxLinesShadesAndLettersBecomeTheirUnicodeCharacters)
{
    const plat::Utf8Table& t = plat::Cp437ToUtf8();
    struct Row {
        uint8_t cp437;
        std::string utf8;
        const char* name;
    };
    // The expected strings are UTF-8 written out by hand: U+2591 splits into the bits 0010, 010110
    // and 010001, which gives E2 96 91. The last three rows but one block, 0x80, 0xE1 and 0xFF,
    // need only two bytes, so both lengths are covered.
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
    // The table holds low bytes as controls, 0x1E included; turning them into glyphs is the
    // converters' work. Byte 0 is compared with a string of length one, so an empty entry for NUL
    // would fail.
    for (int b = 0; b < 0x80; ++b)
        EXPECT_EQ(t.Of(static_cast<uint8_t>(b)), std::string(1, static_cast<char>(b))) << "byte " << b;
}

// The table is the library's own; the C library's IBM437 conversion, where
// it has one, gives the same bytes for every byte.
TEST(Cp437ToUtf8, EveryByteAsTheCLibraryConvertsIBM437)
{
    iconv_t cd = iconv_open("UTF-8", "IBM437");
    if (cd == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "iconv has no IBM437";
    for (int b = 0; b < 0x100; ++b) {
        char in = static_cast<char>(b);
        char* inp = &in;
        size_t inleft = 1;
        // iconv lowers outleft by what it writes, so the result's length is sizeof want - outleft:
        // for 0xB0 it goes from 8 to 5, three bytes. Counting this way keeps NUL as a result of
        // one byte.
        char want[8] = {};
        char* outp = want;
        size_t outleft = sizeof want;
        // Null buffers put the descriptor back in its initial state, so no byte's result depends
        // on the one before.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(iconv(cd, &inp, &inleft, &outp, &outleft), static_cast<size_t>(-1)) << b;
        EXPECT_EQ(fake::Escaped(std::string(plat::Cp437ToUtf8().Of(static_cast<uint8_t>(b)))),
                  fake::Escaped(std::string(want, sizeof want - outleft)))
            << "byte " << b;
    }
    iconv_close(cd);
}

// One input and the exact bytes expected from each converter. The strings are std::string so that
// a case can hold NUL, which then needs its length given.
struct LowCase {
    const char* name;
    std::string in;
    std::string utf8;   // what a UTF-8 terminal gets
    std::string ascii;  // what an ASCII terminal gets
};

// Bytes below 0x20 that the library sends as text show as the glyphs a PC
// has for them, in both character sets; its five controls, and every byte
// inside an escape sequence, keep their meaning.
const std::vector<LowCase> kLowCases = {
    {"triangles, heart and face", "\x1E\x1F\x03\x01", "\u25B2\u25BC\u2665\u263A", "^vvo"},
    {"every glyph from 0x01",
     "\x01\x02\x03\x04\x05\x06\x09\x0B\x0C\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1C\x1D\x1E\x1F",
     "\u263A\u263B\u2665\u2666\u2663\u2660\u25CB\u2642\u2640\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7"
     "\u25AC\u21A8\u2191\u2193\u2192\u221F\u2194\u25B2\u25BC",
     "oOv\x1B(0`&*\x1B(BomfD*><|!PS-|^v>L-^v"},
    {"the five controls stay controls", "a\x07\x08\r\n\x1B[mb", "a\x07\x08\r\n\x1B[mb", "a\x07\x08\r\n\x1B[mb"},
    {"tab, shift out and shift in as text", "\t\x0E\x0F", "\u25CB\u266B\u263C", "oD*"},
    {"cancel and substitute outside a sequence are arrows", "\x18\x1A", "\u2191\u2192", "^>"},
    {"cancel ends a sequence; what follows is text", "\x1B[1\x18\x1E", "\x1B[1\x18\u25B2", "\x1B[1\x18^"},
    {"a low byte inside a sequence is a control", "\x1B[1\x0E;2H\x1E", "\x1B[1\x0E;2H\u25B2", "\x1B[1\x0E;2H^"},
    {"after an intermediate, the final byte ends it", "\x1B(B\x1E", "\x1B(B\u25B2", "\x1B(B^"},
    {"next to line drawing", "\xDA\x1E\xBF", "\u250C\u25B2\u2510", "\x1B(0l^k\x1B(B"},
    {"next to the diamond", "\x04\xC4", "\u2666\u2500", "\x1B(0`q\x1B(B"},
    {"NUL and DEL stay as they are", std::string("\0\x7F", 2), std::string("\0\x7F", 2), std::string("\0\x7F", 2)},
};

// The span points into the string and copies nothing, so the string must outlive it; the size is
// passed along, so NUL does not end the input.
std::span<const uint8_t> Span(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(LowBytes, TextBelow0x20ShowsAsItsGlyphInUtf8AndAsItsLikenessInAscii)
{
    for (const LowCase& c : kLowCases) {
        SCOPED_TRACE(c.name);
        // Both converters are made anew for each case, since an escape sequence or line drawing
        // left open by one would change how the next is read.
        plat::Utf8Output utf8;
        std::string got;
        utf8.Convert(Span(c.in), got);
        EXPECT_EQ(fake::Escaped(got), fake::Escaped(c.utf8));
        plat::Cp437Fallback ascii;
        got.clear();
        ascii.Convert(Span(c.in), got);
        // The comparison comes after Finish because the expected text ends in the ASCII set. For
        // DA 1E BF that is ESC ( 0, l^k, ESC ( B: the ^ needs no switch, as DEC line drawing
        // leaves it alone, whereas a letter such as o would show as a line there.
        ascii.Finish(got);
        EXPECT_EQ(fake::Escaped(got), fake::Escaped(c.ascii));
    }
}

// Text that is no part of the screen (the start-up dialogue on a terminal in
// its ordinary mode) keeps its tabs and other controls.
TEST(LowBytes, OutsideTheScreenEveryLowByteIsAControl)
{
    const std::string in = "1.\tConsole\x0E\x1E\r\n";
    plat::Utf8Output utf8;
    std::string got;
    // Without kControls the tab would come out as U+25CB, 0x0E as U+266B and 0x1E as U+25B2.
    utf8.Convert(Span(in), got, plat::LowBytes::kControls);
    EXPECT_EQ(fake::Escaped(got), fake::Escaped(in));
    plat::Cp437Fallback ascii;
    got.clear();
    ascii.Convert(Span(in), got, plat::LowBytes::kControls);
    EXPECT_EQ(fake::Escaped(got), fake::Escaped(in));
}

class CharsetDetection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // LC_CTYPE is set by no test here, but one inherited from the caller would outrank LANG
        // and change the results.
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
        // Clears what the previous case set: UI_CHARSET=ascii from the seventh case would
        // otherwise still decide the eighth, which expects UTF-8 from LC_ALL.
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
        // The checks below concern the locale alone; UI_CHARSET puts a definite choice in the
        // record, which is then no longer KORVEL_CHARSET_AUTO.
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
    // The locale says UTF-8, so a CP437 choice that survives shows that the locale does not
    // replace a value the program set.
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
    // A usable locale is present, so the error also shows that a bad UI_CHARSET is not passed over
    // in favour of LANG.
    setenv("LANG", "C.UTF-8", 1);
    KorvelLinuxSettings s;
    KorvelLinuxDefaults(&s);
    char why[128] = "";
    EXPECT_EQ(KorvelLinuxFromEnv(&s, why, sizeof why), KORVEL_ERR_SETTING);
    EXPECT_STREQ(why, "UI_CHARSET=latin1: not a character set (utf8, cp437 or ascii)");
}

}  // namespace
