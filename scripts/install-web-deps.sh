#!/usr/bin/env bash
# Installs what the browser build and its test need: Debian's emscripten and
# Chromium, and SDL2, FreeType, HarfBuzz, zlib, libzip and Nettle (SHA-256 and
# Ed25519) built for wasm from Debian's own source packages (emscripten's ports would
# download their sources, which this machine cannot). The mirror holds no
# source of PhysicsFS, so the browser build reads packs with libzip. The built
# libraries are cached outside the tree, in $VELDAR_WEB_DEPS (default ~/.cache/veldar-web-deps); a second run reuses them.
set -euo pipefail

cache=${VELDAR_WEB_DEPS:-$HOME/.cache/veldar-web-deps}
prefix="$cache/prefix"

# One run at a time over the cache: a second run waits for the first to
# finish, then finds its libraries built. The lock goes when this shell ends.
mkdir -p "$cache"
exec {cache_lock}>"$cache/.lock"
if ! flock -n "$cache_lock"; then
  echo "install-web-deps: waiting for another run to finish with $cache"
  flock "$cache_lock"
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(emscripten dpkg-dev cmake ninja-build xz-utils autoconf m4 librsvg2-bin libstb-dev nlohmann-json3-dev node-acorn chromium libnss3-tools
          sox libsox-fmt-base)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Source packages come from the mirror apt already uses.
src_list=/etc/apt/sources.list.d/veldar-deb-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  mirror=$(grep -h -m1 '^URIs:' /etc/apt/sources.list.d/debian.sources 2>/dev/null | awk '{print $2}')
  mirror=${mirror:-http://deb.debian.org/debian}
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$mirror" | $SUDO tee "$src_list" >/dev/null
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
  $SUDO apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

mkdir -p "$cache/src" "$prefix"

# fetch SOURCE_PACKAGE: unpacks Debian's source of it into $cache/src/SOURCE_PACKAGE.
fetch() {
  local pkg=$1
  [ -d "$cache/src/$pkg" ] && return 0
  local tmp
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get source --download-only "$pkg" >/dev/null 2>&1 && dpkg-source -x --no-check ./*.dsc unpacked >/dev/null)
  mv "$tmp/unpacked" "$cache/src/$pkg"
  rm -rf "$tmp"
}

# build NAME SOURCE_DIR CMAKE_ARGS...: a static wasm library installed into $prefix.
build() {
  local name=$1 src=$2
  shift 2
  [ -f "$cache/built-$name" ] && return 0
  echo "install-web-deps: building $name for wasm"
  rm -rf "$cache/build-$name"
  emcmake cmake -S "$src" -B "$cache/build-$name" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/build-$name.log" 2>&1
  cmake --build "$cache/build-$name" >>"$cache/build-$name.log" 2>&1
  cmake --install "$cache/build-$name" >>"$cache/build-$name.log" 2>&1
  touch "$cache/built-$name"
}

fetch libsdl2
fetch freetype
fetch harfbuzz
fetch zlib
fetch libzip
fetch nettle

build sdl2 "$cache/src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
# Debian's zlib source drops the Windows resource file its CMake build names,
# so zlib is built with its own configure script.
if [ ! -f "$cache/built-zlib" ]; then
  echo "install-web-deps: building zlib for wasm"
  (cd "$cache/src/zlib" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j"$(nproc)" install) \
    >"$cache/build-zlib.log" 2>&1
  touch "$cache/built-zlib"
fi
# FreeType reads gzip through the zlib above: without it, it would compile in
# its own copy, whose symbols collide with zlib's at the link.
build freetype-zlib "$cache/src/freetype" -DFT_DISABLE_ZLIB=OFF -DFT_REQUIRE_ZLIB=ON \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build harfbuzz "$cache/src/harfbuzz" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
  -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF
# CMake misreads type sizes from a wasm object, so libzip is told them.
build libzip "$cache/src/libzip" -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
  -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
  -DHAVE_SIZEOF_OFF_T=TRUE -DSIZEOF_OFF_T=8 -DHAVE_SIZEOF_SIZE_T=TRUE -DSIZEOF_SIZE_T=4

# Nettle gives the browser build its SHA-256, and hogweed, its public-key
# half on mini-gmp (no GMP to build), the Ed25519 check of update manifests.
# It is built in a copy of the source, cleaned of any earlier in-tree build.
if [ ! -f "$cache/built-nettle-hogweed" ]; then
  echo "install-web-deps: building nettle and hogweed for wasm"
  rm -rf "$cache/build-nettle-hogweed"
  cp -a "$cache/src/nettle" "$cache/build-nettle-hogweed"
  (cd "$cache/build-nettle-hogweed" && { [ ! -f Makefile ] || make distclean >/dev/null 2>&1 || true; } &&
     emconfigure ./configure --prefix="$prefix" --host=wasm32-unknown-emscripten \
     --disable-shared --enable-static --enable-public-key --enable-mini-gmp --disable-assembler \
     --disable-documentation --disable-openssl && emmake make -j"$(nproc)" && emmake make install) \
    >"$cache/build-nettle-hogweed.log" 2>&1
  touch "$cache/built-nettle-hogweed"
fi

echo "install-web-deps: wasm libraries ready in $prefix"
