// What a UTF-8 terminal types, as the library reads it: the decoder on its
// own, then on the console's and on a line's way in.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fake_platform.h"
#include "korvel/rxtx.h"
#include "platform_fixture.h"
#include "utf8_input.h"

namespace {

using namespace std::string_literals;

// Runs the whole string through a fresh decoder, so no case inherits state from another. Feed
// takes one byte and returns a byte or nothing; nothing is simply skipped. A sequence still
// unfinished when the input ends therefore adds nothing to the result.
std::string Decode(const std::string& in, bool on = true)
{
    plat::Utf8Input d(on);
    std::string out;
    for (char c : in)
        if (std::optional<uint8_t> b = d.Feed(static_cast<uint8_t>(c)))
            out += static_cast<char>(*b);
    return out;
}

// The strings are built from plain literals, which end at the first NUL; input holding a NUL has
// to be made as a std::string first, as kAsciiAndSequences is.
struct Case {
    const char* name;
    std::string in, out;
};

TEST(Utf8Input, TypedCharactersBecomeTheirCodePage437ByteAndTheRestIsDropped)
{
    const std::string kAsciiAndSequences = "a Z9\r\n\t\x08\x7F\x1B[A\x1BOP\x1B[24~"s + '\0';
    // Some literals are split because a hex escape takes every hex digit after it: "\x85b" would
    // be one escape, not the byte 0x85 and a 'b'. In "cut off by another character", the first C3
    // is dropped when the second arrives, C3 A9 gives 82, F0 9F is dropped at the next C3, and C3
    // 91 gives A5. After ESC [ M exactly three bytes pass undecoded, so in the mouse case the
    // first C3 stays and the C3 A9 behind it becomes 82.
    const std::vector<Case> cases = {
        {"ASCII, controls and sequences pass", kAsciiAndSequences, kAsciiAndSequences},
        {"accented letters", "\u00E9\u00D1\u00FC\u00C7", "\x82\xA5\x81\x80"},
        {"shade, lines, block", "\u2591\u2554\u2550\u2502\u2588", "\xB0\xC9\xCD\xB3\xDB"},
        {"greek, sharp s, no-break space", "\u03C0\u00DF\u00A0", "\xE3\xE1\xFF"},
        {"a character code page 437 lacks", "5\u20AC!", "5!"},
        {"a four-byte character", "a\U0001F600b", "ab"},
        {"a glyph code page 437 shows for a control byte is no key", "a\u266A\u263A\u25D9\u2302b", "ab"},
        {"a C1 control", "a\xC2\x85" "b", "ab"},
        {"a stray continuation byte", "a\x82" "b\xBF", "ab"},
        {"cut off by an ASCII byte, which stays", "\xC3" "x\xE2\x95" "y", "xy"},
        {"cut off by another character, which stays", "\xC3\xC3\xA9\xF0\x9F\xC3\x91", "\x82\xA5"},
        {"cut off by an escape sequence, which stays whole", "\xE2\x96\x1B[B", "\x1B[B"},
        {"overlong forms", "\xC0\xAF\xC1\xBF\xE0\x80\xAF\xF0\x80\x80\xAF" "z", "z"},
        {"a surrogate", "\xED\xA0\x80" "z", "z"},
        {"above U+10FFFF", "\xF4\x90\x80\x80\xF5\x80" "z", "z"},
        {"bytes no character starts with", "\xF8\xFE\xFF" "z", "z"},
        {"the highest code point, lacking", "\xF4\x8F\xBF\xBF" "z", "z"},
        {"Alt and a letter: ESC and its byte", "\x1B\xC3\xA9", "\x1B\x82"},
        {"a mouse report's bytes pass as they came", "\x1B[M \xA0\xC3" "\xC3\xA9", "\x1B[M \xA0\xC3\x82"},
        {"a mouse report of ASCII bytes", "\x1B[M!!!\xC3\xA9", "\x1B[M!!!\x82"},
        {"ESC [ 1 M is no mouse report", "\x1B[1M\xC3\xA9", "\x1B[1M\x82"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fake::Escaped(Decode(c.in)), fake::Escaped(c.out)) << c.name << ": " << fake::Escaped(c.in);
}

TEST(Utf8Input, OffEveryBytePassesAsItIs)
{
    std::string all;
    // The counter is an int because a uint8_t would wrap to 0 and never reach 256.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Decode(all, false), all);
}

// Every byte of the upper half, as the library's own conversion writes it,
// comes back as that byte, one byte fed at a time: nothing before the last.
TEST(Utf8Input, EveryUpperHalfCharacterComesBackWhenItsLastByteArrives)
{
    for (int b = 0x80; b < 0x100; ++b) {
        const char text[2] = {static_cast<char>(b), '\0'};
        char utf8[8];
        // Stops the test if the converted text and its NUL did not fit, before utf8 is read as a
        // string.
        ASSERT_LT(StrCp437ToUtf8(utf8, sizeof utf8, text), sizeof utf8);
        plat::Utf8Input d;
        const std::string u = utf8;
        // Walks all bytes but the last. For 0xB0 the text is E2 96 91: E2 and 96 return nothing
        // and leave the decoder pending, then 91 returns B0 and clears it.
        for (size_t i = 0; i + 1 < u.size(); ++i) {
            EXPECT_FALSE(d.Feed(static_cast<uint8_t>(u[i])).has_value()) << b;
            EXPECT_TRUE(d.Pending());
        }
        EXPECT_EQ(d.Feed(static_cast<uint8_t>(u.back())), std::optional<uint8_t>(static_cast<uint8_t>(b))) << b;
        EXPECT_FALSE(d.Pending());
    }
}

// The bytes come in two writes far enough apart to be two reads.
void TypeSplit(const std::function<void(const std::string&)>& type, const std::string& first, const std::string& rest)
{
    type(first);
    // Without the pause both parts could arrive in one read, and the test would pass without the
    // decoder having to keep a partial character between reads.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    type(rest);
}

using Console = ConsolePipes;

TEST_F(Console, AUtf8KeyboardsCharactersArriveAsCodePage437Keys)
{
    settings.escdelay_ms = 1;
    Make("utf8");
    SetCOM(4, 12);
    // Six characters or sequences are typed but five keys are read, as the euro sign yields none.
    // The Down sequence ESC [ B arrives as one key, 0x5B42: '[' in the high byte, 'B' in the low.
    Type("\u00E9\u20AC\u00D1\u2591\x1B[B" "x");
    std::vector<KeyCode> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(RxChar());
    EXPECT_EQ(got, (std::vector<KeyCode>{0x82, 0xA5, 0xB0, 0x5B42, 'x'}));

    // Typing runs on its own thread so that RxChar can already be waiting when only E2 96 has
    // come; 93 completes the character. The lambda uses the fixture, so the thread is joined
    // before the test ends.
    std::thread typist(TypeSplit, [this](const std::string& s) { Type(s); }, "\xE2\x96", "\x93");
    EXPECT_EQ(RxChar(), 0xB2) << "a character split across reads";
    typist.join();
}

TEST_F(Console, ACodePage437KeyboardsBytesArriveAsTheyAre)
{
    Make("cp437");
    SetCOM(4, 12);
    // C3 A9 would be a single key, 0x82, if it were decoded; here it must stay two.
    Type("\xC3\xA9\x82");
    EXPECT_EQ(RxChar(), 0xC3);
    EXPECT_EQ(RxChar(), 0xA9);
    EXPECT_EQ(RxChar(), 0x82);
}

// A line typed on a UTF-8 terminal: stored in code page 437, echoed as the
// terminal shows it; what code page 437 lacks is neither echoed nor stored.
TEST_F(Console, LineInputStoresCodePage437AndEchoesUtf8)
{
    plat::LinuxPlatform& p = Make("utf8");
    SetCOM(4, 12);
    Type("caf\u00E9 5\u20AC\r");
    // The first byte tells RxString the room, 20, and the second receives the length. That is 6
    // here, since the accented letter is stored as one byte and the euro sign is not stored.
    char line[2 + 20] = {20};
    EXPECT_STREQ(RxString(line), "caf\x82 5");
    EXPECT_EQ(line[1], 6);
    p.FlushAll();
    EXPECT_EQ(fake::Escaped(Shown()), fake::Escaped("caf\u00E9 5"));
}

class Utf8Line : public PtyLine {
protected:
    // Plays the remote terminal by writing to the master side of the pseudo-terminal. A short
    // write counts as a failure, but the ASSERT leaves only this function, not the calling test.
    void Send(const std::string& bytes)
    {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
};

// The decoding follows the line's character set whatever its key mode: with
// the key normaliser, and with the library's own decoding of the bytes.
TEST_F(Utf8Line, ARemoteUtf8TerminalsCharactersArriveAsCodePage437Bytes)
{
    for (plat::LineKeys keys : {plat::LineKeys::kTerminal, plat::LineKeys::kBytes}) {
        SCOPED_TRACE(keys == plat::LineKeys::kTerminal ? "terminal keys" : "bytes");
        // The framework has already called SetUp once and calls TearDown after the body, so this
        // pair keeps the calls balanced while giving each key mode a new line. The settings are
        // filled in after SetUp and before Make.
        TearDown();
        SetUp();
        settings.lines[0].charset = plat::Charset::kUtf8;
        settings.lines[0].keys = keys;
        settings.lines[0].escdelay_ms = 1;
        Make();
        SetCOM(0, 12);
        // The lone A9 after a complete character is a stray continuation byte and is dropped, as
        // is the euro sign, which leaves four keys.
        Send("\u00E9\xA9\u20AC\u00D1\x1B[B" "x");
        std::vector<KeyCode> got;
        for (int i = 0; i < 4; ++i)
            got.push_back(RxChar());
        EXPECT_EQ(got, (std::vector<KeyCode>{0x82, 0xA5, 0x5B42, 'x'}));

        // E2 95 94 gives C9. The 'y' sent right behind it shows that completing the character
        // neither swallows the next byte nor adds a key.
        std::thread far_end(TypeSplit, [this](const std::string& s) { Send(s); }, "\xE2\x95", "\x94" "y");
        EXPECT_EQ(RxChar(), 0xC9) << "a character split across reads";
        EXPECT_EQ(RxChar(), 'y');
        far_end.join();
    }
}

TEST_F(Utf8Line, ACodePage437LinesBytesArriveAsTheyAre)
{
    // The character set is left as the fixture has it, and only the key mode is chosen; the bytes
    // of C3 A9 must then come through separately.
    settings.lines[0].keys = plat::LineKeys::kBytes;
    Make();
    SetCOM(0, 12);
    Send("\xC3\xA9\x82");
    EXPECT_EQ(RxChar(), 0xC3);
    EXPECT_EQ(RxChar(), 0xA9);
    EXPECT_EQ(RxChar(), 0x82);
}

}  // namespace
