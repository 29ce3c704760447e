#!/usr/bin/env bash
# The real program against what the desktop and the system can do to it, in Xvfb:
#   - a paste from a clipboard owner that serves one request and exits (xclip -loops 1): the
#     window lives and the line holds what was pasted;
#   - a file-size limit (RLIMIT_FSIZE) with the default action of its signal, which ends a
#     process at its first write past the limit: the program and sovel-data live, report the
#     failed write and leave whole lines and whole files only;
#   - a start while another process holds the folder's lock: a window says it waits, and the
#     start goes on by itself when the lock is free.
#
#   limits-test.sh <sovel binary> <sovel-data binary> <content folder> <output folder>
#
# Exits 77 (skipped) when xvfb-run, xdotool, xclip, xprop, import, python3 or flock is missing.
set -euo pipefail
program=$(realpath "$1")
tool=$(realpath "$2")
content=$(realpath "$3")
out=$(mkdir -p "$4" && realpath "$4")
for t in xvfb-run xdotool xclip xprop import python3 flock; do
    command -v "$t" >/dev/null || { echo "limits test skipped: $t is missing"; exit 77; }
done
if [ -z "${SOVEL_LIMITS_INNER:-}" ]; then
    SOVEL_LIMITS_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export LSAN_OPTIONS="suppressions=$(realpath "$(dirname "$0")/lsan-suppressions.txt")${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work=$(mktemp -d)
pid=""
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
# What the program leaves in the temporary folder (Qt's runtime folder, made there when no
# session names one) goes with the work folder.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
failed=0
fail() {
    echo "limits test FAILED: $*" >&2
    import -window root "$out/limits-failure-$failed.png" 2>/dev/null || true
    failed=$((failed + 1))
}

# Runs a command with a file-size limit of $1 KiB and the signal's default action, whatever
# this shell was given (an ignored signal stays ignored across exec). Replaces the shell it runs
# in: run it in a subshell or in the background.
limited() {
    local kib=$1
    shift
    exec python3 -c 'import os, resource, signal, sys
signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
limit = int(sys.argv[1]) * 1024
resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
os.execv(sys.argv[2], sys.argv[2:])' "$kib" "$@"
}

# Starts the program ($@ before it) in a fresh copy of the content in $work/$1; sets pid.
start() {
    local name=$1
    shift
    rm -rf "${work:?}/$name"
    mkdir -p "$work/$name"
    cp -R "$content/." "$work/$name/"
    cd "$work/$name"
    [ -n "${prefill:-}" ] && head -c "$prefill" /dev/zero | tr '\0' 'x' >log.txt
    "$@" "$program" >"$out/limits-stdout-$name.txt" 2>&1 &
    pid=$!
}

# ---- a paste from an owner that serves one request ----------------------------------------
start paste
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Sovel 1\.23$' | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.5
printf 'pasted once' | xclip -selection clipboard -loops 1 &
clip=$!
sleep 0.5
xdotool key ctrl+v
sleep 1
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && status=0 || status=$?
    fail "the paste from a one-shot owner ended the program (status $status)"
else
    xdotool key Return
    sleep 1
    grep -q $'^U: pasted once\r$' log.txt || fail "the pasted line is not the turn's input"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
fi
kill "$clip" 2>/dev/null || true
pid=""

# ---- a file-size limit at the log ---------------------------------------------------------
# The log is 10 bytes short of the limit: the run's empty line fits, its time stamp does not.
limit_kib=64
prefill=$((limit_kib * 1024 - 10)) start fsize limited "$limit_kib"
before=$(head -c $((limit_kib * 1024 - 10)) log.txt | md5sum)
box=$(timeout 30 xdotool search --sync --onlyvisible --name '^Sovel$' | head -n 1) || true
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && status=0 || status=$?
    fail "a write past the file-size limit ended the program (status $status)"
elif [ -z "$box" ]; then
    fail "no error box for the write past the file-size limit"
else
    import -window root "$out/limits-fsize-box.png"
fi
size=$(stat -c %s log.txt)
[ "$size" -eq $((limit_kib * 1024 - 8)) ] ||
    fail "log.txt is $size bytes: expected the 10 bytes short of the limit and the empty line"
[ "$(head -c $((limit_kib * 1024 - 10)) log.txt | md5sum)" = "$before" ] ||
    fail "what log.txt held before changed"
[ "$(tail -c 2 log.txt | od -An -c | tr -d ' ')" = '\r\n' ] || fail "log.txt ends in part of a line"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""

# ---- a start that waits for another in the same folder -------------------------------------
# Another process holds the folder's lock for 4 seconds: the start says so in a window of its
# own within a second of its window system connection, and goes on by itself afterwards.
mkdir -p "$work/wait"
cp -R "$content/." "$work/wait/"
cd "$work/wait"
flock -x . sleep 4 &
holder=$!
sleep 0.3
"$program" >"$out/limits-stdout-wait.txt" 2>&1 &
pid=$!
waitbox=$(timeout 3 xdotool search --sync --onlyvisible --name '^Sovel$' | head -n 1) || true
if [ -z "$waitbox" ]; then
    fail "no window while the start waits for the folder"
else
    sleep 0.3
    import -window root "$out/limits-wait.png"
    xdotool search --onlyvisible --name '^Sovel 1\.23$' >/dev/null &&
        fail "the main window is up while another holds the folder"
fi
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Sovel 1\.23$' | head -n 1) ||
    fail "the start did not go on when the folder was free"
xdotool search --onlyvisible --name '^Sovel$' >/dev/null &&
    fail "the waiting window stayed after the wait"
kill "$pid" "$holder" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""

# ---- a file-size limit at sovel-data ------------------------------------------------------
mkdir -p "$work/tool"
cd "$work/tool"
head -c $((3 * limit_kib * 1024)) /dev/urandom | base64 >data2.txt
(limited "$limit_kib" "$tool" encipher-dictionary data2.txt data2.dat) >out.txt 2>&1 &&
    status=0 || status=$?
if [ "$status" -ge 128 ] || [ "$status" -eq 0 ]; then
    fail "sovel-data over the file-size limit: status $status"
fi
grep -q '^sovel-data: ' out.txt || fail "sovel-data said nothing of the failed write: $(cat out.txt)"
leftover=$(ls -A | grep -v -x -e data2.txt -e out.txt || true)
[ -z "$leftover" ] || fail "sovel-data left files behind: $leftover"

[ "$failed" -eq 0 ] || exit 1
echo "limits test passed; screenshots in $out"
