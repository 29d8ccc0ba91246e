// Whether the keys the library waits for are typed where the terminal's
// cursor is (line input, echoing them there) or not (a menu or a box waits
// with the cursor parked): told to the platform at each key wait, for it to
// show or hide the cursor (Platform::CursorWanted).
#pragma once

#include "korvel/types.h"

namespace cursor_use {

extern bool g_echoes;

// While one lives, key waits echo at the cursor.
class Echoing {
public:
    Echoing() : was_(g_echoes) { g_echoes = true; }
    ~Echoing() { g_echoes = was_; }
    Echoing(const Echoing&) = delete;
    Echoing& operator=(const Echoing&) = delete;

private:
    bool was_;
};

}  // namespace cursor_use

// Whether the key read that follows takes mouse keys: a menu's or a choice
// box's own. Any other passes over them.
namespace mouse_use {

extern bool g_taken;

class Taken {
public:
    Taken() : was_(g_taken) { g_taken = true; }
    ~Taken() { g_taken = was_; }
    Taken(const Taken&) = delete;
    Taken& operator=(const Taken&) = delete;

private:
    bool was_;
};

constexpr bool IsMouseKey(KeyCode k) { return k >= kKeyMouseClick && k <= kKeyMouseWheelDown; }

}  // namespace mouse_use
