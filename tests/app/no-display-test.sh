#!/usr/bin/env bash
# Without a display the program says so in one plain line on stderr and exits 1: with no display
# set at all, and with DISPLAY naming an X server that is not there (a stale session), where the
# line names the display and no toolkit text or abort comes out.
#
#   no-display-test.sh <sovel binary>
set -uo pipefail
program=$1
failed=0

# expect <expected output> <env args...>: runs the program under env with those changes.
expect() {
    local want=$1 out rc
    shift
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$program" 2>&1)
    rc=$?
    if [ "$rc" -ne 1 ] || [ "$out" != "$want" ]; then
        echo "FAILED: $*: status $rc, output:"
        echo "$out"
        failed=1
    fi
}

expect "sovel: no display found (set DISPLAY or run under a desktop session)"

# An X display number with no server behind it.
n=87
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
expect "sovel: no display found at :$n (set DISPLAY or run under a desktop session)" DISPLAY=":$n"
# The same when the platform is named explicitly.
expect "sovel: no display found at :$n (set DISPLAY or run under a desktop session)" \
    DISPLAY=":$n" QT_QPA_PLATFORM=xcb

[ "$failed" -eq 0 ] && echo "no-display cases passed"
exit "$failed"
