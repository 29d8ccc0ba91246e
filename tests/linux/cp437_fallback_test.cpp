// The code page 437 fallback: line characters through the DEC set, the rest
// as ASCII, with as few switches of the character set as possible.
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "cp437_fallback.h"
#include "fake_platform.h"

namespace {

// Each call builds its own converter, so no case inherits a character set from the one before.
// Finish is part of the result: where the text ends in the line-drawing set, it adds the closing
// "\x1B(B" seen in the expected strings.
std::string Convert(const std::string& in)
{
    plat::Cp437Fallback conv;
    std::string out;
    conv.Convert({reinterpret_cast<const uint8_t*>(in.data()), in.size()}, out);
    conv.Finish(out);
    return out;
}

TEST(Cp437Fallback, EveryLineCharacterIsADecLineCharacterOfTheSameShape)
{
    // Code page 437 0xB3 to 0xDA, single and double lines alike.
    const std::string shapes = "xuuukkuxkjjjkmvwtqntt" "mlvwtqnvvwwmmllnnjl";
    // 0xB3 to 0xDA is 40 codes, one letter each, and the assertion stops the test before the loop
    // could index past the string. For example 0xC9, the double top left corner, is at index 22
    // and must give 'l'.
    ASSERT_EQ(shapes.size(), 0xDA - 0xB3 + 1u);
    for (int b = 0xB3; b <= 0xDA; ++b) {
        SCOPED_TRACE(b);
        const plat::AsciiGlyph g = plat::kCp437Fallback[static_cast<size_t>(b)];
        EXPECT_TRUE(g.graphics);
        EXPECT_EQ(g.ch, shapes[static_cast<size_t>(b - 0xB3)]);
    }
}

TEST(Cp437Fallback, EveryOtherByteIsPrintableAscii)
{
    for (int b = 0; b < 256; ++b) {
        const plat::AsciiGlyph g = plat::kCp437Fallback[static_cast<size_t>(b)];
        if (b < 0x80) {
            EXPECT_EQ(g.ch, static_cast<char>(b)) << b;
            EXPECT_FALSE(g.graphics);
        } else {
            // The graphics flag is left open here, because bytes above 0x7F fall in both groups:
            // 0xB0 is drawn from the DEC set, 0x82 is plain 'e'.
            EXPECT_TRUE(g.ch >= 0x20 && g.ch < 0x7F) << b;
        }
    }
    struct Case {
        uint8_t cp;
        char ch;
        bool graphics;
    };
    for (Case c : {Case{0x82, 'e', false}, Case{0x9A, 'U', false}, Case{0xE1, 'B', false}, Case{0xDB, '#', false},
                   Case{0xB0, 'a', true}, Case{0xB2, 'a', true}, Case{0xF8, 'f', true}, Case{0xFF, ' ', false}}) {
        EXPECT_EQ(plat::kCp437Fallback[c.cp].ch, c.ch) << int(c.cp);
        EXPECT_EQ(plat::kCp437Fallback[c.cp].graphics, c.graphics) << int(c.cp);
    }
}

TEST(Cp437Fallback, FramesReadWithFewSwitchesAndSequencesPassUnchanged)
{
    struct Case {
        const char* name;
        std::string in, out;
    };
    // A switch is due only when a glyph would look different in the set now selected. In "\xB3 ab
    // \xB3" the first space goes out in the graphics set, 'a' forces "\x1B(B", the second space
    // stays in ASCII and the last bar needs "\x1B(0" again.
    const Case cases[] = {
        {"plain text", "Hello", "Hello"},
        {"a double frame with a title", "\xC9\xCD[ MENU ]\xCD\xBB", "\x1B(0lq[ MENU ]qk\x1B(B"},
        {"capital letters and spaces stay in the graphics set", "\xBA FILE  \xBA", "\x1B(0x FILE  x\x1B(B"},
        {"lower case needs ASCII", "\xB3 ab \xB3", "\x1B(0x \x1B(Bab \x1B(0x\x1B(B"},
        {"sequences pass untouched", "\xC4\x1B[1;37;44m\x1B[2;3H\xC4", "\x1B(0q\x1B[1;37;44m\x1B[2;3Hq\x1B(B"},
        {"lower-case final bytes are not text", "\x1B[m\xB0", "\x1B[m\x1B(0a\x1B(B"},
        {"accented letters", "caf\x82 \x81", "cafe u"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fake::Escaped(Convert(c.in)), fake::Escaped(c.out));
    }
}

// After a stop the terminal's set is not known: the first glyph that shows
// differently in the two sets selects its own, even the one last selected.
TEST(Cp437Fallback, AfterForgettingTheSetTheFirstGlyphThatNeedsOneSelectsIt)
{
    struct Case {
        const char* name;
        std::string before, after, out;
    };
    // The expected strings are split where Forget is called, which itself writes nothing. With the
    // set unknown, Finish writes "\x1B(B" even after "A1 [" or no text at all, whereas a fresh
    // converter given "Hello" adds none.
    const Case cases[] = {
        {"line drawing again", "\xC4", "\xC4\xC4", "\x1B(0q" "\x1B(0qq\x1B(B"},
        {"lower case after line drawing", "\xC4", "AB ab", "\x1B(0q" "AB \x1B(Bab"},
        {"lower case after text", "ab", "cd", "ab" "\x1B(Bcd"},
        {"only signs both sets show alike", "ab", "A1 [", "ab" "A1 [\x1B(B"},
        {"nothing after it", "ab", "", "ab" "\x1B(B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Cp437Fallback conv;
        std::string out;
        conv.Convert({reinterpret_cast<const uint8_t*>(c.before.data()), c.before.size()}, out);
        conv.Forget();
        conv.Convert({reinterpret_cast<const uint8_t*>(c.after.data()), c.after.size()}, out);
        conv.Finish(out);
        EXPECT_EQ(fake::Escaped(out), fake::Escaped(c.out));
    }
}

TEST(Cp437Fallback, AFrameShowsAsLinesOnATerminalAndTheTerminalEndsInAscii)
{
    // A double frame with a title and a single rule, then text after it.
    const std::string frame = "\x1B[1;1H\xC9\xCD[ MENU ]\xCD\xBB\x1B[2;1H\xBA caf\x82 \xB0\xB1\xBA"
                              "\x1B[3;1H\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB6\x1B[4;1H\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC";
    // 'o' and 'k' are both line glyphs in the DEC set, so this text reads as "ok" only if
    // Convert's output left the terminal in ASCII.
    std::string ascii = Convert(frame) + "\x1B[5;1Hok";
    VTerm* vt = vterm_new(24, 80);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, ascii.data(), ascii.size());
    // Twelve columns are the width of the frame: two corners, two dashes and the eight characters
    // of "[ MENU ]". Rows count from 0 here but from 1 in the cursor sequences, so "\x1B[2;1H"
    // fills row(1). A cell never written holds 0 and is read as a space.
    auto row = [&](int r) {
        std::u32string s;
        for (int c = 0; c < 12; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
            s += cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
        }
        return s;
    };
    EXPECT_TRUE(row(0) == U"┌─[ MENU ]─┐");
    EXPECT_TRUE(row(1) == U"│ cafe ▒▒│  ");
    EXPECT_TRUE(row(2) == U"├──────────┤");
    EXPECT_TRUE(row(3) == U"└──────────┘");
    EXPECT_TRUE(row(4) == U"ok          ") << "back in the ASCII set";
    vterm_free(vt);
}

}  // namespace
