/*
 * Feeds the decoder the byte sequences that terminals send for their keys and checks the key codes
 * that come out, an extended key being two entries, 0 and a scan code. Most tests are tables: each
 * row goes through a decoder of its own, which gets the bytes at time 0, then a time long past its
 * delay, and is then emptied and compared. The timing tests call Feed and Expire by hand with
 * made-up millisecond times, so no test waits on a real clock. The last test reads the Escape
 * delay from the environment, changing a variable of the process as it goes.
 */
#include "key_decoder.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fake_platform.h"

namespace {

using plat::KeyDecoder;
using Keys = std::vector<int>;

// An extended key as getch gives it: 0, then the scan code.
Keys Ext(int scan) { return {0, scan}; }

// Takes the keys out of the decoder, so a second call on the same decoder returns only what has
// become ready since. The timing tests rely on this to tell when a key arrived.
Keys Drain(KeyDecoder& d)
{
    Keys out;
    while (d.HasKey())
        out.push_back(d.NextKey());
    return out;
}

// All bytes at once, then enough time for anything pending to be decided.
Keys Decode(const std::string& bytes)
{
    KeyDecoder d(25);
    // The cast keeps bytes above 127 positive where char is signed: \xE9 has to arrive as 233, not
    // as -23.
    for (char c : bytes)
        d.Feed(static_cast<uint8_t>(c), 0);
    // Everything was fed at time 0 with a delay of 25, so 1000 is well past any deadline and a
    // lone Escape or a half sequence is settled before the keys are read.
    d.Expire(1000);
    return Drain(d);
}

// One row of a table. The bytes are a std::string so that a row can hold a NUL, but such a row
// must give the length itself, since a plain literal would end at the NUL.
struct Case {
    const char* what;
    std::string bytes;
    Keys keys;
};

// EXPECT lets the remaining rows run after one fails, and the row's name and escaped bytes tell
// which one it was.
void ExpectDecodes(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes), c.keys) << c.what << ": " << fake::Escaped(c.bytes);
}

TEST(KeyDecoder, OrdinaryBytesArriveAsThemselves)
{
    // A 0 announces an extended key, so a lone 0 from Ctrl-@ would make the reader take the next
    // key for a scan code. That is why the last row expects the pair 0, 3.
    ExpectDecodes({
        {"letter", "a", {'a'}},
        {"Enter", "\r", {13}},
        {"line feed", "\n", {10}},
        {"Backspace as DEL", "\x7F", {127}},
        {"Ctrl-B", "\x02", {2}},
        {"Ctrl-Z", "\x1A", {26}},
        {"Ctrl-S and Ctrl-Q", "\x13\x11", {19, 17}},
        {"a byte above 127", "\xE9", {233}},
        {"Ctrl-@ is the PC's extended 3, never a lone 0", std::string("\0", 1), Ext(3)},
    });
}

TEST(KeyDecoder, CursorAndEditingKeysOfXtermVteTmuxAndLinuxConsole)
{
    ExpectDecodes({
        {"Up CSI", "\x1B[A", Ext(72)},
        {"Down CSI", "\x1B[B", Ext(80)},
        {"Right CSI", "\x1B[C", Ext(77)},
        {"Left CSI", "\x1B[D", Ext(75)},
        {"Up SS3", "\x1BOA", Ext(72)},
        {"Down SS3", "\x1BOB", Ext(80)},
        {"Right SS3", "\x1BOC", Ext(77)},
        {"Left SS3", "\x1BOD", Ext(75)},
        {"Home CSI H", "\x1B[H", Ext(71)},
        {"End CSI F", "\x1B[F", Ext(79)},
        {"Home SS3 H", "\x1BOH", Ext(71)},
        {"End SS3 F", "\x1BOF", Ext(79)},
        {"Home 1~ (Linux console, tmux, screen)", "\x1B[1~", Ext(71)},
        {"Ins 2~", "\x1B[2~", Ext(82)},
        {"Del 3~", "\x1B[3~", Ext(83)},
        {"End 4~ (Linux console, tmux, screen)", "\x1B[4~", Ext(79)},
        {"PgUp 5~", "\x1B[5~", Ext(73)},
        {"PgDn 6~", "\x1B[6~", Ext(81)},
        {"Home 7~ (rxvt)", "\x1B[7~", Ext(71)},
        {"End 8~ (rxvt)", "\x1B[8~", Ext(79)},
        {"Shift-Tab", "\x1B[Z", Ext(15)},
    });
}

