# Sourced by the build scripts: ensure_packages ITEM..., where an ITEM is
# either COMMAND:PACKAGE (nothing to do when the command is found, whichever
# package gave it) or a Debian PACKAGE that must be installed. What is missing
# is installed with apt-get when running as root, and named otherwise.
# apt-get never removes a package here: one that would need a removal (a
# Breaks or Conflicts with an installed package) makes it stop instead.
ensure_packages() {
    local missing=() item
    for item in "$@"; do
        case "$item" in
        *:*)
            command -v "${item%%:*}" >/dev/null 2>&1 || missing+=("${item#*:}")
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
        apt-get install --no-remove -y -qq "${missing[@]}"
    else
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install --no-remove ${missing[*]}" >&2
        exit 1
    fi
}
