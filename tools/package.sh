#!/usr/bin/env bash
# Installs what is missing, builds Sovel in build/ with its bundled content and makes the Debian
# package build/sovel_<version>_amd64.deb (CPack over the install rules; see packaging/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOVEL_GUI=ON -DSOVEL_CONTENT=ON
cmake --build build --target package
ls -l build/sovel_*.deb