TEST(KeyDecoder, FunctionKeysInEveryForm)
{
    // The numbers before the tilde have gaps: F5 is 15 but F6 is 17, and F10 is 21 but F11 is 23.
    // The scan codes jump too, from 68 for F10 to 133 for F11, so neither can be computed by
    // simply counting on. In the Linux console's form the second [ must not be taken for the end
    // of the sequence.
    ExpectDecodes({
        {"F1 SS3", "\x1BOP", Ext(59)},
        {"F2 SS3", "\x1BOQ", Ext(60)},
        {"F3 SS3", "\x1BOR", Ext(61)},
        {"F4 SS3", "\x1BOS", Ext(62)},
        {"F1 11~ (rxvt)", "\x1B[11~", Ext(59)},
        {"F2 12~ (rxvt)", "\x1B[12~", Ext(60)},
        {"F3 13~ (rxvt)", "\x1B[13~", Ext(61)},
        {"F4 14~ (rxvt)", "\x1B[14~", Ext(62)},
        {"F5 15~", "\x1B[15~", Ext(63)},
        {"F6 17~", "\x1B[17~", Ext(64)},
        {"F7 18~", "\x1B[18~", Ext(65)},
        {"F8 19~", "\x1B[19~", Ext(66)},
        {"F9 20~", "\x1B[20~", Ext(67)},
        {"F10 21~", "\x1B[21~", Ext(68)},
        {"F11 23~", "\x1B[23~", Ext(133)},
        {"F12 24~", "\x1B[24~", Ext(134)},
        {"F1 Linux console", "\x1B[[A", Ext(59)},
        {"F2 Linux console", "\x1B[[B", Ext(60)},
        {"F3 Linux console", "\x1B[[C", Ext(61)},
        {"F4 Linux console", "\x1B[[D", Ext(62)},
        {"F5 Linux console", "\x1B[[E", Ext(63)},
        {"Shift-F3 25~ (Linux console, rxvt)", "\x1B[25~", Ext(86)},
        {"Shift-F5 28~", "\x1B[28~", Ext(88)},
        {"Shift-F10 34~", "\x1B[34~", Ext(93)},
    });
}

