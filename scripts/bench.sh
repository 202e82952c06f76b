#!/usr/bin/env bash
# Runs every benchmark binary that the build produced, then the frame bench
# of each scene in a 720x1280 window (under Xvfb when there is no display),
# and prints one table of the scenes' figures. The scenes run in veldar-dev:
# the game's own code, with the gallery and the allocation count that the
# game binary leaves out.
#   scripts/bench.sh [BUILD]    VELDAR_BENCH_FRAMES=N (default 900)
set -euo pipefail
build=${1:-build}
frames=${VELDAR_BENCH_FRAMES:-900}
found=0
for b in "$build"/bench/*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b"
done
[ "$found" = 1 ] || echo "no benchmarks built"

game="$build/veldar-dev"
[ -x "$game" ] || { echo "no $game: build first (make build)"; exit 1; }
# Each scene: a name and veldar-dev's arguments for it.
# The season: the game itself, played by keys from a script over a fresh
# profile, measured to the script's end (it quits after about 12,000 frames).
season_dir=$(mktemp -d)
trap 'rm -rf "$season_dir"' EXIT
scenes=("gallery|--gallery --seed 1"
        "season|--script $(dirname "$0")/../tools/bench/season.jsonl --seed 1 --data-dir $season_dir --update-server http://127.0.0.1:9 --bench 13000")

run_in_window=()
if [ -z "${DISPLAY:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "no display and no xvfb-run: the frame benches need a window"
    exit 0
  fi
  run_in_window=(xvfb-run -a -s "-screen 0 1440x2560x24")
fi

out=$(mktemp -d)
trap 'rm -rf "$out" "$season_dir"' EXIT
for s in "${scenes[@]}"; do
  name=${s%%|*}
  args=${s#*|}
  echo "== $name frame bench (720x1280)"
  # shellcheck disable=SC2086
  "${run_in_window[@]}" "$game" --bench "$frames" $args --window 720x1280 --bench-json "$out/$name.json" 2>/dev/null |
    grep -v '^{' || true
done

# One row a scene; the JSON line is flat, so a field is "key": value.
field() { sed -n "s/.*\"$2\": \\([^,}]*\\).*/\\1/p" "$1"; }
cols=(first_frame_ms peak_rss_mb update_p50_ms update_p99_ms submit_p99_ms whole_p99_ms frames_over_16_6ms draw_calls_max steady_allocations_per_frame)
echo
printf '%-9s' scene
# Columns as wide as their names, at least 19.
width() { echo $(( ${#1} > 19 ? ${#1} : 19 )); }
for c in "${cols[@]}"; do printf ' %*s' "$(width "$c")" "$c"; done
echo
for s in "${scenes[@]}"; do
  name=${s%%|*}
  f="$out/$name.json"
  printf '%-9s' "$name"
  for c in "${cols[@]}"; do
    v=-
    [ -s "$f" ] && v=$(field "$f" "$c")
    printf ' %*s' "$(width "$c")" "$v"
  done
  echo
done
