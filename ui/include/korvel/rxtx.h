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

extern int16_t Comport;    /* kPortConsole: console mode; otherwise the UART's base port */
extern int16_t BaudDelay;  /* ms to wait after ESC on the serial line */

void SetCOM(int16_t port, int16_t divisor);
void TxChar(uint8_t b);
void TxString(const char* text);
KeyCode RxChar(void);
int16_t os_printf(const char* message);

/* Line buffer: [0] capacity N (signed), [1] count, [2..] text and NUL. */
char* RxString(char* line);
char* RxPassword(char* line);

/* Key filters: ^B toggles colour, ^L and ^R repaint. RxByte handles them
 * itself; RxMenuItem reports them as kKeyRefresh. */
KeyCode RxByte(void);
KeyCode RxMenuItem(void);

#ifdef __cplusplus
}
#endif

#endif
