// Whatever a program sends: following it byte by byte and text by text comes
// to the same place; the position and the pen stay in their ranges; and from
// any state met on the way, the way back fits its buffer and, sent, brings
// the known parts of that state back.
#include "tx_track.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckRanges(const tx::TxState& s)
{
    Check(s.row >= 0 && s.row <= 9999 && s.col >= 0 && s.col <= 9999);
    Check(s.pen.fg >= -1 && s.pen.fg <= 7 && s.pen.bg >= -1 && s.pen.bg <= 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tx::TxTracker by_byte;
    tx::TxTracker by_text;
    tx::TxState was;  // the state halfway through
    std::string piece;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != 0) {
            by_byte.Byte(data[i]);
            piece += static_cast<char>(data[i]);
        }
        if (data[i] == 0 || i + 1 == size) {
            by_text.Text(piece.c_str());
            piece.clear();
        }
        CheckRanges(by_byte.State());
        if (i == size / 2)
            was = by_byte.State();
    }
    Check(by_byte.State() == by_text.State());
    Check(by_byte.Between() == by_text.Between());

    char back[tx::TxTracker::kRestoreMax + 1];
    std::memset(back, 0x55, sizeof back);
    const char* end = by_byte.Restore(was, back);
    Check(end >= back && end < back + tx::TxTracker::kRestoreMax && *end == '\0');
    Check(back[tx::TxTracker::kRestoreMax] == 0x55);
    if (by_byte.Between()) {
        by_byte.Text(back);
        const tx::TxState now = by_byte.State();
        if (was.PositionKnown())
            Check(now.row == was.row && now.col == was.col);
        if (was.pen.known)
            Check(now.pen == was.pen);
    }
    return 0;
}
