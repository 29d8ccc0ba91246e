#!/usr/bin/env bash
# korvel as its users get it: configured without any test library or build
# type, built optimised, installed into a temporary prefix; every installed
# header compiled alone as C and C++; the examples built against the prefix
# with find_package and with pkg-config (a C program without --static), as a
# subproject too (of a C and C++ project, of a C++-only and of a C-only one),
# and driven in a real terminal;
# the programs' --help, -h, --version, usage errors and man pages; the demo
# script on a fresh copy of the tree.
# Usage: package_test.sh SOURCE_DIR
set -euo pipefail
SRC=$(cd "$1" && pwd)
. "$SRC/tests/support/tmux_harness.sh"
. "$SRC/tests/demo/korvel_screens.sh"
. "$SRC/tests/support/example_screens.sh"
unset CFLAGS CXXFLAGS LDFLAGS CMAKE_PREFIX_PATH PKG_CONFIG_PATH
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
P=$WORK/prefix
NO_TEST_LIBS=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)

quietly() {
    local out
    out=$("$@" 2>&1) || { printf '%s\n' "$out" >&2; fail "$*"; }
}

# The commands of a compile_commands.json that match a pattern, less those
# with an optimisation level.
unoptimised() { grep '"command"' "$1" | grep -e "$2" | grep -v -e ' -O[123s] ' || true; }

# Install, as the README says, with nothing of the tests.
quietly cmake -S "$SRC" -B "$WORK/build" -DBUILD_TESTING=OFF "${NO_TEST_LIBS[@]}"
quietly cmake --build "$WORK/build" -j "$jobs"
quietly cmake --install "$WORK/build" --prefix "$P"
grep -x 'CMAKE_BUILD_TYPE:STRING=Release' "$WORK/build/CMakeCache.txt" >/dev/null ||
    fail "configured without a build type, korvel is not a Release build"
[ -z "$(unoptimised "$WORK/build/compile_commands.json" .)" ] || fail "korvel built without optimisation"

(cd "$P" && find . -type f | sort) > "$WORK/installed"
cat > "$WORK/installed.expected" <<'LIST'
./bin/korvel
./bin/korvel-box
./include/korvel/dialogs.h
./include/korvel/korvel.h
./include/korvel/linux.h
./include/korvel/mmalloc.h
./include/korvel/platform.h
./include/korvel/rxtx.h
./include/korvel/types.h
./include/korvel/uart.h
./include/korvel/userint.h
./lib/cmake/korvel/korvelConfig.cmake
./lib/cmake/korvel/korvelConfigVersion.cmake
./lib/cmake/korvel/korvelTargets-release.cmake
./lib/cmake/korvel/korvelTargets.cmake
./lib/libkorvel.a
./lib/libkorvel_linux.a
./lib/pkgconfig/korvel.pc
./share/man/man1/korvel-box.1
./share/man/man1/korvel.1
LIST
diff "$WORK/installed.expected" "$WORK/installed" >&2 || fail "installed files differ from the list"

# Each header alone; only a header that says so in its first lines is C++ only.
C_STANDARD_HEADERS=" assert.h ctype.h errno.h float.h inttypes.h limits.h stdarg.h stdbool.h stddef.h stdint.h stdio.h stdlib.h string.h "
cxx_only=()
for h in "$P"/include/korvel/*.h; do
    name=korvel/$(basename "$h")
    while read -r inc; do
        case "$inc" in
        \<korvel/*\>) inc=${inc#<}; inc=${inc%>}
            [ -f "$P/include/$inc" ] || fail "$name includes $inc, which is not installed" ;;
        \<*\>) inc=${inc#<}; inc=${inc%>}
            [[ "$C_STANDARD_HEADERS" == *" $inc "* ]] || fail "$name includes <$inc>, not a C standard header" ;;
        *) fail "$name includes $inc: only <korvel/...> and standard headers" ;;
        esac
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*//p' "$h")
    printf '#include <%s>\n' "$name" > "$WORK/one.c"
    if head -n 3 "$h" | grep -F "C++ only" >/dev/null; then
        cxx_only+=("$name")
    else
        gcc -std=c11 -Wall -Wextra -Werror -pedantic-errors -fsyntax-only -I "$P/include" -x c "$WORK/one.c" 2> "$WORK/cc.err" ||
            { cat "$WORK/cc.err" >&2; fail "$name does not compile alone as C11"; }
    fi
    for std in c++11 c++17 c++20; do
        g++ -std=$std -Wall -Wextra -Werror -pedantic-errors -fsyntax-only -I "$P/include" -x c++ "$WORK/one.c" 2> "$WORK/cc.err" ||
            { cat "$WORK/cc.err" >&2; fail "$name does not compile alone as $std"; }
    done
