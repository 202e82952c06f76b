#!/usr/bin/env bash
# The saved run survives kill -9 at any moment. A rules console keeping the
# run as the game does (--keep-run) answers cards as fast as it can and is
# killed with SIGKILL after a random wait; the next launch goes on with the
# run it finds, or starts a new career when there is none. After every kill
# the folder is checked: the run, when there is one, is one the next start
# continues (it parses and the rules take it), nothing was set aside as
# damaged, and the profile has counted at most the one answer that was in
# flight past the run's copy of it. Prints the figures at the end.
#
#   tests/soak/run_kill_soak.sh [BUILD_DIR] [KILLS]      (make soak-run KILLS=N)
set -euo pipefail
source "$(dirname "$0")/../prelude.sh"
source "$(dirname "$0")/run_soak_checks.sh"
cd "$(dirname "$0")/../.."
build=${1:-build}
kills=${2:-300}
rules="$build/tools/veldar-rules"
check="$build/tools/veldar-run-check"
for bin in "$rules" "$check"; do
  [ -x "$bin" ] || { echo "soak: $bin is missing; build first (make build)" >&2; exit 1; }
done

data="$work/data"
mkdir -p "$data"

# Answers for a whole launch; calls that do not fit the state are ignored.
# One launch in four puts every pillar at the edge with its floor spent after
# a few answers and then only answers, so that the career ends in a dismissal
# (the run removed) and the next launch starts a new one.
play="$work/play.jsonl"
edge="$work/edge.jsonl"
answer() {
  echo '{"call": "proceed_after_chapter_splash"}'
  if (( $1 % 3 )); then side=left; else side=right; fi
  echo "{\"call\": \"commit_choice\", \"args\": [\"$side\"]}"
}
for ((i = 1; i <= 600; i++)); do
  answer "$i"
  (( i % 40 )) || echo '{"call": "continue_at_current_club"}'
done > "$play"
{
  for ((i = 1; i <= 6; i++)); do answer "$i"; done
  echo '{"call": "set", "args": [{"pillars": {"fans": 1, "budget": 1, "squad": 1, "board": 1}, "crisis_rescue_used": ["fans", "budget", "squad", "board"]}]}'
  for ((i = 1; i <= 20; i++)); do answer "$i"; done
} > "$edge"
fresh="$work/fresh.jsonl"
{
  echo '{"call": "create_manager", "args": ["Kaan", "Yücel", "counter"]}'
  echo '{"call": "sign_club", "args": ["toros_demir"]}'
  cat "$play"
} > "$fresh"

continued=0 completed=0 careers=0 ends=0
start=$(date +%s.%N)
for ((k = 1; k <= kills; k++)); do
  if [ -e "$data/run.json" ]; then
    script=$play
    (( RANDOM % 4 )) || script=$edge
    continued=$((continued + 1))
  else
    script=$fresh
    careers=$((careers + 1))
  fi
  "$rules" --data-dir "$data" --seed "$k" --keep-run < "$script" > "$work/out" 2>"$work/stderr" &
  pid=$!
  # 20..420 ms: some kills land while the content loads, most mid-answer.
  sleep "0.$(printf '%03d' $(( (RANDOM % 400) + 20 )))"
  if kill -9 "$pid" 2>/dev/null; then :; else completed=$((completed + 1)); fi
  wait "$pid" 2>/dev/null || true
  # A dismissal counts even when the kill left no run behind.
  (( $(grep -c '"game_over"' "$work/out" || true) )) && ends=$((ends + 1))
  check_after_kill "$k" || continue
done
report_run_soak "$(printf 'finished first          %d' "$completed")" \
  "$(printf 'launches with a dismissal %d' "$ends")"
