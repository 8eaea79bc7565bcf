#!/usr/bin/env bash
# Links COUNT generated modules of LINES lines each (default 200 x 5,000) and prints the time
# to assemble them all beside the time to link them, with the linker's peak memory. Build
# first in Release:
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DVORK_TESTS=OFF && cmake --build build-rel -j
# Usage: bash bench/link_bench.sh [build directory] [count] [lines]
set -euo pipefail
build=$(cd "${1:-build-rel}" && pwd)
count=${2:-200}
lines=${3:-5000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/generate_modules" "$work" "$count" "$lines"
cd "$work"

now() { date +%s.%N; }
# Peak resident memory of one command in KiB, from /usr/bin/time when it is there.
peak() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "%M" -o peak.txt "$@" >/dev/null
    tail -n 1 peak.txt
  else
    "$@" >/dev/null
    echo "?"
  fi
}

start=$(now)
for src in mod*.asm; do
  "$build/vork6809" "$src" >/dev/null 2>&1 || { echo "assembly of $src failed" >&2; exit 1; }
done
assembled=$(now)
best=""
for run in 1 2 3; do
  t0=$(now)
  "$build/vorklink" -s 'PSCT=$1000' -s 'DSCT=$C000' -m linked.map -o linked.s19 mod*.ro
  t1=$(now)
  t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
  if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
done
kib=$(peak "$build/vorklink" -s 'PSCT=$1000' -s 'DSCT=$C000' -o linked.s19 mod*.ro)
input=$(cat mod*.ro | wc -c)
awk -v n="$count" -v l="$lines" -v a0="$start" -v a1="$assembled" -v link="$best" -v k="$kib" -v bytes="$input" 'BEGIN {
  asm = a1 - a0
  printf "modules: %d x %d lines  .ro input: %.1f MiB\n", n, l, bytes / 1048576
  printf "assembly (all modules, one process each): %.3f s\n", asm
  printf "link (best of 3): %.3f s  (%.1f%% of the assembly time)\n", link, (asm > 0 ? 100 * link / asm : 0)
  if (k == "?") printf "peak memory of the link: not measured (no /usr/bin/time)\n"
  else printf "peak memory of the link: %.1f MiB\n", k / 1024 }'
