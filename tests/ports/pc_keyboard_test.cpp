// The PC console's keyboard on the host: scan code set 1 through the
// controller's ports, and the values Poll delivers for them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console.h"
#include "pc_host.h"

namespace {

// The scan codes go in as the controller would hold them, and keys lists the Poll results in
// order, an extended key taking two entries: 0, then its scan code.
struct Case {
    const char* what;
    std::vector<uint8_t> codes;
    std::vector<int> keys;
};

// Make and break codes of a few keys.
constexpr uint8_t kA = 0x1E, kOne = 0x02, kMinus = 0x0C, kEnter = 0x1C, kLeftBracket = 0x1A, kBackslash = 0x2B;
constexpr uint8_t kShift = 0x2A, kRightShift = 0x36, kCtrl = 0x1D, kAlt = 0x38, kCaps = 0x3A;
// A break code is the make code with the top bit set, 0x1E becoming 0x9E. kE0 is a prefix for the
// byte after it: with it, kCtrl and kAlt are the right-hand keys and kUp is the grey cursor key.
constexpr uint8_t kUp = 0x48, kBreak = 0x80, kE0 = 0xE0;

// Each row starts with no modifier held, so it has to press what it needs, and may leave it held
// at the end. Ctrl keeps the low five bits of a letter, making a (0x61) 1. A Shift code behind kE0
// is sent by the grey keys themselves and must neither press nor release Shift, which the final a
// or A of those rows shows.
const Case kCases[] = {
    {"a letter", {kA, kA | kBreak}, {'a'}},
    {"a held key repeats", {kA, kA, kA, kA | kBreak}, {'a', 'a', 'a'}},
    {"Shift and a letter", {kShift, kA, kA | kBreak, kShift | kBreak}, {'A'}},
    {"right Shift and a digit", {kRightShift, kOne, kRightShift | kBreak}, {'!'}},
    {"Shift released", {kShift, kShift | kBreak, kA}, {'a'}},
    {"Caps Lock and a letter", {kCaps, kCaps | kBreak, kA}, {'A'}},
    {"Caps Lock leaves digits", {kCaps, kCaps | kBreak, kOne}, {'1'}},
    {"Caps Lock and Shift", {kCaps, kCaps | kBreak, kShift, kA}, {'a'}},
    {"Caps Lock twice", {kCaps, kCaps | kBreak, kCaps, kCaps | kBreak, kA}, {'a'}},
    {"Ctrl and a letter", {kCtrl, kA, kCtrl | kBreak, kA}, {1, 'a'}},
    {"Ctrl, Shift and a letter", {kCtrl, kShift, kA}, {1}},
    {"right Ctrl and a letter", {kE0, kCtrl, kA, kE0, kCtrl | kBreak, kA}, {1, 'a'}},
    {"Ctrl and [ \\ ]", {kCtrl, kLeftBracket, kBackslash, 0x1B}, {27, 28, 29}},
    {"Ctrl and _", {kCtrl, kShift, kMinus}, {31}},
    {"Ctrl and Enter", {kCtrl, kEnter}, {10}},
    {"Ctrl and a digit", {kCtrl, kOne}, {'1'}},
    {"Alt and a letter", {kAlt, 0x2D, kAlt | kBreak, 0x2D}, {0, 0x2D, 'x'}},
    {"right Alt and a letter", {kE0, kAlt, 0x2D, kE0, kAlt | kBreak, 0x2D}, {0, 0x2D, 'x'}},
    {"Enter, Backspace, Tab, Esc, Space", {kEnter, 0x0E, 0x0F, 0x01, 0x39}, {13, 8, 9, 27, ' '}},
    {"the grey cursor keys", {kE0, kUp, kE0, kUp | kBreak, kE0, 0x50, kE0, 0x4B, kE0, 0x4D},
     {0, 72, 0, 80, 0, 75, 0, 77}},
    {"Home, End, Page Up, Page Down", {kE0, 0x47, kE0, 0x4F, kE0, 0x49, kE0, 0x51}, {0, 71, 0, 79, 0, 73, 0, 81}},
    {"Insert and Delete", {kE0, 0x52, kE0, 0x53}, {0, 82, 0, 83}},
    {"the keypad's cursor keys", {kUp, 0x50, 0x47, 0x4F}, {0, 72, 0, 80, 0, 71, 0, 79}},
    {"the keypad's cursor keys with Shift", {kShift, kUp}, {0, 72}},
    {"F1, F10, F11, F12", {0x3B, 0x44, 0x57, 0x58}, {0, 59, 0, 68, 0, 87, 0, 88}},
    {"the keypad's Enter, with Ctrl", {kE0, kEnter, kCtrl, kE0, kEnter}, {13, 10}},
    {"the keypad's operators", {kE0, 0x35, 0x37, 0x4A, 0x4E}, {'/', '*', '-', '+'}},
    {"the grey keys' own Shift codes change nothing",
     {kE0, kShift, kE0, kUp, kE0, kUp | kBreak, kE0, kShift | kBreak, kA}, {0, 72, 'a'}},
    {"the grey keys' own Shift codes under a held Shift",
     {kShift, kE0, kShift | kBreak, kE0, kUp, kE0, kShift, kA}, {0, 72, 'A'}},
    {"breaks alone give nothing", {kA | kBreak, kE0, kUp | kBreak, kCtrl | kBreak}, {}},
    {"Pause leaves no Ctrl held", {0xE1, kCtrl, 0x45, 0xE1, kCtrl | kBreak, 0x45 | kBreak, kA}, {0, 0x45, 'a'}},
    {"an overrun code is no key", {0x00, kA, kE0, 0x00, kA}, {'a', 'a'}},
};

// GoogleTest finds this by argument-dependent lookup and prints the label in place of the raw
// bytes of the Case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class PcKeyboard : public ::testing::TestWithParam<Case> {
protected:
    // The devices are shared by every test in the process, so bytes left over from one would be
    // decoded in the next.
    void SetUp() override { pc_host::Reset(); }
};

