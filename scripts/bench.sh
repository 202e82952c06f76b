#!/usr/bin/env bash
# Runs every benchmark binary that the build produced.
set -euo pipefail
build=${1:-build}
found=0
for b in "$build"/bench/*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b"
done
[ "$found" = 1 ] || echo "no benchmarks built"
