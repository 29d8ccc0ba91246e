/*
 * Feeds byte strings to the Telnet codec as a client would send them and checks the keys, replies,
 * window sizes and terminal name that come out. The tables of cases go through ExpectCases, which
 * runs each case through Feed in many different splits, so the result must not depend on where a
 * read ends. Feed makes the greeting first, because the codec answers the same bytes differently
 * while an offer of its own is pending. The other tests hold one codec through a longer
 * conversation and let Receive append to the same data and reply strings. Negotiation state is
 * inferred by Standing, which probes copies of the codec.
 */
#include "telnet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_platform.h"

namespace {

using namespace std::string_literals;
using plat::TelnetCodec;
using plat::WindowSize;
using namespace plat::telnet;

std::string Cmd(uint8_t verb, uint8_t option)
{
    // Built from a list of chars and not from a literal, so that an option of 0 stays in the
    // string: Cmd(kDo, kBinary) is the three bytes FF FD 00.
    return {'\xFF', static_cast<char>(verb), static_cast<char>(option)};
}

// Options the codec turns down, so a request for one must bring exactly one refusal. The
// subnegotiation of another option among the key cases uses 39 as well, written there as \x27.
constexpr uint8_t kTimingMark = 6, kLinemode = 34, kNewEnviron = 39;

// The client's answers to every offer of the greeting, in its order.
const std::string kAcks = Cmd(kDo, kEcho) + Cmd(kDo, kSga) + Cmd(kWill, kSga) +
                          Cmd(kDo, kBinary) + Cmd(kWill, kBinary) + Cmd(kWill, kNaws);

// Everything a caller can observe after the reads of a case. The helpers Keys, Replies and Window
// and several table rows fill it by position, so a new or moved field means going through them
// all.
struct Result {
    std::string data;
    std::string reply;
    // Empty when no size was ever reported, which keeps that case apart from a client that reports
    // 0x0: the latter is WindowSize{0, 0} with one change.
    std::optional<WindowSize> window;
    uint32_t changes = 0;
    std::string terminal;
    bool operator==(const Result&) const = default;
};

// A connection that has sent its greeting, fed the chunks one call each.
Result Feed(const std::vector<std::string>& chunks)
{
    // The greeting's bytes are dropped, but the call matters: it leaves our offers pending, so a
    // DO ECHO that follows is an acknowledgement and gets no reply. Without it the same DO ECHO
    // would be answered with WILL ECHO.
    TelnetCodec codec;
    codec.Greeting();
    Result r;
    // Receive appends to both strings, so after the loop they hold the output of all reads in
    // order, whatever the split.
    for (const std::string& c : chunks)
        codec.Receive(c, r.data, r.reply);
    // The count decides and not the size, since 0x0 is a valid report.
    if (codec.WindowChanges() > 0)
        r.window = codec.Window();
    r.changes = codec.WindowChanges();
    r.terminal = codec.TerminalType();
    return r;
}

std::string Show(const Result& r)
{
    std::string s = "data \"" + fake::Escaped(r.data) + "\" reply \"" + fake::Escaped(r.reply) + "\"";
    if (r.window)
        s += " window " + std::to_string(r.window->width) + "x" + std::to_string(r.window->height);
    return s + " changes " + std::to_string(r.changes) + " terminal \"" + fake::Escaped(r.terminal) + "\"";
}

// The chunks are the reads in which the bytes arrive; expected describes the state after the last
// of them and has to hold for every other split of the same bytes too.
struct Case {
    const char* what;
    std::vector<std::string> chunks;
    Result expected;
};

// Each case as given, byte by byte, and cut at every one and every two places.
void ExpectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        std::string whole;
        for (const std::string& chunk : c.chunks)
            whole += chunk;
        // Returns whether the result matched, so that the callers below can stop at the first
        // split that fails and one broken case does not print thousands of messages.
        auto check = [&](const std::vector<std::string>& chunks, const std::string& how) {
            Result got = Feed(chunks);
            EXPECT_EQ(got, c.expected) << c.what << " (" << how << "): " << fake::Escaped(whole)
                                       << "\n  got      " << Show(got)
                                       << "\n  expected " << Show(c.expected);
            return got == c.expected;
        };
        if (!check(c.chunks, "as given"))
            continue;
        // With one byte per call each state of the parser has to survive from one Receive to the
        // next, including a 255 whose meaning the next byte decides.
        std::vector<std::string> bytes;
        for (char b : whole)
            bytes.push_back(std::string(1, b));
        if (!check(bytes, "byte by byte"))
            continue;
        // Tries each pair i <= j, which includes empty chunks at the ends and in the middle. A
        // case of n bytes takes (n+1)(n+2)/2 runs: 10 for a three-byte command, but 48516 for the
        // 310 bytes of the overlong terminal name, so much longer cases get slow.
        bool ok = true;
        for (size_t i = 0; ok && i <= whole.size(); ++i)
            for (size_t j = i; ok && j <= whole.size(); ++j)
                ok = check({whole.substr(0, i), whole.substr(i, j - i), whole.substr(j)},
                           "cut at " + std::to_string(i) + " and " + std::to_string(j));
    }
}

