#!/usr/bin/env bash
# A first-boot set-up tool of the kind single-board computers ship, in ten
# steps, written for whiptail; WHIPTAIL names the program that draws it
# (korvel-box runs it unchanged). Each step's answer and status go to the
# log named by FIRSTBOOT_LOG, one line each, for the tests to compare.
set -u
WT=${WHIPTAIL:-whiptail}
LOG=${FIRSTBOOT_LOG:-/dev/null}
BACK="Device set-up"
: > "$LOG"

# ask STEP ARGS...: runs one box with the usual swap (the box on the
# terminal, its answer captured), logs the answer and the status.
ask() {
    local step=$1 answer status
    shift
    answer=$("$WT" --backtitle "$BACK" "$@" 3>&1 1>&2 2>&3)
    status=$?
    printf '%s status=%s answer=[%s]\n' "$step" "$status" "$answer" >> "$LOG"
    ANSWER=$answer
    return $status
}

ask "1/10" --title "Welcome [1/10]" --msgbox "This tool sets up the device: its language, name, services and the administrator's password.\n\nPress Enter to begin." 12 60

ask "2/10" --title "Locale [2/10]" --default-item en_GB.UTF-8 --menu "Choose the system's language:" 16 60 6 \
    en_US.UTF-8 "English (United States)" \
    en_GB.UTF-8 "English (United Kingdom)" \
    de_DE.UTF-8 "Deutsch" \
    fr_FR.UTF-8 "Français" \
    es_ES.UTF-8 "Español" \
    it_IT.UTF-8 "Italiano" \
    nl_NL.UTF-8 "Nederlands" \
    pt_PT.UTF-8 "Português" \
    sv_SE.UTF-8 "Svenska" ||
    exit 1
locale=$ANSWER

ask "3/10" --title "Host name [3/10]" --inputbox "The device's name on the network:" 10 60 "raspberry" || exit 1
host=$ANSWER

ask "4/10" --title "Time zone [4/10]" --radiolist "Where is the device?" 14 60 5 \
    UTC "Coordinated Universal Time" ON \
    Europe/London "London" off \
    Europe/Berlin "Berlin" off \
    America/New_York "New York" off \
    Asia/Tokyo "Tokyo" off || exit 1
zone=$ANSWER

ask "5/10" --title "Services [5/10]" --separate-output --checklist "Services to start at boot (Space ticks):" 15 60 6 \
    ssh "Secure shell" ON \
    avahi "Name on the local network" ON \
    ntp "Network time" off \
    "web ui" "Web interface" off \
    vnc "Remote desktop" off \
    bluetooth "Bluetooth" off || exit 1
services=$ANSWER

while :; do
    ask "6/10" --title "Password [6/10]" --passwordbox "The administrator's new password:" 10 60 || exit 1
    first=$ANSWER
    ask "7/10" --title "Password [7/10]" --passwordbox "The same password again:" 10 60 || exit 1
    [ "$ANSWER" = "$first" ] && break
    "$WT" --title "Password" --msgbox "The passwords differ; try again." 8 40
done

ask "8/10" --title "Apply [8/10]" --yesno "Set up $host ($locale, $zone) with these services?\n\n$services" 14 60 || exit 1

# A gauge fed by a loop, with a text block for each stage.
{
    for p in 0 10 20 30 40 50 60 70 80 90 100; do
        if [ $((p % 30)) -eq 0 ]; then
            printf 'XXX\n%s\nStage %s of the set-up...\nXXX\n' "$p" "$((p / 30 + 1))"
        else
            echo "$p"
        fi
        sleep 0.05
    done
} | "$WT" --backtitle "$BACK" --title "Applying [9/10]" --gauge "Writing the settings..." 8 60 0
echo "9/10 status=$? answer=[]" >> "$LOG"

ask "10/10" --title "Done [10/10]" --msgbox "The device is set up:\n\nname: $host\nlanguage: $locale\ntime zone: $zone\nservices: $(echo $services)" 14 60
