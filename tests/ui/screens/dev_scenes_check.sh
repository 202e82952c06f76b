#!/usr/bin/env bash
# The development scenes, headless: `--screen list` names them, every one
# opens and runs, and a scripted press prints the screen's event as one JSON
# line on standard output.
#   dev_scenes_check.sh path/to/veldar
set -u
veldar=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { passed=$((passed + 1)); }

names=$("$veldar" --screen list) || fail "--screen list exited $?"
for want in setup setup-stored offers offers-after-season offers-after-dismissal splash-1 splash-2 splash-3 \
    splash-4 splash-5 report-champion report-cup report-renewal report-no-renewal; do
    grep -qx -- "$want" <<<"$names" && ok || fail "--screen list lacks $want"
done

run_scene() {  # name frames [script]
    local args=(--screen "$1" --headless --fixed-dt 0.016667 --frames "$2")
    [ $# -ge 3 ] && args+=(--script "$3")
    "$veldar" "${args[@]}" 2>"$work/err"
}

for name in $names; do
    run_scene "$name" 20 >/dev/null && ok || fail "$name exited $? ($(tail -n 2 "$work/err"))"
done

# A press, and the event it announces.
check_event() {  # scene node expected-line
    printf '{"at": 0.8, "click": "%s"}\n' "$2" >"$work/script.jsonl"
    local out
    out=$(run_scene "$1" 120 "$work/script.jsonl") || { fail "$1: the run exited $?"; return; }
    grep -qxF -- "$3" <<<"$out" && ok || fail "$1: pressing $2 printed [$out], not [$3]"
}
check_event offers SignContractButton '{"event":"club_chosen","args":["anadolu_kartali"]}'
check_event splash-2 ChapterContinueButton '{"event":"dismissed","args":[]}'
check_event report-no-renewal ReportLeaveButton '{"event":"seek_new_club_requested","args":[]}'
check_event report-renewal ReportStayButton '{"event":"continue_club_requested","args":[]}'
check_event setup-stored ContinueToOffersButton '{"event":"setup_completed","args":["Selim","Yıldırım","possession"]}'

# A profile folder of its own: the setup shows the coach stored in it.
mkdir -p "$work/profile"
printf '{"last_manager_first": "Ayşe", "last_manager_last": "Kaya", "last_tactic_id": "counter"}' \
    >"$work/profile/veldar_ve_zimral_save.json"
printf '{"at": 0.8, "click": "ContinueToOffersButton"}\n' >"$work/script.jsonl"
out=$("$veldar" --screen setup --data-dir "$work/profile" --headless --fixed-dt 0.016667 --frames 120 \
    --script "$work/script.jsonl" 2>"$work/err")
grep -qxF '{"event":"setup_completed","args":["Ayşe","Kaya","counter"]}' <<<"$out" && ok ||
    fail "setup --data-dir printed [$out]"

"$veldar" --screen no-such-scene --headless --frames 1 >/dev/null 2>&1 && fail "an unknown scene ran" || ok

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
