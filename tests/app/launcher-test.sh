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

# A dictionary that is no longer the installed one is put back: cut short, emptied, damaged in
# place with its size kept, removed.
damage() {
    case $1 in
    cut) head -c 5 "$tmp/content/data2.dat" >"$tmp/run/data2.dat" ;;
    empty) : >"$tmp/run/data2.dat" ;;
    flipped) printf 'X' | dd of="$tmp/run/data2.dat" bs=1 seek=3 conv=notrunc status=none ;;
    removed) rm "$tmp/run/data2.dat" ;;
    esac
}
for how in cut empty flipped removed; do
    sleep 0.01 # a change within the same moment still shows in the file's time stamp
    damage "$how"
    launch
    cmp -s "$tmp/content/data2.dat" "$tmp/run/data2.dat" || fail "a $how data2.dat was not restored"
done
[ -z "$(find "$tmp/run" -name '*.seed')" ] || fail "a temporary copy was left"

# Content that switches to a plain dictionary removes the stale enciphered one, so the program
# makes it afresh.
rm "$tmp/content/data2.dat"
printf '~~~\r\ncat\r\n~~~\r\n' >"$tmp/content/data2.txt"
launch
[ ! -e "$tmp/run/data2.dat" ] || fail "stale data2.dat kept beside a new data2.txt"
cmp -s "$tmp/content/data2.txt" "$tmp/run/data2.txt" || fail "data2.txt not copied"
# What the program made of it, cut short, is removed and the text put back to make it again.
rm "$tmp/run/data2.txt"
printf 'cut' >"$tmp/run/data2.dat"
launch
[ ! -e "$tmp/run/data2.dat" ] || fail "a data2.dat cut short was kept beside the plain dictionary"
cmp -s "$tmp/content/data2.txt" "$tmp/run/data2.txt" || fail "data2.txt not put back"
# A folder the user already has keeps its mode.
mkdir -m 0755 "$tmp/own"
SOVEL_PROGRAM="$tmp/bin/sovel" SOVEL_CONTENT_DIR="$tmp/content" SOVEL_DATA_DIR="$tmp/own" \
    sh "$launcher"
[ "$(stat -c %a "$tmp/own")" = 755 ] || fail "existing data folder's mode changed"
# Two launchers at once on a fresh home, a few times: both start the program, neither reports a
# failure, and each program finds every installed file complete. Copying the dictionary takes a
# while here (half of it, a pause, the rest), as on a slow disk, so that two copies into one
# name at once cannot go unseen.
head -c 1000000 /dev/urandom >"$tmp/content/data2.dat"
mkdir "$tmp/wrap"
cat >"$tmp/wrap/cp" <<'SLOW'
#!/bin/sh
[ "$1" = -f ] && shift
case $1 in
*/data2.dat)
    half=$(($(stat -c %s "$1") / 2))
    head -c "$half" "$1" >"$2" && sleep 0.2 && tail -c +"$((half + 1))" "$1" >>"$2" ;;
*) exec /bin/cp "$@" ;;
esac
SLOW
cat >"$tmp/bin/check" <<'PROGRAM'
#!/bin/sh
# Every installed file is in the folder, complete.
(cd "$SOVEL_CONTENT_DIR" && find . -type f ! -name log.txt ! -name settings.ini) |
    while IFS= read -r f; do
        cmp -s "$SOVEL_CONTENT_DIR/$f" "$f" || echo "incomplete $f"
    done >"result.$$"
PROGRAM
chmod +x "$tmp/wrap/cp" "$tmp/bin/check"
race() {
    PATH="$tmp/wrap:$PATH" SOVEL_PROGRAM="$tmp/bin/check" SOVEL_CONTENT_DIR="$tmp/content" \
        SOVEL_DATA_DIR="$tmp/race" sh "$launcher"
}
for round in 1 2 3; do
    rm -rf "$tmp/race"
    race >"$tmp/out1" 2>&1 &
    first=$!
    race >"$tmp/out2" 2>&1 &
    second=$!
    wait "$first" || fail "round $round: the first launcher failed: $(cat "$tmp/out1")"
    wait "$second" || fail "round $round: the second launcher failed: $(cat "$tmp/out2")"
    if [ -s "$tmp/out1" ] || [ -s "$tmp/out2" ]; then
        fail "round $round: a launcher reported: $(cat "$tmp/out1" "$tmp/out2")"
    fi
    [ "$(find "$tmp/race" -name 'result.*' | wc -l)" = 2 ] ||
        fail "round $round: not two programs started"
    ! cat "$tmp/race"/result.* | grep . || fail "round $round: a program found files incomplete"
    [ -z "$(find "$tmp/race" -name '*.seed')" ] || fail "round $round: a temporary copy was left"
done
echo "launcher test passed"