// Where an option stands, as the codec's answers show it, asked of copies:
// a refusal is answered only while the option is on, a request only while it
// is off and no request of ours for it is pending (we only ever ask for an
// option to be turned on).
State Standing(const TelnetCodec& codec, uint8_t refuse, uint8_t ask, uint8_t option)
{
    std::string data, reply;
    // A copy takes the probing bytes, so asking for the state leaves the codec under test as it
    // was.
    TelnetCodec probe = codec;
    probe.Receive(Cmd(refuse, option), data, reply);
    if (!reply.empty())
        return State::kYes;
    // A fresh copy is needed, because the refusal just sent may have settled a pending offer. With
    // NAWS pending, WONT gets no reply but turns it off, and a WILL on that same copy would then
    // be answered with DO and read as kNo in place of kWantYes.
    probe = codec;
    probe.Receive(Cmd(ask, option), data, reply);
    // Any reply means kNo, also when it is a refusal: DO NAWS brings WONT NAWS, so an option we
    // never perform stands at kNo as well.
    return reply.empty() ? State::kWantYes : State::kNo;
}
// Whether we perform an option, and whether the client does.
State Local(const TelnetCodec& codec, uint8_t option) { return Standing(codec, kDont, kDo, option); }
State Remote(const TelnetCodec& codec, uint8_t option) { return Standing(codec, kWont, kWill, option); }

// Some offer of the greeting has not been answered yet.
bool Negotiating(const TelnetCodec& codec)
{
    // Covers the options we offer to perform here and those we ask of the client below. The
    // terminal type is not among them, so this can be false while that request is still
    // unanswered, as it is after kAcks.
    for (uint8_t o : {kEcho, kSga, kBinary})
        if (Local(codec, o) == State::kWantYes)
            return true;
    for (uint8_t o : {kSga, kBinary, kNaws})
        if (Remote(codec, o) == State::kWantYes)
            return true;
    return false;
}

Result Keys(std::string data) { return {std::move(data), "", std::nullopt, 0, ""}; }
Result Replies(std::string reply) { return {"", std::move(reply), std::nullopt, 0, ""}; }
// The count defaults to one report that changed the size; a case with two different sizes passes
// 2.
Result Window(uint16_t w, uint16_t h, uint32_t changes = 1) { return {"", "", WindowSize{w, h}, changes, ""}; }

