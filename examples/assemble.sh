#!/usr/bin/env bash
# Assembles every example program with a listing (cycle counts, symbol table and cross
# reference) and prints where the object files and listings went.
# Usage: bash examples/assemble.sh [build directory]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out="$build/examples"
mkdir -p "$out"
failed=0
for program in vork6809 vork6800 vork68hc11; do
  cpu=${program#vork}
  for src in "$root"/examples/"$cpu"/*.asm; do
    [ -e "$src" ] || continue
    name=$(basename "$src" .asm)
    if ! (cd "$(dirname "$src")" && "$build/$program" -l -c -s -x -o "$out/$name" "$(basename "$src")" 2>/dev/null); then
      echo "$program: errors in $src (see $out/$name.lst)" >&2
      failed=1
    fi
    for f in "$out/$name".s19 "$out/$name".ro "$out/$name".lst; do
      [ -e "$f" ] && echo "$f"
    done
  done
done
exit $failed
