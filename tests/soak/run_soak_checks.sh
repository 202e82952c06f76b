# shellcheck shell=bash
# What the two kill soaks of the saved run share, sourced after the prelude:
# the check of the data folder after each kill and the closing figures.
#   check_after_kill K       counts a refusal or a damaged folder in $bad, a
#                            folder with no run in $none, an answer in flight
#                            in $in_flight, the longest career in $most;
#                            status 1 when nothing more is to be read of it
#   report_run_soak [LINES]  the figures (LINES printed after the first), and
#                            the soak's status
bad=0 none=0 in_flight=0 most=0
check_after_kill() {
  local k=$1 out answers ahead
  if grep -q 'RunStore\|RunKeeper' "$work/stderr"; then
    echo "soak: launch $k: $(grep 'RunStore\|RunKeeper' "$work/stderr" | head -1)" >&2
    bad=$((bad + 1))
  fi
  if ! out=$("$check" "$data"); then
    echo "soak: kill $k: $out" >&2
    bad=$((bad + 1))
    rm -f "$data/run.json"
    return 1
  fi
  if [ "$out" = "run none" ]; then none=$((none + 1)); return 1; fi
  read -r _ _ _ _ _ answers _ ahead <<< "$out"
  (( ahead )) && in_flight=$((in_flight + 1))
  (( answers > most )) && most=$answers
  return 0
}

report_run_soak() {
  local backups
  backups=$(find "$data" -name 'run.damaged-*' | wc -l)
  printf 'kills                   %d\n' "$kills"
  [ -n "${1:-}" ] && printf '%s\n' "$1"
  printf 'launches continuing     %d (new careers %d)\n' "$continued" "$careers"
  [ -n "${2:-}" ] && printf '%s\n' "$2"
  printf 'kills leaving no run    %d\n' "$none"
  printf 'answer in flight        %d (profile one ahead; undone by the next start)\n' "$in_flight"
  printf 'longest career          %d answers\n' "$most"
  printf 'refused or set aside    %d (backups %d)\n' "$bad" "$backups"
  printf 'seconds                 %s\n' "$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {printf "%.0f", b - a}')"
  [ "$bad" -eq 0 ] && [ "$backups" -eq 0 ]
}
