#!/usr/bin/env bash
# Smoke test of the real program in a real X server (Xvfb): starts sovel in a fresh temporary
# data folder and drives it with xdotool as a user would, checking what the screen and the X
# server show:
#   - the windows' titles (_NET_WM_NAME, read with xprop) and the window icon (_NET_WM_ICON);
#   - the input line, cropped from a screenshot while the third, fourth and fifth inputs are
#     typed, shows the typed text (not a blank box);
#   - keys typed during a reply (the second input and its Enter) wait and run after the turn;
#   - during a long reply the window answers the window manager's _NET_WM_PING within 0.5 s
#     (measured by the xping helper);
#   - Alt+F then Enter (File > Exit) ends the program with the closing stamp in log.txt;
#   - a close request sent during a reply waits for the end of the turn, then writes the
#     closing stamp as File > Exit does;
#   - the error box of a failed start is captioned "Sovel".
# Keeps the screenshots and the log in the output folder.
#
#   smoke-test.sh <sovel binary> <content folder> <output folder> <xping helper>
#
# SOVEL_SMOKE_WM names a window manager to run inside the X server (for example metacity);
# without it the test runs with none. Exits 77 (skipped) when xvfb-run, xdotool, import or xprop
# is missing.
set -euo pipefail
program=$(realpath "$1")
content=$(realpath "$2")
out=$(mkdir -p "$3" && realpath "$3")
xping=$(realpath "$4")
for tool in xvfb-run xdotool import convert xprop; do
    command -v "$tool" >/dev/null || { echo "smoke test skipped: $tool is missing"; exit 77; }
done

if [ -z "${SOVEL_SMOKE_INNER:-}" ]; then
    # Re-run this script inside a private X server.
    SOVEL_SMOKE_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# A sanitizer build reports leaks of libraries that are not ours (see the file).
export LSAN_OPTIONS="suppressions=$(realpath "$(dirname "$0")/../tests/app/lsan-suppressions.txt")${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work=$(mktemp -d)
pid=""
wm_pid=""
trap 'kill $pid $wm_pid 2>/dev/null || true; rm -rf "$work"' EXIT
# What the program leaves in the temporary folder (Qt's runtime folder, made there when no
# session names one) goes with the work folder.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
cd "$work"
if [ -n "${SOVEL_SMOKE_WM:-}" ]; then
    "$SOVEL_SMOKE_WM" >"$out/smoke-wm.txt" 2>&1 &
    wm_pid=$!
    sleep 2
fi

fail() {
    echo "smoke test FAILED: $*" >&2
    import -window root "$out/smoke-failure.png" 2>/dev/null || true
    [ -f log.txt ] && { echo "--- log.txt:"; cat -A log.txt; } >&2
    exit 1
}

# Starts sovel in a fresh copy of the content in $work/$1 and sets pid and window.
start() {
    rm -rf "${work:?}/$1"
    mkdir -p "$work/$1"
    cp -R "$content/." "$work/$1/"
    cd "$work/$1"
    "$program" >"$out/smoke-stdout-$1.txt" 2>&1 &
    pid=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Sovel 1\.23$' | head -n 1) ||
        fail "the main window did not appear"
    # Without a window manager nobody gives the window the focus: give it directly.
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    sleep 0.5
}

