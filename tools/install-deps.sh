#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing, packaging and running Sovel need.
# Skips apt-get when everything is there already, so repeated runs stay fast.
# With --list it only prints the package names, one a line.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config clang libclang-rt-dev clang-format clang-tidy
    qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-svg-dev libgl-dev libx11-dev
    libgtest-dev libgmock-dev libbenchmark-dev libssl-dev openssl
    xvfb xauth xdotool xclip x11-apps x11-utils imagemagick fonts-liberation2
    orca python3-pyatspi at-spi2-core dbus-daemon dbus-bin procps
    wordnet-base dict-freedict-eng-spa scowl dictzip time xxd
    scdoc librsvg2-bin lintian appstream desktop-file-utils man-db
)
if [ "${1:-}" = "--list" ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
