/* SPDX-License-Identifier: MIT */
/* Shared types of korvel: cells, screens, windows, menus, key codes and the
 * attribute bits. Usable from C (C11) and C++ (C++11 and later).
 *
 * Window, Screen, Cell, KeyCode, Menu and MenuItem are global names, as the
 * library's interface has always had them. X11's headers define Window,
 * Screen and KeyCode too: a file must not include both; keep the X11 code
 * and the korvel code in separate files. */
#ifndef KORVEL_TYPES_H
#define KORVEL_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One character cell: the low byte a code page 437 character, the high byte
 * its attribute (see the kAttr bits). */
typedef uint16_t Cell;

/* A Screen is 80 x 25 Cells, row-major, handed around as a pointer to its
 * first Cell; it carries no header. */
typedef Cell Screen;

enum {
    kScreenCols = 80,
    kScreenRows = 25,
    kScreenCells = kScreenCols * kScreenRows
};

/* Attribute byte: bits 0-2 foreground, bit 3 bold, bits 4-6 background,
 * bit 7 reverse video (there is no blink bit). Colours are ANSI numbers, not
 * the PC's order: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta,
 * 6 cyan, 7 white; so 0x47 is white on blue and 0x17 white on red. In colour
 * mode a reverse cell is sent as reverse video without its colours; in
 * black and white (Colormode 0, the start) only reverse and bold are sent. */
enum {
    kAttrFgMask = 0x07,
    kAttrBold = 0x08,
    kAttrBgMask = 0x70,
    kAttrBgShift = 4,
    kAttrReverse = 0x80
};

/* A 16-bit key value from RxChar, RxByte and RxMenuItem. Below 256: a byte
 * as typed or received. The cursor keys have the same codes from the console
 * and from a remote terminal: 0x5B00 plus the final letter of the ANSI cursor
 * sequence. Any other console extended key is 0x5B00 plus its PC scan code,
 * but for F7 to F10 (scan codes 65 to 68, whose codes would be the cursor
 * keys'), which are no keys: a read goes on to the next key. Any other
 * remote sequence ESC [ x ... gives 0x5B00 + x, then its further bytes as
 * keys of their own. */
typedef uint16_t KeyCode;

enum {
    kKeyCtrlB = 2,     /* colour on or off, in every key filter */
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyLineFeed = 10, /* Enter as some terminals and pipes send it */
    kKeyCtrlL = 12,    /* repaint */
    kKeyEnter = 13,
    kKeyCtrlR = 18,    /* repaint */
    kKeyCtrlZ = 26,    /* close, as Escape */
    kKeyEscape = 27,
    kKeyDelete = 127,

    kKeyExtended = 0x5B00, /* plus a scan code or a sequence's byte */
    kKeyUp = 0x5B41,
    kKeyDown = 0x5B42,
    kKeyRight = 0x5B43,
    kKeyLeft = 0x5B44,
    /* The console's Home and End (scan codes 71 and 79). Menus that fit act
     * on neither; a menu taller than the screen takes them as its
     * first-item and last-item keys. */
    kKeyHome = 0x5B47,
    kKeyEnd = 0x5B4F,
    /* Page Up and Page Down (scan codes 73 and 81), from the console and, as
     * the key normaliser delivers them, from a line. Menus that fit act on
     * neither; a menu taller than the screen moves its highlight by the
     * lines it shows; lists and text viewers (dialogs.h) page with them. */
    kKeyPageUp = 0x5B49,
    kKeyPageDown = 0x5B51,
    /* Shift-Tab: the PC's scan code 15 from the console, and ESC [ Z from a
     * line's terminal keys (UI_COMn_KEYS=terminal). */
    kKeyShiftTab = 0x5B0F,

