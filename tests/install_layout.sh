#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands where, that the manual page
# renders without a warning and that the desktop entry is valid.
# Usage: install_layout.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

failed=0
expect() {
    if [ -e "$prefix/$1" ]; then echo "ok: $1"; else echo "MISSING: $1"; failed=1; fi
}
expect bin/tolvenar
expect share/applications/tolvenar.desktop
for size in 16 32 48 128; do expect "share/icons/hicolor/${size}x${size}/apps/tolvenar.png"; done
expect share/man/man1/tolvenar.1
[ -x "$prefix/bin/tolvenar" ] || { echo "bin/tolvenar is not executable"; failed=1; }

warnings="$(MANWIDTH=80 man --warnings=all -l "$prefix/share/man/man1/tolvenar.1" 2>&1 >/dev/null)"
if [ -n "$warnings" ]; then echo "man warned: $warnings"; failed=1; else echo "ok: man renders"; fi
page="$(MANWIDTH=80 man -l "$prefix/share/man/man1/tolvenar.1" 2>/dev/null)"
for heading in SYNOPSIS OPTIONS OUTPUT "EXIT STATUS" FILES EXAMPLES; do
    grep -q "^$heading" <<< "$page" || { echo "man page lacks $heading"; failed=1; }
done

report="$(desktop-file-validate "$prefix/share/applications/tolvenar.desktop" 2>&1)" || failed=1
if [ -n "$report" ]; then echo "desktop entry: $report"; failed=1; else echo "ok: desktop entry"; fi
grep -qx "Exec=tolvenar" "$prefix/share/applications/tolvenar.desktop" || { echo "Exec"; failed=1; }

# The installed program runs from its new place.
"$prefix/bin/tolvenar" --help | grep -q "Output file path" || { echo "installed program"; failed=1; }
exit "$failed"
