#!/usr/bin/env bash
# Takes the store screenshots of the metainfo (title.png, card.png,
# matchday.png) from the game itself: the first season of tools/bench played
# by keys in a 720x1280 window under Xvfb, a fresh profile and a fixed seed.
# Publish them with the patches, under https://HOST/screenshots/.
#   packaging/screenshots/take.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cd "$here"
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1440x2560x24" "$build/veldar" --script shots.jsonl --seed 1 \
  --data-dir "$data" --update-server https://127.0.0.1:9 --window 720x1280 --fixed-dt 0.016667
ls -l title.png card.png matchday.png
