/* SPDX-License-Identifier: MIT */
/* The PC serial port as the terminal link drives it and a platform emulates
 * it: port bases, 8250 register offsets and bits. Usable from C and C++. */
#ifndef KORVEL_UART_H
#define KORVEL_UART_H

#ifdef __cplusplus
extern "C" {
#endif

/* Base I/O port of COM1 to COM4; a UART's registers are base + offset. */
enum {
    kCom1Base = 0x3F8,
    kCom2Base = 0x2F8,
    kCom3Base = 0x3E8,
    kCom4Base = 0x2E8,
    kUartPorts = 4,
    kUartRegisters = 8
};

/* Register offsets. With the divisor latch open (kLcrDlab), offsets 0 and 1
 * hold the divisor's low and high byte. */
enum {
    kUartData = 0,
    kUartIer = 1,
    kUartIir = 2,
    kUartLcr = 3,
    kUartMcr = 4,
    kUartLsr = 5,
    kUartMsr = 6,
    kUartScr = 7
};

enum {
    kLsrDataReady = 0x01,
    kLsrThrEmpty = 0x20,
    kLsrTxIdle = 0x40,
    kLcrDlab = 0x80,
    kLcr8N1 = 0x03,
    kUartClock = 115200 /* baud = kUartClock / divisor */
};

#ifdef __cplusplus
}
#endif

#endif
