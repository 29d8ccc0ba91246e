/*
 * Plays the PC's text memory, CRTC and keyboard controller behind TextCells, Inb and Outb. All of
 * them work on the single g_devices, which a test fills and inspects through Machine. Reset
 * replaces its contents, so a cell pointer taken earlier no longer holds.
 */
#include "pc_host.h"

#include <cstddef>

#include "io.h"

namespace pc_host {

namespace {

Devices g_devices;

constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
constexpr uint16_t kKbdData = 0x60;
constexpr uint16_t kKbdStatus = 0x64;

}  // namespace

Devices& Machine() { return g_devices; }

void Reset() { g_devices = Devices{}; }

uint16_t Cell(int row, int col) { return g_devices.memory[static_cast<std::size_t>(kGuardCells + row * kCols + col)]; }

bool GuardsIntact()
{
    const auto& m = g_devices.memory;
    for (std::size_t i = 0; i < kGuardCells; ++i)
        if (m[i] != kGuard || m[m.size() - 1 - i] != kGuard)
            return false;
    return true;
}

// Register 0x0E holds the high byte: 0x07 and 0xCF give 1999, the last cell of 80 x 25.
int HardwareCursor() { return g_devices.crtc[0x0E] << 8 | g_devices.crtc[0x0F]; }

}  // namespace pc_host

namespace pc {

volatile uint16_t* TextCells() { return pc_host::g_devices.memory.data() + pc_host::kGuardCells; }

uint8_t Inb(uint16_t port)
{
    auto& d = pc_host::g_devices;
    if (port == pc_host::kKbdStatus) {
        if (d.keyboard.empty())
            return 0;
        // Bit 0 says a byte is waiting; bit 5 marks it as the mouse's.
        return d.keyboard.front().mouse ? 0x21 : 0x01;
    }
    if (port == pc_host::kKbdData) {
        // Counted even when the queue is empty, so a test can detect a read made without data.
        ++d.data_reads;
        if (d.keyboard.empty())
            return 0;
        const uint8_t code = d.keyboard.front().code;
        d.keyboard.pop_front();
        return code;
    }
    return 0xFF;
}

void Outb(uint16_t port, uint8_t v)
{
    auto& d = pc_host::g_devices;
    if (port == pc_host::kCrtcIndex)
        d.crtc_index = v;
    else if (port == pc_host::kCrtcData && d.crtc_index < sizeof d.crtc)
        d.crtc[d.crtc_index] = v;
}

}  // namespace pc
