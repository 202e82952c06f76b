#!/usr/bin/env bash
# Runs every benchmark binary that the build produced, then the frame bench
# of a bare window (one shader, one window-filling textured quad) and of each
# scene, in the same sitting, and prints one table of the figures and one of
# each scene's ratio to the bare window. The scenes run in veldar-dev: the
# game's own code, with the gallery and the allocation count that the game
# binary leaves out. The machine may be busy: compare ratios of one sitting,
# and use rounds, which alternate the bare window and the scenes.
#   scripts/bench.sh [BUILD]
#   VELDAR_BENCH_FRAMES=N       frames of the bare window and the gallery (900)
#   VELDAR_BENCH_SIZES="WxH..." window sizes, each a sitting (720x1280)
#   VELDAR_BENCH_ROUNDS=N       sittings of each size (1)
#   VELDAR_BENCH_SCENES="a b"   which scenes (title gallery season season-bigsave)
#   LP_NUM_THREADS              the software rasteriser's threads (8)
set -euo pipefail
build=${1:-build}
frames=${VELDAR_BENCH_FRAMES:-900}
sizes=${VELDAR_BENCH_SIZES:-720x1280}
rounds=${VELDAR_BENCH_ROUNDS:-1}
wanted=${VELDAR_BENCH_SCENES:-title gallery season season-bigsave}
export LP_NUM_THREADS=${LP_NUM_THREADS:-8}
found=0
for b in "$build"/bench/*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b"
done
[ "$found" = 1 ] || echo "no benchmarks built"

game="$build/veldar-dev"
bare="$build/tools/veldar-bare-window"
[ -x "$game" ] || { echo "no $game: build first (make build)"; exit 1; }
[ -x "$bare" ] || { echo "no $bare: build first (make build)"; exit 1; }
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each scene: a name and veldar-dev's arguments for it (its data folder is
# made fresh for each run).
# The title: the game's first screen over a fresh profile, left alone.
# The season: the game itself, played by keys from a script over a fresh
# profile, measured to the script's end (it quits after about 12,000 frames).
# season-bigsave: the same over a 3.7 MB profile as the game writes it (keys a newer build wrote,
# which every save carries), so each answer writes 3.7 MB.
big_profile() {  # DIR
  awk 'BEGIN {
    printf "{\"reign_count\": 1, \"zz_newer_build_history\": ["
    for (i = 0; i < 32500; ++i) printf "%s{\"week\": %d, \"note\": \"kayıt %06d / ayrıntı\", \"v\": [1, 2, 3]}", (i ? ", " : ""), i, i
    print "]}"
  }' > "$1/veldar_ve_zimral_save.json"
}
scene_args() {
  case $1 in
    title) echo "--seed 1 --data-dir $2 --update-server http://127.0.0.1:9 --bench $frames" ;;
    gallery) echo "--gallery --seed 1 --bench $frames" ;;
    season-bigsave) big_profile "$2"; scene_args season "$2" ;;
    season) echo "--script $here/tools/bench/season.jsonl --seed 1 --data-dir $2 --update-server http://127.0.0.1:9 --bench 13000" ;;
    *) return 1 ;;
  esac
}

run_in_window=()
if [ -z "${DISPLAY:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "no display and no xvfb-run: the frame benches need a window"
    exit 0
  fi
  run_in_window=(xvfb-run -a -s "-screen 0 1440x2560x24")
fi

echo "== frame benches, LP_NUM_THREADS=$LP_NUM_THREADS"
rows=()
for size in $sizes; do
  for ((round = 1; round <= rounds; ++round)); do
    tag="$size.$round"
    echo "== bare window ($size, sitting $round)"
    "${run_in_window[@]}" "$bare" --bench "$frames" --window "$size" --bench-json "$work/bare.$tag.json" 2>/dev/null |
      grep -v '^{' || true
    rows+=("bare.$tag")
    for name in $wanted; do
      data="$work/data.$name.$tag"
      mkdir -p "$data"
      args=$(scene_args "$name" "$data") || { echo "no scene $name"; continue; }
      echo "== $name frame bench ($size, sitting $round)"
      # shellcheck disable=SC2086
      "${run_in_window[@]}" "$game" $args --window "$size" --bench-json "$work/$name.$tag.json" 2>/dev/null |
        grep -v '^{' || true
      rows+=("$name.$tag")
    done
  done
done

# The JSON line is flat, so a field is "key": value.
field() { [ -s "$1" ] && sed -n "s/.*\"$2\": \\([^,}]*\\).*/\\1/p" "$1"; }
# Columns as wide as their names, at least 12.
width() { echo $(( ${#1} > 12 ? ${#1} : 12 )); }
row_name() { local r=$1; echo "${r%%.*} ${r#*.}"; }
table() {  # columns...
  local cols=("$@")
  printf '%-22s' "run (size.sitting)"
  for c in "${cols[@]}"; do printf ' %*s' "$(width "$c")" "$c"; done
  echo
  for r in "${rows[@]}"; do
    printf '%-22s' "$(row_name "$r")"
    for c in "${cols[@]}"; do
      v=$(field "$work/$r.json" "$c" || true)
      printf ' %*s' "$(width "$c")" "${v:--}"
    done
    echo
  done
}
echo
table first_frame_ms peak_rss_mb update_p50_ms update_max_ms submit_p99_ms whole_p50_ms whole_p99_ms whole_max_ms \
  frames_over_8_3ms frames_over_16_6ms draw_calls_max steady_allocations_per_frame

# Each scene against the bare window of its own sitting.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b + 0 == 0) print "-"; else printf "%.2fx", a / b }'; }
share() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "") print "-"; else printf "%.1f", a - b }'; }
echo
printf '%-22s %10s %10s %10s %12s %16s\n' "scene / bare window" "whole p50" "whole p99" "whole max" "first frame" "our RSS (MiB)"
for r in "${rows[@]}"; do
  case $r in bare.*) continue ;; esac
  b="$work/bare.${r#*.}.json"
  g="$work/$r.json"
  printf '%-22s %10s %10s %10s %12s %16s\n' "$(row_name "$r")" \
    "$(ratio "$(field "$g" whole_p50_ms)" "$(field "$b" whole_p50_ms)")" \
    "$(ratio "$(field "$g" whole_p99_ms)" "$(field "$b" whole_p99_ms)")" \
    "$(ratio "$(field "$g" whole_max_ms)" "$(field "$b" whole_max_ms)")" \
    "$(ratio "$(field "$g" first_frame_ms)" "$(field "$b" first_frame_ms)")" \
    "$(share "$(field "$g" peak_rss_mb)" "$(field "$b" peak_rss_mb)")"
done
