# Sourced by the tests that run the examples: their desktops, drawn the way
# the programs lay them out (after tmux_harness.sh).

# The C example's desktop.
c_desktop() {
    new_screen
    box 0 0 single "" "$(printf '%-78s' ' korvel in C: pick a line with its letter, then Enter')"
    box 5 5 double "[ C menu ]" " Name...       " " Password...   " " Hello         " "$(rep ─ 15)" " Quit          "
}

# The C++ example's desktop, with TEXT in its status line.
cpp_desktop() {
    new_screen
    box 5 5 double "[ C++ menu ]" " Pick a fruit... " " Quit            "
    put 23 0 "  $1"
}
