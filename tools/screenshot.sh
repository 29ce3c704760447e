#!/usr/bin/env bash
# Takes a picture of Sovel as it opens, in a private X server, for documentation and for a look
# at the layout: starts the program in a temporary copy of the content folder, waits for the
# window, saves the screen as a PNG and ends the program.
#
#   screenshot.sh <sovel binary> <content folder> <output .png>
set -euo pipefail
program=$(realpath "$1")
content=$(realpath "$2")
png=$(realpath -m "$3")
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
timeout 60 xdotool search --sync --onlyvisible --name '^Sovel 1\.23$' >/dev/null
sleep 1
mkdir -p "$(dirname "$png")"
import -window root "$png"
echo "saved $png"
