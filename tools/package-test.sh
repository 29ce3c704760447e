#!/usr/bin/env bash
# The Debian package, built from a configured and built build folder and checked as a user gets
# it: the files it holds, lintian (no errors), the AppStream metadata, the desktop entry and the
# manual pages; then the package is unpacked into a temporary root and its launcher is started in
# a private X server with HOME and XDG_DATA_HOME in a temporary folder. A chat turn and a define
# request are typed, and their lines are read back from the user's log.txt; the user's data folder
# must have been seeded from the unpacked /usr/share/sovel/data.
#
#   package-test.sh <build folder> <output folder>
#
# Exits 77 (skipped) when one of the tools it needs is missing.
set -euo pipefail
build=$(realpath "$1")
out=$(mkdir -p "$2" && realpath "$2")
for tool in cpack dpkg-deb dpkg-shlibdeps lintian appstreamcli desktop-file-validate man \
    xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "package test skipped: $tool is missing"; exit 77; }
done

if [ -z "${SOVEL_PACKAGE_INNER:-}" ]; then
    # Re-run this script inside a private X server.
    SOVEL_PACKAGE_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
# What the programs started here leave in the temporary folder (Qt's runtime folder, lintian's
# cache files) goes with the work folder.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
fail() {
    echo "package test FAILED: $*" >&2
    import -window root "$out/package-failure.png" 2>/dev/null || true
    exit 1
}

# ---- the package and its files ----------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$out/cpack.txt" 2>&1 ||
    { cat "$out/cpack.txt" >&2; fail "cpack did not build the package"; }
debs=("$work"/pkg/sovel_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || fail "no sovel_*.deb made"
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "sovel_${version}_amd64.deb" ] || fail "package file is $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends lacks the Qt libraries"
dpkg-deb -f "$deb" Recommends | grep -qw 'qt6-wayland' ||
    fail "Recommends lacks qt6-wayland (Qt's Wayland platform plugin)"

dpkg-deb --contents "$deb" | awk '{ sub(/^\./, "", $6); print $6 }' >"$work/contents.txt"
metainfo=$(grep -E '^/usr/share/metainfo/[^/]+\.metainfo\.xml$' "$work/contents.txt") ||
    fail "no metainfo file"
for f in /usr/bin/sovel /usr/bin/sovel-launcher /usr/bin/sovel-data \
    /usr/share/applications/sovel.desktop /usr/share/icons/hicolor/scalable/apps/sovel.svg \
    /usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/sovel.png \
    /usr/share/man/man1/{sovel,sovel-launcher,sovel-data}.1.gz \
    /usr/share/doc/sovel/copyright /usr/share/doc/sovel/changelog.gz \
    /usr/share/sovel/data/data.txt /usr/share/sovel/data/data2.dat \
    /usr/share/sovel/data/WordNet-licence.txt /usr/share/sovel/data/soveldata/english-spanish.txt \
    /usr/share/sovel/data/soveldata/FreeDict-licence.txt \
    /usr/share/sovel/data/soveldata/word-frequency.txt \
    /usr/share/sovel/data/soveldata/SCOWL-licence.txt; do
    grep -qxF "$f" "$work/contents.txt" || fail "the package lacks $f"
done

# ---- lintian, AppStream, desktop entry, manual pages ----------------------------------------
lintian --tag-display-limit 0 "$deb" >"$out/lintian.txt" 2>&1 || true
cat "$out/lintian.txt"
errors=$(grep -c '^E: ' "$out/lintian.txt" || true)
[ "$errors" -eq 0 ] || fail "lintian reports $errors errors"

root=$work/root
dpkg-deb -x "$deb" "$root"
# No errors or warnings, and not even an info or pedantic note.
appstreamcli validate --no-net --pedantic "$root$metainfo" >"$work/appstream.txt" 2>&1 ||
    { cat "$work/appstream.txt" >&2; fail "appstreamcli validate failed"; }
! grep -E '^[EWIP]: ' "$work/appstream.txt" || fail "appstreamcli validate has remarks"
report=$(desktop-file-validate "$root/usr/share/applications/sovel.desktop" 2>&1) ||
    fail "desktop-file-validate failed: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
for page in sovel sovel-launcher sovel-data; do
    file=$root/usr/share/man/man1/$page.1.gz
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >"$work/$page.txt") ||
        fail "man cannot render $page(1)"
    [ -z "$warnings" ] || fail "man warns about $page(1): $warnings"
    grep -q "^NAME" "$work/$page.txt" || fail "$page(1) rendered without a NAME section"
done
grep -q 'merge-translations' "$work/sovel-data.txt" || fail "sovel-data(1) lacks a command"

# ---- the unpacked programs -------------------------------------------------------------------
[ "$(env -u DISPLAY "$root/usr/bin/sovel" --version)" = "sovel $version" ] ||
    fail "sovel --version does not print 'sovel $version'"
[ "$("$root/usr/bin/sovel-data" --version)" = "sovel-data $version" ] ||
    fail "sovel-data --version does not print 'sovel-data $version'"

# The launcher finds the program and the content beside itself; the user's data folder follows
# XDG_DATA_HOME.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY SOVEL_PROGRAM SOVEL_CONTENT_DIR SOVEL_DATA_DIR
export HOME=$work/home XDG_DATA_HOME=$work/xdg-data
mkdir -p "$HOME"
data=$XDG_DATA_HOME/sovel
log=$data/log.txt

wait_for_log() {
    for _ in $(seq 600); do
        grep -q -- "$1" "$log" 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || fail "sovel ended while waiting for '$1'"
        sleep 0.1
    done
    fail "no log line '$1'"
}

"$root/usr/bin/sovel-launcher" >"$out/package-stdout.txt" 2>&1 &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "^Sovel ${version//./\\.}\$" |
    head -n 1) || fail "the main window did not appear"
xdotool windowfocus --sync "$window"
sleep 0.5
xdotool type --delay 60 "hello"
xdotool key Return
wait_for_log '^C: '
xdotool type --delay 60 "define cat"
xdotool key Return
wait_for_log '^C: I outputted a defintion\.'
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

mapfile -t lines < <(sed 's/\r$//' "$log")
[ "${#lines[@]}" -eq 6 ] || fail "log.txt has ${#lines[@]} lines, expected 6"
[ "${lines[2]}" = "U: hello" ] || fail "line 3 is '${lines[2]}'"
[[ "${lines[3]}" == "C: "* ]] || fail "line 4 is '${lines[3]}'"
[ "${lines[4]}" = "U: define cat" ] || fail "line 5 is '${lines[4]}'"
[ "${lines[5]}" = "C: I outputted a defintion." ] || fail "line 6 is '${lines[5]}'"
cp "$log" "$out/package-log.txt"

# Seeded from the unpacked content: every content file is in the data folder, unchanged, and
# nothing went to ~/.local/share.
content=$root/usr/share/sovel/data
(cd "$content" && find . -type f) | while IFS= read -r f; do
    cmp -s "$content/$f" "$data/$f" || fail "the data folder's $f is not the installed one"
done
[ -f "$data/.sovel-content" ] || fail "the launcher kept no content fingerprint"
[ ! -e "$HOME/.local/share/sovel" ] || fail "the data folder went to ~/.local/share despite XDG_DATA_HOME"
echo "package test passed: $(basename "$deb")"