TEST(Telnet, GreetingOffersCharacterModeOnce)
{
    TelnetCodec codec;
    // Both sides are escaped so that a failure prints readable bytes. The s suffix covers the
    // whole joined literal and keeps the NUL of the binary option from ending the string.
    EXPECT_EQ(fake::Escaped(codec.Greeting()),
              fake::Escaped("\xFF\xFB\x01" "\xFF\xFB\x03" "\xFF\xFD\x03" "\xFF\xFB\x00" "\xFF\xFD\x00" "\xFF\xFD\x1F"
                            "\xFF\xFD\x18"s));
    EXPECT_TRUE(Negotiating(codec));
    EXPECT_EQ(Local(codec, kEcho), State::kWantYes);
    EXPECT_EQ(Remote(codec, kNaws), State::kWantYes);
    EXPECT_EQ(codec.Greeting(), "") << "offers already pending are not made again";

    std::string data, reply;
    // Each acknowledgement meets a pending offer and only settles it. If it were answered, the
    // client could answer in turn and the exchange might never end.
    codec.Receive(kAcks, data, reply);
    EXPECT_EQ(data, "");
    EXPECT_EQ(reply, "");
    EXPECT_FALSE(Negotiating(codec));
    for (uint8_t o : {kEcho, kSga, kBinary})
        EXPECT_EQ(Local(codec, o), State::kYes) << int(o);
    for (uint8_t o : {kSga, kBinary, kNaws})
        EXPECT_EQ(Remote(codec, o), State::kYes) << int(o);
    // An option has two independent sides: NAWS is on for the client only, and echo for us only.
    EXPECT_EQ(Local(codec, kNaws), State::kNo);
    EXPECT_EQ(Remote(codec, kEcho), State::kNo);
}

TEST(Telnet, ClientRefusingOurOffersIsNotAnswered)
{
    TelnetCodec codec;
    codec.Greeting();
    std::string data, reply;
    // Each refusal meets an offer that is still pending. It ends the offer without a reply,
    // whereas the same DONT after echo is on must be acknowledged with WONT.
    codec.Receive(Cmd(kDont, kEcho) + Cmd(kDont, kSga) + Cmd(kWont, kSga) + Cmd(kDont, kBinary) +
                      Cmd(kWont, kBinary) + Cmd(kWont, kNaws) + Cmd(kWont, kTerminalType),
                  data, reply);
    EXPECT_EQ(reply, "");
    EXPECT_EQ(codec.TerminalType(), "");
    EXPECT_FALSE(Negotiating(codec));
    EXPECT_EQ(Local(codec, kEcho), State::kNo);
    EXPECT_EQ(Remote(codec, kNaws), State::kNo);
    EXPECT_EQ(codec.WindowChanges(), 0u);
}

