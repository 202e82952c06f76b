#!/usr/bin/env bash
# A career survives closing the game, through the real binary and scripts:
# a first start answers ten cards and quits; a second start with the same
# data folder offers "DEVAM ET" on the title with the coach, club and season,
# and continuing shows the very question, pillars and chapter of the last
# dump before quitting. A third start, after "KARİYERE BAŞLA" and its
# confirmation, offers nothing.
#   continue_check.sh path/to/veldar
set -u
source "$(dirname "$0")/../../prelude.sh"
veldar=$1

game() {  # script
    "$veldar" --headless --window 720x1280 --fixed-dt 0.016667 --seed 7 --data-dir "$work/data" \
        --update-server http://127.0.0.1:9 --script "$1" 2>"$work/err" >/dev/null ||
        fault "$1 exited $? ($(grep -v '^ALSA\|^AL lib' "$work/err" | tail -n 2))"
}

# The first start: a new coach at Toros Demir, ten answers (the second
# chapter's splash after the fifth), a dump, and quit.
{
    echo '{"at": 0.5, "click": "PlayButton"}'
    echo '{"at": 1.5, "click": "ContinueToOffersButton"}'
    echo '{"at": 2.5, "click": "ClubOffer_toros_demir"}'
    echo '{"at": 3.0, "click": "SignContractButton"}'
    echo '{"at": 6.5, "click": "ChapterContinueButton"}'
    t=75
    for i in 0 1 2 3 4 5 6 7 8 9; do
        if [ "$i" = 5 ]; then echo "{\"at\": $((t / 10)).$((t % 10)), \"click\": \"ChapterContinueButton\"}"; t=$((t + 10)); fi
        side=right; (( i % 2 )) && side=left
        echo "{\"at\": $((t / 10)).$((t % 10)), \"key\": \"$side\"}"
        t=$((t + 13))
    done
    t=$((t + 5))
    echo "{\"at\": $((t / 10)).$((t % 10)), \"dump\": \"$work/before.json\"}"
    echo "{\"at\": $((t / 10)).$((t % 10 + 1)), \"quit\": true}"
} > "$work/first.jsonl"
game "$work/first.jsonl"
[ -s "$work/data/run.json" ] && ok || fault "no run.json after ten answers"

# The second start: the title's offer, then the continued card.
cat > "$work/second.jsonl" <<JSON
{"at": 1.0, "dump": "$work/title.json"}
{"at": 1.2, "click": "ContinueCareerButton"}
{"at": 2.5, "dump": "$work/after.json"}
{"at": 2.6, "quit": true}
JSON
game "$work/second.jsonl"

python3 - "$work" <<'PY' && ok || fault "the continued game differs from the one that quit"
import json, sys
work = sys.argv[1]

def shown(path):
    out = {}
    def walk(n):
        if n.get("visible"):
            out.setdefault(n["name"], []).append(n.get("text", ""))
            for c in n.get("children", []):
                walk(c)
    walk(json.load(open(path)))
    return out

ok = True
def expect(cond, what):
    global ok
    if not cond:
        print("FAIL:", what)
        ok = False

title = shown(work + "/title.json")
expect("ContinueCareerButton" in title, "the title shows no DEVAM ET")
expect(title.get("ContinueCareerButton") == ["DEVAM ET"], "the continue button reads %r" % title.get("ContinueCareerButton"))
line = (title.get("ContinueCareerLine") or [""])[0]
expect(line.startswith("T.D. ") and "SEZON 1" in line and "•" in line, "the line under DEVAM ET reads %r" % line)
before, after = shown(work + "/before.json"), shown(work + "/after.json")
for name in ["DialogueText", "CharacterName", "CharacterRole", "ClubSeasonLabel", "RankLabel",
             "Meter_fans", "Meter_budget", "Meter_squad", "Meter_board",
             "ChapterPillLabel0", "ChapterPillLabel1", "ChapterPillLabel2", "ManagerLabel"]:
    expect(name in before, "%s is not shown before quitting" % name)
    expect(before.get(name) == after.get(name), "%s: %r before, %r after" % (name, before.get(name), after.get(name)))
sys.exit(0 if ok else 1)
PY

# A third start throws the run away through the confirmation; the next offers nothing.
cat > "$work/third.jsonl" <<JSON
{"at": 1.0, "click": "PlayButton"}
{"at": 1.6, "dump": "$work/ask.json"}
{"at": 1.8, "click": "DiscardRunConfirmButton"}
{"at": 2.6, "dump": "$work/setup.json"}
{"at": 2.7, "quit": true}
JSON
game "$work/third.jsonl"
grep -q '"SetupBackButton"' "$work/setup.json" && ok || fault "confirming did not open the setup"
grep -q 'Kayıtlı kariyer silinsin mi?' "$work/ask.json" && ok || fault "KARİYERE BAŞLA did not ask first"
[ ! -e "$work/data/run.json" ] && ok || fault "the run is still there after SİL VE BAŞLA"

tally
