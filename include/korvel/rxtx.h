/* SPDX-License-Identifier: MIT */
/* Terminal link: mode selection, UART programming, byte output, key input,
 * fatal messages, line input and the key filters shared by interactive
 * code. Usable from C and C++. */
#ifndef KORVEL_RXTX_H
#define KORVEL_RXTX_H

#include <stdint.h>

#include <korvel/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* SetCOM's port: 0 to 3 for COM1 to COM4, or the console. */
enum {
    kPortCom1 = 0,
    kPortCom2 = 1,
    kPortCom3 = 2,
    kPortCom4 = 3,
    kPortConsole = 4
};
/* SetCOM's divisor for 9600 baud (115200 / 12). */
enum { kDivisor9600 = 12 };

extern int16_t Comport;    /* kPortConsole: console mode; otherwise the UART's base port (0 before SetCOM) */
extern int16_t BaudDelay;  /* ms to wait after ESC on the serial line (0 before SetCOM) */

/* Chooses where the library's output goes and its keys come from; call it
 * once before anything is drawn or read, and again to switch. port is
 * kPortConsole (the local terminal; the divisor is not used and BaudDelay
 * keeps its value) or kPortCom1 to kPortCom4 (a remote terminal on that
 * serial port; any other number means the console). divisor sets the speed,
 * 115200 / divisor baud (kDivisor9600), and BaudDelay: 2 ms for 12, 4 for
 * 24, 8 for 48, 16 for 96, 1 for any other. For a serial port it programs
 * the UART: divisor latch, then 8 data bits, no parity, 1 stop bit; nothing
 * is sent to the terminal. Reports nothing: an absent UART is not noticed. */
void SetCOM(int16_t port, int16_t divisor);

/* Sends one byte, raw, to the terminal chosen by SetCOM. On a serial port
 * it waits, without a time limit, until the UART can take it. */
void TxChar(uint8_t b);

/* Sends the bytes of a NUL-terminated text through TxChar; "" sends none. */
void TxString(const char* text);

/* Waits, without a time limit, for one key and returns its KeyCode (see
 * types.h): a byte, or 0x5B00 plus a code for a cursor or other extended
 * key. From the console it never returns 0; the platform decodes its key
 * sequences (on Linux a lone Escape waits ESCDELAY ms). From a serial port,
 * ESC waits BaudDelay ms for a following byte; ESC x y gives x * 256 + y,
 * and further bytes of a longer sequence come as keys of their own. Sends
 * nothing; no key filter (^B, ^L, ^R are plain keys here). */
KeyCode RxChar(void);

/* As RxChar, but waits at most ms milliseconds for a key to begin, and then
 * returns kKeyNone (types.h); 0 only looks. A key that has begun is read
 * whole, as RxChar reads it, however long its rest takes. The idle hook
 * runs meanwhile as in RxChar. Sends nothing itself, but output gathered
 * before the wait is sent when it begins. On a platform without a clock the
 * time is what its waits report; on one whose console cannot wait with a
 * limit, the console's wait ends only with a key. */
KeyCode RxCharWithin(uint16_t ms);

/* The idle hook: while RxChar or RxCharWithin waits for a key (and so every
 * menu, dialog and line input), fn is called every every_ms milliseconds,
 * the first time every_ms after this call; the wait goes on after it
 * returns. fn may draw and send windows (a clock in a status line); what it
 * sends reaches the terminal before the wait goes on, in either wire mode.
 * When it sent anything, the terminal's cursor and attributes are then put
 * back where the waiting call had them (a menu's parked cursor, a line
 * input's echo position), as far as the bytes sent tell. It is never called
 * between the bytes of one key, nor while it runs (a
 * key read inside fn waits without it), nor in os_printf's pause. A later
 * call replaces the hook; a null fn or an every_ms of 0 removes it, and
 * then a wait for a key wakes for nothing but input. A hook that takes
 * longer than every_ms runs again at the next wait, not once per period
 * missed. */
