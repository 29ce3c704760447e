#!/usr/bin/env bash
# Start-up speed against OpenSSL, measured side by side in one run on this machine.
#
# Builds the start-up benchmark, which runs the whole start-up sequence (existence tests to the
# settings) over a shipped data folder of a 30 MB dictionary and a 5,000-group phrase file, and
# times `openssl enc -d -bf-cbc -nopad` deciphering the same dictionary bytes. Prints both medians,
# their ratio (goal: at most 1.5), and the peak memory of loading the folder
# (sovel-data check, the same load without log and settings) and of the openssl run.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
build=${BUILD_DIR:-build-bench}

command -v /usr/bin/time >/dev/null || { echo "install the package 'time' for /usr/bin/time" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOVEL_GUI=OFF -DSOVEL_CONTENT=OFF >/dev/null
cmake --build "$build" --target sovel_bench_startup sovel-data -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/sovel_bench_startup" --make-folder "$work/plain" 30
mkdir "$work/folder"
"$build/tools/sovel-data" encipher-phrases "$work/plain/data.txt" "$work/folder/data.dat"
"$build/tools/sovel-data" encipher-dictionary "$work/plain/data2.txt" "$work/folder/data2.dat"
bytes=$(stat -c %s "$work/folder/data2.dat")

# The data key is the 20-byte SHA-1 digest of the empty passphrase, but `openssl enc` keys
# Blowfish with at most 16 bytes (it drops the rest). Blowfish runs at the same speed under
# every key, so the timing stands; the bytes it produces are not compared here (the benchmark's
# own OpenSSL yardstick uses the full key).
key=$(printf '' | openssl sha1 -binary | xxd -p -c 64 | cut -c1-32)
iv=$(head -c 8 /dev/zero | openssl enc -bf-ecb -nopad -K "$key" -provider legacy -provider default |
    xxd -p)
openssl_once() {
    openssl enc -d -bf-cbc -nopad -K "$key" -iv "$iv" -provider legacy -provider default \
        -in "$work/folder/data2.dat" -out "$work/openssl.out"
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

openssl_times=()
for ((i = 0; i < runs; i++)); do
    t0=$(date +%s%N); openssl_once; t1=$(date +%s%N)
    openssl_times+=("$(( (t1 - t0) / 1000 ))")
done
[ "$(stat -c %s "$work/openssl.out")" -eq "$bytes" ] || { echo "openssl output has the wrong size" >&2; exit 1; }
openssl_us=$(printf '%s\n' "${openssl_times[@]}" | median)

"$build/bench/sovel_bench_startup" --benchmark_filter='BM_StartupSequence|BM_DictionaryDecipher|BM_OpenSsl' \
    --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
    --benchmark_out_format=csv --benchmark_out="$work/bench.csv" >/dev/null 2>&1
# real_time of a benchmark's median, in microseconds
bench_us() {
    awk -F, -v n="\"$1/min_time:2.000_median\"" '$1 == n {
        f = ($5 == "ms") ? 1000 : ($5 == "us") ? 1 : ($5 == "ns") ? 0.001 : 1000000; print $3 * f }' \
        "$work/bench.csv"
}
startup_us=$(bench_us BM_StartupSequence)
decipher_us=$(bench_us BM_DictionaryDecipher)
libcrypto_us=$(bench_us BM_OpenSslBlowfishCbcDecipher)

peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'; }
ours_kb=$(peak "$build/tools/sovel-data" check "$work/folder")
openssl_kb=$(peak openssl enc -d -bf-cbc -nopad -K "$key" -iv "$iv" -provider legacy \
    -provider default -in "$work/folder/data2.dat" -out /dev/null)

awk -v b="$bytes" -v s="$startup_us" -v o="$openssl_us" -v d="$decipher_us" -v l="$libcrypto_us" \
    -v rk="$ours_kb" -v ok="$openssl_kb" -v r="$runs" 'BEGIN {
    printf "dictionary: %d bytes, phrase file: 5000 groups, %s runs each (medians)\n", b, r
    printf "start-up sequence:              %8.1f ms\n", s / 1000
    printf "  of which dictionary decipher: %8.1f ms\n", d / 1000
    printf "openssl enc -d -bf-cbc:         %8.1f ms\n", o / 1000
    printf "libcrypto BF_cbc_encrypt:       %8.1f ms (in process, read + decipher)\n", l / 1000
    printf "ratio start-up / openssl enc:   %8.2f (goal <= 1.5)\n", s / o
    printf "peak memory: sovel-data check %.1f MB (%.2f x dictionary), openssl enc %.1f MB\n",
        rk / 1024, rk * 1024 / b, ok / 1024
}'
