#!/usr/bin/env bash
# Builds the browser version into the folder given (default build-web): the
# wasm libraries and tools first (scripts/install-web-deps.sh), then the game
# through Emscripten's CMake wrapper.
set -euo pipefail
out=${1:-build-web}
cd "$(dirname "$0")/.."
bash scripts/install-web-deps.sh >/dev/null
# Emscripten's JavaScript optimiser needs Debian's acorn, which a Node.js from
# outside Debian does not look for by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [ ! -f "$out/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # A release passes the studio's public key for update manifests
  # (VELDAR_UPDATE_PUBLIC_KEY=...); without it the build trusts the test key.
  key=()
  [ -z "${VELDAR_UPDATE_PUBLIC_KEY:-}" ] || key=(-DVELDAR_UPDATE_PUBLIC_KEY="$VELDAR_UPDATE_PUBLIC_KEY")
  emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDAR_WEB=ON "${launcher[@]}" "${key[@]}" >/dev/null
fi
cmake --build "$out" -j "${JOBS:-$(nproc)}"
echo "build-web: $(cd "$out" && ls index.html index.js index.wasm index.data | tr '\n' ' ')"
