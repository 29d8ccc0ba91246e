/* SPDX-License-Identifier: MIT */
#include <cstring>

#include "dialog_list.h"
#include "korvel/dialogs.h"
#include "korvel/mmalloc.h"
#include "korvel/rxtx.h"

namespace {

// Runs a list box whose lines the user can tick. The caller's array is packed into an allocated
// bitmap, which is handed to the box with Ticked as its reader and which Space flips. Enter
// unpacks it and returns the number of ticked lines; another key that ends the list gives its own
// result and leaves the array alone.
constexpr dialog::MarkLook kCheck{'[', ']', 'X'};

// The ticks while the list runs, a bit a line, so that the caller's array
// changes only when the list is accepted.
bool Ticked(const void* bits, int16_t line)
{
    return (static_cast<const uint8_t*>(bits)[line / 8] >> (line % 8) & 1) != 0;
}

void Toggle(uint8_t* bits, int16_t line) { bits[line / 8] = static_cast<uint8_t>(bits[line / 8] ^ (1 << (line % 8))); }

}  // namespace

int16_t WinCheckList(const ListBox* list, uint8_t* ticked)
{
    dialog::ListDialog box;
    if (ticked == nullptr || !box.Prepare(list))
        return -1;
    // Rounded up to whole bytes: 9 lines take 2.
    const auto size = static_cast<uint16_t>((list->count + 7) / 8);
    auto* bits = static_cast<uint8_t*>(mmalloc(size));
    if (bits == nullptr) {
        os_printf("\r\nMalloc Failed ... WinCheckList()");
        return -1;
    }
    std::memset(bits, 0, size);
    for (int16_t i = 0; i < list->count; ++i)
        if (ticked[i] != 0)
            Toggle(bits, i);

    if (!box.Open(kCheck, 0, Ticked, bits)) {
        mfree(bits);
        return -1;
    }
    int16_t result = 0;
    for (;;) {
        const KeyCode key = box.Next();
        if (key == ' ') {
            Toggle(bits, box.Highlight());
            box.Changed(box.Highlight());
            continue;
        }
        if (key == kKeyEnter) {
            // Ticks go back as exactly 0 or 1, whatever nonzero value came in, so their sum is the
            // count.
            for (int16_t i = 0; i < list->count; ++i) {
                ticked[i] = Ticked(bits, i) ? 1 : 0;
                result = static_cast<int16_t>(result + ticked[i]);
            }
        } else {
            result = dialog::EndResult(key);
        }
        break;
    }
    box.Close();
    mfree(bits);
    return result;
}
