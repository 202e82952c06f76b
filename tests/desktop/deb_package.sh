#!/usr/bin/env bash
# Builds the Debian package with CPack, checks its control fields and its
# contents, unpacks it with dpkg-deb into a temporary folder and checks the
# game runs from there.
#   deb_package.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1
source_dir=$2
version=$3
source "$(dirname "$0")/../prelude.sh"

cpack --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/veldar_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one veldar_*.deb, got: ${debs[*]}"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "veldar_${version}-1_${arch}.deb" ] || fail "package file named $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = veldar ] || fail "Package: $(field Package)"
[ "$(field Version)" = "${version}-1" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# The libraries the binaries link, as dpkg-shlibdeps found them, and what they
# load without linking.
depends=$(field Depends)
for dep in libc6 libstdc++6 libsdl2-2.0-0 libopenal1 libcurl4 libphysfs1 libepoxy0 libfreetype6 libharfbuzz0b \
           librsvg2-2 libssl3 libzip4 libgl1 ca-certificates; do
  [[ ", $depends," == *", $dep "* || ", $depends," == *", $dep,"* ]] || fail "Depends lacks $dep: $depends"
done
# Installed under /usr, nothing of the build machine inside.
dpkg-deb -c "$deb" > "$work/listing.txt"
awk '{print $6}' "$work/listing.txt" > "$work/contents.txt"
grep -q '^\./usr/bin/veldar$' "$work/contents.txt" || fail "no /usr/bin/veldar"
outside=$(grep -v '^\./usr/\|^\./$' "$work/contents.txt" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
if awk '{print $2}' "$work/listing.txt" | grep -v '^root/root$' > "$work/owners.txt"; then fail "files not owned by root: $(head -3 "$work/owners.txt")"; fi

dpkg-deb -x "$deb" "$work/root"
[ "$(head -c 4 "$work/root/usr/bin/veldar" | od -An -c | tr -d ' ')" = '177ELF' ] || fail "/usr/bin/veldar is not a program"
# Stripped: a player downloads no debugging information.
readelf -S "$work/root/usr/bin/veldar" > "$work/sections.txt"
if grep -q '\.debug_info' "$work/sections.txt"; then fail "/usr/bin/veldar is not stripped"; fi
# One version everywhere: the package, the game's own, the newest release notes.
[ "$("$work/root/usr/bin/veldar" --version)" = "veldar $version" ] || fail "veldar --version is not $version"
newest=$(grep -m1 -o '<release version="[^"]*"' "$work/root/usr/share/metainfo/example.veldar.Veldar.metainfo.xml")
[ "$newest" = "<release version=\"$version\"" ] || fail "the metainfo's newest release is $newest, not $version"
bash "$source_dir/tests/desktop/check_tree.sh" "$work/root/usr" "$source_dir"
