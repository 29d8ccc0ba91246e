/* SPDX-License-Identifier: MIT */
#include "korvel/userint.h"

uint8_t BoxNumber = 0;
int16_t gUserChoice = 0;
Window* StatusWin = nullptr;

namespace {
// Null until SetActiveScreen is called; TxScreen also sets it to the screen it sends.
Screen* g_active = nullptr;
}

// The new screen is not made active; the caller does that with SetActiveScreen.
Screen* CreateScreen(Cell fill)
{
    auto* screen = static_cast<Screen*>(mmalloc(kScreenCells * sizeof(Cell)));
    if (screen == nullptr) {
        os_printf("\r\nMalloc Failed ... CreateScreen()");
        return nullptr;
    }
    for (int i = 0; i < kScreenCells; ++i)
        screen[i] = fill;
    return screen;
}

void SetActiveScreen(Screen* screen) { g_active = screen; }

Screen* GetActiveScreen(void) { return g_active; }

// Text is cut at both sides and does not wrap: "Hello" at column -2 shows "llo" from column 0.
void TextXY(Screen* screen, int16_t col, int16_t row, uint8_t attr, const char* text)
{
    if (screen == nullptr || row < 0 || row >= kScreenRows)
        return;
    for (const char* p = text; *p != '\0' && col < kScreenCols; ++p, ++col) {
        if (col >= 0)
            screen[row * kScreenCols + col] = static_cast<Cell>(attr << 8 | static_cast<uint8_t>(*p));
    }
}
