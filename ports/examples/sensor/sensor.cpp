/* SPDX-License-Identifier: MIT */
// A sensor board's settings on its serial line: the reading live in the
// status line (the idle hook redraws it while any menu, box or line input
// waits), the set point typed in and checked, the units chosen from a pick
// list, and leaving asked first. The board's program: its platform, COM1
// and the closing line are the board's (cortex-m/serial_board.h).
#include <stdint.h>

#include "../../cortex-m/serial_board.h"
#include "korvel/korvel.h"

namespace {

constexpr int kSetMin = 50, kSetMax = 350;  // tenths of a degree Celsius
int g_set_point = 220;
bool g_fahrenheit = false;
bool g_leave = false;
int g_shown = -1;  // the reading the status line shows, in tenths

// The temperature in tenths of a degree Celsius. A stand-in for the
// sensor a real board reads here (through its ADC): a reading that drifts
// between 18.0 and 26.0 with the clock, so that the status line has
// something to follow in QEMU.
int ReadTenths()
{
    const uint32_t step = static_cast<uint32_t>(plat::Current().Millis()) / 250 % 160;
    return 180 + static_cast<int>(step < 80 ? step : 160 - step);
}

// Tenths of a degree Celsius in the units chosen, as "21.5 C" or "70.7 F".
char* Degrees(char* p, int tenths)
{
    const int t = g_fahrenheit ? tenths * 9 / 5 + 320 : tenths;
    if (t < 0)
        *p++ = '-';
    const int a = t < 0 ? -t : t;
    p = charset::Decimal(p, a / 10);
    *p++ = '.';
    *p++ = static_cast<char>('0' + a % 10);
    *p++ = ' ';
    *p++ = g_fahrenheit ? 'F' : 'C';
    *p = '\0';
    return p;
}

// "22", "22.5", "-3.0" in the units shown: tenths of a degree Celsius, or
// false for anything else.
bool ParseDegrees(const char* text, int* tenths)
{
    bool negative = *text == '-';
    text += negative ? 1 : 0;
    int whole = 0, digits = 0, fraction = 0;
    for (; *text >= '0' && *text <= '9' && digits < 4; ++text, ++digits)
        whole = whole * 10 + (*text - '0');
    if (digits == 0)
        return false;
    if (*text == '.') {
        ++text;
        if (*text < '0' || *text > '9')
            return false;
        fraction = *text++ - '0';
    }
    if (*text != '\0')
        return false;
    int t = whole * 10 + fraction;
    t = negative ? -t : t;
    *tenths = g_fahrenheit ? (t - 320) * 5 / 9 : t;
    return true;
}

// Paints and sends the status line: the reading, the set point, the heater.
void ShowStatus(int reading)
{
    if (StatusWin == nullptr)
        return;
    char text[64];
    WinClear(StatusWin, "", ' ', 0x70, 0);
    WinPairXY(StatusWin, 2, 0, 0x70, "Reading");
    Degrees(text, reading);
    WinPairXY(StatusWin, 10, 0, 0x78, text);
    WinPairXY(StatusWin, 20, 0, 0x70, "\xB3  Set point");
    Degrees(text, g_set_point);
    WinPairXY(StatusWin, 33, 0, 0x70, text);
    WinPairXY(StatusWin, 44, 0, 0x70, reading < g_set_point - 5 ? "\xB3  Heater on " : "\xB3  Heater off");
    WinTx(StatusWin);
    g_shown = reading;
}

// The idle hook: a new reading is sent, an unchanged one sends nothing.
void Tick()
{
    const int reading = ReadTenths();
    if (reading != g_shown)
        ShowStatus(reading);
}

int16_t EditSetPoint()
{
    Window* win = WinOpen(GetActiveScreen(), 24, 9, 59, 13);
    if (win == nullptr)
        return 0;
    char range[32];
    char* p = Degrees(range, kSetMin) - 2;
    *p++ = ' ';
    *p++ = 't';
    *p++ = 'o';
    *p++ = ' ';
    Degrees(p, kSetMax);
    WinClear(win, "[ Set point ]", ' ', 0x1F, 1 | kStyleShadow);
    WinPairXY(win, 2, 1, 0x1F, range);
    WinPairXY(win, 2, 2, 0x1F, "New value:");
    WinTx(win);
    GoToXY(38, 12);
    char line[2 + 8] = {8};
    const char* typed = RxString(line);
    int tenths = 0;
    const bool given = line[1] > 0;
    WinClose(win);
    if (given && (!ParseDegrees(typed, &tenths) || tenths < kSetMin || tenths > kSetMax))
        WinMessage(22, 10, "[ Set point ]", " Not a temperature in the range ");
    else if (given)
        g_set_point = tenths;
    return 0;
}

MenuItem unit_items[] = {
    {" Celsius    ", 1, nullptr},
    {" Fahrenheit ", 1, nullptr},
};
Menu units = {30, 8, "[ Units ]", 2, unit_items, nullptr, 0x30, 1 | kStyleShadow, nullptr};

int16_t ChooseUnits()
{
    const int16_t line = MenuOpen(&units);
    if (line == 0 || line == 1)
        g_fahrenheit = line == 1;
    return 0;
}

int16_t About()
{
    WinMessage(12, 10, "[ About ]", " A sensor board's settings: korvel on a microcontroller ");
    return 0;
}

int16_t Leave()
{
    g_leave = WinYesNoBox(0, 26, 10, " Leave the settings? ") == 'Y';
    return g_leave ? 1 : 0;
}

MenuItem items[] = {
    {" Set point...  ", 1, EditSetPoint},
    {" Units...      ", 1, ChooseUnits},
    {" About         ", 1, About},
    {" Exit          ", 2, Leave},
};

}  // namespace

Menu mainmenu = {4, 4, "[ Settings ]", 4, items, nullptr, 0x17, 1 | kStyleShadow, nullptr};

// Each redraw of a menu shows the reading as it is now.
void StatusLineFunction() { ShowStatus(ReadTenths()); }

int cm::BoardProgram()
{
    SetCOM(kPortCom1, kDivisor9600);
    Colormode = 1;
    mMallocInit();
    Screen* desktop = CreateScreen(0x1700 | ' ');
    Window* header = desktop != nullptr ? WinOpen(desktop, 0, 0, 79, 0) : nullptr;
    StatusWin = header != nullptr ? WinOpen(desktop, 0, 23, 79, 23) : nullptr;
    if (StatusWin == nullptr)
        return 255;
    WinClear(header, "", ' ', 0x70, 0);
    WinPairXY(header, 2, 0, 0x70, "Sensor board  \xB3  settings");
    TxClrscr(0x17);
    TxScreen(desktop, 1);
    KorvelOnIdle(500, Tick);

    MenuOpen(&mainmenu);

    KorvelOnIdle(0, nullptr);
    WinClose(StatusWin);
    StatusWin = nullptr;
    WinClose(header);
    Colormode = 0;
    TxClrscr(7);
    mfree(desktop);
    mFreeAll();
    return g_leave ? 0 : 1;
}