TEST(KeyDecoder, ModifierParametersGiveThePcCodesOfModifiedKeys)
{
    // The modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So 6 is
    // 1+1+4, Ctrl with Shift, and gives the Ctrl code; 7 is 1+2+4, where Alt wins over Ctrl. The
    // rxvt rows carry the modifier in the final byte instead: ^ for Ctrl, $ for Shift, @ for both,
    // or a small letter.
    ExpectDecodes({
        {"Shift-Up has the Up code, as on the PC", "\x1B[1;2A", Ext(72)},
        {"Alt-Down", "\x1B[1;3B", Ext(160)},
        {"Ctrl-Up", "\x1B[1;5A", Ext(141)},
        {"Ctrl-Left", "\x1B[1;5D", Ext(115)},
        {"Ctrl-Right", "\x1B[1;5C", Ext(116)},
        {"Ctrl-Home", "\x1B[1;5H", Ext(119)},
        {"Ctrl-Shift-Up counts as Ctrl", "\x1B[1;6A", Ext(141)},
        {"Ctrl-Alt-Up counts as Alt", "\x1B[1;7A", Ext(152)},
        {"Meta-Up counts as Alt", "\x1B[1;9A", Ext(152)},
        {"Shift-F1 CSI", "\x1B[1;2P", Ext(84)},
        {"Ctrl-F1 SS3 with the modifier alone", "\x1BO5P", Ext(94)},
        {"Shift-F2 SS3 1;2", "\x1BO1;2Q", Ext(85)},
        {"Ctrl-F5", "\x1B[15;5~", Ext(98)},
        {"Alt-F10", "\x1B[21;3~", Ext(113)},
        {"Shift-F11", "\x1B[23;2~", Ext(135)},
        {"Alt-F12", "\x1B[24;3~", Ext(140)},
        {"Ctrl-Del", "\x1B[3;5~", Ext(147)},
        {"Ctrl-PgDn", "\x1B[6;5~", Ext(118)},
        {"Alt-Ins", "\x1B[2;3~", Ext(162)},
        {"rxvt Shift-Up", "\x1B[a", Ext(72)},
        {"rxvt Ctrl-Up", "\x1BOa", Ext(141)},
        {"rxvt Ctrl-Left", "\x1BOd", Ext(115)},
        {"rxvt Ctrl-PgUp", "\x1B[5^", Ext(132)},
        {"rxvt Shift-Ins", "\x1B[2$", Ext(82)},
        {"rxvt Ctrl-F1", "\x1B[11^", Ext(94)},
        {"rxvt Shift-F11", "\x1B[23$", Ext(135)},
        {"rxvt Ctrl-Shift-F12 counts as Ctrl", "\x1B[24@", Ext(138)},
    });
}

TEST(KeyDecoder, ApplicationKeypadGivesItsOrdinaryBytes)
{
    // Each final byte here is the ordinary byte plus 64: p is 112 and '0' is 48, M is 77 and Enter
    // is 13.
    ExpectDecodes({
        {"keypad Enter", "\x1BOM", {13}},
        {"keypad 0", "\x1BOp", {'0'}},
        {"keypad 9", "\x1BOy", {'9'}},
        {"keypad plus", "\x1BOk", {'+'}},
        {"keypad minus", "\x1BOm", {'-'}},
    });
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole)
{
    // The x after each sequence shows where the decoder thought it ended: stopping too early would
    // let leftover bytes through as keys, stopping too late would lose the x. In the last row the
    // literal is split because A is a hex digit and would otherwise join the \x7F.
    ExpectDecodes({
        {"bracketed paste start", "\x1B[200~x", {'x'}},
        {"unassigned tilde number", "\x1B[99~x", {'x'}},
        {"device attributes reply", "\x1B[?1;2cx", {'x'}},
        {"focus in", "\x1B[Ix", {'x'}},
        {"SGR mouse report", "\x1B[<0;10;5Mx", {'x'}},
        {"kitty key with sub-parameters", "\x1B[97:65;5ux", {'x'}},
        {"CSI u key", "\x1B[97;5ux", {'x'}},
        {"keypad 5 (begin)", "\x1B[Ex", {'x'}},
        {"unassigned SS3 final", "\x1BOzx", {'x'}},
        {"unassigned Linux console final", "\x1B[[Zx", {'x'}},
        {"a letter final with a leading number", "\x1B[2;5Ax", {'x'}},
        {"three parameters", "\x1B[1;5;2Ax", {'x'}},
        {"longer than any key", "\x1B[1;2;3;4;5;6;7;8;9;10;11;12~x", {'x'}},
        {"intermediate byte", "\x1B[1 qx", {'x'}},
        {"Linux console sequence with a parameter", "\x1B[[1~x", {'x'}},
        {"DEL inside a sequence is dropped", "\x1B[1;5\x7F" "Ax", {0, 141, 'x'}},
    });
}

