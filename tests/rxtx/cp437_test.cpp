/*
 * Checks the conversions between UTF-8 and code page 437, both ways through one function type, so
 * that a single test body serves either direction. Two tables give the input with the exact bytes
 * and count expected, one with ample room and one with buffers too small for the result. The count
 * returned is the length of the whole converted text without its NUL, whatever the buffer could
 * hold. The tests after the tables build on that: they measure with size 0, convert every byte
 * there and back, and compare the upper half with iconv.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "korvel/rxtx.h"

namespace {

using Convert = uint32_t (*)(char*, uint32_t, const char*);

struct TextCase {
    const char* name;
    Convert convert;
    std::string in;
    std::string out;  // what the whole conversion gives
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// A broken sequence gives one question mark for its longest valid start and goes on at the byte
// that broke it: E2 95 before an x could still have become a character, so the result is "?x". E0
// 80 AF gives three marks, because 80 may not follow E0 and neither 80 nor AF can start a
// character. Literals are split where a letter follows a hex escape, which would otherwise swallow
// letters such as b as further digits.
const std::vector<TextCase> kTexts = {
    {"ascii and control bytes pass", StrUtf8ToCp437, "Ab 1\t\x1B[m\x7F", "Ab 1\t\x1B[m\x7F"},
    {"empty", StrUtf8ToCp437, "", ""},
    {"e acute", StrUtf8ToCp437, "caf\u00E9", "caf\x82"},
    {"n tilde", StrUtf8ToCp437, "\u00D1and\u00FA", "\xA5" "and\xA3"},
    {"box drawing", StrUtf8ToCp437, "\u2554\u2550\u2557\u2502\u2514\u2500\u2518", "\xC9\xCD\xBB\xB3\xC0\xC4\xD9"},
    {"shades and blocks", StrUtf8ToCp437, "\u2591\u2592\u2593\u2588\u2580", "\xB0\xB1\xB2\xDB\xDF"},
    {"greek, sharp s, no-break space", StrUtf8ToCp437, "\u03C0\u00DF\u03A3\u00A0", "\xE3\xE1\xE4\xFF"},
    {"a character code page 437 lacks", StrUtf8ToCp437, "5 \u20AC!", "5 ?!"},
    {"a 4-byte character", StrUtf8ToCp437, "a\U0001F600b", "a?b"},
    {"the highest code point", StrUtf8ToCp437, "\xF4\x8F\xBF\xBFz", "?z"},
    {"above U+10FFFF: each byte", StrUtf8ToCp437, "\xF4\x90\x80\x80", "????"},
    {"a C1 control", StrUtf8ToCp437, "\xC2\x85", "?"},
    {"overlong slash, two bytes", StrUtf8ToCp437, "\xC0\xAF" "x", "??x"},
    {"overlong slash, three bytes", StrUtf8ToCp437, "\xE0\x80\xAF", "???"},
    {"overlong, four bytes", StrUtf8ToCp437, "\xF0\x80\x80\xAF", "????"},
    {"a surrogate", StrUtf8ToCp437, "\xED\xA0\x80", "???"},
    {"a lone continuation byte", StrUtf8ToCp437, "a\x82" "b", "a?b"},
    {"bytes no character starts with", StrUtf8ToCp437, "\xF5\xFF\xFE", "???"},
    {"cut short at the end", StrUtf8ToCp437, "ok\xE2\x95", "ok?"},
    {"cut short by a letter, which stays", StrUtf8ToCp437, "\xE2\x95" "x\xC3" "y", "?x?y"},
    {"cut short by the next character", StrUtf8ToCp437, "\xF0\x9F\xC3\xA9", "?\x82"},

    {"cp437 ascii", StrCp437ToUtf8, "Ab 1\t\x1B[m", "Ab 1\t\x1B[m"},
    {"cp437 e acute", StrCp437ToUtf8, "caf\x82", "caf\u00E9"},
    {"cp437 n tilde", StrCp437ToUtf8, "\xA5" "and\xA4", "\u00D1and\u00F1"},
    {"cp437 box drawing", StrCp437ToUtf8, "\xC9\xCD\xBB\xDA\xC4\xBF", "\u2554\u2550\u2557\u250C\u2500\u2510"},
    {"cp437 light shade", StrCp437ToUtf8, "\xB0", "\u2591"},
    {"cp437 last bytes", StrCp437ToUtf8, "\xFE\xFF\x7F", "\u25A0\u00A0\x7F"},
};

class TextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextTest, ConvertsAndCountsWithoutWritingPastTheEnd)
{
    const TextCase& c = GetParam();
    // The function is told of 40 of the 64 bytes; the Z in the other 24 shows a write past the
    // limit.
    std::array<char, 64> out;
    out.fill('Z');
    const uint32_t n = c.convert(out.data(), 40, c.in.c_str());

    EXPECT_EQ(n, c.out.size());
    EXPECT_EQ(fake::Escaped(out.data()), fake::Escaped(c.out));
    for (size_t i = 40; i < out.size(); ++i)
        ASSERT_EQ(out[i], 'Z') << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextTest, ::testing::ValuesIn(kTexts), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p != '\0'; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

struct SmallCase {
    const char* name;
    Convert convert;
    const char* in;
    uint32_t size;
    std::string out;  // what the buffer holds
    // The length of the whole conversion without its NUL, even when less was written.
    uint32_t result;
};

void PrintTo(const SmallCase& c, std::ostream* os) { *os << c.name; }

// The first character that does not fit ends the writing, while the counting goes on. With size 4,
// "a\xC9z" needs 1 + 3 + 1 = 5 bytes: after the a, two are left before the NUL, too few for the
// corner, and the z stays out although it would fit.
const std::vector<SmallCase> kSmall = {
    {"size 1 holds the NUL only", StrUtf8ToCp437, "\u00E9t\u00E9", 1, "", 3},
    {"size 3 holds two characters", StrUtf8ToCp437, "\u00E9t\u00E9", 3, "\x82t", 3},
    {"size 4 holds all", StrUtf8ToCp437, "\u00E9t\u00E9", 4, "\x82t\x82", 3},
    {"a broken tail counts as one", StrUtf8ToCp437, "ab\xE2\x95", 3, "ab", 3},
    {"no half character in UTF-8", StrCp437ToUtf8, "a\x82", 3, "a", 3},
    {"no third of a box corner", StrCp437ToUtf8, "\xC9\xCD", 3, "", 6},
    {"one box corner fits", StrCp437ToUtf8, "\xC9\xCD", 6, "\u2554", 6},
    {"a shorter character after one that did not fit stays out", StrCp437ToUtf8, "a\xC9z", 4, "a", 5},
    {"size 1, UTF-8", StrCp437ToUtf8, "abc", 1, "", 3},
};

class SmallBufferTest : public ::testing::TestWithParam<SmallCase> {};

TEST_P(SmallBufferTest, WritesWholeCharactersAndTheNulWithinTheSize)
{
    const SmallCase& c = GetParam();
    std::array<char, 16> out;
    out.fill('Z');

    EXPECT_EQ(c.convert(out.data(), c.size, c.in), c.result);

    EXPECT_EQ(fake::Escaped(out.data()), fake::Escaped(c.out));
    for (size_t i = c.size; i < out.size(); ++i)
        ASSERT_EQ(out[i], 'Z') << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, SmallBufferTest, ::testing::ValuesIn(kSmall), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p != '\0'; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST(TextConversion, SizeZeroWritesNothingAndMeasures)
{
    char guard = 'Z';
    EXPECT_EQ(StrUtf8ToCp437(&guard, 0, "\u00E9\u00E9"), 2u);
    EXPECT_EQ(StrCp437ToUtf8(&guard, 0, "\x82\x82"), 4u);
    EXPECT_EQ(guard, 'Z');
    // A null buffer is allowed with size 0, which lets a caller measure before allocating.
    EXPECT_EQ(StrUtf8ToCp437(nullptr, 0, "abc"), 3u);
    EXPECT_EQ(StrCp437ToUtf8(nullptr, 0, "\xB0"), 3u);
}

TEST(TextConversion, NullTextIsEmpty)
{
    // Filled, so that the NUL in out[0] has to come from the call; the x put back below does the
    // same for the second call.
    char out[4] = "xyz";
    EXPECT_EQ(StrUtf8ToCp437(out, sizeof out, nullptr), 0u);
    EXPECT_EQ(out[0], '\0');
    out[0] = 'x';
    EXPECT_EQ(StrCp437ToUtf8(out, sizeof out, nullptr), 0u);
    EXPECT_EQ(out[0], '\0');
}

TEST(TextConversion, EveryByteSurvivesTheWayThereAndBack)
{
    std::string all;
    // Byte 0 is left out, as it ends a text.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    // Measures first, then converts into exactly that length plus the NUL, so that a count too
    // small would cut the text.
    std::vector<char> utf8(StrCp437ToUtf8(nullptr, 0, all.c_str()) + 1);
    ASSERT_EQ(StrCp437ToUtf8(utf8.data(), static_cast<uint32_t>(utf8.size()), all.c_str()), utf8.size() - 1);
    std::vector<char> back(all.size() + 1);
    ASSERT_EQ(StrUtf8ToCp437(back.data(), static_cast<uint32_t>(back.size()), utf8.data()), all.size());
    EXPECT_EQ(std::string(back.data()), all);
}

// The C library's own IBM437 conversion agrees on the upper half.
TEST(TextConversion, UpperHalfAsTheCLibraryConvertsIt)
{
    // Gives -1 where iconv lacks the code page; the comparison is then skipped, not failed.
    iconv_t cd = iconv_open("UTF-8", "IBM437");
    if (cd == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "iconv has no IBM437";
    for (int b = 0x80; b < 0x100; ++b) {
        char in = static_cast<char>(b);
        char* inp = &in;
        size_t inleft = 1;
        char want[8] = {};
        char* outp = want;
        // One byte is held back, so that the zeroed buffer still ends in a NUL.
        size_t outleft = sizeof want - 1;
        // Null arguments put the descriptor back into its initial state before the next byte.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(iconv(cd, &inp, &inleft, &outp, &outleft), static_cast<size_t>(-1)) << b;
        const char text[2] = {in, '\0'};
        char got[8];
        StrCp437ToUtf8(got, sizeof got, text);
        EXPECT_STREQ(got, want) << "byte " << b;
    }
    iconv_close(cd);
}

}  // namespace