TEST_P(PcKeyboard, DeliversTheKeys)
{
    const Case& c = GetParam();
    for (uint8_t code : c.codes)
        pc_host::Machine().keyboard.push_back({code, false});
    pc::Keyboard kbd;
    std::vector<int> got;
    // 0 is a real result, the first half of an extended key, so the loop stops only on a negative
    // value.
    for (int k; (k = kbd.Poll()) >= 0;)
        got.push_back(k);
    EXPECT_EQ(got, c.keys);
    // Comparing the keys alone would miss codes left in the queue, and the extra Poll shows that
    // no half of a key is still held back.
    EXPECT_TRUE(pc_host::Machine().keyboard.empty());
    EXPECT_EQ(kbd.Poll(), -1);
}

INSTANTIATE_TEST_SUITE_P(Table, PcKeyboard, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    // Test names may hold only letters, digits and underscores and must be unique, so two labels
    // differing only in punctuation would clash: "Ctrl and _" becomes Ctrl_and__.
    for (const char* p = info.param.what; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(PcKeyboardPoll, SkipsTheMouseAndWaitsForNothing)
{
    pc_host::Reset();
    pc::Keyboard kbd;
    EXPECT_EQ(kbd.Poll(), -1);
    EXPECT_EQ(pc_host::Machine().data_reads, 0) << "read the data port with nothing there";
    // The mouse bytes are given the values of A and Shift on purpose: taken for keys, they would
    // deliver an a first and then a capital B.
    pc_host::Machine().keyboard = {{kA, true}, {kShift, true}, {0x30, false}};
    EXPECT_EQ(kbd.Poll(), 'b');
    EXPECT_EQ(kbd.Poll(), -1);
}

TEST(PcKeyboardPoll, TheScanCodeComesBeforeAnyNewByte)
{
    pc_host::Reset();
    pc::Keyboard kbd;
    pc_host::Machine().keyboard = {{kE0, false}, {kUp, false}, {kA, false}};
    EXPECT_EQ(kbd.Poll(), 0);
    // The keyboard keeps the 72 to itself between the two calls, so after the 0 only the code for
    // A is still queued. Reading on at this point could put another key between the two halves.
    EXPECT_EQ(pc_host::Machine().keyboard.size(), 1u) << "read past the key";
    EXPECT_EQ(kbd.Poll(), 72);
    EXPECT_EQ(kbd.Poll(), 'a');
}

}  // namespace
