# Sourced by the build scripts: ensure_packages ITEM..., where an ITEM is
# either COMMAND:PACKAGE (nothing to do when the command is there and does
# what the build and the tests need of it, whichever package gave it) or a
# Debian PACKAGE that must be installed. A command that is there but cannot
# do the job counts as missing. What is missing is installed with apt-get
# when running as root, and named otherwise, with the command that installs
# it. apt-get never removes a package here: one that would need a removal
# (a Breaks or Conflicts with an installed package) makes it stop instead.

# usable COMMAND: the command is there and does what is asked of it.
usable() {
    command -v "$1" >/dev/null 2>&1 || return 1
    local probe
    case $1 in
    cmake)
        # cmake_minimum_required of the project.
        probe=$(cmake --version) &&
            awk 'NR == 1 { split($3, v, "."); exit !(v[1] > 3 || (v[1] == 3 && v[2] >= 25)) }' <<<"$probe" ;;
    g++)
        printf '#include <span>\nint main() { int a[1] = {0}; return std::span<int>(a).front(); }\n' |
            g++ -std=c++20 -x c++ -fsyntax-only - 2>/dev/null ;;
    tmux)
        # Private servers (-L), send-keys -H and capture-pane -e: tmux 3.0 on.
        probe=$(tmux -V) && awk '{ split($2, v, "."); exit !(v[1] + 0 >= 3) }' <<<"$probe" ;;
    socat)
        # pty pairs, TCP listeners with fork, EXEC and SYSTEM addresses.
        probe=$(socat -V 2>/dev/null) &&
            for feature in PTY TCP LISTEN EXEC SYSTEM; do
                grep -q "#define WITH_$feature 1" <<<"$probe" || return 1
            done ;;
    whiptail)
        # The input box the byte benchmark drives beside the library's.
        probe=$(whiptail --help 2>&1) && grep -q -- '--inputbox' <<<"$probe" ;;
    dialog)
        # The input box and the form the byte benchmark drives.
        probe=$(dialog --help 2>&1) && grep -q -- '--inputbox' <<<"$probe" && grep -q -- '--form' <<<"$probe" ;;
    picocom)
        # -q and -b, as the tests start it.
        probe=$(picocom --help 2>&1)
        grep -q -- '--<q>uiet' <<<"$probe" && grep -q -- '--<b>aud' <<<"$probe" ;;
    telnet)
        # A client with a command mode (^] then quit), as the tests drive it.
        probe=$(printf 'quit\n' | timeout 5 telnet 2>&1) && grep -q 'telnet>' <<<"$probe" ;;
    systemd-socket-activate)
        # One process per connection on standard input and output, and the
        # environment handed on with -E.
        probe=$(systemd-socket-activate --help 2>&1) &&
            grep -q -- '--inetd' <<<"$probe" && grep -q -- '-E --setenv' <<<"$probe" ;;
    ss)
        ss -ltnH >/dev/null 2>&1 ;;
    man)
        local page
        page=$(mktemp) || return 1
        printf '.TH PROBE 1\n.SH NAME\nprobe \\- probe\n' > "$page"
        probe=$(MANWIDTH=80 man --warnings -l "$page" 2>&1)
        rm -f "$page"
        grep -q 'probe - probe' <<<"$probe" ;;
    iconv)
        [ "$(printf '\311\315\273' | iconv -f CP437 -t UTF-8 2>/dev/null)" = "╔═╗" ] ;;
    python3)
        python3 -c 'import sys; sys.exit(sys.version_info < (3, 7))' ;;
    esac
}

ensure_packages() {
    local missing=() item
    for item in "$@"; do
        case "$item" in
        *:*)
            usable "${item%%:*}" || missing+=("${item#*:}")
            ;;
        *)
            [ "$(dpkg-query -W -f='${Status}' "$item" 2>/dev/null)" = "install ok installed" ] ||
                missing+=("$item")
            ;;
        esac
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install --no-remove -y -qq "${missing[@]}" || {
            echo "apt-get could not install ${missing[*]} without removing a package; nothing was removed" >&2
            exit 1
        }
        local still=()
        for item in "$@"; do
            case "$item" in
            *:*) usable "${item%%:*}" || still+=("${item%%:*} (${item#*:})") ;;
            esac
        done
        if [ ${#still[@]} -gt 0 ]; then
            echo "Installed, but still not usable: ${still[*]}" >&2
            exit 1
        fi
    else
        echo "Missing Debian packages (or commands that cannot do what is needed): ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install --no-remove ${missing[*]}" >&2
        exit 1
    fi
}
