#!/usr/bin/env bash
# The game binary holds nothing of the development program: no loopback
# HTTPS server, no replaced operator new, no scenes, gallery or showcase; it
# refuses their options, which veldar-dev takes.
#   no_dev_code.sh VELDAR VELDAR_DEV
set -euo pipefail
source "$(dirname "$0")/../prelude.sh"
game=$1
dev=$2

nm -C "$game" > "$work/symbols.txt"
[ -s "$work/symbols.txt" ] || fail "$game has no symbols to read"
for name in httplib LoopbackPatchServer DevSceneRegistry run_gallery build_showcase register_allocation_tracer; do
  if grep -q "$name" "$work/symbols.txt"; then fail "the game binary holds $name: $(grep -m1 "$name" "$work/symbols.txt")"; fi
done
if grep -Eq '^[0-9a-f]+ [TtWw] operator new' "$work/symbols.txt"; then fail "the game binary replaces operator new"; fi
# The same checks find them in veldar-dev: they look for what is there.
nm -C "$dev" > "$work/dev_symbols.txt"
grep -q httplib "$work/dev_symbols.txt" || fail "veldar-dev holds no httplib: the check looks for the wrong name"
grep -Eq '^[0-9a-f]+ [Tt] operator new' "$work/dev_symbols.txt" || fail "veldar-dev does not replace operator new"

for args in "--gallery" "--screen list" "--showcase" "--bench 1 --bench-alloc-trace"; do
  read -ra argv <<<"$args"
  status=0
  "$game" "${argv[@]}" --headless --frames 1 > "$work/out" 2> "$work/err" || status=$?
  [ "$status" = 2 ] || fail "veldar $args exited $status, not 2 (usage)"
  [ ! -s "$work/out" ] || fail "veldar $args printed $(head -c 200 "$work/out")"
done
"$game" --help > "$work/help"
if grep -Ewq -- '--(gallery|screen|showcase|bench-alloc-trace)' "$work/help"; then fail "veldar --help lists a development option"; fi
"$dev" --help > "$work/dev_help"
for option in --gallery --screen --showcase --bench-alloc-trace --data-dir --rules-setup; do
  grep -q -- "$option" "$work/dev_help" || fail "veldar-dev --help lacks $option"
done
"$dev" --screen list | grep -qx setup || fail "veldar-dev --screen list lacks setup"
