/* SPDX-License-Identifier: MIT */
#include "key_table.h"

namespace plat::keys {

namespace {

// PC scan codes of each key: alone (or with Shift where the PC gives the
// same code), with Shift, with Ctrl, with Alt.
constexpr uint8_t kScan[kKeyCount][4] = {
    {72, 72, 141, 152},   // Up
    {80, 80, 145, 160},   // Down
    {75, 75, 115, 155},   // Left
    {77, 77, 116, 157},   // Right
    {71, 71, 119, 151},   // Home
    {79, 79, 117, 159},   // End
    {73, 73, 132, 153},   // PgUp
    {81, 81, 118, 161},   // PgDn
    {82, 82, 146, 162},   // Ins
    {83, 83, 147, 163},   // Del
    {59, 84, 94, 104},    // F1
    {60, 85, 95, 105},    // F2
    {61, 86, 96, 106},    // F3
    {62, 87, 97, 107},    // F4
    {63, 88, 98, 108},    // F5
    {64, 89, 99, 109},    // F6
    {65, 90, 100, 110},   // F7
    {66, 91, 101, 111},   // F8
    {67, 92, 102, 112},   // F9
    {68, 93, 103, 113},   // F10
    {133, 135, 137, 139}, // F11
    {134, 136, 138, 140}, // F12
    {15, 15, 15, 15},     // Shift-Tab
};

// A key sequence: introducer ("[" CSI, "O" SS3, "[[" Linux console
// function keys), leading number (0 for none), final byte, and the
// modifiers some terminals fold into the final byte instead of a parameter.
struct KeySeq {
    std::string_view intro;
    uint16_t number;
    char final_byte;
    Key key;
    uint8_t mods;
};

constexpr KeySeq kKeySeqs[] = {
    // xterm, VTE, tmux, screen: cursor keys in both cursor-key modes.
    {"[", 0, 'A', kUp, 0}, {"[", 0, 'B', kDown, 0}, {"[", 0, 'C', kRight, 0}, {"[", 0, 'D', kLeft, 0},
    {"O", 0, 'A', kUp, 0}, {"O", 0, 'B', kDown, 0}, {"O", 0, 'C', kRight, 0}, {"O", 0, 'D', kLeft, 0},
    {"[", 0, 'H', kHome, 0}, {"[", 0, 'F', kEnd, 0}, {"O", 0, 'H', kHome, 0}, {"O", 0, 'F', kEnd, 0},
    {"O", 0, 'P', kF1, 0}, {"O", 0, 'Q', kF2, 0}, {"O", 0, 'R', kF3, 0}, {"O", 0, 'S', kF4, 0},
    {"[", 0, 'P', kF1, 0}, {"[", 0, 'Q', kF2, 0}, {"[", 0, 'R', kF3, 0}, {"[", 0, 'S', kF4, 0},
    {"[", 0, 'Z', kBackTab, 0},
    // PC-ANSI terminals (SyncTERM and the BBS terminals before it): End.
    {"[", 0, 'K', kEnd, 0},
    // rxvt: Shift and Ctrl with the cursor keys as lower-case finals.
    {"[", 0, 'a', kUp, kShift}, {"[", 0, 'b', kDown, kShift}, {"[", 0, 'c', kRight, kShift}, {"[", 0, 'd', kLeft, kShift},
    {"O", 0, 'a', kUp, kCtrl}, {"O", 0, 'b', kDown, kCtrl}, {"O", 0, 'c', kRight, kCtrl}, {"O", 0, 'd', kLeft, kCtrl},
    // Linux console F1 to F5.
    {"[[", 0, 'A', kF1, 0}, {"[[", 0, 'B', kF2, 0}, {"[[", 0, 'C', kF3, 0}, {"[[", 0, 'D', kF4, 0}, {"[[", 0, 'E', kF5, 0},
    // VT220-style keys: editing keys (1 and 4 Linux console, tmux and
    // screen; 7 and 8 rxvt), function keys, and the Shift-F3 to Shift-F10
    // codes of the Linux console and rxvt. rxvt's ^ $ @ finals are read as ~
    // with Ctrl, Shift, Ctrl+Shift.
    {"[", 1, '~', kHome, 0}, {"[", 2, '~', kIns, 0}, {"[", 3, '~', kDel, 0}, {"[", 4, '~', kEnd, 0},
    {"[", 5, '~', kPgUp, 0}, {"[", 6, '~', kPgDn, 0}, {"[", 7, '~', kHome, 0}, {"[", 8, '~', kEnd, 0},
    {"[", 11, '~', kF1, 0}, {"[", 12, '~', kF2, 0}, {"[", 13, '~', kF3, 0}, {"[", 14, '~', kF4, 0},
    {"[", 15, '~', kF5, 0}, {"[", 17, '~', kF6, 0}, {"[", 18, '~', kF7, 0}, {"[", 19, '~', kF8, 0},
    {"[", 20, '~', kF9, 0}, {"[", 21, '~', kF10, 0}, {"[", 23, '~', kF11, 0}, {"[", 24, '~', kF12, 0},
    {"[", 25, '~', kF3, kShift}, {"[", 26, '~', kF4, kShift}, {"[", 28, '~', kF5, kShift},
    {"[", 29, '~', kF6, kShift}, {"[", 31, '~', kF7, kShift}, {"[", 32, '~', kF8, kShift},
    {"[", 33, '~', kF9, kShift}, {"[", 34, '~', kF10, kShift},
};

// Keypad keys in application keypad mode give their ordinary bytes.
struct KeypadSeq {
    char final_byte;
    uint8_t byte;
};

constexpr KeypadSeq kKeypadSeqs[] = {
    {'M', 13}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'}, {'X', '='},
    {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'},
    {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};

// Parameters: digits and ';' only. Returns false for anything else
// (private markers, sub-parameters), which no key of the table uses.
bool ParseParams(std::string_view text, uint16_t* first, uint16_t* second, size_t* count)
{
    uint32_t values[2] = {0, 0};
    size_t n = text.empty() ? 0 : 1;
    for (char c : text) {
        if (c == ';') {
            if (++n > 2)
                return false;
        } else if (c >= '0' && c <= '9') {
            uint32_t& v = values[n - 1];
            v = v * 10 + static_cast<uint32_t>(c - '0');
            if (v > 9999)
                return false;
        } else {
            return false;
        }
    }
    *first = static_cast<uint16_t>(values[0]);
    *second = static_cast<uint16_t>(values[1]);
    *count = n;
    return true;
}

// xterm's modifier parameter is 1 + a bit mask.
uint8_t ModsFromParam(uint16_t param) { return param <= 1 ? 0 : static_cast<uint8_t>((param - 1) & 0x0F); }

}  // namespace

int ScanFor(Key key, uint8_t mods)
{
    int column = 0;
    if (mods & (kAlt | kMeta))
        column = 3;
    else if (mods & kCtrl)
        column = 2;
    else if (mods & kShift)
        column = 1;
    return kScan[key][column];
}

Meaning MeaningOf(std::string_view seq)
{
    if (seq.size() < 3 || seq[0] != '\x1B')
        return {};
    bool linux_fn = seq.size() >= 4 && seq[1] == '[' && seq[2] == '[';
    std::string_view intro = seq.substr(1, linux_fn ? 2 : 1);
    std::string_view params = seq.substr(1 + intro.size(), seq.size() - 2 - intro.size());

    uint16_t first = 0, second = 0;
    size_t count = 0;
    if (!ParseParams(params, &first, &second, &count))
        return {};

    char fin = seq.back();
    uint8_t folded = 0;
    uint16_t number = 0;
    uint8_t mods = 0;
    bool tilde = fin == '~' || fin == '^' || fin == '$' || fin == '@';
    if (tilde) {
        if (count == 0)
            return {};
        folded = fin == '^' ? kCtrl : fin == '$' ? kShift : fin == '@' ? (kCtrl | kShift) : 0;
        fin = '~';
        number = first;
        mods = count == 2 ? ModsFromParam(second) : 0;
    } else if (count == 2) {
        if (first > 1)
            return {};
        mods = ModsFromParam(second);
    } else if (count == 1) {
        mods = ModsFromParam(first);  // ESC O 5 A and the like
    }

    if (intro == "O" && number == 0) {
        for (const KeypadSeq& k : kKeypadSeqs)
            if (k.final_byte == fin)
                return {Meaning::Kind::kByte, kUp, 0, k.byte};
    }
    for (const KeySeq& k : kKeySeqs)
        if (k.intro == intro && k.number == number && k.final_byte == fin)
            return {Meaning::Kind::kKey, k.key, static_cast<uint8_t>(mods | folded | k.mods), 0};
    return {};
}

}  // namespace plat::keys
