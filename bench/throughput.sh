#!/usr/bin/env bash
# Throughput of the three assemblers on generated programs: for each CPU, 100,000 and 1,000,000
# lines, assembled without a listing and with "-l -c -s -x". Every run is pinned to one core;
# the runs of all cases are interleaved in rounds and the best time of each case is kept.
# Prints lines per second and the peak resident memory of each case, and for the 1M-line 6809
# program assembled with --opt relax its time and code size beside the two-pass run. When the GNU assembler
# for the 68HC11 (m68hc11-as) is installed, it is measured in the same rounds on the same
# program in its own spelling (assembly only, no link) and the ratio is printed; likewise dasm
# for the 6800 (Debian package dasm) on the 6800 program in its spelling.
#
# Build first in Release:
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DVORK_TESTS=OFF && cmake --build build-rel -j
# Usage: bash bench/throughput.sh [build directory] [rounds] [core]   (defaults: build-rel 5 2)
set -euo pipefail
build=$(cd "${1:-build-rel}" && pwd)
rounds=${2:-5}
core=${3:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cpus=(6809 6800 68hc11)
sizes=(100000 1000000)
peer=""
if command -v m68hc11-as >/dev/null; then peer=m68hc11-as; fi
dasm=""
if command -v dasm >/dev/null; then dasm=dasm; fi

for cpu in "${cpus[@]}"; do
  for n in "${sizes[@]}"; do "$build/bench/generate_program" "$cpu" "$n" >"p_${cpu}_$n.asm"; done
done
if [ -n "$peer" ]; then "$build/bench/generate_program" 68hc11-gas 1000000 >"p_gas_1000000.s"; fi
if [ -n "$dasm" ]; then "$build/bench/generate_program" 6800-dasm 1000000 >"p_dasm_1000000.asm"; fi

# One timed run: case name, then the command. Keeps the best time and its peak memory.
declare -A best_s best_kib
run_case() {
  local name=$1
  shift
  rm -f ./*.lst ./*.s19 ./*.o ./*.bin  # outputs of earlier runs: their removal is not timed
  local start=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o time.txt taskset -c "$core" "$@" >out.txt 2>err.txt || true
  local seconds kib
  seconds=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }')
  kib=$(tail -n 1 time.txt)
  if [ -z "${best_s[$name]:-}" ] || awk "BEGIN{exit !($seconds < ${best_s[$name]})}"; then
    best_s[$name]=$seconds
    best_kib[$name]=$kib
  fi
}

for ((round = 1; round <= rounds; round++)); do
  for cpu in "${cpus[@]}"; do
    for n in "${sizes[@]}"; do
      run_case "$cpu $n plain" "$build/vork$cpu" "p_${cpu}_$n.asm"
      if grep -q 'ERROR' out.txt; then echo "errors in the $cpu program:" >&2; grep -m5 ERROR out.txt >&2; exit 1; fi
      run_case "$cpu $n listing" "$build/vork$cpu" -l -c -s -x "p_${cpu}_$n.asm"
      if [ "$cpu $n" = "6809 1000000" ]; then run_case "relax" "$build/vork$cpu" --opt relax "p_${cpu}_$n.asm"; fi
    done
  done
  if [ -n "$peer" ]; then run_case "gas" "$peer" -o p_gas.o p_gas_1000000.s; fi
  # -f2: the format of origin-and-length records, which takes the ORG that restarts at $1000.
  if [ -n "$dasm" ]; then run_case "dasm" "$dasm" p_dasm_1000000.asm -op_dasm.bin -f2; fi
done

printf '%-7s %9s %-8s %8s %12s %9s\n' cpu lines mode seconds lines/s "peak MiB"
for cpu in "${cpus[@]}"; do
  for n in "${sizes[@]}"; do
    for mode in plain listing; do
      s=${best_s["$cpu $n $mode"]}
      awk -v c="$cpu" -v n="$n" -v m="$mode" -v s="$s" -v k="${best_kib["$cpu $n $mode"]}" 'BEGIN {
        printf "%-7s %9d %-8s %8.3f %12.0f %9.1f\n", c, n, m, s, (s > 0 ? n / s : 0), k / 1024 }'
    done
  done
  awk -v c="$cpu" -v a="${best_s["$cpu 1000000 plain"]}" -v b="${best_s["$cpu 1000000 listing"]}" \
      -v t="${best_s["$cpu 100000 plain"]}" 'BEGIN {
    printf "%-7s listing/plain at 1M: %.2f   1M/100k without listing: %.1f\n", c, (a > 0 ? b / a : 0), (t > 0 ? a / t : 0) }'
done
# The code bytes of an S-record file (S1 records: length byte less address and checksum).
code_bytes() {
  awk '/^S1/ { n += index("0123456789ABCDEF", substr($0, 3, 1)) * 16 + index("0123456789ABCDEF", substr($0, 4, 1)) - 17 - 3 }
       END { print n + 0 }' "$1"
}
"$build/vork6809" -o two_pass p_6809_1000000.asm >/dev/null 2>&1 || true
"$build/vork6809" --opt relax -o relaxed p_6809_1000000.asm >/dev/null 2>&1 || true
awk -v r="${best_s[relax]}" -v p="${best_s["6809 1000000 plain"]}" -v a="$(code_bytes two_pass.s19)" \
    -v b="$(code_bytes relaxed.s19)" 'BEGIN {
  printf "6809 1M with --opt relax: %.3f s, %.2f times the two-pass run; code %d bytes (two passes: %d)\n",
         r, (p > 0 ? r / p : 0), b, a }'
# A peer's best time beside ours on the same 1M-line program: case name, what it is, our CPU.
peer_ratio() {
  awk -v g="${best_s[$1]}" -v k="${best_kib[$1]}" -v v="${best_s["$3 1000000 plain"]}" -v what="$2" -v c="$3" 'BEGIN {
    printf "%s on the same 1M-line program: %.3f s, %.1f MiB; ratio to vork%s: %.2f\n",
           what, g, k / 1024, c, (v > 0 ? g / v : 0) }'
}
if [ -n "$peer" ]; then peer_ratio gas m68hc11-as 68hc11; fi
if [ -n "$dasm" ]; then peer_ratio dasm dasm 6800; fi