done
[ "${cxx_only[*]}" = "korvel/platform.h" ] || fail "C++-only headers: ${cxx_only[*]:-none}, expected korvel/platform.h"

# The examples: with find_package, with pkg-config, and as a subproject.
EX=$SRC/examples
# Every example in the tree, so that a new one cannot be left out.
examples=()
for dir in "$EX"/*/; do examples+=("$(basename "$dir")"); done
for ex in "${examples[@]}"; do
    [ -f "$EX/$ex/CMakeLists.txt" ] && [ -f "$EX/$ex/Makefile" ] || fail "example $ex has no CMakeLists.txt or no Makefile"
    quietly cmake -S "$EX/$ex" -B "$WORK/$ex.cmake" -DCMAKE_PREFIX_PATH="$P" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    quietly cmake --build "$WORK/$ex.cmake"
    cp -r "$EX/$ex" "$WORK/$ex.pc"
    quietly env PKG_CONFIG_PATH="$P/lib/pkgconfig" make -C "$WORK/$ex.pc" \
        CFLAGS="-O2 -Wall -Wextra -Werror" CXXFLAGS="-O2 -Wall -Wextra -Werror"
done
# The C examples by hand, as the README shows it: pkg-config's libraries
# link a C program, without --static.
pc_flags=$(PKG_CONFIG_PATH="$P/lib/pkgconfig" pkg-config --cflags --libs korvel)
for ex in "${examples[@]}"; do
    [ -f "$EX/$ex/main.c" ] || continue
    # shellcheck disable=SC2086
    quietly gcc -std=c11 -O2 -Wall -Wextra -Werror -o "$WORK/$ex.by_hand" "$EX/$ex/main.c" $pc_flags
done
[ -x "$WORK/c_menu.by_hand" ] || fail "no C example built by hand"
mkdir "$WORK/sub"
cat > "$WORK/sub/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(sub LANGUAGES C CXX)
add_subdirectory("$SRC" korvel)
add_executable(c_menu "$EX/c_menu/main.c")
target_link_libraries(c_menu PRIVATE korvel::linux)
add_executable(cpp_picklist "$EX/cpp_picklist/main.cpp")
target_link_libraries(cpp_picklist PRIVATE korvel::linux)
CMAKE
quietly cmake -S "$WORK/sub" -B "$WORK/sub/build" "${NO_TEST_LIBS[@]}"
quietly cmake --build "$WORK/sub/build" -j "$jobs"
for part in demo tests bench; do
    [ ! -e "$WORK/sub/build/korvel/$part" ] || fail "the subproject builds its $part"
done
# Consumers in one language each, with no build type: korvel enables the
# language it is written in, asks of them only their own language's standard
# and optimises its own code, leaving their build type alone.
for lang in CXX C; do
    if [ $lang = CXX ]; then ex=cpp_picklist src=main.cpp; else ex=c_menu src=main.c; fi
    mkdir "$WORK/only_$lang"
    cat > "$WORK/only_$lang/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(app LANGUAGES $lang)
add_subdirectory("$SRC" korvel)
add_executable($ex "$EX/$ex/$src")
target_link_libraries($ex PRIVATE korvel::linux)
CMAKE
    quietly cmake -S "$WORK/only_$lang" -B "$WORK/only_$lang/build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${NO_TEST_LIBS[@]}"
    quietly cmake --build "$WORK/only_$lang/build" -j "$jobs"
    grep -x 'CMAKE_BUILD_TYPE:STRING=' "$WORK/only_$lang/build/CMakeCache.txt" >/dev/null ||
        fail "korvel changed the build type of a $lang project"
    commands=$WORK/only_$lang/build/compile_commands.json
    grep -e " -c $SRC/src/core/" "$commands" >/dev/null || fail "no compile command for korvel in a $lang project"
    [ -z "$(unoptimised "$commands" " -c $SRC/src/")" ] || fail "korvel built without optimisation in a $lang project"
    [ -n "$(unoptimised "$commands" " -c $EX/$ex/$src")" ] || fail "korvel chose the optimisation of a $lang project's own code"
done

# The C example: hot letters, a name and a password typed, message boxes.
drive_c_menu() {
    local n=$1 program=$2
    run_in_window "$n" 80 24 "$program"
    { c_desktop; show; } | wait_screen "$n" "the C example's desktop"
    echo "6: Name...       " | wait_reverse "$n" "the first line"
    { c_colours; show; } | wait_backgrounds "$n" "the C example's colours"
    c_hot_letters | wait_bold "$n" "the C example's hot letters"
    T send-keys -t "t:$n" P
    echo "7: Password...   " | wait_reverse "$n" "hot letter P"
    T send-keys -t "t:$n" n Enter
    wait_text "$n" "┌─[ Your name ]──────────┐"
    T send-keys -t "t:$n" A d x BSpace a
    wait_text "$n" "│ Ada                    │"
    T send-keys -t "t:$n" Enter
    { c_desktop; show; } | wait_screen "$n" "the desktop after the name"
    T send-keys -t "t:$n" h Enter
    { c_desktop; message_box 20 12 "[ Hello ]" " Hello, Ada! "; show; } | wait_screen "$n" "the greeting"
    T send-keys -t "t:$n" Escape
    { c_desktop; show; } | wait_screen "$n" "the desktop after the greeting"
    T send-keys -t "t:$n" p Enter
    wait_text "$n" "┌─[ Password ]───────────┐"
    T send-keys -t "t:$n" s e c r e t
    wait_text "$n" "│ ******                 │"
    T send-keys -t "t:$n" Enter
    { c_desktop; message_box 20 12 "[ Password ]" " A password of 6 characters "; show; } |
        wait_screen "$n" "the password's length"
    T send-keys -t "t:$n" Enter p Enter
    wait_text "$n" "┌─[ Password ]───────────┐"
    T send-keys -t "t:$n" x Escape
    { c_desktop; message_box 20 12 "[ Password ]" " No password: cancelled "; show; } | wait_screen "$n" "the cancelled password"
    T send-keys -t "t:$n" Enter Escape
    { c_desktop; show; } | wait_screen "$n" "the menu, which Escape does not close"
    T send-keys -t "t:$n" q Enter
    expect_status "$n" 0
    { new_screen; show; } | wait_screen "$n" "the screen cleared at exit"
    { new_map .; show; } | wait_backgrounds "$n" "the terminal's own colours at exit"
    expect_restored "$n"
    expect_stderr "$n" ""
}

# The C++ example: a pick list shown in the status line, a Yes/No box.
drive_cpp_picklist() {
    local n=$1 program=$2
    run_in_window "$n" 80 24 "$program"
    { cpp_desktop "No fruit picked"; show; } | wait_screen "$n" "the C++ example's desktop"
    { cpp_colours 0; show; } | wait_backgrounds "$n" "the C++ example's colours"
    cpp_hot_letters | wait_bold "$n" "the C++ example's hot letters"
    T send-keys -t "t:$n" Enter
    { cpp_desktop "No fruit picked"; box 30 7 single "[ Fruit ]" " Apple      " " Banana     " " Cherry     "; show; } |
        wait_screen "$n" "the pick list"
    printf '%s\n' "6: Pick a fruit... " "8: Apple      " | wait_reverse "$n" "Apple highlighted"
    { picklist_colours; show; } | wait_backgrounds "$n" "the pick list's colours"
    picklist_hot_letters | wait_bold "$n" "the pick list's hot letters"
    T send-keys -t "t:$n" c Enter
    { cpp_desktop Cherry; show; } | wait_screen "$n" "Cherry in the status line"
    T send-keys -t "t:$n" Enter Down Enter
    { cpp_desktop Banana; show; } | wait_screen "$n" "Banana in the status line"
    T send-keys -t "t:$n" q Enter
    { cpp_desktop Banana; choice_box 20 12 " Do you really want to quit? " " Yes " " No "; show; } |
        wait_screen "$n" "the Yes/No box"
    printf '%s\n' "7: Quit            " "15: No " | wait_reverse "$n" "No, the default"
    { quit_colours; show; } | wait_backgrounds "$n" "the Yes/No box's colours"
    T send-keys -t "t:$n" Enter
    { cpp_desktop Banana; show; } | wait_screen "$n" "the menu after No"
    T send-keys -t "t:$n" Enter y Enter
    expect_status "$n" 0
    { new_screen; show; } | wait_screen "$n" "the screen cleared at exit"
    { new_map .; show; } | wait_backgrounds "$n" "the terminal's own colours at exit"
    expect_restored "$n"
    expect_stderr "$n" ""
}

# The demo script on a tree that was never built: one line says what it
# does, the build stays quiet, only the demo is built, and the demo starts.
mkdir "$WORK/fresh"
tar -C "$SRC" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$WORK/fresh" -xf -
status=0
echo 3 | "$WORK/fresh/scripts/demo.sh" > "$WORK/demo.out" 2>&1 || status=$?
[ "$status" = 0 ] || { cat "$WORK/demo.out" >&2; fail "demo.sh on a fresh tree: status $status"; }
[ "$(head -n 1 "$WORK/demo.out")" = "Building the demo in build/ (the first build takes a while)..." ] ||
    fail "demo.sh did not begin with one line on what it builds: $(head -n 3 "$WORK/demo.out")"
[ "$(sed -n 2,3p "$WORK/demo.out" | tr -d '\r')" = "$(printf '\nKorvel PC Demo Program - Ver 0.1')" ] ||
    fail "demo.sh said more than one line before the demo: $(cat "$WORK/demo.out")"
[ ! -e "$WORK/fresh/build/tests" ] && [ ! -e "$WORK/fresh/build/bench" ] || fail "demo.sh built more than the demo"
echo 3 | "$WORK/fresh/scripts/demo.sh" > "$WORK/demo.out" 2>&1 || fail "demo.sh on a built tree failed"
[ "$(head -n 1 "$WORK/demo.out")" = "Bringing the demo in build/ up to date..." ] ||
    fail "demo.sh on a built tree: $(head -n 1 "$WORK/demo.out")"

# Window 0 first: it starts the tmux session.
n=0
for built in cmake pc; do
    drive_c_menu $n "$WORK/c_menu.$built/c_menu"
    n=$((n + 1))
    drive_cpp_picklist $n "$WORK/cpp_picklist.$built/cpp_picklist"
    n=$((n + 1))
done
drive_c_menu $n "$WORK/sub/build/c_menu"
drive_cpp_picklist $((n + 1)) "$WORK/sub/build/cpp_picklist"
drive_cpp_picklist $((n + 2)) "$WORK/only_CXX/build/cpp_picklist"
drive_c_menu $((n + 3)) "$WORK/only_C/build/c_menu"
drive_c_menu $((n + 4)) "$WORK/c_menu.by_hand"

# The program's options, and its man page saying the same and more.
KORVEL=$P/bin/korvel
version=$(PKG_CONFIG_PATH="$P/lib/pkgconfig" pkg-config --modversion korvel)
[ "$("$KORVEL" --version)" = "korvel $version" ] || fail "--version is not \"korvel $version\""
"$KORVEL" --help > "$WORK/help" 2> "$WORK/help.err" || fail "--help did not exit 0"
[ ! -s "$WORK/help.err" ] || fail "--help wrote to standard error"
"$KORVEL" -h > "$WORK/help.short" 2>&1 || fail "-h did not exit 0"
cmp -s "$WORK/help" "$WORK/help.short" || fail "-h does not print what --help prints"
for word in "Usage: korvel" UI_COM1 UI_CHARSET ESCDELAY "Exit status:" "^C" "answer 3"; do
    grep -F -- "$word" "$WORK/help" >/dev/null || fail "--help does not mention $word"
done
for args in "--bogus" "-x" "extra" "--version=1"; do
    status=0
    # shellcheck disable=SC2086
    "$KORVEL" $args > "$WORK/usage.out" 2> "$WORK/usage.err" || status=$?
    [ "$status" = 2 ] || fail "korvel $args: exit status $status, expected 2"
    [ ! -s "$WORK/usage.out" ] || fail "korvel $args wrote to standard output"
    grep -F "Usage: korvel" "$WORK/usage.err" >/dev/null || fail "korvel $args: no usage on standard error"
done

MANWIDTH=80 man --warnings -l "$P/share/man/man1/korvel.1" > "$WORK/man" 2> "$WORK/man.err" || fail "man -l failed"
[ ! -s "$WORK/man.err" ] || { cat "$WORK/man.err" >&2; fail "man page warnings"; }
for word in "START-UP DIALOGUE" "CONSOLE MODE" "SERIAL MODE" KEYS ENVIRONMENT "EXIT STATUS" EXAMPLES \
    socat picocom UI_COM1 UI_CHARSET ESCDELAY "korvel $version"; do
    grep -F -- "$word" "$WORK/man" >/dev/null || fail "the man page does not mention $word"
done
sed -n '/^Exit status:/,$s/^  \([0-9][0-9]*\) .*/\1/p' "$WORK/help" > "$WORK/help.statuses"
sed -n '/^EXIT STATUS/,/^[A-Z]/s/^       \([0-9][0-9]*\) .*/\1/p' "$WORK/man" > "$WORK/man.statuses"
[ "$(cat "$WORK/help.statuses")" = "$(printf '%s\n' 0 1 2 130 255)" ] || fail "--help's exit statuses: $(cat "$WORK/help.statuses")"
diff "$WORK/help.statuses" "$WORK/man.statuses" >&2 || fail "the man page and --help list other exit statuses"

