#!/usr/bin/env bash
# The dismissal paper's, the codex's and the update dialog's development
# scenes, headless: a scripted press prints the modal's event, an offer comes
# from the scene's loopback server, and a download it cuts off ends in the
# service's failure.
#   modal_scenes_check.sh path/to/veldar-dev
set -u
source "$(dirname "$0")/../../prelude.sh"
veldar_dev=$1

# A press at 1.2 s of a fixed-step run, and the line it must print.
check_press() {  # scene node expected-line
    printf '{"at": 1.2, "click": "%s"}\n' "$2" >"$work/script.jsonl"
    local out
    out=$("$veldar_dev" --screen "$1" --headless --fixed-dt 0.016667 --frames 150 --script "$work/script.jsonl" \
        2>"$work/err") || { fault "$1: the run exited $? ($(tail -n 2 "$work/err"))"; return; }
    grep -qxF -- "$3" <<<"$out" && ok || fault "$1: pressing $2 printed [$out], not [$3]"
}
check_press gameover-new GameOverCodexButton '{"event":"codex_requested","args":[]}'
check_press gameover-again GameOverNewManagerButton '{"event":"new_manager_requested","args":[]}'
check_press gameover-first-season GameOverFreeAgentButton '{"event":"continue_free_agent_requested","args":[]}'

# The update scenes talk to their server in real time. A run waits for its
# line (at most 60 s) and then stops the scene; a run starved by a loaded
# machine gets one more try.
run_until() {  # scene prefix-of-line
    "$veldar_dev" --screen "$1" --headless --frames 100000000 >"$work/out" 2>"$work/err" &
    local pid=$! i
    for i in $(seq 600); do
        grep -qF -- "$2" "$work/out" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    ended=running
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; ended="exited $?"; }
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    grep -qF -- "$2" "$work/out"
}
wait_for() {  # scene prefix-of-line
    run_until "$1" "$2" || run_until "$1" "$2" && ok ||
        fault "$1 ($ended): no [$2] in [$(cat "$work/out")] ($(tail -n 2 "$work/err"))"
}
wait_for update-apk '{"event":"update_available","args":["apk","2.0.0"]}'
wait_for update-failed '{"event":"download_failed","args":['

tally
