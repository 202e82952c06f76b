#!/usr/bin/env bash
# The browser test: installs its Node.js packages from the lock file when they
# are missing, then plays the built page in headless Chromium. The update
# patch it serves is made by veldar-ota of the desktop build (built here when
# it is missing).
#   tests/web/run.sh build-web [desktop-build]
set -euo pipefail
build=$(cd "${1:-build-web}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
desktop=${2:-$here/../../build}
if [ ! -x "$desktop/tools/veldar-ota" ]; then
  cmake --build "$desktop" --target veldar-ota >/dev/null
fi
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund >/dev/null)
fi
exec node "$here/play.js" "$build" "$build/web-test" "$(cd "$desktop" && pwd)/tools/veldar-ota"
