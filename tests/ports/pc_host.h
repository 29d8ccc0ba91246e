// The PC console's devices for its tests on the host: the text cells in a
// buffer of their own with guard cells on both sides, the CRTC's cursor
// location registers, and the keyboard controller's output queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace pc_host {

constexpr int kCols = 80;
constexpr int kRows = 25;
constexpr int kGuardCells = 80;
constexpr uint16_t kGuard = 0xA55A;

struct Devices {
    // kGuardCells on each side of the screen's cells; on the heap, so that
    // AddressSanitizer sees a write further out.
    std::vector<uint16_t> memory = std::vector<uint16_t>(kGuardCells * 2 + kCols * kRows, kGuard);
    uint8_t crtc_index = 0;
    uint8_t crtc[0x20] = {};
    // Bytes the controller holds: each with whether it came from the mouse.
    struct Byte {
        uint8_t code;
        bool mouse;
    };
    std::deque<Byte> keyboard;
    int data_reads = 0;
};

// The devices the console's Inb, Outb and TextCells use; Reset gives fresh ones.
Devices& Machine();
void Reset();

// The cell at (row, col): its glyph in the low byte, attribute in the high.
uint16_t Cell(int row, int col);
// Whether every guard cell is as it was.
bool GuardsIntact();
// Where the CRTC's cursor location registers point, as a cell index.
int HardwareCursor();

}  // namespace pc_host
