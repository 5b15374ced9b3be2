#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (as root this includes
# installing the Debian package, running it and removing it again).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
ctest --test-dir "$root/build" --output-on-failure -j2
