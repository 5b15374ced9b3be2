#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine, reports a revision of a real repository
# with the installed program, and removes the package again. Needs root.
# Usage: package.sh BUILD_DIR
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing the package needs root"
    exit 77
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
cleanup() {
    dpkg -s tolvenar > /dev/null 2>&1 && apt-get remove -y tolvenar > /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && rm -f tolvenar_*.deb && cpack -G DEB > /dev/null)
deb="$(ls "$build"/tolvenar_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for needed in subversion libqt6core6 libqt6widgets6 libc6; do
    grep -q "$needed" <<< "$depends" || { echo "the package does not depend on $needed"; exit 1; }
done

DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" > /dev/null
[ -x /usr/bin/tolvenar ] || { echo "/usr/bin/tolvenar is missing after install"; exit 1; }
[ -f /usr/share/applications/tolvenar.desktop ] || { echo "no desktop entry"; exit 1; }

url="$("$root/scripts/demo-repository.sh" "$work/demo")"
(cd "$work" && TMPDIR="$work" /usr/bin/tolvenar "$url" 3 -o report)
for f in README.txt message.txt history.log diff.patch rev.2/trunk/src/main.c rev.3/trunk/src/main.c; do
    [ -f "$work/report/$f" ] || { echo "the installed program did not write $f"; exit 1; }
done
cmp <(svn cat "$url/trunk/src/main.c@3") "$work/report/rev.3/trunk/src/main.c"

apt-get remove -y tolvenar > /dev/null
[ ! -e /usr/bin/tolvenar ] || { echo "/usr/bin/tolvenar is still there after removal"; exit 1; }
echo "package: installed, ran, removed"
