#!/usr/bin/env bash
# Smoke test of the real program in a real X server (Xvfb): starts sovel in a fresh temporary
# data folder, types "hello" and "define cat" with xdotool, chooses File > Exit, then checks the
# lines of log.txt and keeps a screenshot of the answered define request.
#
#   smoke-test.sh <sovel binary> <content folder> <output folder>
#
# Exits 77 (skipped) when xvfb-run, xdotool or import is missing.
set -euo pipefail
program=$(realpath "$1")
content=$(realpath "$2")
out=$(mkdir -p "$3" && realpath "$3")
for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "smoke test skipped: $tool is missing"; exit 77; }
done

if [ -z "${SOVEL_SMOKE_INNER:-}" ]; then
    # Re-run this script inside a private X server.
    SOVEL_SMOKE_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -R "$content/." "$work/"
cd "$work"

fail() {
    echo "smoke test FAILED: $*" >&2
    import -window root "$out/smoke-failure.png" 2>/dev/null || true
    [ -f log.txt ] && { echo "--- log.txt:"; cat -A log.txt; } >&2
    exit 1
}

# Waits until log.txt holds a line matching the pattern (up to 60 s: replies type slowly).
wait_for_log() {
    for _ in $(seq 600); do
        grep -q -- "$1" log.txt 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || fail "sovel ended while waiting for '$1'"
        sleep 0.1
    done
    fail "no log line '$1'"
}

"$program" >"$out/smoke-stdout.txt" 2>&1 &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Sovel 1\.23$' | head -n 1) ||
    fail "the main window did not appear"
# No window manager runs here: give the window the input focus directly.
xdotool windowfocus --sync "$window"
sleep 0.5

xdotool type --delay 60 "hello"
xdotool key Return
wait_for_log '^C: '
xdotool type --delay 60 "define cat"
xdotool key Return
wait_for_log '^C: I outputted a defintion\.'
sleep 0.5
import -window root "$out/smoke-screenshot.png"

# File > Exit by keyboard: Alt alone moves into the menu bar, Return opens File, Return chooses
# its first item, Exit.
xdotool key alt
sleep 0.3
xdotool key Return
sleep 0.3
xdotool key Return
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "File > Exit did not end the program"
wait "$pid" || fail "sovel ended with status $?"

mapfile -t lines < <(sed 's/\r$//' log.txt)
[ "${#lines[@]}" -eq 7 ] || fail "log.txt has ${#lines[@]} lines, expected 7"
[ -z "${lines[0]}" ] || fail "the run record does not start with an empty line"
[ -n "${lines[1]}" ] || fail "no opening stamp"
[ "${lines[2]}" = "U: hello" ] || fail "line 3 is '${lines[2]}'"
[[ "${lines[3]}" == "C: "* ]] || fail "line 4 is '${lines[3]}'"
[ "${lines[4]}" = "U: define cat" ] || fail "line 5 is '${lines[4]}'"
[ "${lines[5]}" = "C: I outputted a defintion." ] || fail "line 6 is '${lines[5]}'"
[[ -n "${lines[6]}" && "${lines[6]}" != [UC]:* ]] || fail "no closing stamp: '${lines[6]}'"
grep -q $'\r$' log.txt || fail "log lines do not end with CR LF"
cp log.txt "$out/smoke-log.txt"
echo "smoke test passed; screenshot: $out/smoke-screenshot.png"
