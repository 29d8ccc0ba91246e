// The PC console's ANSI interpreter on arbitrary bytes, writing to a buffer
// with guard cells (and AddressSanitizer past them): it never writes outside
// the 80 x 25 cells, its cursor is always on the screen, and whatever came
// before, a CR, a CR, a reset SGR and a CUP home bring it back to a known
// state.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "pc_host.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "pc::Vga: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pc_host::Reset();
    pc::Vga vga;
    vga.Reset();
    for (size_t i = 0; i < size; ++i) {
        vga.Put(data[i]);
        vga.ShowCursor();
        if (pc_host::HardwareCursor() >= pc_host::kCols * pc_host::kRows)
            Fail("the cursor left the screen");
    }
    if (!pc_host::GuardsIntact())
        Fail("a cell outside the screen was written");
    vga.Put("\r\r\x1B[m\x1B[HX");
    vga.ShowCursor();
    if (pc_host::Cell(0, 0) != (0x0700 | 'X') || pc_host::HardwareCursor() != 1)
        Fail("a glyph after a reset and CUP home is not white on black at home");
    return 0;
}
