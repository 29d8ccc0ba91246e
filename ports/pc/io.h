/* SPDX-License-Identifier: MIT */
// x86 port I/O, the VGA's text memory and the few privileged instructions
// the PC port uses.
#pragma once

#include <stdint.h>

namespace pc {

#ifdef KORVEL_PC_HOST
// The console built for the host's tests, which provide the devices.
uint8_t Inb(uint16_t port);
void Outb(uint16_t port, uint8_t v);
volatile uint16_t* TextCells();
#else
inline uint8_t Inb(uint16_t port)
{
    uint8_t v;
    asm volatile("inb %1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

inline void Outb(uint16_t port, uint8_t v) { asm volatile("outb %0, %1" : : "a"(v), "Nd"(port)); }

// 80 x 25 cells of a glyph and an attribute.
inline volatile uint16_t* TextCells() { return reinterpret_cast<volatile uint16_t*>(0xB8000); }

// Sleeps until the next interrupt (the timer's, at the latest).
inline void Halt() { asm volatile("sti; hlt" ::: "memory"); }
#endif

}  // namespace pc
