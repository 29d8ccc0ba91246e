/* SPDX-License-Identifier: MIT */
#include <cstring>

#include "keys.h"
#include "korvel/userint.h"

namespace {

using keys::AsciiUpper;

// The shadow takes the window's last column and row, so the boxes below are opened one larger each
// way than their frames.
constexpr uint8_t kBoxStyle = 1 | kStyleShadow;  // single line
constexpr uint8_t kMessageAttr = 0x1B;
constexpr uint8_t kChoiceAttr = 0x6F;
constexpr uint8_t kButtonOn = 0xE0;
constexpr uint8_t kButtonOff = 0x60;
constexpr int16_t kButtonRow = 3;

struct ChoiceBox {
    const char* left_label;
    const char* right_label;
    // Each side's letter is both the key that picks it and the result.
    char left_choice;
    char right_choice;
};

constexpr ChoiceBox kYesNo{" Yes ", " No ", 'Y', 'N'};
// N picks ON, the last letter of its label; F picks OFF.
constexpr ChoiceBox kOnOff{" ON ", " OFF ", 'N', 'F'};


// Texts too short for the buttons would put the left button left of the
// window; such a button starts at the window's left edge instead.
int16_t ButtonColumn(int16_t col) { return col < 0 ? 0 : col; }

// Loops until Enter, hang-up or a cancel key, and closes the window on each of those ways out. The
// result is the highlighted side's letter, kResultHangup, or -1, which stands both for a cancel
// and for a window that did not open.
int16_t RunChoice(const ChoiceBox& box, int16_t deflt, int16_t x, int16_t y, const char* text)
{
    // With 10 characters w is 12: the text fills columns 1 to 10, the right border is column 11
    // and the shadow column 12.
    const auto w = static_cast<int16_t>(std::strlen(text) + 2);
    char choice = deflt == 1 ? box.left_choice : box.right_choice;
    Window* win = WinOpen(GetActiveScreen(), x, y, static_cast<int16_t>(x + w), static_cast<int16_t>(y + 5));
    if (win == nullptr)
        return -1;
    WinClear(win, "", ' ', kChoiceAttr, kBoxStyle);
    WinTextXY(win, 1, 1, text);
    WinTx(win);

    // For 30 characters w is 32 and the buttons start at columns 8 and 19; an empty text gives w =
    // 2, hence -2 and -1, both raised to 0.
    const int16_t left_col = ButtonColumn(static_cast<int16_t>(w / 3 - 2));
    const int16_t right_col = ButtonColumn(static_cast<int16_t>(2 * w / 3 - 2));
    for (;;) {
        const bool left = choice == box.left_choice;
        WinPairXY(win, left_col, kButtonRow, left ? kButtonOn : kButtonOff, box.left_label);
        WinPairXY(win, right_col, kButtonRow, left ? kButtonOff : kButtonOn, box.right_label);
        WinTxLine(win, kButtonRow - 1);
        GoToXY(1, 24);
        KeyCode key = RxByte();
        if (key == kKeyEnter) {
            WinClose(win);
            return choice;
        }
        if (key == kKeyHangup) {
            WinClose(win);
            return kResultHangup;
        }
        if (key == kKeyCtrlZ || key == kKeyEscape) {
            WinClose(win);
            return -1;
        }
        // Arrows and letters only move the highlight, Enter is still needed to pick; other keys
        // just draw the buttons again.
        if (key == kKeyLeft)
            choice = box.left_choice;
        else if (key == kKeyRight)
            choice = box.right_choice;
        else if (key <= 0xFF && AsciiUpper(key) == box.left_choice)
            choice = box.left_choice;
        else if (key <= 0xFF && AsciiUpper(key) == box.right_choice)
            choice = box.right_choice;
    }
}

constexpr const char* kHelpLines[] = {
    "  CURSOR MOVEMENT ....... Up and Down arrow keys  <or>  highlighted HotKey",
    "  SELECT MENU ITEM ...... Enter key",
    "  CLOSE WINDOW .......... ^Z  <or>  Escape key",
    "  REFRESH SCREEN ........ ^L  <or>  ^R",
    "  B/W OR COLOR .......... ^B",
};

}  // namespace

int16_t WinMessage(int16_t x, int16_t y, const char* title, const char* text)
{
    const auto len = static_cast<int16_t>(std::strlen(text));
    Window* win = WinOpen(GetActiveScreen(), x, y, static_cast<int16_t>(x + len + 3), static_cast<int16_t>(y + 3));
    if (win == nullptr)
        return -1;
    WinClear(win, title, ' ', kMessageAttr, kBoxStyle);
    WinTextXY(win, 1, 1, text);
    WinTx(win);
    // GoToXY counts from 1 and window cells from 0, so the cursor rests on the text's last
    // character: with x = 10 and 5 characters the text is in cells 11 to 15, and column 16 is cell
    // 15.
    GoToXY(static_cast<int16_t>(x + len + 1), static_cast<int16_t>(y + 2));
    KeyCode key = RxByte();
    WinClose(win);
    return static_cast<int16_t>(key);
}

int16_t WinYesNoBox(int16_t deflt, int16_t x, int16_t y, const char* text)
{
    return RunChoice(kYesNo, deflt, x, y, text);
}

// 'N' from here means ON, while the same letter from WinYesNoBox means No, so callers cannot test
// the two results alike.
int16_t WinOnOffBox(int16_t deflt, int16_t x, int16_t y, const char* text)
{
    return RunChoice(kOnOff, deflt, x, y, text);
}

int16_t MenuHelp(void)
{
    Window* win = WinOpen(GetActiveScreen(), 1, 12, 78, 21);
    if (win == nullptr)
        return -1;
    WinClear(win, "Menu Keyboard Commands", ' ', kMessageAttr, kBoxStyle);
    int16_t row = 2;
    for (const char* line : kHelpLines)
        WinTextXY(win, 1, row++, line);
    WinTx(win);
    const KeyCode key = RxByte();
    WinClose(win);
    // When this runs as a menu item's action, 0 keeps that menu open.
    return key == kKeyHangup ? kResultHangup : 0;
}