// An option we support is answered only when its state changes and the client began the change.
// After kAcks, DONT ECHO turns echo off and is answered with WONT, DO ECHO turns it on and is
// answered with WILL, and a second DO ECHO changes nothing and gets no reply. An option we do not
// support has no state to change, so each request for it is refused anew.
TEST(Telnet, NegotiationAnswersOnlyChangesOfState)
{
    ExpectCases({
        {"acknowledgements of our offers", {kAcks}, Replies("")},
        {"acknowledgements repeated", {kAcks, kAcks, Cmd(kDo, kEcho)}, Replies("")},
        {"inetutils switching to character mode, before and after its acks",
         {"\xFF\xFD\x03\xFF\xFD\x01", kAcks, "\xFF\xFD\x03\xFF\xFD\x01"}, Replies("")},
        {"client offers an option we did not ask for", {Cmd(kWill, kNewEnviron)}, Replies(Cmd(kDont, kNewEnviron))},
        {"client asks for an option we do not do", {Cmd(kDo, kLinemode)}, Replies(Cmd(kWont, kLinemode))},
        {"client offers to echo", {kAcks + Cmd(kWill, kEcho)}, Replies(Cmd(kDont, kEcho))},
        {"client asks for its size to be sent to it", {Cmd(kDo, kNaws)}, Replies(Cmd(kWont, kNaws))},
        {"every request for an option we refuse is refused, one answer each",
         {Cmd(kWill, kNewEnviron) + Cmd(kWill, kNewEnviron) + Cmd(kDo, kTimingMark) + Cmd(kDo, kTimingMark)},
         Replies(Cmd(kDont, kNewEnviron) + Cmd(kDont, kNewEnviron) + Cmd(kWont, kTimingMark) + Cmd(kWont, kTimingMark))},
        {"an interrupt and its timing mark", {"\xFF\xF4" + Cmd(kDo, kTimingMark)}, Replies(Cmd(kWont, kTimingMark))},
        {"refusals of options we do not have are not answered",
         {Cmd(kWont, kNewEnviron) + Cmd(kDont, kNewEnviron) + Cmd(kDont, 200)}, Replies("")},
        {"DONT ECHO once echo is on: acknowledged once",
         {kAcks + Cmd(kDont, kEcho) + Cmd(kDont, kEcho)}, Replies(Cmd(kWont, kEcho))},
        {"WONT BINARY once binary is on: acknowledged once",
         {kAcks + Cmd(kWont, kBinary) + Cmd(kWont, kBinary)}, Replies(Cmd(kDont, kBinary))},
        {"DONT ECHO as the answer to our offer", {Cmd(kDont, kEcho) + Cmd(kDont, kEcho)}, Replies("")},
        {"echo off, then asked for again",
         {kAcks + Cmd(kDont, kEcho) + Cmd(kDo, kEcho) + Cmd(kDo, kEcho)},
         Replies(Cmd(kWont, kEcho) + Cmd(kWill, kEcho))},
        {"NAWS refused, then offered by the client after all",
         {Cmd(kWont, kNaws) + Cmd(kWill, kNaws)}, Replies(Cmd(kDo, kNaws))},
        {"option 255", {Cmd(kWill, 255) + Cmd(kDo, 255)}, Replies(Cmd(kDont, 255) + Cmd(kWont, 255))},
    });
}

TEST(Telnet, KeysWithoutTheirTelnetEncoding)
{
    // A CR is delivered at once and one NUL or LF directly after it is swallowed, so \r\0\0 gives
    // a CR and one NUL. A command in between does not end that wait. Literals holding a NUL need
    // the s suffix, and those with a letter such as b after \xFF are split, because a hex escape
    // takes in all hex digits that follow.
    ExpectCases({
        {"plain bytes", {"ab\x1B[A\x7F"}, Keys("ab\x1B[A\x7F")},
        {"bytes above 127 in binary mode", {kAcks + "\xB3\xC4\xE9"}, Keys("\xB3\xC4\xE9")},
        {"IAC IAC is the byte 255", {"a\xFF\xFF" "b"}, Keys("a\xFF" "b")},
        {"two 255 bytes", {"\xFF\xFF\xFF\xFF"}, Keys("\xFF\xFF")},
        {"CR NUL is CR (inetutils in line mode)", {"ls\r\0"s}, Keys("ls\r")},
        {"CR LF is CR", {"ls\r\n"}, Keys("ls\r")},
        {"CR NUL in binary mode too", {kAcks + "\r\0\r\n"s}, Keys("\r\r")},
        {"CR CR NUL", {"\r\r\0"s}, Keys("\r\r")},
        {"CR then a key", {"\ra"}, Keys("\ra")},
        {"CR then 255", {"\r\xFF\xFF"}, Keys("\r\xFF")},
        {"only the first NUL after CR goes", {"\r\0\0"s}, Keys("\r\0"s)},
        {"NUL and LF alone are keys", {"\0\n"s}, Keys("\0\n"s)},
        {"a command between CR and NUL", {"\r\xFF\xF1\0"s}, Keys("\r")},
        {"NOP DM BRK IP AO AYT EC EL GA are stripped",
         {"a\xFF\xF1\xFF\xF2\xFF\xF3\xFF\xF4\xFF\xF5\xFF\xF6\xFF\xF7\xFF\xF8\xFF\xF9" "b"}, Keys("ab")},
        {"unknown command bytes and a stray SE are stripped",
         {"a\xFF\xEF" "b\xFF\x41" "c\xFF\xF0" "d\xFF\x00" "e"s}, Keys("abcde")},
        {"subnegotiation of another option",
         {"a\xFF\xFA\x27\x00xterm\xFF\xF0" "b"s}, Keys("ab")},
        {"keys around negotiation", {"a" + Cmd(kDo, kEcho) + "b" + Cmd(kWill, kNewEnviron) + "c"},
         {"abc", Cmd(kDont, kNewEnviron), std::nullopt, 0, ""}},
    });
}

