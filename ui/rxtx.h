// Terminal link: mode selection, UART programming, byte output, key input,
// fatal messages, line input and the key filters shared by interactive code.
#pragma once

#include <cstdint>

#include "types.h"

extern int16_t Comport;    // 4: console mode; otherwise the UART's base port
extern int16_t BaudDelay;  // ms to wait after ESC on the serial line

void SetCOM(int16_t port, int16_t divisor);
void TxChar(uint8_t b);
void TxString(const char* text);
KeyCode RxChar(void);
int16_t os_printf(const char* message);

// Line buffer: [0] capacity N (signed), [1] count, [2..] text and NUL.
char* RxString(char* line);
char* RxPassword(char* line);

// Key filters: ^B toggles colour, ^L and ^R repaint. RxByte handles them
// itself; RxMenuItem reports them as kKeyRefresh.
KeyCode RxByte(void);
KeyCode RxMenuItem(void);
