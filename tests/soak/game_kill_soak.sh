#!/usr/bin/env bash
# The saved run survives kill -9 of the game itself. The real binary, headless
# and as fast as it runs, plays a scripted career (the title's "DEVAM ET" when
# a run is offered, a new coach otherwise) and is killed with SIGKILL after a
# random wait. After every kill the folder is checked as in run_kill_soak.sh:
# a run the next start continues or none, nothing set aside, and the profile
# at most the one answer in flight ahead of the run. Prints the figures.
#
#   tests/soak/game_kill_soak.sh [BUILD_DIR] [KILLS]
set -euo pipefail
source "$(dirname "$0")/../prelude.sh"
source "$(dirname "$0")/run_soak_checks.sh"
cd "$(dirname "$0")/../.."
build=${1:-build}
kills=${2:-100}
game="$build/veldar"
check="$build/tools/veldar-run-check"
for bin in "$game" "$check"; do
  [ -x "$bin" ] || { echo "soak: $bin is missing; build first (make build)" >&2; exit 1; }
done
data="$work/data"
mkdir -p "$data"

# Game time in tenths of a second, as the scripts' "at".
at() { printf '%d.%d' $(($1 / 10)) $(($1 % 10)); }
answers() {  # from: the splash's accept key and an answer, every 0.9 s
  local t=$1 i
  for ((i = 0; i < 400; i++)); do
    echo "{\"at\": $(at $t), \"key\": \"accept\"}"
    if (( i % 3 )); then side=left; else side=right; fi
    echo "{\"at\": $(at $((t + 3))), \"key\": \"$side\"}"
    (( i % 45 == 44 )) && echo "{\"at\": $(at $((t + 6))), \"click\": \"ReportStayButton\"}"
    t=$((t + 9))
  done
  return 0
}
{
  echo '{"at": 0.5, "click": "PlayButton"}'
  echo '{"at": 1.5, "click": "ContinueToOffersButton"}'
  echo '{"at": 2.5, "click": "ClubOffer_toros_demir"}'
  echo '{"at": 3.0, "click": "SignContractButton"}'
  answers 60
} > "$work/fresh.jsonl"
{
  echo '{"at": 0.8, "click": "ContinueCareerButton"}'
  answers 20
} > "$work/continue.jsonl"

continued=0 careers=0
start=$(date +%s.%N)
for ((k = 1; k <= kills; k++)); do
  if [ -e "$data/run.json" ]; then script=$work/continue.jsonl; continued=$((continued + 1))
  else script=$work/fresh.jsonl; careers=$((careers + 1)); fi
  "$game" --headless --window 720x1280 --fixed-dt 0.016667 --seed "$k" --data-dir "$data" \
    --update-server http://127.0.0.1:9 --script "$script" > /dev/null 2>"$work/stderr" &
  pid=$!
  # 0.3..2.7 s: some kills land on the title or the signing, most mid-answer.
  ms=$((RANDOM % 2400 + 300))
  sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  check_after_kill "$k" || continue
done
report_run_soak
