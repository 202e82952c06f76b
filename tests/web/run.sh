#!/usr/bin/env bash
# The browser test: the content loader's fault handling under the browser
# build's exception rules and the service worker's caching (Node.js), what
# `make web-dist` publishes, then, with its Node.js packages installed from
# the lock file when they are missing, the built page played in headless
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
node "$here/sw_check.js" "$build"
# What `make web-dist` publishes: the served files and their compressed
# copies, nothing else of the build folder and no link.
dist=$(mktemp -d)
trap 'rm -rf "$dist"' EXIT
bash "$here/../../scripts/web-dist.sh" "$build" "$dist/site" >/dev/null
(cd "$dist/site" && find . -mindepth 1 | sed 's|^\./||' | sort) > "$dist/found.txt"
sed '/^$/d; p; s/$/.gz/p; s/\.gz$/.br/' "$build/served-files.txt" | sort > "$dist/expected.txt"
diff "$dist/expected.txt" "$dist/found.txt" || { echo "FAIL web-dist publishes other files than served-files.txt names"; exit 1; }
[ -z "$(find "$dist/site" -type l)" ] || { echo "FAIL web-dist publishes a link"; exit 1; }
for f in index.wasm index.data sw.js; do
  cmp -s <(gzip -dc "$dist/site/$f.gz") "$dist/site/$f" &&
    cmp -s <(node -e 'process.stdout.write(require("zlib").brotliDecompressSync(require("fs").readFileSync(process.argv[1])))' "$dist/site/$f.br") "$dist/site/$f" ||
    { echo "FAIL web-dist's compressed copies of $f differ from it"; exit 1; }
done
echo "ok   web-dist publishes $(wc -l < "$build/served-files.txt") files and their .gz and .br copies alone"
node "$here/play.js" "$build" "$build/web-test" "$(cd "$desktop" && pwd)/tools/veldar-ota"
