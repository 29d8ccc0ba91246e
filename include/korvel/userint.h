/* SPDX-License-Identifier: MIT */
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

/* Painting and sending are separate: the functions that paint (CreateScreen,
 * TextXY, WinClear, WinPairXY, WinTextXY, MenuUpdate) change cells of a
 * Screen only; the Tx functions, GoToXY, WinTx, WinTxLine and WinClose send.
 * Coordinates: screen columns 0-79 and rows 0-24, rectangles inclusive;
 * GoToXY and escape sequences count from 1 (cell c, r is GoToXY(c + 1,
 * r + 1)). A window lies on the screen
 * (WinOpen refuses one that does not); text and transmissions are cut to
 * the screen. A null Window or Screen makes a function do nothing. Allocation failures show a message through os_printf
 * (local console, waits for a local key) and give a null result. */

extern uint8_t Colormode;    /* 0 black-and-white (the start: set 1 for colour), anything else
                                colour; read when sending, switched by ^B */
extern uint8_t BoxNumber;    /* stepped within 0..7 by '+'/'-' in menus, for display functions */
extern int16_t gUserChoice;  /* index of the last highlighted menu line */
extern Window* StatusWin;    /* the application's status line, or null */
extern int16_t CursorX;      /* terminal column last given to GoToXY */
extern int16_t CursorY;      /* terminal row last given to GoToXY */

/* Defined by the application. MenuOpen ignores Escape and ^Z in the menu at
 * &mainmenu (leave it through an action), and MenuUpdate calls
 * StatusLineFunction after every menu drawing while StatusWin is not null
 * (it repaints the status window and sends it). A program without a main
 * menu or a status line may leave either out: the library's own mainmenu is
 * an empty menu (MenuOpen on it returns -1 and draws nothing) and its own
 * StatusLineFunction does nothing. A definition in one of the program's
 * object files always replaces the library's. One in a static library does
 * only when the link takes in its member: because a name of that member is
 * still undefined when the linker reaches it (list such a library before
 * korvel's), or for another name the member defines. */
extern Menu mainmenu;
void StatusLineFunction(void);

/* Screen buffer */

/* A new Screen (4000 bytes through mmalloc) with every cell set to fill;
 * the caller owns it (mfree). Null on failure, after "\r\nMalloc Failed ...
 * CreateScreen()". Sends nothing. */
Screen* CreateScreen(Cell fill);
/* The Screen that the repaint keys and the menus and dialogs use; TxScreen
 * sets it. Null before any. Owns nothing. */
void SetActiveScreen(Screen* screen);
Screen* GetActiveScreen(void);
/* Writes text into cells from (col, row) with attribute attr, cut at column
 * 79; never wraps, and row 25 or beyond writes nothing. Sends nothing. */
void TextXY(Screen* screen, int16_t col, int16_t row, uint8_t attr, const char* text);

/* Windows */

/* Opens a window over the rectangle (inclusive) of screen and saves the
 * cells it covers; paint it with WinClear next. Null, with nothing shown,
 * when left >= right, top > bottom, the rectangle is not all on the screen
 * or screen is null; null after a
 * "\r\nMalloc Failed ... WinOpen(...)" message when memory runs out. The
 * caller owns it until WinClose or WinFastClose; close nested windows in
 * the reverse order of opening. Draws and sends nothing. */
Window* WinOpen(Screen* screen, int16_t left, int16_t top, int16_t right, int16_t bottom);
/* Puts the saved cells back, sends the rectangle (WinTx) and frees the
 * window; the terminal again shows what was under it. */
void WinClose(Window* win);
/* Frees the window without restoring or sending anything. */
void WinFastClose(Window* win);
/* Sends the window's whole rectangle (TxRect); with a shadow and colour on,
 * then the window's colours, ESC [ 3 f m ESC [ 4 b m. */
void WinTx(Window* win);
/* Sends interior line n (0: the row below the top border), without the side
 * borders: what a menu or a choice box re-sends after a change. */