TEST(KeyDecoder, MouseReportsAreSwallowedWithTheirCoordinates)
{
    // An X10 report has three raw bytes after the M, which must be counted off and not
    // interpreted. In the second row they are Escape, [ and A, which would otherwise come out as
    // Up.
    ExpectDecodes({
        {"X10 mouse press", "\x1B[M !!x", {'x'}},
        {"X10 mouse report whose bytes look like a key", "\x1B[M\x1B[Ax", {'x'}},
        {"SGR mouse release", "\x1B[<0;10;5mx", {'x'}},
    });
}

// With mouse reports on, the console's library reads a press of the first
// button or the wheel as 0 and the mouse key's code, then the cell's column
// and row; the rest of a mouse's reports is swallowed still.
TEST(KeyDecoder, WithMouseReportsOnClicksAndTheWheelAsMouseKeys)
{
    // A table of its own, because Decode leaves the mouse setting of its decoder alone.
    struct MouseCase {
        const char* what;
        std::string bytes;
        Keys keys;
    };
    // A click is four entries, so the wheel row, with two reports, gives eight before the x.
    // Column 200 checks that coordinates above 127 come through whole.
    const std::vector<MouseCase> cases = {
        {"a press", "\x1B[<0;10;5Mx", {0, 0xF0, 10, 5, 'x'}},
        {"its release", "\x1B[<0;10;5mx", {'x'}},
        {"the wheel", "\x1B[<64;1;1M\x1B[<65;200;60Mx", {0, 0xF1, 1, 1, 0, 0xF2, 200, 60, 'x'}},
        {"the third button", "\x1B[<1;10;5Mx", {'x'}},
        {"an X10 report", "\x1B[M !!x", {'x'}},
    };
    for (const MouseCase& c : cases) {
        KeyDecoder d(25);
        d.SetMouse(true);
        for (char ch : c.bytes)
            d.Feed(static_cast<uint8_t>(ch), 0);
        d.Expire(1000);
        EXPECT_EQ(Drain(d), c.keys) << c.what;
    }
}

TEST(KeyDecoder, EscapeFollowedByWhatStartsNoSequence)
{
    // An Escape right after an Escape delivers the first as a key and lets the second start a
    // sequence. Once a sequence has got as far as a parameter, a control byte or a new Escape
    // drops it without a trace: no 27 appears in the last two rows.
    ExpectDecodes({
        {"Escape then a letter", "\x1Bx", {27, 'x'}},
        {"Escape then Enter", "\x1B\r", {27, 13}},
        {"two Escapes then Up", "\x1B\x1B[A", {27, 0, 72}},
        {"keys around a sequence", "a\x1B[Bb", {'a', 0, 80, 'b'}},
        {"sequences back to back", "\x1B[A\x1B[B\x1BOC", {0, 72, 0, 80, 0, 77}},
        {"a control byte cuts a sequence off", "\x1B[1\r", {13}},
        {"an Escape restarts a cut-off sequence", "\x1B[1\x1B[A", {0, 72}},
    });
}

TEST(KeyDecoder, PendingBytesWhenTheDelayRunsOut)
{
    // Escape followed by [ or O may be two keys typed by hand, so both are delivered when time
    // runs out. With parameters after them the bytes can only be a broken sequence, and nothing is
    // delivered.
    ExpectDecodes({
        {"lone Escape", "\x1B", {27}},
        {"Escape and [ typed as two keys", "\x1B[", {27, '['}},
        {"Escape and O typed as two keys", "\x1BO", {27, 'O'}},
        {"a sequence cut off after its parameters", "\x1B[1;", {}},
    });
}

TEST(KeyDecoder, LoneEscapeArrivesWhenItsDelayHasPassed)
{
    KeyDecoder d(25);
    EXPECT_FALSE(d.Deadline().has_value());
    d.Feed(27, 100);
    // Fed at 100 with a delay of 25, the Escape is due at 125; the calls below check that 124 is
    // too early and that 125 itself is enough.
    ASSERT_EQ(d.Deadline(), 125u);
    d.Expire(124);
    EXPECT_EQ(Drain(d), Keys{});
    d.Expire(125);
    EXPECT_EQ(Drain(d), Keys{27});
    // With nothing pending there must be no deadline again, or a caller that waits for it would
    // keep waking up.
    EXPECT_FALSE(d.Deadline().has_value());
}