TEST(Telnet, WindowSizeFromNaws)
{
    // The payload is width and height, two bytes each with the high byte first: 00 84 00 32 is 132
    // by 50. A 255 inside it is sent twice, so width 255 arrives as 00 FF FF. After undoubling it
    // must be exactly four bytes; three or five leave the window and its count alone, and so does
    // a size equal to the last one.
    ExpectCases({
        {"80x24", {"\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0"s}, Window(80, 24)},
        {"132x50", {"\xFF\xFA\x1F\x00\x84\x00\x32\xFF\xF0"s}, Window(132, 50)},
        {"79x24", {"\xFF\xFA\x1F\x00\x4F\x00\x18\xFF\xF0"s}, Window(79, 24)},
        {"255 wide, its 255 doubled", {"\xFF\xFA\x1F\x00\xFF\xFF\x00\x18\xFF\xF0"s}, Window(255, 24)},
        {"65535x65535", {"\xFF\xFA\x1F\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xF0"s}, Window(65535, 65535)},
        {"256x256 with NUL bytes inside", {"\xFF\xFA\x1F\x01\x00\x01\x00\xFF\xF0"s}, Window(256, 256)},
        {"0x0, the client does not know", {"\xFF\xFA\x1F\x00\x00\x00\x00\xFF\xF0"s}, Window(0, 0)},
        {"cut off at the end of a read and continued",
         {"\xFF\xFA\x1F\x00\x50\x00"s, "\x18\xFF\xF0"}, Window(80, 24)},
        {"a later size replaces the first",
         {"\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0" "\xFF\xFA\x1F\x00\x64\x00\x1E\xFF\xF0"s}, Window(100, 30, 2)},
        {"the same size again is no change",
         {"\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0" "\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0"s}, Window(80, 24, 1)},
        {"keys around it", {"a\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0" "b"s}, {"a" "b", "", WindowSize{80, 24}, 1, ""}},
        {"a payload too short is ignored", {"\xFF\xFA\x1F\x00\x50\x00\xFF\xF0"s}, Replies("")},
        {"a payload too long is ignored", {"\xFF\xFA\x1F\x00\x50\x00\x18\x00\xFF\xF0"s}, Replies("")},
        {"an empty subnegotiation is ignored", {"\xFF\xFA\xFF\xF0" "a"}, Keys("a")},
        {"an overlong subnegotiation is dropped whole",
         {"\xFF\xFA\x1F" + std::string(100, '\x50') + "\xFF\xF0" "a"}, Keys("a")},
        {"a subnegotiation left without IAC SE ends at the next command",
         {"\xFF\xFA\x1F\x00\x50" + Cmd(kWill, kNewEnviron) + "a"}, {"a", Cmd(kDont, kNewEnviron), std::nullopt, 0, ""}},
    });
}

std::string TerminalTypeIs(const std::string& name)
{
    // The byte after the option is 0, which marks an answer, so the s suffix is needed to keep the
    // literal from ending there. The name goes in as given: a caller that wants a 255 in it must
    // double the byte itself.
    return "\xFF\xFA\x18\x00"s + name + "\xFF\xF0"s;
}

