#!/usr/bin/env bash
# Start-up cost of the bundled content, measured side by side in one run on this machine.
#
# Builds Sovel with its bundled content in build/ (BUILD_DIR to change), then prints three ratios,
# each from medians of interleaved rounds (RUNS, default 7):
#   1. wall time of `sovel-data check` on a copy of the bundled data folder (the start-up sequence
#      as a process: phrase source, the 30+ MB dictionary, settings) against
#      `openssl enc -d -bf-cbc -nopad` deciphering the same dictionary bytes;      goal <= 0.75
#   2. peak resident memory of that check against the size of data2.dat;              goal <= 1.3
#   3. time from exec to the first painted main window with the bundled content against the same
#      with a ten-entry dictionary, under a private Xvfb (bench/firstpaint.cpp reads the window
#      back from the X server until it shows its painting);                          goal <= 2
#   4. the program's own peak memory (VmHWM) with the bundled content, read after "define recieve"
#      has been typed into the window and answered, once the window's background work is done
#      (the "did you mean" index); with BASELINE, its ratio to the baseline's    goal <= 1.10
# BASELINE=DIR, a build folder of another version (its tools/sovel-data and app/sovel), is
# measured in the same rounds on the same folders and printed beside.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${RUNS:-7}
build=${BUILD_DIR:-build}

if [ -z "${SOVEL_BENCH_INNER:-}" ]; then
    for tool in /usr/bin/time xvfb-run openssl xxd xdotool; do
        command -v "$tool" >/dev/null || { echo "missing $tool: run tools/install-deps.sh" >&2; exit 1; }
    done
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target sovel sovel-data sovel_firstpaint sovel_content -j2 >/dev/null
    SOVEL_BENCH_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24 -br" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

versions=(current)
dirs=("$root/$build")
if [ -n "${BASELINE:-}" ]; then
    versions+=(baseline)
    dirs+=("$(realpath "$BASELINE")")
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/xdg"
export XDG_RUNTIME_DIR="$work/xdg"
content="$root/$build/data"
[ -f "$content/data2.dat" ] || { echo "no $content/data2.dat (configure with SOVEL_CONTENT=ON)" >&2; exit 1; }
bytes=$(stat -c %s "$content/data2.dat")

# The folders: the bundled content, and the same with a ten-entry dictionary. Each version runs in
# its own copies, warmed by one untimed start (the first start creates log and settings).
small_text="$work/small.txt"
{ for i in 0 1 2 3 4 5 6 7 8 9; do printf '~~~\r\nword%d\r\nA short definition.\r\n' "$i"; done
  printf '~~~\r\n'; } >"$small_text"
for v in "${!versions[@]}"; do
    for kind in full small; do
        d="$work/${versions[$v]}-$kind"
        mkdir -p "$d"
        cp "$content/data.txt" "$d/"
        if [ "$kind" = full ]; then
            cp "$content/data2.dat" "$d/"
        else
            "$root/$build/tools/sovel-data" encipher-dictionary "$small_text" "$d/data2.dat"
        fi
        (cd "$d" && "$root/$build/bench/sovel_firstpaint" "${dirs[$v]}/app/sovel" >/dev/null)
    done
done

# The yardstick deciphers the same bytes with the same key and IV. `openssl enc` keys Blowfish with
# at most 16 bytes of the 20-byte SHA-1 digest of the empty passphrase, and -nopad takes whole
# blocks only (the dictionary's last few bytes are left out); Blowfish runs at the same speed
# under every key, so the timing stands.
head -c $((bytes / 8 * 8)) "$content/data2.dat" >"$work/cipher.bin"
key=$(printf '' | openssl sha1 -binary | xxd -p -c 64 | cut -c1-32)
iv=$(head -c 8 /dev/zero | openssl enc -bf-ecb -nopad -K "$key" -provider legacy -provider default |
    xxd -p)
openssl_cmd=(openssl enc -d -bf-cbc -nopad -K "$key" -iv "$iv" -provider legacy -provider default
    -in "$work/cipher.bin" -out "$work/openssl.out")

