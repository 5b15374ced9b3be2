#!/usr/bin/env bash
# Times tolvenar on a revision that modifies 300 files against the same svn commands run one
# after another by the shell, and prints the ratio of the wall times and tolvenar's peak memory.
# Usage: bash bench/run.sh [ROUNDS]   (default 5; build first: bash scripts/setup.sh)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-5}"
tool="$root/build/tolvenar"
[ -x "$tool" ] || { echo "build first: bash scripts/setup.sh" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { apt-get update && apt-get install -y time; } >&2

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
svnadmin create "$work/repo"
url="file://$work/repo"
svn checkout -q "$url" "$work/wc"
mkdir "$work/wc/trunk"
for i in $(seq 1 300); do
    seq 1 200 | sed "s/^/file $i line /" > "$work/wc/trunk/f$i.txt"
done
svn add -q "$work/wc/trunk"
svn commit -q -m "300 files" "$work/wc"
for i in $(seq 1 300); do echo "changed" >> "$work/wc/trunk/f$i.txt"; done
svn commit -q -m "modify 300 files" "$work/wc"

direct() {
    local out="$1"
    mkdir -p "$out/rev.1/trunk" "$out/rev.2/trunk"
    svn log "$url" -r 2 -v > "$out/message.txt"
    svn log "$url" -r 1:2 -v > "$out/history.log"
    svn diff "$url" -c 2 -x -p > "$out/diff.patch"
    svn log "$url" -r 2 -v --xml > "$out/changes.xml"
    for i in $(seq 1 300); do
        svn cat "$url/trunk/f$i.txt@1" -r 1 > "$out/rev.1/trunk/f$i.txt"
        svn cat "$url/trunk/f$i.txt@2" -r 2 > "$out/rev.2/trunk/f$i.txt"
    done
}

now() { date +%s.%N; }
# Rounds alternate which side goes first, and the medians are compared, because a shared
# two-core machine drifts by more than the difference being measured.
tool_times=(); direct_times=(); peak_kib=0
time_tool() {
    rm -rf "$work/out-tool"
    local t0 t1
    t0=$(now)
    TMPDIR="$work" /usr/bin/time -f %M -o "$work/mem" "$tool" "$url" 2 -o "$work/out-tool"
    t1=$(now)
    tool_times+=("$(echo "$t1 - $t0" | bc -l)")
    local mem
    mem=$(cat "$work/mem")
    ((mem > peak_kib)) && peak_kib=$mem
    return 0
}
time_direct() {
    rm -rf "$work/out-direct"
    local t0 t1
    t0=$(now)
    direct "$work/out-direct"
    t1=$(now)
    direct_times+=("$(echo "$t1 - $t0" | bc -l)")
}
for r in $(seq 1 "$rounds"); do
    if ((r % 2)); then time_tool; time_direct; else time_direct; time_tool; fi
    printf 'round %d: tolvenar %.2f s, direct %.2f s\n' "$r" "${tool_times[-1]}" "${direct_times[-1]}"
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
mt=$(median "${tool_times[@]}"); md=$(median "${direct_times[@]}")
printf 'median of %d: tolvenar %.2f s, direct %.2f s, ratio %.3f (goal: at most 1.05)\n' \
    "$rounds" "$mt" "$md" "$(echo "$mt / $md" | bc -l)"
printf 'tolvenar peak memory: %d KiB\n' "$peak_kib"
