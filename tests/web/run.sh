#!/usr/bin/env bash
# The browser test: the content loader's fault handling under the browser
# build's exception rules (Node.js), then, with its Node.js packages installed
# from the lock file when they are missing, the built page played in headless
# Chromium. The update patch it serves is made by veldar-ota of the desktop
# build (built here when it is missing).
#   tests/web/run.sh build-web [desktop-build]
#   tests/web/run.sh --bench build-web     the first-load size and the frames (tests/web/bench.js)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund >/dev/null)
fi
if [ "${1:-}" = --bench ]; then
  exec node "$here/bench.js" "$(cd "${2:-build-web}" && pwd)"
fi
build=$(cd "${1:-build-web}" && pwd)
desktop=${2:-$here/../../build}
if [ ! -x "$desktop/tools/veldar-ota" ]; then
  cmake --build "$desktop" --target veldar-ota >/dev/null
fi
node "$build/content_fault_check.js"
exec node "$here/play.js" "$build" "$build/web-test" "$(cd "$desktop" && pwd)/tools/veldar-ota"
