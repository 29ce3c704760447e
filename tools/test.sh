#!/usr/bin/env bash
# Installs what is missing, builds everything in build/ and runs every test. SOVEL_WERROR=ON in the
# environment makes every compiler warning an error (CI sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=OFF \
    -DSOVEL_WERROR="${SOVEL_WERROR:-OFF}"
cmake --build build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j2
