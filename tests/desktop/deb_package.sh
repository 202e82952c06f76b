#!/usr/bin/env bash
# Builds the Debian source and binary packages as `make package` does
# (scripts/build-deb.sh, lintian included, into BUILD_DIR/package: the same
# folder, so the compiler cache serves both), checks their control fields and
# contents, runs the unpacked tree through check_tree.sh, and, as root,
# installs them with apt-get, starts the game from /usr/games and removes
# them again, leaving nothing behind.
#   deb_package.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1
source_dir=$2
version=$3
out="$build/package"
source "$(dirname "$0")/../prelude.sh"

bash "$source_dir/scripts/build-deb.sh" "$out" > "$work/build.log" 2>&1 || { cat "$work/build.log"; fail "the packages did not build"; }
arch=$(dpkg --print-architecture)
[ "$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)" = "$version" ] ||
  fail "debian/changelog's version is not the project's $version"
for f in "veldar_${version}.dsc" "veldar_${version}.tar.xz" "veldar_${version}_${arch}.deb" \
         "veldar-data_${version}_all.deb" "veldar-dbgsym_${version}_${arch}.deb" "veldar_${version}_${arch}.changes"; do
  [ -f "$out/$f" ] || fail "build/package lacks $f: $(ls "$out")"
done
# lintian's verdict, kept by build-deb.sh: no error and no warning.
if grep -E '^[EW]: ' "$out/lintian.txt"; then fail "lintian"; fi

deb="$out/veldar_${version}_${arch}.deb"
data_deb="$out/veldar-data_${version}_all.deb"
field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$deb" Version)" = "$version" ] || fail "Version: $(field "$deb" Version)"
[ "$(field "$deb" Section)" = games ] || fail "Section: $(field "$deb" Section)"
[ "$(field "$data_deb" Architecture)" = all ] || fail "veldar-data is not Architecture: all"
[ -n "$(field "$deb" Maintainer)" ] || fail "no Maintainer"
# The libraries the binaries link, as dpkg-shlibdeps found them, what they
# load without linking, the fonts Debian has and the data of the same build.
depends=$(field "$deb" Depends)
for dep in libc6 libstdc++6 libsdl2-2.0-0 libopenal1 libcurl4 libphysfs1 libepoxy0 libfreetype6 libharfbuzz0b \
           librsvg2-2 libssl3 libzip4 libgl1 ca-certificates fonts-dejavu-core fonts-noto-color-emoji; do
  [[ ", $depends," == *", $dep "* || ", $depends," == *", $dep,"* ]] || fail "Depends lacks $dep: $depends"
done
[[ "$depends" == *"veldar-data (= $version)"* ]] || fail "veldar does not depend on its own veldar-data: $depends"

# Everything under /usr and owned by root; the game in /usr/games, its data
# in the data package alone, without the fonts Debian has.
for d in "$deb" "$data_deb"; do
  dpkg-deb -c "$d" > "$work/listing.txt"
  outside=$(awk '{print $6}' "$work/listing.txt" | grep -v '^\./usr/\|^\./$' || true)
  [ -z "$outside" ] || fail "$(basename "$d") has files outside /usr: $outside"
  if awk '{print $2}' "$work/listing.txt" | grep -v '^root/root$' > "$work/owners.txt"; then
    fail "files not owned by root in $(basename "$d"): $(head -3 "$work/owners.txt")"
  fi
done
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/game.txt"
dpkg-deb -c "$data_deb" | awk '{print $6}' > "$work/data.txt"
grep -qx './usr/games/veldar' "$work/game.txt" || fail "no /usr/games/veldar"
if grep -q 'veldar-dev' "$work/game.txt"; then fail "the package carries veldar-dev"; fi
if grep -q '^\./usr/share/games/' "$work/game.txt"; then fail "the architecture package carries the data"; fi
grep -qx './usr/share/games/veldar/assets/data/tactics.json' "$work/data.txt" || fail "veldar-data lacks the tables"
if grep -E 'DejaVuSans\.ttf|NotoColorEmoji\.ttf' "$work/data.txt"; then fail "veldar-data bundles a font Debian has"; fi

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -x "$data_deb" "$work/root"
# Stripped, hardened, its debugging information in the -dbgsym package.
for b in games/veldar games/veldar-rules games/veldar-sim games/veldar-ota; do
  readelf -S "$work/root/usr/$b" > "$work/sections.txt"
  if grep -q '\.debug_info' "$work/sections.txt"; then fail "/usr/$b is not stripped"; fi
done
# Control-flow protection is compiled in (endbr64 at every function), but
# Debian 12's C start files carry no CET note, so the linker gives the
# program none and hardening-check cannot see it.
if command -v hardening-check >/dev/null; then
  hardening-check --nocfprotection "$work/root/usr/games/"veldar* || fail "hardening-check"
