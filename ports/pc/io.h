// x86 port I/O and the few privileged instructions the PC port uses.
#pragma once

#include <stdint.h>

namespace pc {

inline uint8_t Inb(uint16_t port)
{
    uint8_t v;
    asm volatile("inb %1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

inline void Outb(uint16_t port, uint8_t v) { asm volatile("outb %0, %1" : : "a"(v), "Nd"(port)); }

// Sleeps until the next interrupt (the timer's, at the latest).
inline void Halt() { asm volatile("sti; hlt" ::: "memory"); }

}  // namespace pc
