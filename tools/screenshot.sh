#!/usr/bin/env bash
# Takes pictures of a ten-turn session with Sovel, in a private X server, for documentation and
# for a look at what a user sees: starts the program in a temporary copy of the content folder,
# saves the screen as it opens, then for each of ten inputs one picture with the input typed and
# one with the answer, and ends the program with File > Exit (Alt+F, Enter).
#
#   screenshot.sh <sovel binary> <content folder> <output folder>
#
# The pictures are 00-open.png, then NN-typed.png and NN-answer.png for turns 01 to 10.
set -euo pipefail
program=$(realpath "$1")
content=$(realpath "$2")
out=$(realpath -m "$3")
if [ -z "${SOVEL_SHOT_INNER:-}" ]; then
    SOVEL_SHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
work=$(mktemp -d)
cp -R "$content/." "$work/"
cd "$work"
"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Sovel 1\.23$' | head -n 1)
xdotool windowfocus --sync "$window"
sleep 1
mkdir -p "$out"
import -window root "$out/00-open.png"

# Every input is answered with a "C: " line (chat replies and dictionary entries found as typed).
inputs=("hello" "i am fine" "define cat" "what is your name" "define happy" "tell me a joke"
    "define dog" "how old are you" "do you like music" "goodbye")
for i in "${!inputs[@]}"; do
    turn=$(printf '%02d' $((i + 1)))
    xdotool type --delay 50 "${inputs[$i]}"
    sleep 0.3
    import -window root "$out/$turn-typed.png"
    xdotool key Return
    for _ in $(seq 900); do
        [ "$(grep -c '^C: ' log.txt 2>/dev/null)" -gt "$i" ] && break
        kill -0 "$pid" 2>/dev/null || { echo "sovel ended during turn $turn" >&2; exit 1; }
        sleep 0.1
    done
    sleep 0.5
    import -window root "$out/$turn-answer.png"
done
xdotool key alt+f
sleep 0.5
xdotool key Return
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && echo "File > Exit (Alt+F, Enter) did not end the program" >&2
cp log.txt "$out/log.txt"
echo "saved 21 pictures and the log in $out"
