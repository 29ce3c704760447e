#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 60). A crash, leak, hang or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSOVEL_FUZZ=ON -DSOVEL_GUI=OFF -DSOVEL_BENCH=OFF -DSOVEL_CONTENT=OFF
cmake --build build-fuzz
mapfile -t targets < <(find build-fuzz/tests/fuzz -maxdepth 1 -type f -executable -name 'fuzz_*' | sort)
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets were built" >&2
    exit 1
fi
for t in "${targets[@]}"; do
    name=$(basename "$t")
    corpus=build-fuzz/corpus/$name
    mkdir -p "$corpus" build-fuzz/artifacts
    echo "== $name for ${seconds}s"
    if ! "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix=build-fuzz/artifacts/"$name"- "$corpus" 2>&1 | tail -n 12; then
        echo "$name failed (artifacts in build-fuzz/artifacts)" >&2
        exit 1
    fi
done
echo "fuzz targets passed: ${#targets[@]}"
