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

# The bold characters of the screen, one a line as "ROW:COL:CHAR:FG" (rows
# and columns from 0): FG the foreground's ANSI number, '.' the terminal's
# own, 'r' in reverse video. In the examples' screens they are the hot
# letters, which a terminal shows in the bright colour of FG.
bold_of() {
    T capture-pane -p -e -t "$1" | perl -CSD -Mutf8 -ne '
        BEGIN { ($fg, $bold, $rev) = (".", 0, 0); }
        chomp; my $col = 0;
        while (length) {
            if (s/^\e\[([0-9;]*)m//) {
                my @p = split /;/, ($1 eq "" ? "0" : $1), -1;
                while (@p) {
                    my $p = shift @p; $p = 0 if $p eq "";
                    if ($p == 0) { ($fg, $bold, $rev) = (".", 0, 0); }
                    elsif ($p == 1) { $bold = 1; }
                    elsif ($p == 22) { $bold = 0; }
                    elsif ($p == 7) { $rev = 1; }
                    elsif ($p == 27) { $rev = 0; }
                    elsif ($p >= 30 && $p <= 37) { $fg = $p - 30; }
                    elsif ($p == 39) { $fg = "."; }
                    elsif ($p == 38 || $p == 48) { my $k = shift @p; shift @p if $k == 5; splice(@p, 0, 3) if $k == 2; $fg = "?" if $p == 38; }
                }
            } elsif (s/^\e\[[0-9;]*[A-Za-z]//) {
            } elsif (s/^[\x0e\x0f]//) {
            } else {
                s/^(.)//s;
                print $. - 1, ":$col:$1:", ($rev ? "r" : $fg), "\n" if $bold && $1 ne " ";
                $col++;
            }
        }'
}

# wait_bold WINDOW WHAT < "ROW:COL:CHAR:FG" lines: until exactly those
# characters are bold, in those colours.
wait_bold() {
    cat > "$WORK/expected.bold"
    wait_same "$WORK/expected.bold" "bold characters in window $1 are not $2" bold_of "t:$1"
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

# The C example's colours: a white title on the white desktop, the menu in
# white on blue with its first line highlighted.
c_colours() {
    new_map 7
    shadowed 5 5 17 7 4
    paint 6 6 15 1 r
}

# The C example's hot letters, bright white on blue, the first one on the
# highlighted line.
c_hot_letters() { printf '%s\n' 6:7:N:r 7:7:P:7 8:7:H:7 10:7:Q:7; }

# The C++ example's colours, the highlight on LINE (0 or 1) of its menu,
# and its blue status line, on the white desktop.
cpp_colours() {
    new_map 7
    shadowed 5 5 19 4 4
    paint 6 $((6 + $1)) 17 1 r
    paint 0 23 80 1 4
}

# The C++ example's hot letters, its menu's first line highlighted.
cpp_hot_letters() { printf '%s\n' 6:7:P:r 7:7:Q:7; }

# The C++ example's pick list over its desktop: magenta, Apple highlighted.
picklist_colours() {
    cpp_colours 0
    shadowed 30 7 14 5 5
    paint 31 8 12 1 r
}

# And the pick list's over them, Apple highlighted.
picklist_hot_letters() { cpp_hot_letters; printf '%s\n' 8:32:A:r 9:32:B:7 10:32:C:7; }

# The C++ example's Yes/No box over its desktop, the highlight on Quit and
# on the No button.
quit_colours() {
    cpp_colours 1
    shadowed 20 12 31 5 6
    paint 38 15 4 1 r
}

# The clock example's hot letters, the highlight on its first line.
clock_hot_letters() { printf '%s\n' 6:7:A:r 7:7:B:7 8:7:C:7 9:7:Q:7; }

# The clock example's colours, the highlight on LINE (0 to 3): the menu in
# white on blue, the status line blue across the screen, the desktop white.
clock_colours() {
    new_map 7
    shadowed 5 5 13 6 4
    paint 6 $((6 + $1)) 11 1 r
    paint 0 23 80 1 4
}
