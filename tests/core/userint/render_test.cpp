// ANSI rendering: attribute encoding, whole-screen and rectangle
// transmission, cursor placement, clearing the terminal.
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core_test.h"

namespace coretest {
namespace {

class RenderTest : public CoreTest {};

using support::Pos;
using support::Repeat;

// --- StrCatPair ----------------------------------------------------------

struct Encoding {
    // The attribute is in the high byte, the character in the low one.
    Cell cell;
    uint8_t colormode;
    const char* bytes;
    // googletest finds this by argument-dependent lookup and names a failing case by cell and mode
    // instead of dumping its bytes.
    friend void PrintTo(const Encoding& e, std::ostream* os)
    {
        char buf[40];
        std::snprintf(buf, sizeof buf, "cell_%04X_mode_%u", e.cell, e.colormode);
        *os << buf;
    }
};

// In the attribute byte, bits 0 to 2 are the foreground, bit 3 bold, bits 4 to 6 the background
// and bit 7 reverse. A selection opens with a reset, so it does not depend on what was selected
// before. Reverse replaces the colours even in colour mode.
class StrCatPairTest : public RenderTest, public ::testing::WithParamInterface<Encoding> {};

TEST_P(StrCatPairTest, AppendsTheAttributeSelectionAndTheCharacter)
{
    const Encoding& e = GetParam();
    Colormode = e.colormode;
    char buf[40] = "ab";
    // The filler starts after the NUL of "ab", so the append still finds the end of the text and
    // any byte written too far shows.
    std::memset(buf + 3, 0x7F, sizeof buf - 3);

    StrCatPair(buf, e.cell);

    EXPECT_BYTES(std::string(buf), std::string("ab") + e.bytes);
    // The character (a NUL one included) and then the terminating NUL.
    const size_t end = 2 + std::strlen(e.bytes) + ((e.cell & 0xFF) == 0 ? 1 : 0);
    // For cell 0x1B00 the selection fills buf[2] to buf[18], the NUL character is buf[19] and the
    // terminator buf[20]; strlen alone would stop one byte short.
    EXPECT_EQ(buf[end], '\0');
    EXPECT_EQ(buf[end + 1], 0x7F) << "nothing written past the terminating NUL";
}

INSTANTIATE_TEST_SUITE_P(
    EightCombinations, StrCatPairTest,
    ::testing::Values(
        // colour: plain, bold, reverse, reverse and bold (F 5, B 2)
        Encoding{0x2558, 1, "\x1B[m" "\x1B[35m\x1B[42m" "X"},
        Encoding{0x2D58, 1, "\x1B[m" "\x1B[35m\x1B[42m" "\x1B[1m" "X"},
        Encoding{0xA558, 1, "\x1B[m" "\x1B[7m" "X"},
        Encoding{0xAD58, 1, "\x1B[m" "\x1B[7m" "\x1B[1m" "X"},
        // black-and-white: the colour fields are ignored
        Encoding{0x2558, 0, "\x1B[m" "X"},
        Encoding{0x2D58, 0, "\x1B[m" "\x1B[1m" "X"},
        Encoding{0xA558, 0, "\x1B[m" "\x1B[7m" "X"},
        Encoding{0xAD58, 0, "\x1B[m" "\x1B[7m" "\x1B[1m" "X"}));

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, StrCatPairTest,
    ::testing::Values(
        Encoding{0x74B0, 1, "\x1B[m" "\x1B[34m\x1B[47m" "\xB0"},
        Encoding{0x74B0, 0, "\x1B[m" "\xB0"},
        Encoding{0x1B41, 1, "\x1B[m" "\x1B[33m\x1B[41m" "\x1B[1m" "A"},
        Encoding{0x1B41, 0, "\x1B[m" "\x1B[1m" "A"},
        Encoding{0xF020, 1, "\x1B[m" "\x1B[7m" " "},
        Encoding{0x0041, 1, "\x1B[m" "\x1B[30m\x1B[40m" "A"},
        Encoding{0x0041, 0, "\x1B[m" "A"},
        Encoding{0xFFDB, 1, "\x1B[m" "\x1B[7m" "\x1B[1m" "\xDB"},
        Encoding{0x7F41, 0x55, "\x1B[m" "\x1B[37m\x1B[47m" "\x1B[1m" "A"},  // any non-zero is colour
        Encoding{0x1B00, 1, "\x1B[m" "\x1B[33m\x1B[41m" "\x1B[1m"}));   // a NUL ends the text

// Reset 3, foreground 5, background 5, bold 4 and the character 1 make 18. A reverse bold cell
// needs just 12, as it carries no colours. Callers must leave room for 19 bytes per append.
TEST_F(RenderTest, LongestEncodingTakesEighteenBytesAndItsNul)
{
    Colormode = 1;
    char buf[19];
    buf[0] = '\0';
    StrCatPair(buf, 0x1B41);
    EXPECT_EQ(std::strlen(buf), 18u);
}

TEST_F(RenderTest, EncodingFollowsTheColourFlagAtEachCall)
{
    char buf[64] = "";
    Colormode = 1;
    StrCatPair(buf, 0x74B0);
    Colormode = 0;
    StrCatPair(buf, 0x74B0);
    EXPECT_BYTES(std::string(buf), "\x1B[m\x1B[34m\x1B[47m\xB0" "\x1B[m\xB0");
}

// --- TxScreen --------------------------------------------------------------

TEST_F(RenderTest, DesktopOfOneCellCostsOneAttributeSequence)
{
    Colormode = 1;
    Screen* s = Desk(0x74B0);
    s[24 * 80] = 0x1F41;  // row 24 is never sent

    TxScreen(s, 1);

    // The attribute is selected once, at the first cell, and holds for the remaining rows; each
    // new row costs a positioning sequence only.
    std::string expected = "\x1B[1;1H" "\x1B[m\x1B[34m\x1B[47m" "\xB0" + std::string(79, '\xB0');
    for (int r = 1; r <= 23; ++r)
        expected += Pos(r + 1, 1) + std::string(80, '\xB0');
    expected += "\x1B[0;0H";  // no GoToXY yet
    EXPECT_BYTES(plat.console, expected);
    EXPECT_EQ(GetActiveScreen(), s);
}

// Colormode is not set here: the expected bytes rely on the fixture leaving it at 0.
TEST_F(RenderTest, DesktopInBlackAndWhite)
{
    Screen* s = Desk(0x74B0);
    TxScreen(s, 1);
    std::string expected = "\x1B[1;1H" "\x1B[m" "\xB0" + std::string(79, '\xB0');
    for (int r = 1; r <= 23; ++r)
        expected += Pos(r + 1, 1) + std::string(80, '\xB0');
    expected += "\x1B[0;0H";
    EXPECT_BYTES(plat.console, expected);
}

TEST_F(RenderTest, ScreenEndsWithTheCursorLastRequested)
{
    Screen* s = Desk(0x0720);
    GoToXY(1, 24);
    // Drops what GoToXY itself sent, so that the last seven bytes can come from TxScreen alone.
    plat.console.clear();
    TxScreen(s, 1);
    EXPECT_BYTES(plat.console.substr(plat.console.size() - 7), "\x1B[24;1H");
    EXPECT_EQ(CursorX, 1);
    EXPECT_EQ(CursorY, 24);
}

// The second argument 0 leaves spaces out. The screen still becomes the active one although none
// of its cells is sent.
TEST_F(RenderTest, SkippingSpacesOverAScreenOfSpacesSendsOnlyTheCursor)
{
    Screen* s = Desk(0x4720);
    TxScreen(s, 0);
    EXPECT_BYTES(plat.console, "\x1B[0;0H");
    EXPECT_EQ(GetActiveScreen(), s);
}

TEST_F(RenderTest, SkippedSpacesArePositionedOverWhateverTheirAttribute)
{
    Colormode = 1;
    Screen* s = Desk(0x0020);
    s[0] = 0x0761;      // a
    s[1] = 0x1F20;      // space in another attribute: skipped all the same
    s[2] = 0x0762;      // b
    s[79] = 0x0763;     // c
    s[80 + 5] = 0x0764; // d on row 1
    TxScreen(s, 0);
    // After a gap the next character gets its own position, but no new attribute: the skipped 0x1F
    // space never changed the pen, so b, c and d still match a.
    EXPECT_BYTES(plat.console, "\x1B[1;1H" "\x1B[m\x1B[37m\x1B[40m" "a"
                               "\x1B[1;3H" "b"
                               "\x1B[1;80H" "c"
                               "\x1B[2;6H" "d"
                               "\x1B[0;0H");
}

TEST_F(RenderTest, NullScreenSendsNothingAndKeepsTheActiveScreen)
{
    Screen* s = Desk(0x0720);
    // Set beforehand because a non-null TxScreen would replace the active screen.
    SetActiveScreen(s);
    TxScreen(nullptr, 1);
    TxRect(nullptr, 0, 0, 79, 24);
    EXPECT_TRUE(plat.console.empty());
    EXPECT_EQ(GetActiveScreen(), s);
}

// --- TxRect: row encoding --------------------------------------------------

TEST_F(RenderTest, ControlCharacterIsSentRawAndTheNextCellIsPositioned)
{
    Screen* s = Desk(0x0720);
    s[3 * 80 + 10] = 0x0761;  // a
    s[3 * 80 + 11] = 0x0707;  // bell
    s[3 * 80 + 12] = 0x0762;  // b
    s[3 * 80 + 13] = 0x07B0;  // 128..255 count as printable
    s[3 * 80 + 14] = 0x0763;  // c
    TxRect(s, 10, 3, 14, 3);
    // The bell does not move the cursor by a cell as a printable character does, so b is
    // positioned anew. The literal is split before c because "\xB0c" would be read as one hex
    // escape.
    EXPECT_BYTES(plat.console, "\x1B[4;11H" "\x1B[m" "a\x07" "\x1B[4;13H" "b\xB0" "c");
}

TEST_F(RenderTest, LeadingCellsOfAttributeZeroAreSentBare)
{
    Colormode = 1;
    Screen* s = Desk(0x0041);
    s[2] = 0x0742;
    TxRect(s, 0, 0, 3, 0);
    // Each call starts with 0 as the current attribute, so the leading cells match it and get no
    // selection. The last A has the same attribute but follows B, so it needs one.
    EXPECT_BYTES(plat.console, "\x1B[1;1H" "AA" "\x1B[m\x1B[37m\x1B[40m" "B" "\x1B[m\x1B[30m\x1B[40m" "A");
}

TEST_F(RenderTest, AttributeCarriesFromRowToRowButNotFromCallToCall)
{
    Colormode = 1;
    Screen* s = Desk(0x1E2E);
    TxRect(s, 5, 1, 7, 2);
    TxRect(s, 5, 1, 5, 1);
    // The third selection repeats what the terminal already has: TxRect does not count on the pen
    // left by an earlier call.
    EXPECT_BYTES(plat.console, "\x1B[2;6H" "\x1B[m\x1B[36m\x1B[41m\x1B[1m" "..."
                               "\x1B[3;6H" "..."
                               "\x1B[2;6H" "\x1B[m\x1B[36m\x1B[41m\x1B[1m" ".");
}

TEST_F(RenderTest, EmptyRectanglesSendNothing)
{
    // The first rectangle has its bottom above its top, the second its right edge left of its left
    // edge.
    Screen* s = Desk(0x0741);
    TxRect(s, 5, 3, 10, 2);
    TxRect(s, 10, 2, 9, 4);
    EXPECT_TRUE(plat.console.empty());
}

// A NUL cannot travel inside the row text; such a cell shows as a blank in
// its attribute, and the cursor is taken to have moved past it.
TEST_F(RenderTest, CellWithCharacterZeroIsSentAsABlank)
{
    Colormode = 1;
    Screen* s = Desk(0x0741);
    s[1] = 0x1F00;
    s[2] = 0x1F00;
    TxRect(s, 0, 0, 3, 0);
    // Unlike the bell, a blank advances the cursor, so the A after it needs no positioning.
    EXPECT_BYTES(plat.console, "\x1B[1;1H" "\x1B[m\x1B[37m\x1B[40m" "A"
                               "\x1B[m\x1B[37m\x1B[41m\x1B[1m" " " " "
                               "\x1B[m\x1B[37m\x1B[40m" "A");
}

// Only cells inside the screen are read: the rectangle is cut to it.
TEST_F(RenderTest, RectangleBeyondTheScreenSendsOnlyCellsOnIt)
{
    Screen* s = Desk(0x0720);
    s[0] = 0x0761;
    s[1] = 0x0762;
    s[24 * 80 + 79] = 0x0763;
    // Cut to columns 0 and 1 of row 0, which gives "ab". The next call is cut to the single cell
    // at column 79, row 24, a row TxRect does send although TxScreen leaves it out. The last three
    // lie wholly outside and send nothing.
    TxRect(s, -3, -1, 1, 0);
    TxRect(s, 79, 24, 85, 30);
    TxRect(s, 80, 0, 90, 3);
    TxRect(s, 0, 25, 79, 40);
    TxRect(s, -32768, -32768, -1, -1);
    EXPECT_BYTES(plat.console, "\x1B[1;1H" "\x1B[m" "ab" "\x1B[25;80H" "\x1B[m" "c");
}

// A row alternating between two attributes needs 14 bytes a cell, far more
// than one row buffer holds; it is sent whole, and the rows after follow.
TEST_F(RenderTest, RowOfAlternatingAttributesIsSentWhole)
{
    Colormode = 1;
    Screen* s = Desk(0x74B0);
    for (int c = 0; c < 80; ++c)
        s[c] = c % 2 == 0 ? 0x1278 : 0x2178;  // x, green on red / red on green

    TxScreen(s, 1);

    // Each cell takes 3 + 5 + 5 + 1 bytes, so the 80 cells come to 1120.
    std::string expected = "\x1B[1;1H" + Repeat("\x1B[m\x1B[32m\x1B[41m" "x" "\x1B[m\x1B[31m\x1B[42m" "x", 40);
    expected += "\x1B[2;1H" "\x1B[m\x1B[34m\x1B[47m" "\xB0" + std::string(79, '\xB0');
    for (int r = 2; r <= 23; ++r)
        expected += Pos(r + 1, 1) + std::string(80, '\xB0');
    expected += "\x1B[0;0H";
    EXPECT_BYTES(plat.console, expected);
    EXPECT_TRUE(plat.lines.empty()) << "no overflow message";
    // No key was waited for either, so sending did not stop at a prompt.
    EXPECT_EQ(plat.getch_calls, 0);
}

// The largest cell: a positioning sequence with two-digit row and column and
// the longest attribute selection, on every cell of the row.
TEST_F(RenderTest, RectangleRowOfLargestCellsIsSentWhole)
{
    Colormode = 1;
    Screen* s = Desk(0x0720);
    // The control character forces a position on each cell and the alternating attributes a
    // selection: 8 + 18 = 26 bytes from column 10 on, 25 before it, 2071 for the row.
    for (int c = 0; c < 80; ++c)
        s[11 * 80 + c] = static_cast<Cell>((c % 2 == 0 ? 0x1B : 0x2D) << 8 | 0x07);
    s[12 * 80 + 0] = 0x0741;

    TxRect(s, 0, 11, 79, 12);

    std::string expected;
    for (int c = 0; c < 80; ++c) {
        expected += Pos(12, c + 1);
        expected += c % 2 == 0 ? "\x1B[m\x1B[33m\x1B[41m\x1B[1m" "\x07" : "\x1B[m\x1B[35m\x1B[42m\x1B[1m" "\x07";
    }
    // The row after it is plain again, which shows that nothing of the long row is left over or
    // lost.
    expected += "\x1B[13;1H" "\x1B[m\x1B[37m\x1B[40m" "A" + std::string(79, ' ');
    EXPECT_BYTES(plat.console, expected);
    EXPECT_TRUE(plat.lines.empty());
}

// --- GoToXY, TxClrscr ------------------------------------------------------

TEST_F(RenderTest, GoToSendsRowFirstAndRemembersThePosition)
{
    // The arguments are column, then row, both 1-based; the sequence carries them the other way
    // round.
    GoToXY(1, 24);
    EXPECT_BYTES(plat.console, "\x1B[24;1H");
    EXPECT_EQ(CursorX, 1);
    EXPECT_EQ(CursorY, 24);
    GoToXY(80, 3);
    EXPECT_BYTES(plat.console, "\x1B[24;1H" "\x1B[3;80H");
    EXPECT_EQ(CursorX, 80);
    EXPECT_EQ(CursorY, 3);
}

TEST_F(RenderTest, ClearInColourPaintsTheBackground)
{
    Colormode = 1;
    GoToXY(5, 6);
    plat.console.clear();
    TxClrscr(0x74);
    // The second clear comes after the colours are selected, so that a terminal that erases in the
    // current background fills the screen with it.
    EXPECT_BYTES(plat.console, "\x1B[m\x1B[2J\x1B[1;1H" "\x1B[1m\x1B[47m\x1B[34m\x1B[2J");
    // The clear homes the terminal's cursor without recording it, so CursorX and CursorY keep the
    // last GoToXY position.
    EXPECT_EQ(CursorX, 5);
    EXPECT_EQ(CursorY, 6);
}

TEST_F(RenderTest, ClearInBlackAndWhiteOnlyResetsAndClears)
{
    TxClrscr(0x74);
    EXPECT_BYTES(plat.console, "\x1B[m\x1B[2J\x1B[1;1H");
}

TEST_F(RenderTest, ClearIgnoresBoldAndReverseBits)
{
    Colormode = 1;
    // 0xF7 has the reverse bit set and the bold bit clear, yet no reverse is sent and bold is;
    // only the two colour fields, 7 and 7, come from the argument.
    TxClrscr(0xF7);
    TxClrscr(0x07);
    EXPECT_BYTES(plat.console, "\x1B[m\x1B[2J\x1B[1;1H" "\x1B[1m\x1B[47m\x1B[37m\x1B[2J"
                               "\x1B[m\x1B[2J\x1B[1;1H" "\x1B[1m\x1B[40m\x1B[37m\x1B[2J");
}

}  // namespace
}  // namespace coretest