void WinTxLine(Window* win, int16_t n);
/* Paints the whole window: border by style (kStyleBorderMask: 1 single, 2
 * double, 0 or 3 spaces), title on the top border from the third column
 * (stored, at most 31 characters; cut silently to the window's width - 5,
 * the shadow column counted), interior of fill,
 * all in attr; with kStyleShadow the frame is one column and one row
 * smaller and the last column and row turn grey (attribute 7, characters
 * kept). A one-row window is its top row only. title is never null ("" for
 * none). Wipes any text written before. Sends nothing. */
void WinClear(Window* win, const char* title, uint8_t fill, uint8_t attr, uint8_t style);
/* Writes text with attribute attr at (col, row) relative to the window's
 * top-left cell (the frame's corner: the interior starts at 1, 1). Cut
 * before column right; a row below bottom writes nothing; a negative col or
 * row is not cut to the window (only to the screen). Sends nothing. */
void WinPairXY(Window* win, int16_t col, int16_t row, uint8_t attr, const char* text);
/* As WinPairXY, keeping each cell's attribute (text in the window's colours). */
void WinTextXY(Window* win, int16_t col, int16_t row, const char* text);

/* Rendering */

/* Appends to dest the complete encoding of one cell: ESC [ m, then in
 * colour ESC [ 7 m for reverse or ESC [ 3 f m ESC [ 4 b m, ESC [ 1 m for
 * bold, then the character (in black-and-white only reverse and bold). dest
 * needs room for 19 more bytes. */
void StrCatPair(char* dest, Cell cell);
/* Moves the terminal cursor to column x, row y (from 1, so one more than the
 * cell's column and row): ESC [ y ; x H, and remembers them in CursorX,
 * CursorY. RxString and RxPassword echo at the terminal's cursor: place it
 * with GoToXY before them. */
void GoToXY(int16_t x, int16_t y);
/* Sends the rectangle's cells, a row at a time: a cursor move at the start
 * of each row (and after a control character), an attribute sequence only
 * where the attribute changes. Only the part on the screen is sent; a row
 * longer than the row buffer goes in pieces, with the same bytes as one. */
void TxRect(Screen* screen, int16_t left, int16_t top, int16_t right, int16_t bottom);
/* Sends rows 0 to 23 of screen (row 24 never) as TxRect does, allcells 0
 * skipping the cells that hold a space, then moves the cursor back to
 * CursorX, CursorY; makes screen the active one. */
void TxScreen(Screen* screen, int16_t allcells);
/* Clears the terminal: ESC [ m ESC [ 2 J ESC [ 1 ; 1 H, and in colour bold
 * with the colours of attr and a second clear, so that the whole terminal
 * takes attr's background. */
void TxClrscr(uint16_t attr);

/* Menus and dialogs. They read keys through RxByte or RxMenuItem (^B, ^L,
 * ^R work in them), open their windows on the active screen, close them
 * before returning, and return -1, having drawn nothing, when there is no
 * active screen or their window cannot be opened. Before each key they park
 * the cursor at GoToXY(1, 24) (the message box: on its text's last cell). */

/* Draws every line of menu into its open window win, line i at row i + 1:
 * the line at index choice (-1: none) with bit 7 of attr inverted (reverse),
 * each hot letter with bit 3 inverted (bold); sets gUserChoice to choice
 * unless it is -1; then calls menu->display and StatusLineFunction. Sends
 * nothing itself. In the window of a running menu that was cut to the
 * screen (see MenuOpen) it draws the lines the window shows, line i at row
 * i - MenuTopLine(win) + 1, and the marks of lines out of view. */