# korvel-box: its version, its usage, and a man page that lists every option
# the usage does, the statuses and where it differs from whiptail.
BOX=$P/bin/korvel-box
[ "$("$BOX" --version)" = "korvel-box (korvel): $version" ] || fail "korvel-box --version: $("$BOX" --version)"
"$BOX" --help > "$WORK/box.help" 2> "$WORK/box.help.err" || fail "korvel-box --help did not exit 0"
[ ! -s "$WORK/box.help.err" ] || fail "korvel-box --help wrote to standard error"
"$BOX" -h > "$WORK/box.help.short" 2>&1 || fail "korvel-box -h did not exit 0"
cmp -s "$WORK/box.help" "$WORK/box.help.short" || fail "korvel-box -h does not print what --help prints"
MANWIDTH=80 man --warnings -l "$P/share/man/man1/korvel-box.1" > "$WORK/box.man" 2> "$WORK/box.man.err" ||
    fail "man -l korvel-box.1 failed"
[ ! -s "$WORK/box.man.err" ] || { cat "$WORK/box.man.err" >&2; fail "korvel-box man page warnings"; }
options=$(grep -o -- '--[a-z][a-z-]*' "$WORK/box.help" | sort -u)
[ "$(wc -l <<< "$options")" -ge 25 ] || fail "korvel-box --help lists only: $options"
for word in $options "DIFFERENCES FROM WHIPTAIL" "EXIT STATUS" UI_WIRE UI_TERM_CAPS UI_CHARSET "korvel $version"; do
    grep -F -- "$word" "$WORK/box.man" >/dev/null || fail "the korvel-box man page does not mention $word"
done
status=0
"$BOX" --menu t 0 0 0 a > "$WORK/box.out" 2> "$WORK/box.err" || status=$?
[ "$status" = 255 ] && [ ! -s "$WORK/box.out" ] && [ "$(wc -l < "$WORK/box.err")" = 1 ] ||
    fail "korvel-box with an odd menu: status $status, $(cat "$WORK/box.err")"
! ldd "$BOX" | grep -E 'libstdc|korvel' >/dev/null || fail "korvel-box loads $(ldd "$BOX" | grep -E 'libstdc|korvel')"
echo PASS
