#!/usr/bin/env bash
# Assembles every example program with a listing (cycle counts, symbol table and cross
# reference), assembles the modules of examples/linked and links them with vorklink into one
# image with a map, and prints where the object files, listings, image and map went.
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
# The linked example: three modules and a one-module library, for the 6809.
linked="$out/linked"
mkdir -p "$linked"
for src in "$root"/examples/linked/*.asm; do
  name=$(basename "$src" .asm)
  if ! (cd "$root/examples/linked" && "$build/vork6809" -l -o "$linked/$name" "$name.asm" 2>/dev/null); then
    echo "vork6809: errors in $src (see $linked/$name.lst)" >&2
    failed=1
  fi
done
if ! "$build/vorklink" -s BSCT=0 -s 'PSCT=$E000' -s 'DSCT=$0100' -m "$linked/linked.map" -o "$linked/linked.s19" \
    "$linked/main.ro" "$linked/console.ro" "$linked/messages.ro" -l "$linked/hexlib.ro"; then
  echo "vorklink: the linked example did not link" >&2
  failed=1
fi
for f in "$linked"/*.ro "$linked/linked.s19" "$linked/linked.map"; do
  [ -e "$f" ] && echo "$f"
done
exit $failed
