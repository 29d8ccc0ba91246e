#include <cctype>
#include <cstring>
#include <deque>
#include <vector>

#include "ui_fixture.h"

namespace {

struct LineCase {
    const char* name;
    bool password;
    int8_t capacity;
    std::vector<KeyCode> keys;
    int count;          // byte 1 afterwards
    std::string text;   // the text from byte 2 up to its NUL
    std::string echo;   // bytes sent to the terminal
};

std::vector<KeyCode> Typed(const std::string& s)
{
    return {s.begin(), s.end()};
}

std::vector<KeyCode> Cat(std::vector<KeyCode> a, const std::vector<KeyCode>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<LineCase> kCases = {
    {"capacity 5 keeps four characters", false, 5, Typed("abcde\r"), 4, "abcd", "abcd"},
    {"backspace removes and rubs out", false, 10, Typed("ab\bc\r"), 2, "ac", "ab\b \bc"},
    {"DEL works as backspace", false, 10, Typed("ab\x7F" "c\r"), 2, "ac", "ab\b \bc"},
    {"backspace first does nothing", false, 10, Typed("\bx\r"), 1, "x", "x"},
    {"backspace on a full line frees a place", false, 3, Typed("abc\bd\r"), 2, "ad", "ab\b \bd"},
    {"line feed ends the line", false, 10, Typed("ok\n"), 2, "ok", "ok"},
    {"enter at once", false, 10, Typed("\r"), 0, "", ""},
    {"escape after characters cancels, echo stays", false, 10, Typed("ab\x1B"), 0, "", "ab"},
    {"ctrl-z after characters cancels", false, 10, Typed("ab\x1A"), 0, "", "ab"},
    {"escape first", false, 10, Typed("\x1B"), 0, "", ""},
    {"up as first key cancels", false, 10, std::vector<KeyCode>{kKeyUp}, 0, "", ""},
    {"ctrl-l is neither stored nor echoed", false, 10, Typed("a\x0C" "b\r"), 2, "ab", "ab"},
    {"ctrl-b alone leaves an empty line, colour untouched", false, 10, Typed("\x02\r"), 0, "", ""},
    {"capacity 1 accepts nothing", false, 1, Typed("ab\r"), 0, "", ""},
    {"capacity 0 accepts nothing", false, 0, Typed("ab\r"), 0, "", ""},
    {"negative capacity accepts nothing", false, -3, Typed("ab\r"), 0, "", ""},
    {"capacity 127 keeps 126", false, 127, Typed(std::string(130, 'q') + "\r"), 126, std::string(126, 'q'),
     std::string(126, 'q')},
    {"extended key after the first is ignored", false, 10, Cat(Typed("a"), Cat({kKeyUp, kKeyLeft}, Typed("b\r"))), 2,
     "ab", "ab"},

    {"password echoes asterisks", true, 10, Typed("ab\r"), 2, "ab", "**"},
    {"password enter at once counts 1", true, 10, Typed("\r"), 1, "", ""},
    {"password backspace removes the character", true, 10, Typed("a\b\r"), 1, "", "*\b \b"},
    {"password backspace then a character", true, 10, Typed("abc\bd\r"), 3, "abd", "***\b \b*"},
    {"password backspace first does nothing", true, 10, Typed("\b\bx\r"), 1, "x", "*"},
    {"password DEL works as backspace", true, 10, Typed("ab\x7F" "c\r"), 2, "ac", "**\b \b*"},
    {"password DEL alone leaves an empty entry", true, 10, Typed("\x7F\r"), 1, "", ""},
    {"password backspace on a full line frees a place", true, 3, Typed("abc\bd\r"), 2, "ad", "**\b \b*"},
    {"password rubbed out to nothing and past", true, 10, Typed("ab\b\b\b\r"), 1, "", "**\b \b\b \b"},
    {"password escape after a backspace cancels", true, 10, Typed("ab\b\x1B"), 0, "", "**\b \b"},
    {"password capacity 3 keeps two", true, 3, Typed("abcd\r"), 2, "ab", "**"},
    {"password escape after characters", true, 10, Typed("ab\x1B"), 0, "", "**"},
    {"password ctrl-z first", true, 10, Typed("\x1A"), 0, "", ""},
    {"password up as first key cancels", true, 10, std::vector<KeyCode>{kKeyUp}, 0, "", ""},
    {"password extended key after the first is ignored", true, 10, Cat(Typed("a"), Cat({kKeyRight}, Typed("\r"))), 1,
     "a", "*"},
    {"password capacity 1 with enter counts 1", true, 1, Typed("x\r"), 1, "", ""},
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Every control byte that neither function acts on (NUL, which the console
// cannot type, is below), as the first key and between two characters:
// nothing stored, nothing sent, the entry goes on. Nor does one take a
// place on a full line.
std::vector<LineCase> ControlCases()
{
    std::vector<LineCase> cases;
    static std::deque<std::string> names;  // the cases point into them
    for (int b = 1; b < 0x20; ++b) {
        if (b == kKeyBackspace || b == kKeyLineFeed || b == kKeyEnter || b == kKeyCtrlZ || b == kKeyEscape)
            continue;
        const auto c = static_cast<KeyCode>(b);
        for (bool password : {false, true}) {
            names.push_back((password ? "password control byte " : "control byte ") + std::to_string(b));
            const std::string stars = password ? "**" : "ab";
            cases.push_back({names.back().c_str(), password, 10, {c, 'a', c, c, 'b', c, '\r'}, 2, "ab", stars});
        }
        names.push_back("control byte " + std::to_string(b) + " on a full line");
        cases.push_back({names.back().c_str(), false, 3, {'a', 'b', c, '\b', c, 'd', '\r'}, 2, "ad", "ab\b \bd"});
    }
    return cases;
}

class LineInputTest : public UiTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineInputTest, StoresCountsAndEchoes)
{
    const LineCase& c = GetParam();
    for (KeyCode k : c.keys)
        Press({k});
    std::array<char, 200> line;
    line.fill('Z');
    line[0] = static_cast<char>(c.capacity);

    char* text = c.password ? RxPassword(line.data()) : RxString(line.data());

    EXPECT_EQ(text, line.data() + 2);
    EXPECT_EQ(static_cast<uint8_t>(line[1]), c.count);
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_EQ(Sent(), c.echo);
    // Nothing is written past the N + 2 bytes the caller must provide.
    const size_t end = c.capacity > 1 ? static_cast<size_t>(c.capacity) + 2 : 3;
    for (size_t i = end; i < line.size(); ++i)
        ASSERT_EQ(line[i], 'Z') << "byte " << i;
    EXPECT_TRUE(fake.keys.empty()) << "keys left unread";
}

std::string CaseName(const ::testing::TestParamInfo<LineCase>& info)
{
    std::string n;
    for (const char* p = info.param.name; *p != '\0'; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, LineInputTest, ::testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(ControlBytes, LineInputTest, ::testing::ValuesIn(ControlCases()), CaseName);

// From a line, NUL and the other control bytes arrive as they came; none of
// them reaches the far end or the text, and the echo of what is typed
// around them is unchanged.
TEST_F(UiTest, ControlBytesFromALineAreNeitherStoredNorSentBack)
{
    SetCOM(0, 12);
    for (bool password : {false, true}) {
        fake.transmitted.clear();
        static constexpr char kTyped[] = "\0a\0\x0C\x07\tb\x1C\x1F\x12\r";
        fake.ReceiveNow(std::string_view(kTyped, sizeof kTyped - 1));
        std::array<char, 2 + 10> line{10};
        char* text = password ? RxPassword(line.data()) : RxString(line.data());
        EXPECT_STREQ(text, "ab");
        EXPECT_EQ(line[1], 2);
        EXPECT_EQ(fake.transmitted, password ? "**" : "ab");
        EXPECT_FALSE(fake.receiving()) << "bytes left unread";
    }
}

}  // namespace
