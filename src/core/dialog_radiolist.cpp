/* SPDX-License-Identifier: MIT */
#include "dialog_list.h"
#include "korvel/dialogs.h"

namespace {

constexpr dialog::MarkLook kRadio{'(', ')', '*'};

bool Marked(const void* marked, int16_t line) { return *static_cast<const int16_t*>(marked) == line; }

}  // namespace

int16_t WinRadioList(const ListBox* list, int16_t* chosen)
{
    dialog::ListDialog box;
    if (chosen == nullptr || !box.Prepare(list))
        return -1;
    int16_t marked = *chosen >= 0 && *chosen < list->count ? *chosen : -1;
    // The box keeps the address of marked and asks Marked at each draw, so marked must live until
    // Close.
    if (!box.Open(kRadio, marked, Marked, &marked))
        return -1;
    int16_t result = 0;
    for (;;) {
        const KeyCode key = box.Next();
        if (key == ' ') {
            const int16_t was = marked;
            marked = box.Highlight();
            if (was != marked && was >= 0)
                box.Changed(was);
            box.Changed(marked);
            continue;
        }
        if (key == kKeyEnter) {
            // With nothing marked, Enter takes the highlighted line.
            result = marked >= 0 ? marked : box.Highlight();
            *chosen = result;
        } else {
            result = dialog::EndResult(key);
        }
        break;
    }
    box.Close();
    return result;
}
