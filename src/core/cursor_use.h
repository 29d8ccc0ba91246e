// Whether the keys the library waits for are typed where the terminal's
// cursor is (line input, echoing them there) or not (a menu or a box waits
// with the cursor parked): told to the platform at each key wait, for it to
// show or hide the cursor (Platform::CursorWanted).
#pragma once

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
