#!/usr/bin/env bash
# The profile survives kill -9 at any moment. A rules console answers cards
# (and signs, renews and starts coaches) as fast as it can, writing the
# profile after every answer; it is killed with SIGKILL after a random wait,
# and the profile is checked after every kill: whole (strictly parsed, every
# key), never set aside as unreadable, and never behind the count it had
# before (nothing written is lost). Prints the figures at the end.
#
#   tests/soak/profile_kill_soak.sh [BUILD_DIR] [KILLS]      (make soak KILLS=N)
set -euo pipefail
source "$(dirname "$0")/../prelude.sh"
cd "$(dirname "$0")/../.."
build=${1:-build}
kills=${2:-1000}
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
start=$(date +%s.%N)
for ((k = 1; k <= kills; k++)); do
  "$rules" --data-dir "$data" --seed "$k" < "$script" > /dev/null 2>"$work/stderr" &
  pid=$!
  # 20..420 ms: some kills land while the content loads, most mid-answer.
  sleep "0.$(printf '%03d' $(( (RANDOM % 400) + 20 )))"
  if kill -9 "$pid" 2>/dev/null; then :; else completed=$((completed + 1)); fi
  wait "$pid" 2>/dev/null || true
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

printf 'kills             %d\n' "$kills"
printf 'finished first    %d\n' "$completed"
printf 'broken profiles   %d\n' "$bad"
printf 'temp files left   %d (after the next start: %d)\n' "$temps" "$temp_after"
printf 'answers on disk   %d (reigns %s)\n' "$last_cards" "$(awk '{print $4}' <<< "$final")"
printf 'seconds           %s\n' "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.0f", b - a}')"
[ "$bad" -eq 0 ] && [ "$temp_after" -eq 0 ]
