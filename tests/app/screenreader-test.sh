#!/usr/bin/env bash
# What a screen reader gets from the real program, in Xvfb with a private D-Bus session and the
# AT-SPI bus, in a fresh copy of the content folder:
#   tree  the accessible tree read with pyatspi (accessible-tree.py: roles, names, the notice of
#         an answer, the output pane's caret, F1 and Escape), then Ctrl+Q ends the program with
#         the closing stamp in log.txt;
#   orca  the Orca screen reader (speech off, its debug log on, a private home and settings)
#         says the reply to "hello" within a second of Enter, the entry for "define cat" and a
#         long entry added for the test (over 5,000 characters, "define flood") once each, as a
#         whole; never says the user's line again or a lone blank after Enter; reads the
#         output pane's line at the caret; and says the "did you mean" suggestions with the
#         answer to a define that finds nothing.
# Keeps the logs (Orca's debug log, the tree, the program's output) in the output folder.
#
#   screenreader-test.sh tree|orca <sovel binary> <content folder> <output folder>
#
# Exits 77 (skipped) when a tool is missing, or when another Orca of this user runs (Orca refuses
# to start a second one).
set -euo pipefail
mode=$1
program=$(realpath "$2")
content=$(realpath "$3")
out=$(mkdir -p "$4" && realpath "$4")
here=$(dirname "$(realpath "$0")")
tools=(xvfb-run xdotool dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher /usr/bin/python3)
[ "$mode" = orca ] && tools+=(orca)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "$mode test skipped: $tool is missing"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "$mode test skipped: no pyatspi"; exit 77; }

if [ -z "${SOVEL_A11Y_INNER:-}" ]; then
    # Re-run this script inside a private X server and a private D-Bus session.
    SOVEL_A11Y_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" \
        dbus-run-session -- bash "$0" "$@"
fi

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# A sanitizer build reports leaks of libraries that are not ours (see the file).
export LSAN_OPTIONS="suppressions=$here/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
# A home of our own: Orca's settings and first start, dconf and the caches stay in here.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

fail() {
    echo "$mode test FAILED: $*" >&2
    exit 1
}

# Polls a command (up to $1 seconds) until it succeeds.
wait_until() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

bus_is_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$out/$mode-bus.txt" 2>&1 &
pids+=($!)
wait_until 30 bus_is_up || fail "the AT-SPI bus did not start"

orca_log=$out/orca-debug.txt
spoken() { grep -a 'SPEECH OUTPUT:' "$orca_log" 2>/dev/null || true; }
if [ "$mode" = orca ]; then
    other_orca() { pgrep -u "$(id -u)" -x orca >/dev/null; }
    if other_orca; then
        wait_until 120 bash -c "! pgrep -u $(id -u) -x orca >/dev/null" ||
            { echo "orca test skipped: another Orca of this user is running"; exit 77; }
    fi
    rm -f "$orca_log"
    /usr/bin/python3 "$here/run-orca.py" --disable=speech,braille,sound --debug-file="$orca_log" \
        >"$out/orca-stdout.txt" 2>&1 &
    pids+=($!)
    wait_until 60 grep -q 'ORCA: Startup complete' "$orca_log" 2>/dev/null ||
        fail "Orca did not start (see $out/orca-stdout.txt)"
fi

mkdir -p "$work/data"
cp -R "$content/." "$work/data/"
cd "$work/data"
if [ "$mode" = orca ] && [ -f data2.txt ]; then
    # An entry long enough to flood a screen reader that gets one event a line: 150 lines, over
    # 5,000 characters (the file ends with its separator line; a line fits the wrapping width).
    {
        printf 'flood\r\n'
        for i in $(seq 1 150); do
            printf 'Sense %d. One meaning of many words.\r\n' "$i"
        done
        printf '~~~\r\n'
    } >>data2.txt
fi
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$out/$mode-sovel.txt" 2>&1 &
sovel=$!
pids+=($sovel)
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Sovel 1\.23$' | head -n 1) ||
    fail "the main window did not appear"
# Without a window manager nobody gives the window the focus: give it directly.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

if [ "$mode" = tree ]; then
    /usr/bin/python3 "$here/accessible-tree.py" "$sovel" "$window" | tee "$out/tree.txt" ||
        fail "the accessible tree (above)"
    # Ctrl+Q is File > Exit: the program ends and the log ends with the closing stamp.
    xdotool key --clearmodifiers ctrl+q
    wait_until 10 bash -c "! kill -0 $sovel 2>/dev/null" || fail "Ctrl+Q did not end the program"
    last=$(tail -n 1 log.txt | tr -d '\r')
    [[ -n "$last" && "$last" != [UC]:* ]] || fail "no closing stamp after Ctrl+Q: '$last'"
    echo "tree test passed; closing stamp '$last'"
    exit 0
fi

# Orca: the window's input line is presented first (Orca then follows this window).
wait_until 60 bash -c "grep -a 'SPEECH OUTPUT:' '$orca_log' | grep -q 'Sovel 1.23'" ||
    fail "Orca never presented the window"

# Waits for n answer lines ("C: ...") in log.txt, up to 60 s (replies type slowly).
wait_for_answers() {
    wait_until 60 bash -c "[ \$(grep -c '^C: ' log.txt 2>/dev/null) -ge $1 ]" ||
        fail "no answer $1 in log.txt"
}