# Waits until log.txt holds n answer lines ("C: ..."; up to 60 s: replies type slowly).
wait_for_answers() {
    for _ in $(seq 600); do
        [ "$(grep -c '^C: ' log.txt 2>/dev/null)" -ge "$1" ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "sovel ended while waiting for answer $1"
        sleep 0.1
    done
    fail "no answer $1 in log.txt"
}

# Waits for the program to end (up to $2 seconds, 10 by default) and gives its exit status.
wait_for_end() {
    for _ in $(seq $((${2:-10} * 10))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "$1"
    local status=0
    wait "$pid" || status=$?
    pid=""
    return "$status"
}

# The input line: the bottom 25 pixels of the window's client area, less its frame, saved as a
# PNG; prints how many pixel columns of it hold ink (dark pixels). A caret alone makes one or two.
input_line_ink() {
    local png=$1 width height
    eval "$(xdotool getwindowgeometry --shell "$window")"
    width=$WIDTH
    height=$HEIGHT
    import -window "$window" -crop "$((width - 6))x19+3+$((height - 22))" +repage "$png"
    convert "$png" -colorspace Gray -negate -threshold 50% -scale "$((width - 6))x1!" \
        -threshold 0 txt:- | grep -c -i 'white\|#FFFFFF' || true
}

start main
name=$(xprop -id "$window" _NET_WM_NAME)
[ "$name" = '_NET_WM_NAME(UTF8_STRING) = "Sovel 1.23"' ] || fail "main window: $name"
icon=$(xprop -id "$window" -notype _NET_WM_ICON | tr -d '\n' | cut -c 1-80)
[[ "$icon" == "_NET_WM_ICON = "* ]] || fail "the main window has no icon: $icon"

inputs=("hello" "i am fine" "define cat" "define dog" "what is the longest word")
for i in "${!inputs[@]}"; do
    turn=$((i + 1))
    xdotool type --delay 60 "${inputs[$i]}"
    if [ "$turn" -ge 3 ]; then
        letters=$(printf '%s' "${inputs[$i]}" | tr -d ' ' | wc -c)
        ink=$(input_line_ink "$out/smoke-input-$turn.png")
        [ "$ink" -ge $((2 * letters)) ] ||
            fail "input $turn ('${inputs[$i]}'): the input line shows $ink inked columns"
    fi
    xdotool key Return
    if [ "$turn" -eq 5 ]; then
        # A long reply: the window manager's pings must be answered while it is typed.
        sleep 0.5
        ping=$("$xping" "$window" 8 60) || fail "xping: $ping"
        echo "during a long reply: $ping" | tee "$out/smoke-ping.txt"
        longest=$(echo "$ping" | sed -n 's/.*longest \([0-9]*\) ms.*/\1/p')
        [ "$longest" -lt 500 ] || fail "a ping waited $longest ms for its answer"
    fi
    # The second input is typed while the first reply is being typed: it waits, and its turn
    # follows the first one.
    [ "$turn" -eq 1 ] || wait_for_answers "$turn"
done
sleep 0.5
import -window root "$out/smoke-screenshot.png"

# Help opens the help window, titled exactly.
xdotool key alt+h
help=$(timeout 10 xdotool search --sync --onlyvisible --name '^Sovel Help$' | head -n 1) ||
    fail "Alt+H did not open the help window"
name=$(xprop -id "$help" _NET_WM_NAME)
[ "$name" = '_NET_WM_NAME(UTF8_STRING) = "Sovel Help"' ] || fail "help window: $name"
"$xping" --close "$help"
sleep 0.3
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.3

# File > Exit by keyboard: Alt+F opens File with Exit chosen, Enter runs it.
xdotool key alt+f
sleep 0.5
xdotool key Return
wait_for_end "File > Exit did not end the program" || fail "sovel ended with status $?"

mapfile -t lines < <(sed 's/\r$//' log.txt)
[ "${#lines[@]}" -eq 13 ] || fail "log.txt has ${#lines[@]} lines, expected 13"
[ -z "${lines[0]}" ] || fail "the run record does not start with an empty line"
[ -n "${lines[1]}" ] || fail "no opening stamp"
for i in "${!inputs[@]}"; do
    [ "${lines[$((2 + 2 * i))]}" = "U: ${inputs[$i]}" ] || fail "line $((3 + 2 * i)) is '${lines[$((2 + 2 * i))]}'"
    [[ "${lines[$((3 + 2 * i))]}" == "C: "* ]] || fail "line $((4 + 2 * i)) is '${lines[$((3 + 2 * i))]}'"
done
[ "${lines[7]}" = "C: I outputted a defintion." ] || fail "line 8 is '${lines[7]}'"
[[ -n "${lines[12]}" && "${lines[12]}" != [UC]:* ]] || fail "no closing stamp: '${lines[12]}'"
grep -q $'\r$' log.txt || fail "log lines do not end with CR LF"
cp log.txt "$out/smoke-log.txt"

# A close request during a reply (a window manager's, as a compositor's close button or Alt+F4
# sends): the turn ends first (its answer is logged), then the close is File > Exit: the closing
# stamp, and the program ends.
start close
xdotool type --delay 60 "hello"
xdotool key Return
sleep 0.3
"$xping" --close "$window"
wait_for_end "the close request did not end the program" 60 || fail "sovel ended with status $?"
mapfile -t lines < <(sed 's/\r$//' log.txt)
[ "${#lines[@]}" -eq 5 ] || fail "after a close request log.txt has ${#lines[@]} lines, expected 5"
[ "${lines[2]}" = "U: hello" ] && [[ "${lines[3]}" == "C: "* ]] ||
    fail "the turn before the close request: '${lines[2]}' '${lines[3]}'"
[[ -n "${lines[4]}" && "${lines[4]}" != [UC]:* ]] ||
    fail "no closing stamp after a close request: '${lines[4]}'"
# A start-up failure (no data files at all) shows the error box, captioned "Sovel".
mkdir -p "$work/empty"
cd "$work/empty"
"$program" >"$out/smoke-stdout-empty.txt" 2>&1 &
pid=$!
box=$(timeout 30 xdotool search --sync --onlyvisible --name '^Sovel$' | head -n 1) ||
    fail "no error box at a failed start"
name=$(xprop -id "$box" _NET_WM_NAME)
[ "$name" = '_NET_WM_NAME(UTF8_STRING) = "Sovel"' ] || fail "error box: $name"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
echo "smoke test passed; screenshots in $out"