now_us() { echo $(($(date +%s%N) / 1000)); }
# The peak resident memory in kB of the program $1 started in the folder $2, after a define that
# misses, typed into its window, and 3 s more for the work the window does in the background.
window_peak() {
    local pid window hwm
    (cd "$2" && exec "$1" >/dev/null 2>&1) &
    pid=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Sovel ' | head -n 1)
    # Without a window manager nobody gives the window the focus: give it directly.
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    sleep 0.5
    xdotool type --delay 20 'define recieve'
    xdotool key Return
    sleep 3
    hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$hwm"
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
: >"$work/times"
record() { echo "$1 $2" >>"$work/times"; }
figures() { awk -v k="$1" '$1 == k {print $2}' "$work/times" | median; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((i = 0; i < runs; i++)); do
    t0=$(now_us); "${openssl_cmd[@]}"; t1=$(now_us)
    record openssl $((t1 - t0))
    for v in "${!versions[@]}"; do
        name=${versions[$v]}
        t0=$(now_us); "${dirs[$v]}/tools/sovel-data" check "$work/$name-full" >/dev/null; t1=$(now_us)
        record "$name-check" $((t1 - t0))
        peak=$(/usr/bin/time -f %M "${dirs[$v]}/tools/sovel-data" check "$work/$name-full" 2>&1 >/dev/null)
        record "$name-peak" "$peak"
        # The same process with the ten-entry dictionary: what the process costs without content.
        t0=$(now_us); "${dirs[$v]}/tools/sovel-data" check "$work/$name-small" >/dev/null; t1=$(now_us)
        record "$name-check-small" $((t1 - t0))
        peak=$(/usr/bin/time -f %M "${dirs[$v]}/tools/sovel-data" check "$work/$name-small" 2>&1 >/dev/null)
        record "$name-peak-small" "$peak"
        record "$name-window-peak" "$(window_peak "${dirs[$v]}/app/sovel" "$work/$name-full")"
        for kind in full small; do
            ms=$(cd "$work/$name-$kind" &&
                "$root/$build/bench/sovel_firstpaint" "${dirs[$v]}/app/sovel" | awk '{print $4}')
            record "$name-paint-$kind" "$ms"
        done
    done
done

openssl_us=$(figures openssl)
printf 'dictionary: data2.dat of %d bytes; %d rounds, medians; %d cores, load average %s before, %s after\n' \
    "$bytes" "$runs" "$(nproc)" "$load_before" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'openssl enc -d -bf-cbc -nopad: %.1f ms\n' "$(echo "$openssl_us" | awk '{print $1 / 1000}')"
for name in "${versions[@]}"; do
    awk -v n="$name" -v b="$bytes" -v o="$openssl_us" -v c="$(figures "$name-check")" \
        -v cs="$(figures "$name-check-small")" -v p="$(figures "$name-peak")" \
        -v ps="$(figures "$name-peak-small")" -v f="$(figures "$name-paint-full")" \
        -v s="$(figures "$name-paint-small")" -v w="$(figures "$name-window-peak")" \
        -v wb="$(figures baseline-window-peak)" 'BEGIN {
        printf "%s:\n", n
        printf "  sovel-data check %.1f ms              ratio to openssl enc: %.2f (goal <= 0.75)\n", c / 1000, c / o
        printf "    with the ten-entry dictionary %.1f ms\n", cs / 1000
        printf "  peak memory %.1f MB                   ratio to data2.dat:   %.2f (goal <= 1.3)\n", p * 1024 / 1e6, p * 1024 / b
        printf "    with the ten-entry dictionary %.1f MB; the rest, %.1f MB, is %.2f x data2.dat\n", ps * 1024 / 1e6, (p - ps) * 1024 / 1e6, (p - ps) * 1024 / b
        printf "  first painted window %.1f ms, with the ten-entry dictionary %.1f ms: ratio %.2f (goal <= 2)\n", f, s, f / s
        printf "  program peak memory after a define miss %.1f MB", w * 1024 / 1e6
        if (n != "baseline" && wb > 0) printf "          ratio to baseline:    %.3f (goal <= 1.10)", w / wb
        printf "\n"
    }'
done