    /* First bytes of the remote terminal's editing keys: ESC [ 2 ~ (Insert),
     * ESC [ 3 ~ (Delete), ESC [ 5 ~ (Page Up), ESC [ 6 ~ (Page Down),
     * ESC [ H (Home), ESC [ K (End on some terminals). */
    kKeySeqInsert = 0x5B32,
    kKeySeqDelete = 0x5B33,
    kKeySeqPageUp = 0x5B35,
    kKeySeqPageDown = 0x5B36,
    kKeySeqHome = 0x5B48,
    kKeySeqEnd = 0x5B4B,
    /* ESC [ Z (Shift-Tab) as a line in bytes mode delivers it. */
    kKeySeqShiftTab = 0x5B5A,

    /* RxCharWithin's report that the time passed with no key. No key from
     * the console has it; from a line only ESC 0xFF 0xFE, in bytes mode,
     * would, which no terminal sends. */
    kKeyNone = 0xFFFE,
    /* Every key read's answer once the session has ended (a line hung up, a
     * telnet client left, an idle limit passed, the console's input ended):
     * no key will come, and nothing sent reaches anyone. Menus and dialogs
     * waiting for a key then return kResultHangup at once, and line input
     * returns as cancelled, so that the program unwinds through its own
     * code. As kKeyNone, only ESC 0xFF 0xFD in bytes mode could spell it
     * from a line. */
    kKeyHangup = 0xFFFD,
    /* RxMenuItem's report of ^B, ^L or ^R: the caller repaints. */
    kKeyRefresh = 0xFFFF
};

/* What every menu and dialog returns when the session ends while it waits
 * (kKeyHangup as a signed value): no line index, key or action result the
 * library itself makes, since an action's -2 keeps its menu open. */
enum { kResultHangup = -3 };

/* Window style: bits 0-1 the border (1 single line, 2 double line, 0 and 3
 * spaces), bit 2 a drop shadow in the rectangle's last column and row. */
enum {
    kStyleBorderMask = 0x03,
    kStyleShadow = 0x04
};

/* An open window: the rectangle it covers on its screen (inclusive), its
 * title and colours, and the cells it covered when it was opened. */
typedef struct Window {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
    char title[32];
    uint8_t fill;
    uint8_t attr;
    uint8_t style;
    Screen* screen;
    Cell* save;
    void* reserved;
} Window;

/* One function type serves as item action, menu help and MenuHelp. An
 * action returns 0 to stay in the menu (its line is redrawn and sent), -2 to
 * stay with the whole menu window redrawn and sent, anything else (-1
 * included) to close the menu and make MenuOpen return that value. Windows
 * the action opens it closes before it returns. A help function's result is
 * ignored. */
typedef int16_t (*MenuFunc)(void);
/* Called by MenuUpdate after the lines are drawn, to paint extra content
 * into the menu's window. */
typedef void (*MenuDisplayFunc)(Window* win);

/* hotkey: the index in text of the hot letter, or one of these. A hot
 * letter is matched in either case, ASCII only, by the first line that has
 * it: a later line with the same letter cannot be reached by it. */
enum {
    kItemUnselectable = -1, /* a separator or note; skipped by the cursor (one
                               at a time: two in a row stop it on the second) */
    kItemTitle = -2         /* a title line, allowed as lines 0 and 1 only */
};

typedef struct MenuItem {
    const char* text;
    int16_t hotkey;
    MenuFunc action; /* null: choosing the line closes the menu with its index
                        (26 and 27 are also what ^Z and Escape return) */
} MenuItem;

/* A menu: its window's top-left cell (x, y, screen cells from 0), title,
 * lines, an optional display function, the lines' attribute, the window
 * style and an optional help function for '?' (MenuHelp when null). A menu
 * whose first line is unselectable is display-only; MenuHelp explains keys
 * that do nothing there, so such a menu wants a help function of its own. */
typedef struct Menu {
    int16_t x;
    int16_t y;
    const char* title;
    int16_t count;
    MenuItem* items;
    MenuDisplayFunc display;
    uint8_t attr;
    uint8_t style;
    MenuFunc help;
} Menu;

#ifdef __cplusplus
}
#endif

#endif
