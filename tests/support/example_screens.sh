# Sourced by the tests that run the examples: their desktops and their
# colours, drawn the way the programs lay them out (after tmux_harness.sh).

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

# The examples draw in colour from the start. The colours of the screen,
# one character a cell: the background's ANSI number, '.' for the
# terminal's own, 'r' for reverse video (its colours are the terminal's).
backgrounds_of() {
    # tmux sends an attribute when it changes, not again on the next line.
    T capture-pane -p -e -N -t "$1" | perl -CSD -Mutf8 -ne '
        BEGIN { ($bg, $rev) = (".", 0); }
        chomp; my $out = "";
        while (length) {
            if (s/^\e\[([0-9;]*)m//) {
                my @p = split /;/, ($1 eq "" ? "0" : $1), -1;
                while (@p) {
                    my $p = shift @p; $p = 0 if $p eq "";
                    if ($p == 0) { ($bg, $rev) = (".", 0); }
                    elsif ($p == 7) { $rev = 1; }
                    elsif ($p == 27) { $rev = 0; }
                    elsif ($p >= 40 && $p <= 47) { $bg = $p - 40; }
                    elsif ($p == 49) { $bg = "."; }
                    elsif ($p == 38 || $p == 48) { my $k = shift @p; shift @p if $k == 5; splice(@p, 0, 3) if $k == 2; $bg = "?" if $p == 48; }
                }
            } elsif (s/^\e\[[0-9;]*[A-Za-z]//) {
            } elsif (s/^[\x0e\x0f]//) {
            } else {
                s/^(.)//s; $out .= $rev ? "r" : $bg;
            }
        }
        $out .= "." x (80 - length $out);
        print "$out\n";'
}

# A map of backgrounds built as the screens are: new_map COLOUR, then
# paint COL ROW WIDTH HEIGHT COLOUR.
new_map() { ROWS=(); local r; for ((r = 0; r < 24; r++)); do ROWS[r]=$(rep "$1" 80); done; }
paint() {
    local c=$1 r=$2 w=$3 h=$4 i
    for ((i = r; i < r + h; i++)); do put "$i" "$c" "$(rep "$5" "$w")"; done
}
# A window of WIDTH x HEIGHT at COL ROW in COLOUR and its shadow.
shadowed() {
    paint "$1" "$2" "$3" "$4" "$5"
    paint $(($1 + $3)) $(($2 + 1)) 1 "$4" 0
    paint $(($1 + 1)) $(($2 + $4)) "$3" 1 0
}

# wait_backgrounds WINDOW WHAT < map: until the screen has these colours.
wait_backgrounds() {
    cat > "$WORK/expected.bg"
    wait_same "$WORK/expected.bg" "colours in window $1 are not $2" backgrounds_of "t:$1"
}

# The C example's colours: a white title, the blue desktop, the menu in
# black on cyan with its first line highlighted.
c_colours() {
    new_map 4
    paint 0 0 80 3 7
    shadowed 5 5 17 7 6
    paint 6 6 15 1 r
}

# The C++ example's colours, the highlight on LINE (0 or 1) of its menu,
# and its white status line.
cpp_colours() {
    new_map 4
    shadowed 5 5 19 4 6
    paint 6 $((6 + $1)) 17 1 r
    paint 0 23 80 1 7
}

# The C++ example's pick list over its desktop: magenta, Apple highlighted.
picklist_colours() {
    cpp_colours 0
    shadowed 30 7 14 5 5
    paint 31 8 12 1 r
}

# The C++ example's Yes/No box over its desktop, the highlight on Quit and
# on the No button.
quit_colours() {
    cpp_colours 1
    shadowed 20 12 31 5 6
    paint 38 15 4 1 r
}

# The clock example's colours, the highlight on LINE (0 to 3): the menu in
# black on cyan, the status line white across the screen.
clock_colours() {
    new_map 4
    shadowed 5 5 13 6 6
    paint 6 $((6 + $1)) 11 1 r
    paint 0 23 80 1 7
}