// Once the client agrees to tell its terminal type it is asked once, and
// the first answer is all that counts: a printable name of at most 40 bytes,
// or none at all.
TEST(Telnet, TerminalTypeIsAskedOnceAndTheFirstAnswerCounts)
{
    const std::string will = Cmd(kWill, kTerminalType);
    const std::string send = "\xFF\xFA\x18\x01\xFF\xF0"s;
    // Each expectation built here contains the request for the name exactly once, so a second
    // request fails the case even when the name is right.
    auto named = [&](std::string terminal, std::string data = "") {
        return Result{std::move(data), send, std::nullopt, 0, std::move(terminal)};
    };
    const std::string forty(40, 'x');
    // Agreeing again after a refusal is answered with DO but brings no second request, and a name
    // that then arrives still counts as the first answer. A name that is too long or holds a byte
    // outside the printable range uses up that one answer and leaves the type empty. A
    // subnegotiation that is no answer at all, being too short or a SEND, does not use it up.
    ExpectCases({
        {"the client agrees: asked at once", {will}, named("")},
        {"inetutils in a tmux pane", {will, TerminalTypeIs("XTERM-256COLOR")}, named("XTERM-256COLOR")},
        {"the answer in the same read as the agreement", {will + TerminalTypeIs("vt100")}, named("vt100")},
        {"agreed twice: asked once", {will + will}, named("")},
        {"agreed, refused, agreed again: asked once",
         {will + Cmd(kWont, kTerminalType) + will + TerminalTypeIs("screen")},
         {"", send + Cmd(kDont, kTerminalType) + Cmd(kDo, kTerminalType), std::nullopt, 0, "screen"}},
        {"refused", {Cmd(kWont, kTerminalType)}, Replies("")},
        {"refused, then a name nobody asked for", {Cmd(kWont, kTerminalType) + TerminalTypeIs("xterm")}, Replies("")},
        {"a name before the agreement is not the answer",
         {TerminalTypeIs("xterm") + will + TerminalTypeIs("vt220")}, named("vt220")},
        {"only the first name", {will, TerminalTypeIs("xterm"), TerminalTypeIs("vt100")}, named("xterm")},
        {"a name with a space", {will, TerminalTypeIs("MTTS 137")}, named("MTTS 137")},
        {"40 bytes", {will, TerminalTypeIs(forty)}, named(forty)},
        {"41 bytes are no name", {will, TerminalTypeIs(forty + "y")}, named("")},
        {"an overlong name is swallowed whole and the keys go on",
         {will, TerminalTypeIs(std::string(300, 'x')) + "a"}, named("", "a")},
        {"an empty name", {will, TerminalTypeIs("")}, named("")},
        {"a control byte in the name", {will, TerminalTypeIs("xterm\x1B[2J")}, named("")},
        {"a NUL in the name", {will, TerminalTypeIs("xterm\0x"s)}, named("")},
        {"a byte above 126 in the name", {will, TerminalTypeIs("xterm\x7F")}, named("")},
        {"a 255 in the name, doubled", {will, TerminalTypeIs("xterm\xFF\xFF")}, named("")},
        {"a bad first name is the answer: the next is not taken",
         {will, TerminalTypeIs("\x01"), TerminalTypeIs("xterm")}, named("")},
        {"a subnegotiation too short to be an answer", {will, "\xFF\xFA\x18\xFF\xF0" + TerminalTypeIs("xterm")},
         named("xterm")},
        {"a SEND from the client is no answer", {will, "\xFF\xFA\x18\x01\xFF\xF0" + TerminalTypeIs("xterm")},
         named("xterm")},
        {"an answer left without IAC SE ends at the next command, no name, and the codec goes on",
         {will, "\xFF\xFA\x18\x00xterm" + Cmd(kDo, kEcho) + "a", TerminalTypeIs("vt100")}, named("vt100", "a")},
    });
}