void MenuUpdate(Window* win, Menu* menu, int16_t choice);
/* Runs menu until a line is chosen or it is closed; nested calls stack.
 * The window sits at (x, y): the longest line + 2 columns wide (the frame's
 * two sides around the lines, which start at window column 1) and count + 2
 * rows high, one more of each with a shadow; a window that does not fit
 * across the screen does not open (-1). The title shows at most window
 * width - 5 characters, cut silently. Lines are drawn as their text only:
 * pad them to one length for a full-width highlight. Keys: Up and Down
 * (skipping unselectable lines, wrapping round), a line's hot letter in
 * either case (moves there; the first line with the letter), Enter (runs
 * the action, see MenuFunc, or returns the line's index when it has none),
 * Escape or ^Z (returns 27 or 26; not in mainmenu), '?' (menu->help, or
 * MenuHelp), '+' or Right and '-' or Left (step BoxNumber and redraw), the
 * first-item keys kKeySeqInsert, kKeySeqDelete and kKeySeqHome (line 0) and
 * the last-item keys kKeySeqPageUp, kKeySeqPageDown and kKeySeqEnd (codes of
 * a remote terminal's keys; the console's keys come as scan codes).
 * A menu whose line 0 is unselectable is display-only: '?', '+', Right,
 * '-', Left, ^B, ^L and ^R keep it open, any other key (Enter too) closes it
 * with 27.
 *
 * A menu whose window would pass the bottom of the screen is cut: its
 * window ends on row 23 (the last row a full repaint sends and a 24-line
 * terminal shows), or above StatusWin when that is open below the menu's
 * top row, and shows as many lines as fit there; it returns -1 when not one
 * fits. The highlight brings the lines along: moving past the last line
 * shown moves them up by one, past the first one down, and a wrap round, a
 * hot letter or a first- or last-item key shows the line it reaches; the
 * console's Home and End (kKeyHome, kKeyEnd) act as these keys only here,
 * in a menu that is cut. Only here too, Page Up and Page Down (kKeyPageUp,
 * kKeyPageDown, from the console and from a line) move the highlight by the
 * number of lines shown, and the lines with it, so that it keeps its row:
 * no further than the first or the last ordinary line (they do not wrap
 * round), and on past an unselectable line in the direction of the move. A
 * '^' beside the top right corner tells that lines are out of view above, a
 * 'v' beside the bottom right corner that some are below. In a cut
 * display-only menu Up and Down move the lines by one, Page Up and Page
 * Down by the number shown, the first- and last-item keys to either end;
 * any other key closes it, as in any display-only menu. A menu that fits is
 * drawn and sent as it always was, and kKeyHome, kKeyEnd, kKeyPageUp and
 * kKeyPageDown are keys it has no use for. */
int16_t MenuOpen(Menu* menu);
/* As MenuOpen, with the highlight starting on line when that is an ordinary
 * choice (hotkey 0 or more), otherwise on the first line MenuOpen starts
 * on (a line out of range included); in a cut menu the window starts with
 * the lines that Down keys from the top would have brought into view, the
 * line on the last row when it is below the first slice. A display-only
 * menu starts with line in view the same way. MenuOpen(menu) is
 * MenuOpenAt(menu, -1). */
int16_t MenuOpenAt(Menu* menu, int16_t line);
/* The index of the menu line on the first row inside win's frame: 0, unless
 * win is the window of a running menu that was cut to the screen and its
 * lines have moved. A display function writes beside line i at window row
 * i - MenuTopLine(win) + 1. */
int16_t MenuTopLine(const Window* win);
/* A message box at (x, y) with title ("" for none) and text on one line,
 * text length + 4 columns by 4 rows (shadow included); waits for a key and
 * returns it. */
int16_t WinMessage(int16_t x, int16_t y, const char* title, const char* text);
/* A box at (x, y) with text (at least 4 characters) and the buttons
 * " Yes " and " No ", starting on Yes when deflt is 1, else on No. Left or
 * 'Y' choose Yes, Right or 'N' No; Enter returns 'Y' or 'N', Escape or ^Z
 * return -1. The box is text length + 3 columns by 6 rows (shadow included). */
int16_t WinYesNoBox(int16_t deflt, int16_t x, int16_t y, const char* text);
/* As WinYesNoBox with " ON " and " OFF ": Left or 'N' choose ON (returns
 * 'N'), Right or 'F' OFF (returns 'F'). */
int16_t WinOnOffBox(int16_t deflt, int16_t x, int16_t y, const char* text);
/* The keyboard help of menus in a box at rows 12 to 21, until a key; 0. */
int16_t MenuHelp(void);

#ifdef __cplusplus
}
#endif

#endif
