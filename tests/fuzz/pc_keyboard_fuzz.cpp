// The PC console's keyboard on arbitrary scan codes, some marked as the
// mouse's: Poll gives -1 only with nothing left to read, a byte (0 to 255)
// otherwise, and after a 0 the key's scan code (1 to 127) without reading
// the controller again; and no state sticks: once every modifier is
// released, a letter gives its byte in either case, and Caps Lock turns it
// to the other.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "pc_host.h"

namespace {

[[noreturn]] void Fail(const char* what, int k)
{
    std::fprintf(stderr, "pc::Keyboard: %s (%d)\n", what, k);
    std::abort();
}

void Queue(uint8_t code, bool mouse = false) { pc_host::Machine().keyboard.push_back({code, mouse}); }

// Polls until nothing is left; returns the last value delivered, or -1.
int Drain(pc::Keyboard& kbd)
{
    auto& m = pc_host::Machine();
    int last = -1;
    for (;;) {
        const int k = kbd.Poll();
        if (k == -1) {
            if (!m.keyboard.empty())
                Fail("no key with bytes still to read", static_cast<int>(m.keyboard.size()));
            return last;
        }
        if (k < 0 || k > 255)
            Fail("a value out of range", k);
        last = k;
        if (k == 0) {
            const int reads = m.data_reads;
            const int scan = kbd.Poll();
            if (scan < 1 || scan > 127)
                Fail("a scan code out of range", scan);
            if (m.data_reads != reads)
                Fail("the scan code after a 0 read the controller", scan);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    pc_host::Reset();
    pc::Keyboard kbd;
    // The first byte: which of every eight codes come from the mouse.
    const uint8_t mouse = data[0];
    for (size_t i = 1; i < size; ++i) {
        Queue(data[i], (mouse >> (i % 8) & 1) != 0);
        // Now and then, the console reads what has come so far.
        if (data[i] % 7 == 0)
            Drain(kbd);
    }
    Drain(kbd);

    // Both Shifts, Ctrl and Alt released (the first may be taken as a grey
    // key's own Shift code after a lone E0).
    for (uint8_t code : {0xAA, 0xB6, 0x9D, 0xB8})
        Queue(code);
    if (Drain(kbd) != -1)
        Fail("a release gave a key", 0);
    Queue(0x1E);
    Queue(0x9E);
    const int a = Drain(kbd);
    if (a != 'a' && a != 'A')
        Fail("A with nothing held is not a letter", a);
    for (uint8_t code : {0x3A, 0xBA, 0x1E, 0x9E})
        Queue(code);
    const int other = Drain(kbd);
    if (other != (a ^ 0x20))
        Fail("Caps Lock did not change the letter's case", other);
    return 0;
}