# Waits for text in Orca's spoken output (up to 20 s), waits a moment for repeats, and checks
# that it was said exactly once, in one utterance.
said_once() {
    local text=$1 count
    wait_until 20 bash -c "grep -a 'SPEECH OUTPUT:' '$orca_log' | grep -qF -- \"\$0\"" "$text" ||
        fail "Orca never said '$text'"
    sleep 1
    count=$(spoken | grep -cF -- "$text" || true)
    [ "$count" -eq 1 ] || fail "Orca said '$text' $count times"
    echo "said once: $(spoken | grep -F -- "$text")"
}

# Seconds since midnight of a time of day (HH:MM:SS.ffffff), as Orca stamps its lines.
seconds_of() { awk -F: '{ printf "%.3f\n", $1 * 3600 + $2 * 60 + $3 }' <<<"$1"; }

# Checks that nothing Orca said since line $1 of its speech is the user's line $2 again or a
# lone blank (the line written back into the input, the Enter's line break).
nothing_repeated() {
    local since=$1 line=$2
    if spoken | tail -n +$((since + 1)) | grep -aF -e "SPEECH OUTPUT: '$line'" -e "SPEECH OUTPUT: ' '"; then
        fail "Orca said the line '$line' again, or a lone blank, after Enter (above)"
    fi
}

xdotool type --delay 60 hello
before=$(spoken | wc -l)
xdotool key Return
enter_at=$(date +%H:%M:%S.%N)
wait_for_answers 1
said_once "Hello there, nice to meet you!"
# When Orca got the notice (its event listener's line) and when it said it, from Enter. The
# notice must reach Orca within a second and before the first character of the reply.
since_enter() {
    awk -v a="$(seconds_of "$enter_at")" -v b="$(seconds_of "$1")" 'BEGIN { printf "%.2f", b - a }'
}
got_at=$(grep -a 'EVENT MANAGER: object:state-changed:showing for \[notification | Hello there' "$orca_log" | head -n 1 | cut -d' ' -f1)
said_at=$(spoken | grep -F "Hello there, nice to meet you!" | cut -d' ' -f1)
echo_at=$(spoken | grep -F "SPEECH OUTPUT: 'return '" | head -n 1 | cut -d' ' -f1)
got=$(since_enter "$got_at")
said=$(since_enter "$said_at")
echoed=$(since_enter "${echo_at:-$said_at}")
echo "the reply's notice reached Orca $got s and was said $said s after Enter (Return echoed at $echoed s)"
awk -v d="$got" 'BEGIN { exit !(d < 1.0) }' || fail "the notice reached Orca $got s after Enter"
first_char=$(grep -an 'object:text-changed:insert for \[text | Sovel says\].*(0, 1, H)' "$orca_log" | head -n 1 | cut -d: -f1)
notice_line=$(grep -an 'object:state-changed:showing for \[notification | Hello there' "$orca_log" | head -n 1 | cut -d: -f1)
[ -n "$first_char" ] && [ "$notice_line" -lt "$first_char" ] ||
    fail "the notice did not reach Orca before the reply's first character"
# Said before the reply's last character reached Orca: it speaks the reply while it is typed,
# not after (an order in Orca's own log, which holds on a loaded machine too; the time from Enter
# is printed above).
said_line=$(grep -an "SPEECH OUTPUT: 'notification Hello there, nice to meet you!'" "$orca_log" | head -n 1 | cut -d: -f1)
last_char=$(grep -an 'object:text-changed:insert for \[text | Sovel says\].*(29, 1, !)' "$orca_log" | head -n 1 | cut -d: -f1)
[ -n "$said_line" ] && [ -n "$last_char" ] && [ "$said_line" -lt "$last_char" ] ||
    fail "the reply was spoken only after it had been typed ($said s after Enter)"
sleep 2
nothing_repeated "$before" hello

xdotool type --delay 60 "define cat"
before=$(spoken | wc -l)
xdotool key Return
said_once "cat A small domesticated feline, kept as a pet."
sleep 2
nothing_repeated "$before" "define cat"

# The output pane read with the keyboard: Down moves the caret and Orca reads the line.
before=$(spoken | wc -l)
xdotool key Tab
wait_until 10 bash -c "grep -a 'SPEECH OUTPUT:' '$orca_log' | tail -n +$((before + 1)) | grep -q 'Sovel says'" ||
    fail "Orca did not present the output pane after Tab"
xdotool key ctrl+Home Down Down
wait_until 10 bash -c "grep -a 'SPEECH OUTPUT:' '$orca_log' | tail -n +$((before + 1)) | grep -q \"SPEECH OUTPUT: 'A small domesticated feline, kept as a pet.'\"" ||
    fail "Orca did not read the caret's line in the output pane"

# The long entry: one notice with its first and last lines, no flood in Orca's queue.
# Back to the input line first.
xdotool key shift+Tab
xdotool type --delay 60 "define flood"
xdotool key Return
said_once "notification flood Sense 1. One meaning of many words."
spoken | grep -F "notification flood Sense 1." | grep -qF "Sense 150. One meaning of many words." ||
    fail "the long entry was not spoken whole"
if grep -aq 'DELUGE' "$orca_log"; then
    fail "Orca's queue flooded (DELUGE in its debug log)"
fi

# A define that finds nothing: the answer and the status bar's suggestions are said together.
xdotool type --delay 60 "define catt"
xdotool key Return
said_once "Sorry I have no data on that word. Did you mean: cat"

spoken >"$out/orca-speech.txt"
echo "orca test passed; what Orca said is in $out/orca-speech.txt"