void KorvelOnIdle(uint16_t every_ms, void (*fn)(void));

/* The fatal-message routine: writes message and a newline to the local
 * console (also in serial mode), unformatted, then waits for one local key
 * and returns it. The library's own messages begin with "\r\n". */
int16_t os_printf(const char* message);

/* Line input with echo, from the terminal chosen by SetCOM. line is a
 * buffer of at least N + 2 bytes: the caller sets line[0] to the capacity N
 * (a signed byte; at most N - 1 characters are taken, N of 1 or less takes
 * none); the call writes the count to line[1] and the text, NUL-terminated,
 * from line[2]. Returns line + 2.
 *
 * RxString echoes each character through TxChar at the terminal's cursor,
 * wherever the last output left it (a menu parks it at GoToXY(1, 24) before
 * each key): place it with GoToXY first. The echo goes to the terminal only,
 * not into a Screen, in the attributes last sent. Backspace or DEL removes
 * the last one and sends 8, 32, 8. Characters past the capacity are dropped
 * without echo. Enter (13 or 10) ends the line, not echoed. Escape or ^Z
 * at any point, or an extended key as the first key (later ones are
 * ignored), cancels: count 0, empty text; what was echoed stays on the
 * terminal. An empty line and a cancelled one both give count 0. Every
 * other control byte (below 32: Tab, ^B, ^L, ^R, NUL from a line) is
 * neither stored nor echoed, so that the text holds no control byte and the
 * terminal shows what was typed; ^B, ^L and ^R do not act as in a menu. */
char* RxString(char* line);
/* As RxString, but each character is echoed as '*'; Backspace or DEL
 * removes the last character and rubs out its asterisk (8, 32, 8), and does
 * nothing with nothing typed; other control bytes are dropped, as there.
 * Enter with nothing typed gives count 1 and an empty text, so that it can
 * be told from a cancel (count 0). */
char* RxPassword(char* line);

/* Text in UTF-8 and in code page 437, the library's character set: menu
 * texts written in UTF-8 sources, and RxString's results shown or stored as
 * UTF-8. Both read the NUL-terminated text (null counts as empty) and write
 * into out, never past out_size bytes and always NUL-terminated when
 * out_size is more than 0 (out may be null when out_size is 0). Only whole
 * characters are written: the first one that does not fit, and everything
 * after it, is left out. The result is the length in bytes of the whole
 * conversion, the NUL not counted, as snprintf's: when it is out_size or
 * more, the text was cut, and a buffer of result + 1 bytes takes all of it.
 *
 * StrUtf8ToCp437 writes one byte for every character: ASCII, control bytes
 * included, as it is; a character that code page 437 lacks, and each broken
 * piece of UTF-8 (a byte that starts no character, a sequence cut short, an
 * overlong form, a surrogate, a value above U+10FFFF), becomes one '?', so
 * that columns counted in characters stay where they were. StrCp437ToUtf8
 * converts every byte: 0x01 to 0x7F as ASCII, the upper half as the
 * characters a PC shows for them (0x82 'é', 0xB0 '░', 0xFF a no-break
 * space), one to three bytes each. Every byte survives the way there and
 * back. */
uint32_t StrUtf8ToCp437(char* out, uint32_t out_size, const char* utf8);
uint32_t StrCp437ToUtf8(char* out, uint32_t out_size, const char* cp437);

/* The key filters that menus and dialogs read through, so that ^B, ^L and
 * ^R work everywhere. RxByte waits for a key (RxChar); on ^B it switches
 * Colormode (0 to 1, anything else to 0); on ^B, ^L or ^R it repaints the
 * whole active screen (TxScreen, every cell) and waits again; any other key
 * it returns. With no active screen the repaint sends nothing. */
KeyCode RxByte(void);
/* As RxByte, but ^B (after switching Colormode), ^L and ^R are returned as
 * kKeyRefresh and nothing is repainted: the caller redraws, then repaints. */
KeyCode RxMenuItem(void);

#ifdef __cplusplus
}
#endif

#endif
