#!/usr/bin/env bash
# Installs what is missing, builds, and runs tolvenar.
#   run.sh                 report revision 3 of a demo repository made under build/demo
#   run.sh URL REV [-o DIR] pass the arguments on to tolvenar, in the current folder
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" >&2

if (($# == 0)); then
    demo="$root/build/demo"
    url="$("$root/scripts/demo-repository.sh" "$demo")"
    mkdir -p "$demo/reports"
    cd "$demo/reports"
    status=0
    "$root/build/tolvenar" "$url" 3 || status=$?
    report="$(ls -1td -- "$demo"/reports/*_tolvenar_rev.3 | head -n 1)"
    echo "Report of revision 3 of $url written to: $report"
    exit "$status"
fi
exec "$root/build/tolvenar" "$@"
