/* Screens, windows, frames, window text, ANSI rendering, menus and dialogs.
 * Usable from C and C++. */
#ifndef KORVEL_USERINT_H
#define KORVEL_USERINT_H

#include <stdint.h>

#include <korvel/mmalloc.h>
#include <korvel/rxtx.h>
#include <korvel/types.h>

#ifdef __cplusplus
extern "C" {
#endif

extern uint8_t Colormode;    /* 0 black-and-white, anything else colour */
extern uint8_t BoxNumber;    /* stepped within 0..7 by the menus */
extern int16_t gUserChoice;  /* index of the last highlighted menu line */
extern Window* StatusWin;    /* the application's status line, or null */
extern int16_t CursorX;      /* terminal column last given to GoToXY */
extern int16_t CursorY;      /* terminal row last given to GoToXY */

/* Defined by the application. */
extern Menu mainmenu;
void StatusLineFunction(void);

/* Screen buffer */
Screen* CreateScreen(Cell fill);
void SetActiveScreen(Screen* screen);
Screen* GetActiveScreen(void);
void TextXY(Screen* screen, int16_t col, int16_t row, uint8_t attr, const char* text);

/* Windows */
Window* WinOpen(Screen* screen, int16_t left, int16_t top, int16_t right, int16_t bottom);
void WinClose(Window* win);
void WinFastClose(Window* win);
void WinTx(Window* win);
void WinTxLine(Window* win, int16_t n);
void WinClear(Window* win, const char* title, uint8_t fill, uint8_t attr, uint8_t style);
void WinPairXY(Window* win, int16_t col, int16_t row, uint8_t attr, const char* text);
void WinTextXY(Window* win, int16_t col, int16_t row, const char* text);

/* Rendering */
void StrCatPair(char* dest, Cell cell);
void GoToXY(int16_t x, int16_t y);
void TxRect(Screen* screen, int16_t left, int16_t top, int16_t right, int16_t bottom);
void TxScreen(Screen* screen, int16_t allcells);
void TxClrscr(uint16_t attr);

/* Menus and dialogs */
void MenuUpdate(Window* win, Menu* menu, int16_t choice);
int16_t MenuOpen(Menu* menu);
int16_t WinMessage(int16_t x, int16_t y, const char* title, const char* text);
int16_t WinYesNoBox(int16_t deflt, int16_t x, int16_t y, const char* text);
int16_t WinOnOffBox(int16_t deflt, int16_t x, int16_t y, const char* text);
int16_t MenuHelp(void);

#ifdef __cplusplus
}
#endif

#endif