TEST(KeyDecoder, EscapeDelayIsTheOneGiven)
{
    // A delay other than the 25 used elsewhere, so that a fixed value in the decoder would be
    // noticed.
    KeyDecoder d(100);
    d.Feed(27, 0);
    d.Expire(99);
    EXPECT_EQ(Drain(d), Keys{});
    d.Expire(100);
    EXPECT_EQ(Drain(d), Keys{27});
}

TEST(KeyDecoder, SequenceSplitAcrossReadsWithinTheDelay)
{
    KeyDecoder d(25);
    d.Feed(27, 0);
    d.Expire(20);
    d.Feed('[', 20);
    d.Expire(40);  // the delay counts from the latest byte
    d.Feed('1', 40);
    d.Feed(';', 41);
    // This byte moves the deadline to 85, so Expire(80) leaves the sequence pending and the A at
    // 84 completes Ctrl-Up, code 141. Counted from the Escape at 0, the time would have run out at
    // 25.
    d.Feed('5', 60);
    d.Expire(80);
    EXPECT_EQ(Drain(d), Keys{});
    d.Feed('A', 84);
    EXPECT_EQ(Drain(d), Ext(141));
}

TEST(KeyDecoder, SequenceTooSlowForTheDelayIsTakenAsTypedKeys)
{
    KeyDecoder d(25);
    d.Feed(27, 0);
    d.Expire(25);
    // The Escape has already gone out as a key at 25, so [ and A no longer belong to anything and
    // are ready at once, without another Expire.
    d.Feed('[', 30);
    d.Feed('A', 31);
    EXPECT_EQ(Drain(d), (Keys{27, '[', 'A'}));
}

TEST(KeyDecoder, EscapeDelayFromTheEnvironment)
{
    struct EnvCase {
        // A null pointer stands for the variable not being set at all, which differs from its
        // being set to an empty string.
        const char* value;
        int32_t delay;  // -1: refused
    };
    // Unset and empty both keep the default of 25, and the limits 0 and 10000 are themselves
    // accepted. A sign is refused even in +5, and the last value, too big for 64 bits, must be
    // refused and not wrap round into the range.
    for (EnvCase c : std::vector<EnvCase>{{nullptr, 25}, {"", 25}, {"100", 100}, {"0", 0}, {"10000", 10000},
                                          {"abc", -1}, {"-5", -1}, {"10x", -1}, {"+5", -1}, {"10001", -1},
                                          {"99999999999999999999", -1}}) {
        if (c.value == nullptr)
            unsetenv("ESCDELAY");
        else
            setenv("ESCDELAY", c.value, 1);
        // Filled anew for each value, so a delay accepted earlier in the loop cannot pass for the
        // result of a later one.
        KorvelLinuxSettings s;
        KorvelLinuxDefaults(&s);
        char why[128] = "";
        const char* shown = c.value ? c.value : "(unset)";
        if (c.delay < 0) {
            // The null value has a delay of 25 and never gets into this branch, so appending
            // c.value to a string below is valid.
            EXPECT_EQ(KorvelLinuxFromEnv(&s, why, sizeof why), KORVEL_ERR_SETTING) << shown;
            EXPECT_EQ(std::string(why), std::string("ESCDELAY=") + c.value + ": not a number of milliseconds from 0 to 10000");
        } else {
            ASSERT_EQ(KorvelLinuxFromEnv(&s, why, sizeof why), KORVEL_OK) << shown << ": " << why;
            EXPECT_EQ(s.escdelay_ms, c.delay) << shown;
        }
    }
    // The environment is shared by the whole process, and a value left behind would reach tests
    // that run after this one.
    unsetenv("ESCDELAY");
}

}  // namespace
