#!/usr/bin/env bash
# The profile survives kill -9 at any moment, with two writers on it. Two
# rules consoles are started together on one data folder; the one that takes
# the folder's lock answers cards (and signs, renews and starts coaches) as
# fast as it can, writing the profile after every answer, and the other must
# say that the folder is in use and write nothing. Both are killed with
# SIGKILL after a random wait, and the profile is checked after every kill:
# whole (strictly parsed, every key), never set aside as unreadable, and never
# behind the count it had before (nothing written is lost). Prints the
# figures at the end.
#
#   tests/soak/profile_kill_soak.sh [BUILD_DIR] [KILLS] [WRITERS]   (make soak KILLS=N WRITERS=N)
set -euo pipefail
source "$(dirname "$0")/../prelude.sh"
cd "$(dirname "$0")/../.."
build=${1:-build}
kills=${2:-1000}
writers=${3:-2}
rules="$build/tools/veldar-rules"
check="$build/tools/veldar-profile-check"
for bin in "$rules" "$check"; do
  [ -x "$bin" ] || { echo "soak: $bin is missing; build first (make build)" >&2; exit 1; }
done

data="$work/data"
mkdir -p "$data"

# A long stream of calls; the ones that do not fit the state are ignored, so
# the stream plays careers end to end whatever happens in them.
script="$work/calls.jsonl"
{
  for ((round = 0; round < 400; round++)); do
    echo '{"call": "create_manager", "args": ["Kaan", "Yücel", "counter"]}'
    echo '{"call": "sign_club", "args": ["toros_demir"]}'
    for ((i = 0; i < 60; i++)); do
      echo '{"call": "proceed_after_chapter_splash"}'
      if (( (i + round) % 3 )); then side=left; else side=right; fi
      echo "{\"call\": \"commit_choice\", \"args\": [\"$side\"]}"
    done
    echo '{"call": "continue_at_current_club"}'
  done
} > "$script"

last_cards=0
bad=0
temps=0
completed=0
refused=0   # writers that found the folder taken and wrote nothing
both=0      # kills where two writers wrote (none may)
start=$(date +%s.%N)
for ((k = 1; k <= kills; k++)); do
  pids=()
  for ((w = 0; w < writers; w++)); do
    "$rules" --data-dir "$data" --seed "$k$w" < "$script" > "$work/out.$w" 2>"$work/stderr.$w" &
    pids+=($!)
  done
  # 20..420 ms: some kills land while the content loads, most mid-answer.
  sleep "0.$(printf '%03d' $(( (RANDOM % 400) + 20 )))"
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  writing=0
  for ((w = 0; w < writers; w++)); do
    status=0
    { wait "${pids[$w]}"; } 2>/dev/null || status=$?
    if (( status == 4 )); then
      refused=$((refused + 1))
      if [ "$(grep -c . "$work/out.$w")" -ne 1 ] || ! grep -q '"error"' "$work/out.$w"; then
        echo "soak: kill $k: a refused writer said more than its one error line" >&2
        bad=$((bad + 1))
      fi
    else
      (( status == 0 )) && completed=$((completed + 1))
      grep -q '"event"' "$work/out.$w" && writing=$((writing + 1))
    fi
  done
  (( writing > 1 )) && both=$((both + 1))
  if ! out=$("$check" "$data"); then
    echo "soak: kill $k left a broken profile: $out" >&2
    bad=$((bad + 1))
    continue
  fi
  read -r _ cards _ reigns _ temp _ backups _ <<< "$out"
  if (( backups > 0 )); then
    echo "soak: kill $k: the profile was set aside as unreadable" >&2
    bad=$((bad + 1))
  fi
  if (( cards < last_cards )); then
    echo "soak: kill $k: answers went back from $last_cards to $cards" >&2
    bad=$((bad + 1))
  fi
  (( temp )) && temps=$((temps + 1))
  last_cards=$cards
done
end=$(date +%s.%N)

# The next start removes a temporary file a kill left behind.
"$rules" --data-dir "$data" < /dev/null > /dev/null 2>&1
final=$("$check" "$data")
read -r _ _ _ _ _ temp_after _ <<< "$final"

printf 'kills             %d (writers started together: %d)\n' "$kills" "$writers"
printf 'finished first    %d\n' "$completed"
printf 'second refused    %d (rounds where two wrote: %d)\n' "$refused" "$both"
printf 'broken profiles   %d\n' "$bad"
printf 'temp files left   %d (after the next start: %d)\n' "$temps" "$temp_after"
printf 'answers on disk   %d (reigns %s)\n' "$last_cards" "$(awk '{print $4}' <<< "$final")"
printf 'seconds           %s\n' "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.0f", b - a}')"
[ "$bad" -eq 0 ] && [ "$temp_after" -eq 0 ] && [ "$both" -eq 0 ]
