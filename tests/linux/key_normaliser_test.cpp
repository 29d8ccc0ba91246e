/*
 * Checks how KeyNormaliser turns the differing byte sequences of terminals into one form per key:
 * an ordinary byte, a lone Escape marked as such, or ESC and two bytes. The table tests send rows
 * of input and expected keys through ExpectNormalises, which gives each row a fresh normaliser,
 * cuts its output into keys and compares both lists as text. The other tests call Feed, Expire and
 * Deadline with times they make up, so the escape window is tested to the millisecond without
 * sleeping.
 */
#include "key_normaliser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"

namespace {

using plat::KeyNormaliser;
using Keys = std::vector<std::string>;

// An Escape key handed on alone, as the keys below show it.
const std::string kEscKey = "Esc";

// What the normaliser hands on, cut into the keys the library reads: an
// Escape key alone, ESC and the two bytes after it, or one byte.
Keys Drain(KeyNormaliser& n)
{
    Keys out;
    while (n.HasByte()) {
        bool alone = false;
        uint8_t b = n.NextByte(&alone);
        if (alone) {
            // The mark belongs only on byte 27. On another byte it yields text such as "Esc on
            // 65", which matches no expected key, so the comparison fails and names the byte.
            out.push_back(b == 27 ? kEscKey : "Esc on " + std::to_string(b));
            continue;
        }
        std::string key(1, static_cast<char>(b));
        // An unmarked 27 opens a three-byte key, so two more bytes are joined to it: 27, '[', 'A'
        // become one Up. HasByte is asked first, so a key cut short comes out short and fails the
        // comparison instead of reading past the end.
        for (int i = 0; b == 27 && i < 2 && n.HasByte(); ++i)
            key += static_cast<char>(n.NextByte());
        out.push_back(key);
    }
    return out;
}

// All bytes at once, then enough time for anything pending to be decided.
Keys Normalise(const std::string& bytes)
{
    KeyNormaliser n(25);
    for (char c : bytes)
        n.Feed(static_cast<uint8_t>(c), 0);
    // Time 1000 is far past the deadline of 25, so a trailing ESC, or a sequence still open, is
    // settled before the drain.
    n.Expire(1000);
    return Drain(n);
}

// Joins the escaped keys with a bar, so one key of two bytes and two keys of one byte look
// different in a failure. No keys at all give "{}".
std::string Show(const Keys& keys)
{
    std::string s = "{";
    for (const std::string& k : keys)
        s += (s.size() > 1 ? " | " : "") + fake::Escaped(k);
    return s + "}";
}

struct Case {
    const char* what;
    // A std::string, so that a row can hold a NUL; such rows need the s suffix, as a plain literal
    // would end at the NUL.
    std::string bytes;
    Keys keys;
};

void ExpectNormalises(const std::vector<Case>& cases)
{
    // EXPECT_EQ does not stop the loop, so one run reports every failing row.
    for (const Case& c : cases)
        EXPECT_EQ(Show(Normalise(c.bytes)), Show(c.keys)) << c.what << ": " << fake::Escaped(c.bytes);
}

const std::string kUp = "\x1B[A", kDown = "\x1B[B", kRight = "\x1B[C", kLeft = "\x1B[D";
const std::string kHome = "\x1B[H", kEnd = "\x1B[K";
const std::string kPgUp = "\x1B[I", kPgDn = "\x1B[Q", kIns = "\x1B[R", kDel = "\x1B[S";
const std::string kShiftTab = "\x1B[\x0F";

TEST(KeyNormaliser, OrdinaryBytesPassExactlyAsReceived)
{
    using namespace std::string_literals;
    // The literals around 0x9B and 0x8F are split because a hex escape takes every hex digit that
    // follows: "\x9BA" would be read as a single escape.
    ExpectNormalises({
        {"letters and digits", "a1Z", {"a", "1", "Z"}},
        {"Enter, line feed, Tab, Backspace", "\r\n\t\x08", {"\r", "\n", "\t", "\x08"}},
        {"the refresh and colour keys", "\x02\x0C\x12", {"\x02", "\x0C", "\x12"}},
        {"DEL", "\x7F", {"\x7F"}},
        {"NUL stays NUL", "\0"s, {"\0"s}},
        {"code page 437 above 127", "\xB0\xDB\x80\xFF", {"\xB0", "\xDB", "\x80", "\xFF"}},
        {"C1 CSI and SS3 bytes are code page 437 characters", "\x9B" "A\x8F" "B", {"\x9B", "A", "\x8F", "B"}},
    });
}

TEST(KeyNormaliser, CursorKeysInBothCursorKeyModesAsTheLibrarysCursorKeys)
{
    // The number after the semicolon is 1 plus the modifiers, Shift being 1, Alt 2 and Ctrl 4. So
    // 1;2 is Shift and gives the plain arrow, while 1;5 and 1;3 are swallowed in a later test.
    ExpectNormalises({
        {"Up", "\x1B[A", {kUp}},
        {"Down", "\x1B[B", {kDown}},
        {"Right", "\x1B[C", {kRight}},
        {"Left", "\x1B[D", {kLeft}},
        {"application Up", "\x1BOA", {kUp}},
        {"application Down", "\x1BOB", {kDown}},
        {"application Right", "\x1BOC", {kRight}},
        {"application Left", "\x1BOD", {kLeft}},
        {"Shift-Up is Up, as on the PC", "\x1B[1;2A", {kUp}},
        {"rxvt Shift-Down", "\x1B[b", {kDown}},
        {"back to back", "\x1B[A\x1BOB\x1B[C", {kUp, kDown, kRight}},
        {"between ordinary keys", "a\x1BODb", {"a", kLeft, "b"}},
    });
}

TEST(KeyNormaliser, HomeAndEndInEveryFormAsTheLibrarysFirstAndLastItemKeys)
{
    ExpectNormalises({
        {"Home 1~ (tmux, screen, Linux console)", "\x1B[1~", {kHome}},
        {"Home 7~ (rxvt)", "\x1B[7~", {kHome}},
        {"Home CSI H (xterm)", "\x1B[H", {kHome}},
        {"Home SS3 H (xterm application mode)", "\x1BOH", {kHome}},
        {"End 4~ (tmux, screen, Linux console)", "\x1B[4~", {kEnd}},
        {"End 8~ (rxvt)", "\x1B[8~", {kEnd}},
        {"End CSI F (xterm)", "\x1B[F", {kEnd}},
        {"End SS3 F (xterm application mode)", "\x1BOF", {kEnd}},
        {"Shift-End", "\x1B[1;2F", {kEnd}},
    });
}

// PC-ANSI terminals (SyncTERM and the BBS terminals before it) send the
// two-byte forms the library's own table reads: Home and End as its first-
// and last-item keys; ESC [ M, when no mouse report follows (a report's
// first byte is 32 or more), as itself; ESC [ P stays xterm's F1. Each is
// followed by an arrow, which must come after it unchanged.
TEST(KeyNormaliser, AnsiBbsKeysAsTheLibrarysTableReadsThem)
{
    // The byte after ESC [ M decides: ESC (27) or Enter (13) is below 32, so the key stands and
    // that byte is read afresh; a space (32) starts a report, which is swallowed with its three
    // bytes.
    ExpectNormalises({
        {"End", "\x1B[K\x1B[A", {kEnd, kUp}},
        {"Home", "\x1B[H\x1B[B", {kHome, kDown}},
        {"ESC [ M, then an arrow", "\x1B[M\x1B[C", {"\x1B[M", kRight}},
        {"ESC [ M, then Enter", "\x1B[M\r", {"\x1B[M", "\r"}},
        {"ESC [ M alone", "\x1B[M", {"\x1B[M"}},
        {"ESC [ M and a mouse report", "\x1B[M\x1B[M !!\x1B[D", {"\x1B[M", kLeft}},
        {"ESC [ P is F1", "\x1B[P\x1B[D", {kLeft}},
        {"Ctrl-End", "\x1B[1;5K\x1B[A", {kUp}},
    });
}

TEST(KeyNormaliser, ESCBracketMAloneIsAKeyOnceTheWindowHasPassed)
{
    KeyNormaliser n(25);
    for (char c : std::string("\x1B[M"))
        n.Feed(static_cast<uint8_t>(c), 100);
    ASSERT_EQ(n.Deadline(), 125u);
    n.Expire(124);
    EXPECT_FALSE(n.HasByte());
    n.Expire(125);
    EXPECT_EQ(Show(Drain(n)), Show({"\x1B[M"}));
    EXPECT_FALSE(n.Pending());
}

TEST(KeyNormaliser, PageEditingAndShiftTabKeysAsTheConsoleDeliversThem)
{
    // Shift-Insert ends in '$', which normally only precedes a final byte, so it has to be
    // accepted as an ending here. Shift-Tab keeps its meaning with a Ctrl modifier, unlike the
    // arrows.
    ExpectNormalises({
        {"Page Up", "\x1B[5~", {kPgUp}},
        {"Page Down", "\x1B[6~", {kPgDn}},
        {"Insert", "\x1B[2~", {kIns}},
        {"Delete", "\x1B[3~", {kDel}},
        {"rxvt Shift-Insert", "\x1B[2$", {kIns}},
        {"Shift-Tab", "\x1B[Z", {kShiftTab}},
        {"Shift-Tab between ordinary keys", "a\x1B[Zb", {"a", kShiftTab, "b"}},
        {"Shift-Tab with modifiers, as the console takes it", "\x1B[1;5Z", {kShiftTab}},
    });
}

TEST(KeyNormaliser, ApplicationKeypadKeysAsTheirOrdinaryBytes)
{
    // Each result is the final byte less 0x40: 'p' (0x70) gives '0' (0x30), and 'M' (0x4D) gives
    // Enter (0x0D).
    ExpectNormalises({
        {"keypad Enter", "\x1BOM", {"\r"}},
        {"keypad 0", "\x1BOp", {"0"}},
        {"keypad 9", "\x1BOy", {"9"}},
        {"keypad plus", "\x1BOk", {"+"}},
        {"keypad minus", "\x1BOm", {"-"}},
    });
}

// Each sequence is followed by 'x', which must be the only key.
TEST(KeyNormaliser, SequencesWithNoMeaningForTheLibraryAreSwallowedWhole)
{
    std::vector<Case> cases;
    struct Swallowed {
        const char* what;
        std::string bytes;
    };
    // The 'x' catches errors both ways: a sequence ended too early leaks its tail as extra keys,
    // and one ended too late eats the 'x'. In the report ending in ESC and '[', those are counted
    // data bytes; taken as a new sequence, they would swallow the 'x'.
    for (const Swallowed& s : std::vector<Swallowed>{
             {"F1 SS3", "\x1BOP"},
             {"F4 SS3", "\x1BOS"},
             {"F1 11~", "\x1B[11~"},
             {"F5", "\x1B[15~"},
             {"F9 (was a first-item key)", "\x1B[20~"},
             {"F10", "\x1B[21~"},
             {"F11 (was a first-item key and hot letter 3)", "\x1B[23~"},
             {"F12", "\x1B[24~"},
             {"F1 Linux console", "\x1B[[A"},
             {"Shift-F1", "\x1B[1;2P"},
             {"Ctrl-F5", "\x1B[15;5~"},
             {"Ctrl-Up", "\x1B[1;5A"},
             {"Alt-Down", "\x1B[1;3B"},
             {"Ctrl-Home", "\x1B[1;5H"},
             {"Ctrl-Page Up", "\x1B[5;5~"},
             {"rxvt Ctrl-Left", "\x1BOd"},
             {"focus in (xterm), never Page Up", "\x1B[I"},
             {"focus out", "\x1B[O"},
             {"X10 mouse press", "\x1B[M !!"},
             {"X10 mouse report whose last bytes look like a key's", "\x1B[M \x1B["},
             {"X10 mouse at column 223", "\x1B[M#\xFF\x21"},
             {"SGR mouse press", "\x1B[<0;10;5M"},
             {"SGR mouse release", "\x1B[<0;10;5m"},
             {"bracketed paste start", "\x1B[200~"},
             {"device attributes reply", "\x1B[?1;2c"},
             {"cursor position report", "\x1B[12;40R"},
             {"CSI u key", "\x1B[97;5u"},
             {"intermediate byte", "\x1B[1 q"},
             {"longer than any key", "\x1B[1;2;3;4;5;6;7;8;9;10;11;12~"},
         })
        cases.push_back({s.what, s.bytes + "x", {"x"}});
    ExpectNormalises(cases);
}

TEST(KeyNormaliser, EscapeIsAKeyOfItsOwnUnlessASequenceFollows)
{
    using namespace std::string_literals;
    // What has arrived by the cut-off matters. ESC and '[' alone may have been typed, so both are
    // handed on, but once a parameter has followed, the remains are dropped. A control byte that
    // breaks in is still a key, and an ESC that breaks in starts anew.
    ExpectNormalises({
        {"lone Escape", "\x1B", {kEscKey}},
        {"Escape then a letter (Alt-x)", "\x1Bx", {kEscKey, "x"}},
        {"Escape then Enter", "\x1B\r", {kEscKey, "\r"}},
        {"Escape then NUL", "\x1B\0"s, {kEscKey, "\0"s}},
        {"Escape then a code page 437 byte", "\x1B\xB0", {kEscKey, "\xB0"}},
        {"two Escapes then Up", "\x1B\x1B[A", {kEscKey, kUp}},
        {"Escape and [ typed as two keys", "\x1B[", {kEscKey, "["}},
        {"Escape and O typed as two keys", "\x1BO", {kEscKey, "O"}},
        {"a control byte cuts a sequence off", "\x1B[1\r", {"\r"}},
        {"an Escape restarts a cut-off sequence", "\x1B[1\x1B[B", {kDown}},
        {"a sequence cut off after its parameters", "\x1B[1;", {}},
        {"DEL inside a sequence is dropped", "\x1B[5\x7F~x", {kPgUp, "x"}},
    });
}

TEST(KeyNormaliser, ALoneEscapeIsHandedOnWhenTheWindowHasPassed)
{
    KeyNormaliser n(25);
    EXPECT_FALSE(n.Deadline().has_value());
    n.Feed(27, 100);
    EXPECT_TRUE(n.Pending());
    ASSERT_EQ(n.Deadline(), 125u);
    // The limit is exact: ESC came at 100 with a window of 25, so 124 is still too early and 125
    // is enough.
    n.Expire(124);
    EXPECT_EQ(Show(Drain(n)), Show({}));
    n.Expire(125);
    EXPECT_EQ(Show(Drain(n)), Show({kEscKey}));
    EXPECT_FALSE(n.Pending());
    EXPECT_FALSE(n.Deadline().has_value());
}

TEST(KeyNormaliser, TheWindowIsTheLinesEscapeWindow)
{
    // With 200 the ESC survives the look at 150, and the 'O' moves the deadline to 350, so the 'A'
    // at 349 still completes Up.
    KeyNormaliser n(200);
    n.Feed(27, 0);
    n.Expire(150);
    n.Feed('O', 150);
    n.Expire(349);
    EXPECT_FALSE(n.HasByte());
    n.Feed('A', 349);
    EXPECT_EQ(Show(Drain(n)), Show({kUp}));
}

TEST(KeyNormaliser, ASequenceSplitAcrossReadsIsHandedOnWholeOnceComplete)
{
    KeyNormaliser n(25);
    const std::string f11 = "\x1B[23~";
    uint64_t t = 0;
    // Feeds all but the final '~', at 0, 20, 40 and 60. The whole takes 80 ms, over three windows,
    // yet no gap between bytes reaches 25.
    for (size_t i = 0; i + 1 < f11.size(); ++i, t += 20) {
        n.Feed(static_cast<uint8_t>(f11[i]), t);
        n.Expire(t + 20);  // the window counts from the latest byte
        EXPECT_FALSE(n.HasByte()) << "after " << fake::Escaped(f11.substr(0, i + 1));
        EXPECT_EQ(n.Deadline(), t + 25);
    }
    n.Feed('~', t);
    EXPECT_FALSE(n.Pending());
    n.Feed('x', t);
    EXPECT_EQ(Show(Drain(n)), Show({"x"}));

    // The same normaliser is used again, so this also shows that the swallowed F11 left no state
    // behind.
    for (char c : std::string("\x1B[5"))
        n.Feed(static_cast<uint8_t>(c), 500);
    EXPECT_FALSE(n.HasByte());
    n.Feed('~', 510);
    EXPECT_EQ(Show(Drain(n)), Show({kPgUp})) << "Page Up is there as a whole";
}

TEST(KeyNormaliser, ASequenceTooSlowForTheWindowIsTakenAsTypedKeys)
{
    KeyNormaliser n(25);
    n.Feed(27, 0);
    // The window closes before '[' arrives, so the ESC is already decided and the later bytes are
    // ordinary ones.
    n.Expire(25);
    n.Feed('[', 30);
    n.Feed('A', 31);
    EXPECT_EQ(Show(Drain(n)), Show({kEscKey, "[", "A"}));

    // A mouse report cut off by the window: what came of it is dropped.
    for (char c : std::string("\x1B[M "))
        n.Feed(static_cast<uint8_t>(c), 100);
    // The space after ESC [ M has already made it a report, so unlike ESC [ M alone it yields no
    // key when time runs out. The 'x' that follows must not be counted as one of its missing
    // bytes.
    n.Expire(125);
    EXPECT_FALSE(n.Pending());
    n.Feed('x', 130);
    EXPECT_EQ(Show(Drain(n)), Show({"x"}));
}

}  // namespace
