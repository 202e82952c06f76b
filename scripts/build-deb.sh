#!/usr/bin/env bash
# Builds the Debian source package and every binary package of the tree into
# the folder given (default build/package): a copy of the sources in
# OUT/veldar-VERSION, dpkg-buildpackage there (its CMake build in its own
# obj-* folder, so no other build folder is touched), then lintian over the
# results. Missing build dependencies are installed when run as root.
#   scripts/build-deb.sh [OUT]
# VELDAR_DEB_NO_LINTIAN=1 skips lintian.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build/package}" && cd "${1:-$root/build/package}" && pwd)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
src="$out/veldar-$version"
rm -rf "$src" "$out"/veldar*_* "$out"/lintian.txt "$out"/build.log
mkdir -p "$src"

# What the source package holds: the files git knows of (tracked or new, not
# ignored), or the whole tree when it is not a git checkout.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
     tar --null -T - -cf -) | tar -C "$src" -xf -
else
  tar -C "$root" --exclude='./build*' --exclude='./obj-*' --exclude='./dist-web' --exclude=node_modules -cf - . |
    tar -C "$src" -xf -
fi

if ! (cd "$src" && dpkg-checkbuilddeps) 2>/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get build-dep -y --no-install-recommends "$src" >/dev/null
  else
    (cd "$src" && dpkg-checkbuilddeps)
  fi
fi

# A local build reuses the compiler cache; the archive's builds go without.
cmake_args=""
if command -v ccache >/dev/null; then
  cmake_args="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
(cd "$src" && VELDAR_CMAKE_ARGS="$cmake_args" DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)} ${DEB_BUILD_OPTIONS:-}" \
   dpkg-buildpackage -us -uc --build=full > "$out/build.log" 2>&1) || {
  tail -40 "$out/build.log" >&2
  echo "build-deb: dpkg-buildpackage failed, the whole log is $out/build.log" >&2
  exit 1
}
rm -rf "$src"

changes=("$out"/veldar_"$version"_*.changes)
if [ "${VELDAR_DEB_NO_LINTIAN:-0}" != 1 ]; then
  lintian --pedantic --info --display-info --fail-on error,warning "${changes[@]}" | tee "$out/lintian.txt"
fi
ls "$out"