fi
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  [ "$(objdump -d --no-show-raw-insn "$work/root/usr/games/veldar-rules" | grep -c endbr64)" -gt 0 ] ||
    fail "no control-flow protection"
fi
build_id=$(readelf -n "$work/root/usr/games/veldar" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
dpkg-deb -c "$out/veldar-dbgsym_${version}_${arch}.deb" > "$work/dbgsym.txt"
grep -q "/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" "$work/dbgsym.txt" ||
  fail "the -dbgsym package lacks the game's symbols ($build_id)"
# One version everywhere: the package, the game's own, the newest release notes.
[ "$("$work/root/usr/games/veldar" --version)" = "veldar $version" ] || fail "veldar --version is not $version"
newest=$(grep -m1 -o '<release version="[^"]*"' "$work/root/usr/share/metainfo/example.veldar.Veldar.metainfo.xml")
[ "$newest" = "<release version=\"$version\"" ] || fail "the metainfo's newest release is $newest, not $version"
bash "$source_dir/tests/desktop/check_tree.sh" "$work/root/usr" "$source_dir"

if [ "$(id -u)" -ne 0 ]; then
  echo "deb_package: not root, the packages were checked unpacked but not installed"
  exit 0
fi

# Installed for real. One install at a time on this machine; a veldar that
# was installed before is somebody's, and is left alone.
exec 9> /var/lock/veldar-deb-test.lock
flock 9
if dpkg-query -W -f='${Status}' veldar 2>/dev/null | grep -q 'install ok installed'; then
  echo "deb_package: veldar is installed on this machine already; the install was not tried"
  exit 0
fi
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@"; }
dpkg-query -W -f='${Package}\n' | sort > "$work/packages.before"
# What the install brought: veldar, veldar-data and the packages apt pulled
# in for them alone (marked automatic); each one's files, and the folders
# that were there before, which a purge leaves.
installed_for_us() {
  dpkg-query -W -f='${Package}\n' | sort | comm -13 "$work/packages.before" - |
    grep -xF -f <( (echo veldar; echo veldar-data; apt-mark showauto) | sort -u) || true
}
remove() {
  [ -s "$work/added.txt" ] || return 0
  apt_get purge $(cat "$work/added.txt") > "$work/purge.log" 2>&1
}
trap 'remove || true; clean_up_test' EXIT
apt_get install --no-install-recommends "$deb" "$data_deb" > "$work/install.log" 2>&1 ||
  { installed_for_us > "$work/added.txt"; cat "$work/install.log"; fail "apt-get install"; }
installed_for_us > "$work/added.txt"
grep -qx veldar "$work/added.txt" && grep -qx veldar-data "$work/added.txt" || fail "apt-get installed $(cat "$work/added.txt")"
for p in $(cat "$work/added.txt"); do dpkg-query -L "$p"; ls -d /var/lib/dpkg/info/"$p".* /var/lib/dpkg/info/"$p":*.* 2>/dev/null || true; done |
  sort -u | while IFS= read -r f; do [ -d "$f" ] || printf '%s\n' "$f"; done > "$work/files.txt"

export ALSOFT_DRIVERS=null
home="$work/home"
mkdir -p "$home"
(cd / && env -u VELDAR_ASSETS -u VELDAR_SHADERS XDG_DATA_HOME="$home" /usr/games/veldar --headless --frames 30 --fixed-dt 0.016667) ||
  fail "/usr/games/veldar did not start headless"
[ -d "$home/veldar" ] || fail "the installed game made no data folder"
(cd / && xvfb-run -a -s "-screen 0 1440x2560x24" /usr/games/veldar --data-dir "$home/game" --window 360x640 \
   --frames 20 --fixed-dt 0.016667 --screenshot "$work/installed.png" 2> "$work/installed.err") ||
  fail "/usr/games/veldar did not start in a window: $(cat "$work/installed.err")"
[ -s "$work/installed.png" ] || fail "no screenshot from the installed game"
/usr/games/veldar-rules --data-dir "$home/rules" --content-report > /dev/null || fail "the installed veldar-rules"

remove || { cat "$work/purge.log"; fail "apt-get purge"; }
trap clean_up_test EXIT
if dpkg-query -W -f='${Status}\n' veldar veldar-data 2>/dev/null | grep -q 'install ok installed'; then fail "still installed"; fi
left=$(while IFS= read -r f; do [ -e "$f" ] || [ -L "$f" ] && echo "$f"; done < "$work/files.txt" || true)
[ -z "$left" ] || fail "left behind after the purge: $(echo "$left" | head -10)"
for d in /usr/games/veldar /usr/share/games/veldar /usr/share/doc/veldar /usr/share/doc/veldar-data; do
  [ ! -e "$d" ] || fail "$d is still there after the purge"
done
echo "deb_package: built, lintian-clean, installed, played from /usr/games and removed"
