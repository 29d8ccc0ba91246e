/* SPDX-License-Identifier: MIT */
#include "key_normaliser.h"

namespace plat {

namespace {

// PC keys the library acts on, by scan code, and the final byte of the
// ESC [ sequence it knows them by: the cursor keys; Home and End as its
// first-item and last-item keys; Page Up, Page Down, Insert, Delete and
// Shift-Tab as the console delivers them (0x5B00 + scan code), so that they
// do what they do there. Every other key (function keys, Ctrl and Alt
// combinations) means nothing to it.
struct LibraryKey {
    uint8_t scan;
    uint8_t final_byte;
};

constexpr LibraryKey kLibraryKeys[] = {
    {72, 'A'}, {80, 'B'}, {77, 'C'}, {75, 'D'},
    {71, 'H'}, {79, 'K'},
    {73, 'I'}, {81, 'Q'}, {82, 'R'}, {83, 'S'},
    {15, 0x0F},
};

}  // namespace

uint8_t KeyNormaliser::NextByte(bool* alone)
{
    uint16_t v = out_.front();
    out_.pop_front();
    if (alone != nullptr)
        *alone = (v & kAlone) != 0;
    return static_cast<uint8_t>(v);
}

void KeyNormaliser::Take(const KeyEvents& events)
{
    for (const KeyEvent& e : events) {
        switch (e.kind) {
        case KeyEvent::Kind::kByte: out_.push_back(e.byte); break;
        case KeyEvent::Kind::kEscape: out_.push_back(kAlone | 27); break;
        case KeyEvent::Kind::kLineKey: out_.insert(out_.end(), {27, '[', e.byte}); break;
        case KeyEvent::Kind::kKey: {
            int scan = keys::ScanFor(e.key, e.mods);
            for (const LibraryKey& k : kLibraryKeys)
                if (k.scan == scan) {
                    out_.insert(out_.end(), {27, '[', k.final_byte});
                    break;
                }
            break;
        }
        }
    }
}

}  // namespace plat
