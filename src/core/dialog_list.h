/* SPDX-License-Identifier: MIT */
// What check lists and radio lists share: the box, the lines with their
// marks, the keys that move the highlight and the scrolling of a list longer
// than its box. Each list keeps its marks itself and acts on the keys that
// change them.
#pragma once

#include <cstdint>

#include "korvel/dialogs.h"
#include "list_view.h"

namespace dialog {

// The brackets of a line's mark and the sign between them when it is on.
struct MarkLook {
    char open;
    char close;
    char on;
};

class ListDialog {
public:
    using IsOn = bool (*)(const void* marks, int16_t line);

    // Takes the list and lays out its box; false when there is no active
    // screen, the list is unusable or its box does not lie on the screen.
    bool Prepare(const ListBox* list);
    // Then opens the box with the highlight on `start` and draws it; false,
    // with nothing drawn, when the box cannot open.
    bool Open(const MarkLook& look, int start, IsOn on, const void* marks);
    // Reads keys and moves the highlight until one of the keys the list acts
    // on comes: ' ', kKeyEnter (13 or 10), kKeyEscape (Escape or ^Z) or
    // kKeyHangup.
    KeyCode Next();
    // Draws and sends line's mark after its state changed.
    void Changed(int line);
    int16_t Highlight() const { return static_cast<int16_t>(h_); }
    // Closes the box: the screen is as it was before Open.
    void Close();

private:
    void DrawLine(int line);
    void DrawSlice();
    void SendColumn(int col, int from, int to);
    void Park(bool send);
    // Highlights line n with the lines from `first` in view, or from where
    // the least move brings n into view.
    void MoveTo(int n, int first);
    int HotLine(KeyCode key) const;

    const ListBox* list_ = nullptr;
    MarkLook look_{};
    IsOn on_ = nullptr;
    const void* marks_ = nullptr;
    Window* win_ = nullptr;
    listview::Slice slice_{};
    int h_ = 0;
    int right_ = 0;        // the frame's right column, on the screen
    int bottom_ = 0;       // the box's bottom row, shadow included
    bool parked_ = false;  // the cursor is after the highlighted line's pointer
};

// What a dialog returns when a key other than Enter ended it: Escape or ^Z,
// or the end of the session.
inline int16_t EndResult(KeyCode key)
{
    return key == kKeyHangup ? static_cast<int16_t>(kResultHangup) : static_cast<int16_t>(kResultCancel);
}

}  // namespace dialog
