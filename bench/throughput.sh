#!/usr/bin/env bash
# Assembles a generated program of N lines (default 1,000,000) without a listing and prints
# lines per second and peak memory. Build first in Release:
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DVORK_TESTS=OFF && cmake --build build-rel -j
# Usage: bash bench/throughput.sh [build directory] [lines]
set -euo pipefail
build=$(cd "${1:-build-rel}" && pwd)
lines=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/generate_program" "$lines" >"$work/big.asm"
cd "$work"
best=""
for run in 1 2 3; do
  /usr/bin/time -f "%e %M" -o time.txt "$build/vork6809" big.asm >out.txt 2>err.txt || true
  read -r seconds kib < <(tail -n 1 time.txt)
  if [ -z "$best" ] || awk "BEGIN{exit !($seconds < $best)}"; then best=$seconds; best_kib=$kib; fi
done
errors=$(grep -c 'ERROR' out.txt || true)
awk -v s="$best" -v n="$lines" -v k="$best_kib" -v e="$errors" 'BEGIN {
  printf "lines: %d  best of 3: %.3f s  %.2f million lines/s  peak memory: %.1f MiB  error lines: %d\n",
         n, s, (s > 0 ? n / s / 1e6 : 0), k / 1024, e }'
