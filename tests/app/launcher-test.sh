#!/usr/bin/env bash
# The launcher's data folder: seeded from the content when new, seeded again only when the
# content changed, the user's log.txt and settings.ini never touched, and the program started in
# that folder. A stand-in program records the folder it was started in.
#
#   launcher-test.sh <launcher script>
set -euo pipefail
launcher=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "launcher test FAILED: $*" >&2; exit 1; }

mkdir -p "$tmp/content/soveldata" "$tmp/bin"
printf 'phrases v1\r\n' >"$tmp/content/data.txt"
printf 'dictionary v1' >"$tmp/content/data2.dat"
printf 'list\r\n' >"$tmp/content/soveldata/english-spanish.txt"
cat >"$tmp/bin/sovel" <<'PROGRAM'
#!/bin/sh
pwd >started-in.txt
PROGRAM
chmod +x "$tmp/bin/sovel"

launch() {
    SOVEL_PROGRAM="$tmp/bin/sovel" SOVEL_CONTENT_DIR="$tmp/content" SOVEL_DATA_DIR="$tmp/run" \
        sh "$launcher"
}

# A new folder gets the content, and the program runs inside it. The folder is private to its
# owner whatever the umask.
(umask 022 && launch)
[ "$(stat -c %a "$tmp/run")" = 700 ] || fail "new data folder has mode $(stat -c %a "$tmp/run")"
[ "$(cat "$tmp/run/started-in.txt")" = "$tmp/run" ] || fail "not started in the data folder"
cmp -s "$tmp/content/data.txt" "$tmp/run/data.txt" || fail "data.txt not copied"
cmp -s "$tmp/content/soveldata/english-spanish.txt" "$tmp/run/soveldata/english-spanish.txt" ||
    fail "word list not copied"

# The user's files and the program's own files survive a start with unchanged content, and
# nothing is copied over what the program made.
printf 'my log\r\n' >"$tmp/run/log.txt"
printf '[desires]\r\nmoney=7\r\n' >"$tmp/run/settings.ini"
printf 'changed by the user' >"$tmp/run/data.txt"
launch
[ "$(cat "$tmp/run/data.txt")" = "changed by the user" ] || fail "unchanged content was copied again"

# Changed content is copied again; log.txt and settings.ini stay as they are, even when the
# content folder has files of those names.
printf 'phrases v2\r\n' >"$tmp/content/data.txt"
printf 'not yours' >"$tmp/content/log.txt"
printf 'not yours' >"$tmp/content/settings.ini"
launch
cmp -s "$tmp/content/data.txt" "$tmp/run/data.txt" || fail "changed content was not copied"
[ "$(cat "$tmp/run/log.txt")" = $'my log\r' ] || fail "log.txt was touched"
[ "$(cat "$tmp/run/settings.ini")" = $'[desires]\r\nmoney=7\r' ] || fail "settings.ini was touched"

# Content that switches to a plain dictionary removes the stale enciphered one, so the program
# makes it afresh.
rm "$tmp/content/data2.dat"
printf '~~~\r\ncat\r\n~~~\r\n' >"$tmp/content/data2.txt"
launch
[ ! -e "$tmp/run/data2.dat" ] || fail "stale data2.dat kept beside a new data2.txt"
cmp -s "$tmp/content/data2.txt" "$tmp/run/data2.txt" || fail "data2.txt not copied"
# A folder the user already has keeps its mode.
mkdir -m 0755 "$tmp/own"
SOVEL_PROGRAM="$tmp/bin/sovel" SOVEL_CONTENT_DIR="$tmp/content" SOVEL_DATA_DIR="$tmp/own" \
    sh "$launcher"
[ "$(stat -c %a "$tmp/own")" = 755 ] || fail "existing data folder's mode changed"
echo "launcher test passed"