// The window a session starts in stays known after the client resized it,
// even when both reports come in one read.
TEST(Telnet, TheFirstWindowIsKeptApartFromLaterReports)
{
    TelnetCodec codec;
    codec.Greeting();
    std::string data, reply;
    EXPECT_EQ(codec.FirstWindow(), (WindowSize{0, 0})) << "no report yet";
    // Two reports in one read, 60x20 and then 80x24. A caller that looked only at the current
    // window after the read would never see the first.
    codec.Receive("\xFF\xFA\x1F\x00\x3C\x00\x14\xFF\xF0" "\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0"s, data, reply);
    EXPECT_EQ(codec.FirstWindow(), (WindowSize{60, 20}));
    EXPECT_EQ(codec.Window(), (WindowSize{80, 24}));
    codec.Receive("\xFF\xFA\x1F\x00\x64\x00\x1E\xFF\xF0"s, data, reply);
    EXPECT_EQ(codec.FirstWindow(), (WindowSize{60, 20}));
    EXPECT_EQ(codec.WindowChanges(), 3u);
}

TEST(Telnet, WindowSizeFromNawsOfEveryWidthAndHeight)
{
    TelnetCodec codec;
    codec.Greeting();
    std::string data, reply;
    for (uint32_t v = 0; v <= 0xFFFF; ++v) {
        // The height runs down while the width runs up, so each takes all 65536 values in as many
        // reports, without trying every pair.
        const uint16_t w = static_cast<uint16_t>(v), h = static_cast<uint16_t>(0xFFFF - v);
        std::string sb = "\xFF\xFA\x1F";
        for (uint8_t b : {w >> 8, w & 0xFF, h >> 8, h & 0xFF}) {
            sb.push_back(static_cast<char>(b));
            // Doubles a 255 as a client must. For v = 255 the payload is 00 FF FF and then FF FF
            // 00, six bytes for four.
            if (b == 0xFF)
                sb.push_back('\xFF');
        }
        sb += "\xFF\xF0";
        codec.Receive(sb, data, reply);
        ASSERT_EQ(codec.Window(), (WindowSize{w, h})) << fake::Escaped(sb);
    }
    // Neighbouring sizes always differ and the first, 0x65535, differs from no report, so each of
    // the 65536 reports counts as a change.
    EXPECT_EQ(codec.WindowChanges(), 0x10000u);
    EXPECT_EQ(data, "");
    EXPECT_EQ(reply, "");
}

TEST(Telnet, PartialInputDeliversWhatIsComplete)
{
    TelnetCodec codec;
    codec.Greeting();
    std::string data, reply;
    codec.Receive("a\r"s, data, reply);
    EXPECT_EQ(data, "a\r") << "the CR is a key as soon as it arrives";
    // The NUL belongs to the CR of the previous read and is dropped. The 255 is held back, since
    // it may begin a command or be the first half of a doubled 255.
    codec.Receive("\0\xFF"s, data, reply);
    EXPECT_EQ(data, "a\r");
    // The first byte completes the doubled 255 and delivers it as a key; only the second begins
    // the subnegotiation.
    codec.Receive("\xFF\xFF\xFA\x1F\x00\x50\x00"s, data, reply);
    EXPECT_EQ(data, "a\r\xFF");
    EXPECT_EQ(codec.WindowChanges(), 0u);
    codec.Receive("\x18\xFF"s, data, reply);
    EXPECT_EQ(codec.WindowChanges(), 0u) << "a 255 in the payload or the end, not known yet";
    codec.Receive("\xF0" "b"s, data, reply);
    EXPECT_EQ(codec.WindowChanges(), 1u);
    EXPECT_EQ(codec.Window(), (WindowSize{80, 24}));
    EXPECT_EQ(data, "a\r\xFF" "b");
    EXPECT_EQ(reply, "");
}

