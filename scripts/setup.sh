#!/usr/bin/env bash
# Installs whatever the build needs that is missing, then builds into build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# Build and run: cmake g++ make qt6-base-dev subversion. Packaging and its checks: dpkg-dev and
# file (cpack's library dependencies), man-db and desktop-file-utils (install checks).
packages=(cmake g++ make qt6-base-dev subversion dpkg-dev file man-db desktop-file-utils)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y "${missing[@]}"
fi

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j"$(nproc)"
