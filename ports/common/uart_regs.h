/* SPDX-License-Identifier: MIT */
// What the UART wrappers share: 32-bit registers in memory, and the 8250's
// bits beyond those of korvel/uart.h that a wrapper shows.
#pragma once

#include <stdint.h>

#include "korvel/uart.h"

namespace bare {

// A peripheral's 32-bit registers, by byte offset from its base.
struct Mmio32 {
    uintptr_t base;
    uint32_t Read(uint32_t offset) const { return *reinterpret_cast<volatile uint32_t*>(base + offset); }
    void Write(uint32_t offset, uint32_t value) const { *reinterpret_cast<volatile uint32_t*>(base + offset) = value; }
};

namespace u8250 {
// Interrupt enable register.
constexpr uint8_t kIerReceived = 0x01, kIerTransmit = 0x02, kIerLine = 0x04, kIerModem = 0x08;
// Interrupt identification: none pending, transmitter empty, data received,
// line status; FIFOs on.
constexpr uint8_t kIirNone = 0x01, kIirTransmit = 0x02, kIirReceived = 0x04, kIirLine = 0x06, kIirFifos = 0xC0;
constexpr uint8_t kFcrFifo = 0x01;
// Line control: word length 5 + (bits 0-1), two stop bits, parity on, even,
// stick, break.
constexpr uint8_t kLcrWordBits = 0x03, kLcrTwoStop = 0x04, kLcrParity = 0x08, kLcrEven = 0x10, kLcrStick = 0x20,
                  kLcrBreak = 0x40;
// Modem control: DTR, RTS, OUT1, OUT2, loopback.
constexpr uint8_t kMcrDtr = 0x01, kMcrRts = 0x02, kMcrOut1 = 0x04, kMcrOut2 = 0x08, kMcrLoop = 0x10;
// Line status errors.
constexpr uint8_t kLsrOverrun = 0x02, kLsrParity = 0x04, kLsrFraming = 0x08, kLsrBreak = 0x10;
// Modem status: changes in the low half, the lines in the high half.
constexpr uint8_t kMsrCts = 0x10, kMsrDsr = 0x20, kMsrRi = 0x40, kMsrDcd = 0x80;
constexpr uint8_t kMsrTrailingRi = 0x04;
}  // namespace u8250

// clock * divisor / 28800 without overflow for any 16-bit divisor (the
// remainder times the divisor stays below 2^31): a PL011's baud-rate divisor
// in 64ths from its clock (4 * clock / (115200 / divisor)), an STM32's BRR
// from a quarter of its clock.
constexpr uint32_t ScaledByDivisor(uint32_t clock, uint16_t divisor)
{
    return clock / 28800 * divisor + clock % 28800 * divisor / 28800;
}

// The modem status register from the lines, with the changes since `last`
// (the lines when it was last read): CTS, DSR and DCD changed, RI ended.
constexpr uint8_t ModemStatus(uint8_t lines, uint8_t last)
{
    const uint8_t changed = static_cast<uint8_t>((lines ^ last) >> 4);
    const uint8_t deltas = static_cast<uint8_t>((changed & 0x0B) | ((last & ~lines & u8250::kMsrRi) != 0 ? u8250::kMsrTrailingRi : 0));
    return static_cast<uint8_t>(lines | deltas);
}

static_assert(ScaledByDivisor(12500000, 12) == 5208);  // 81 + 24/64 at 9600 baud
static_assert(ScaledByDivisor(84000000 / 4, 12) == 8750);
static_assert(ModemStatus(u8250::kMsrCts, 0) == (u8250::kMsrCts | 0x01));
static_assert(ModemStatus(0, u8250::kMsrRi) == u8250::kMsrTrailingRi);

}  // namespace bare
