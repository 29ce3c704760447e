#!/usr/bin/env bash
# Installs what is missing, builds Sovel in build/, prepares its data folder build/run from the
# bundled content in build/data, and starts the program there. The folder keeps the user's
# log.txt and settings.ini across runs; the content is copied again only when it changed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
root=$(pwd)
[ -d build/data ] ||
    echo "start.sh: build/data is missing (configure with SOVEL_CONTENT=ON); starting without content" >&2
SOVEL_PROGRAM="$root/build/app/sovel" SOVEL_CONTENT_DIR="$root/build/data" \
    SOVEL_DATA_DIR="$root/build/run" exec sh app/launcher
