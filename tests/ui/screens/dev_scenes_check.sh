#!/usr/bin/env bash
# The development scenes, headless: `--screen list` names them, every one
# opens and runs, and a scripted press prints the screen's event as one JSON
# line on standard output.
#   dev_scenes_check.sh path/to/veldar-dev
set -u
source "$(dirname "$0")/../../prelude.sh"
veldar_dev=$1

names=$("$veldar_dev" --screen list) || fault "--screen list exited $?"
for want in setup setup-stored offers offers-after-season offers-after-dismissal splash-1 splash-2 splash-3 \
    splash-4 splash-5 report-champion report-cup report-renewal report-no-renewal; do
    grep -qx -- "$want" <<<"$names" && ok || fault "--screen list lacks $want"
done

run_scene() {  # name frames [script]
    local args=(--screen "$1" --headless --fixed-dt 0.016667 --frames "$2")
    [ $# -ge 3 ] && args+=(--script "$3")
    "$veldar_dev" "${args[@]}" 2>"$work/err"
}

for name in $names; do
    run_scene "$name" 20 >/dev/null && ok || fault "$name exited $? ($(tail -n 2 "$work/err"))"
done

# A press, and the event it announces.
check_event() {  # scene node expected-line
    printf '{"at": 0.8, "click": "%s"}\n' "$2" >"$work/script.jsonl"
    local out
    out=$(run_scene "$1" 120 "$work/script.jsonl") || { fault "$1: the run exited $?"; return; }
    grep -qxF -- "$3" <<<"$out" && ok || fault "$1: pressing $2 printed [$out], not [$3]"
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
out=$("$veldar_dev" --screen setup --data-dir "$work/profile" --headless --fixed-dt 0.016667 --frames 120 \
    --script "$work/script.jsonl" 2>"$work/err")
grep -qxF '{"event":"setup_completed","args":["Ayşe","Kaya","counter"]}' <<<"$out" && ok ||
    fault "setup --data-dir printed [$out]"

"$veldar_dev" --screen no-such-scene --headless --frames 1 >/dev/null 2>&1 && fault "an unknown scene ran" || ok

tally