TEST(Telnet, WithoutGreetingWantedOptionsAreAcceptedAndOthersRefused)
{
    TelnetCodec codec;
    std::string data, reply;
    // The request for our terminal type is refused although we want the client's, for these are
    // two sides of one option. The last DO ECHO finds echo on already and gets no reply.
    codec.Receive(Cmd(kDo, kEcho) + Cmd(kWill, kNaws) + Cmd(kDo, kTerminalType) + Cmd(kDo, kEcho), data, reply);
    EXPECT_EQ(fake::Escaped(reply), fake::Escaped(Cmd(kWill, kEcho) + Cmd(kDo, kNaws) + Cmd(kWont, kTerminalType)))
        << "we ask for the client's terminal type and tell none of ours";
    EXPECT_EQ(codec.Greeting(),
              Cmd(kWill, kSga) + Cmd(kDo, kSga) + Cmd(kWill, kBinary) + Cmd(kDo, kBinary) + Cmd(kDo, kTerminalType))
        << "only what is not settled yet is offered";
}

// Two of our codecs facing each other stand for any RFC 1143 peer: they
// settle in one exchange, however their greetings cross.
TEST(Telnet, TwoPeersSettleWithoutLooping)
{
    TelnetCodec a, b;
    std::string to_b = a.Greeting(), to_a = b.Greeting();
    int rounds = 0;
    // Codecs that kept answering each other would loop for ever; the limit turns that into a
    // failed count.
    while ((!to_a.empty() || !to_b.empty()) && rounds < 10) {
        std::string data, next_a, next_b;
        b.Receive(to_b, data, next_a);
        a.Receive(to_a, data, next_b);
        EXPECT_EQ(data, "");
        to_a = next_a;
        to_b = next_b;
        ++rounds;
    }
    // In the first round the crossing offers of SGA and binary settle each other silently, while
    // echo, NAWS and terminal type are refused. In the second those refusals end the pending
    // offers without a reply.
    EXPECT_EQ(rounds, 2);
    for (TelnetCodec* c : {&a, &b}) {
        EXPECT_FALSE(Negotiating(*c));
        EXPECT_EQ(Local(*c, kEcho), State::kNo) << "neither lets the other echo";
        EXPECT_EQ(Local(*c, kSga), State::kYes);
        EXPECT_EQ(Remote(*c, kBinary), State::kYes);
        EXPECT_EQ(Remote(*c, kNaws), State::kNo);
    }
}

TEST(Telnet, OutputDoublesEvery255)
{
    struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"\x1B[1;1H\xB3", "\x1B[1;1H\xB3"},
        {"\xFF", "\xFF\xFF"},
        {"a\xFF\xFF" "b\xFF", "a\xFF\xFF\xFF\xFF" "b\xFF\xFF"},
        {std::string(1000, 'x') + "\xFF", std::string(1000, 'x') + "\xFF\xFF"},
        {"\r\0\n"s, "\r\0\n"s},
    };
    for (const auto& c : cases) {
        // Output already in the vector must stay in front of what is appended. The case with CR,
        // NUL and LF shows that only 255 is altered on the way out.
        std::vector<uint8_t> out = {'k', 'e', 'p', 't'};
        EscapeData(std::span(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size()), out);
        EXPECT_EQ(fake::Escaped(std::string(out.begin(), out.end())), fake::Escaped("kept" + c.out))
            << fake::Escaped(c.in);
    }
}

TEST(Telnet, SmallWindowIsBelowOnlyInKnownDimensions)
{
    // A dimension of 0 is unknown and is not held against the window, so 0x0 is not below 80x24,
    // but 0x10 is, because of its height.
    EXPECT_FALSE(plat::WindowBelow({80, 24}, 80, 24));
    EXPECT_FALSE(plat::WindowBelow({132, 50}, 80, 24));
    EXPECT_TRUE(plat::WindowBelow({79, 24}, 80, 24));
    EXPECT_TRUE(plat::WindowBelow({80, 23}, 80, 24));
    EXPECT_FALSE(plat::WindowBelow({0, 0}, 80, 24));
    EXPECT_TRUE(plat::WindowBelow({0, 10}, 80, 24));
}

}  // namespace
