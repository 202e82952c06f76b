#!/usr/bin/env bash
# Checks an installed tree of the game (a `cmake --install` prefix, or the
# usr/ of the unpacked Debian packages): every file in its place, the launcher
# files valid, and the game and its tools running from it with its own assets
# and shaders.
#   check_tree.sh PREFIX SOURCE_DIR
# A tree with games/veldar has the Debian layout: the programs in games/, their
# folders in share/games/veldar without the two fonts Debian packages, the
# documents perhaps compressed. Run by install_tree.sh and deb_package.sh;
# exits non-zero on the first fault.
set -euo pipefail
prefix=$1
source_dir=$2
app_id=example.veldar.Veldar
source "$(dirname "$0")/../prelude.sh"
export ALSOFT_DRIVERS=null  # the sound service runs on the null output

if [ -e "$prefix/games/veldar" ]; then
  bin=games datadir=share/games/veldar system_fonts=(fonts/DejaVuSans.ttf fonts/NotoColorEmoji.ttf)
else
  bin=bin datadir=share/veldar system_fonts=()
fi
game=$bin/veldar

# Every file in its place.
expected=(
  "$game" "$bin/veldar-rules" "$bin/veldar-sim" "$bin/veldar-ota"
  "share/applications/$app_id.desktop"
  "share/metainfo/$app_id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$app_id.svg"
  share/man/man6/veldar.6.gz share/man/man1/veldar-rules.1.gz
  share/man/man1/veldar-sim.1.gz share/man/man1/veldar-ota.1.gz
  share/doc/veldar/copyright
)
for size in 48 64 128 256 512; do expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png"); done
for f in "${expected[@]}"; do [ -f "$prefix/$f" ] || fail "missing $f"; done
for doc in README.md CREDITS.md veldar-ota.md; do
  [ -f "$prefix/share/doc/veldar/$doc" ] || [ -f "$prefix/share/doc/veldar/$doc.gz" ] || fail "missing share/doc/veldar/$doc"
done
for b in "$game" "$bin/veldar-rules" "$bin/veldar-sim" "$bin/veldar-ota"; do [ -x "$prefix/$b" ] || fail "$b is not executable"; done
# The development program stays in the build.
[ ! -e "$prefix/$bin/veldar-dev" ] || fail "$bin/veldar-dev is installed"

# The packaged folders whole: the same files as the source tree's, but for
# the fonts a Debian system has.
for dir in assets shaders; do
  diff <(cd "$source_dir/$dir" && find . -type f | sort | grep -vxF -f <(printf './%s\n' "${system_fonts[@]}" | sed '/^\.\/$/d')) \
       <(cd "$prefix/$datadir/$dir" && find . -type f | sort) ||
    fail "$datadir/$dir differs from the source tree's $dir"
done

# Each icon is as large as the folder it sits in says.
for size in 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x${h}"
done
grep -q '<text' "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" && fail "the scalable icon needs a font"

# The launcher files: valid, and pointing at what is installed.
desktop="$prefix/share/applications/$app_id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
exec_bin=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ "$exec_bin" = "$(basename "$game")" ] && [ -x "$prefix/$game" ] || fail "the launcher starts $exec_bin, not $game"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = "$app_id" ] || fail "the launcher's icon is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo names another launcher"
for page in man6/veldar.6 man1/veldar-rules.1 man1/veldar-sim.1 man1/veldar-ota.1; do
  [ "$(zcat "$prefix/share/man/$page.gz" | head -c 4)" = ".TH " ] || fail "$page.gz is not a man page"
done

# The programs run from anywhere, with nothing of the build around them.
cd /
unset VELDAR_ASSETS VELDAR_SHADERS
version=$("$prefix/$game" --version)
[[ "$version" =~ ^veldar\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "veldar --version said: $version"
data=$work
"$prefix/$bin/veldar-rules" --data-dir "$data" --content-report > "$data/report.txt" || fail "veldar-rules --content-report"
[ -s "$data/report.txt" ] || fail "the content report is empty"
# The first start makes the per-user data folder, for its owner alone.
XDG_DATA_HOME="$data/xdg" "$prefix/$game" --headless --frames 30 --fixed-dt 0.016667 ||
  fail "the game did not start headless"
[ "$(stat -c %a "$data/xdg/veldar")" = 700 ] || fail "the data folder is not the owner's alone"

# What ran came from this tree, not from a build folder: a broken copy of a
# content table here stops the rules, a broken shader here is reported by the
# renderer.
tactics="$prefix/$datadir/assets/data/tactics.json"
cp "$tactics" "$data/tactics.json"
echo '{' > "$tactics"
if "$prefix/$bin/veldar-rules" --data-dir "$data" --content-report > /dev/null 2>&1; then
  cp "$data/tactics.json" "$tactics"; fail "veldar-rules read its content from somewhere else"
fi
if "$prefix/$game" --data-dir "$data/game" --headless --frames 5 --fixed-dt 0.016667 > /dev/null 2>&1; then
  cp "$data/tactics.json" "$tactics"; fail "the game read its content from somewhere else"
fi
cp "$data/tactics.json" "$tactics"

# The windowed runs get an X server of their own: a window opened on a shared
# display would cross the pointer of other tests' windows.
windowed() { xvfb-run -a -s "-screen 0 1440x2560x24" "$@"; }
shader="$prefix/$datadir/shaders/button_3d.frag"
cp "$shader" "$data/button_3d.frag"
echo 'this does not compile' >> "$shader"
windowed "$prefix/$game" --data-dir "$data/game" --window 360x640 --frames 10 --fixed-dt 0.016667 \
  > /dev/null 2> "$data/broken.err" || true
cp "$data/button_3d.frag" "$shader"
grep -q 'shader button_3d' "$data/broken.err" || fail "the game read its shaders from somewhere else"
windowed "$prefix/$game" --data-dir "$data/game" --window 360x640 --frames 20 --fixed-dt 0.016667 \
  --screenshot "$data/shot.png" 2> "$data/clean.err" || fail "the game did not start in a window"
grep -q '^shader ' "$data/clean.err" && fail "shader errors from the installed tree: $(cat "$data/clean.err")"
[ -s "$data/shot.png" ] || fail "no screenshot"
echo "installed tree $prefix: ok"
