# Sourced by the korvel tests: the demonstration's screens, drawn the way
# the program lays them out.

TAGLINE="  Character Based Text Window UI  │  Attractive RS-232 & Telnet Applications "
MAIN_ITEMS=(" 1. WinMessage examples " " 2. WinYesNo example    " " 3. WinOnOff example    "
    "$(rep ─ 24)" "  Sub Menu...           " "$(rep ─ 24)" "  Display-Only Menus    " "$(rep ─ 24)"
    "  Exit                  ")
# Screen row of each main menu line.
MAIN_ROW=(6 7 8 9 10 11 12 13 14)

# Main menu line N highlighted, as wait_reverse reads it.
main_highlight() { echo "${MAIN_ROW[$1]}:${MAIN_ITEMS[$1]}"; }

desktop() {
    new_screen
    put 0 0 "┌$(rep ─ 78)┐"
    put 1 0 "│$TAGLINE │"
    put 2 0 "└$(rep ─ 78)┘"
    local r
    for ((r = 3; r <= 22; r++)); do put $r 0 "$(rep ░ 80)"; done
    put 23 0 "  ? for Help  │  ${1:-Color Mode}   │"
}

main_menu() { box 3 5 double "[ Main Menu ]" "${MAIN_ITEMS[@]}"; }

main_screen() { desktop "${1:-Color Mode}"; main_menu; }

# The sub-menu with its values: status line, colour, pick list.
sub_menu() {
    local pad
    pad=$(rep ' ' 32)
    value() { local s=" $1" ; s="${s}${pad}"; s="${s:0:16}$2${pad}"; printf '%s' "${s:0:32}"; }
    box 5 6 double "" ">>This area avail for headings<<" "$(rep ═ 32)" \
        "$(value "Status Line  :" "$1")" "$(value "Color Mode   :" "$2")" "$(value "Pick List    :" "$3")" \
        "$(rep ─ 32)" " Context-Sensitive Help         " "$(rep ─ 32)" " Display-Only Menus             "
}

pick_list() { box 36 11 double "" " None " "  1   " "  2   " "  3   " "  4   "; }

message_box() { box "$1" "$2" single "$3" "$4 "; }

# choice_box COL ROW TEXT LEFT RIGHT: a Yes/No or ON/OFF box.
choice_box() {
    local c=$1 r=$2 text=$3 left=$4 right=$5
    local w=$((${#text} + 2)) buttons
    buttons=$(rep ' ' ${#text})
    buttons="${buttons:0:w/3-3}$left${buttons:w/3-3+${#left}}"
    buttons="${buttons:0:2*w/3-3}$right${buttons:2*w/3-3+${#right}}"
    box "$c" "$r" single "" "$text" "$(rep ' ' ${#text})" "$buttons"
}

# message_boxes WINDOW: with item 1 highlighted, Enter opens the first
# message box, any key but Escape the second, Escape closes it.
message_boxes() {
    local w=$1
    T send-keys -t "t:$w" Enter
    { main_screen; message_box 5 9 "Hey!" " This is a WinMessage() popup with a title. Press any key to close..."; show; } |
        wait_screen "$w" "the first message box"
    T send-keys -t "t:$w" a
    { main_screen; message_box 5 9 "" " This is another WinMessage() box, but this time with no title."; show; } |
        wait_screen "$w" "the second message box"
    T send-keys -t "t:$w" Escape
    { main_screen; show; } | wait_screen "$w" "the main menu after the boxes"
}

# Rows of the screen as the DEC line set draws them (dec_screen_of).
dec_rows() {
    sed 's/═/─/g; s/║/│/g; s/╔/┌/g; s/╗/┐/g; s/╚/└/g; s/╝/┘/g; s/░/▒/g; s/[[:space:]]*$//'
}
