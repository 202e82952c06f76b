#!/usr/bin/env bash
# The browser test: installs its Node.js packages from the lock file when they
# are missing, then plays the built page in headless Chromium.
#   tests/web/run.sh build-web
set -euo pipefail
build=$(cd "${1:-build-web}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund >/dev/null)
fi
exec node "$here/play.js" "$build" "$build/web-test"
