/* SPDX-License-Identifier: MIT */
// An 8250-family UART whose registers are bytes in memory, one after the
// other (a 16550 or the ns16550a of many SoCs), as ComLine reaches it.
#pragma once

#include <stdint.h>

namespace bare {

struct MmioUart {
    uintptr_t base;
    uint8_t In(uint8_t offset) const { return Reg(offset); }
    void Out(uint8_t offset, uint8_t value) const { Reg(offset) = value; }
    volatile uint8_t& Reg(uint8_t offset) const { return reinterpret_cast<volatile uint8_t*>(base)[offset]; }
};

}  // namespace bare
