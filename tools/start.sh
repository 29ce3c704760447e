#!/usr/bin/env bash
# Installs what is missing, builds in build/ what running Sovel needs (the program and the bundled
# content in build/data; tools/test.sh builds the tests and benchmarks too), prepares its data
# folder build/run from the content, and starts the program there. The folder keeps the user's
# log.txt and settings.ini across runs; the content is copied again only when it changed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# A unity build: each library compiles as a few large units, so a first start waits for far
# fewer compiler runs. tools/test.sh switches it off again for the tests.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON
cmake --build build --target sovel_start
root=$(pwd)
[ -d build/data ] ||
    echo "start.sh: build/data is missing (configure with SOVEL_CONTENT=ON); starting without content" >&2
SOVEL_PROGRAM="$root/build/app/sovel" SOVEL_CONTENT_DIR="$root/build/data" \
    SOVEL_DATA_DIR="$root/build/run" exec sh build/app/sovel-launcher
