#!/usr/bin/env bash
# Copies what a static host serves of a browser build into a folder of its
# own (default dist-web/): the files named in the build's served-files.txt
# (the page, its script, wasm and data, the manifest, the icons, the service
# worker and its registration) and nothing else of the build folder, each
# with a .gz and a .br copy beside it for a host that serves precompressed
# files. The headers a host sends are in README.md ("The browser version").
#   scripts/web-dist.sh [BUILD_WEB] [OUT]
set -euo pipefail
build=${1:-build-web}
out=${2:-dist-web}
list="$build/served-files.txt"
[ -f "$list" ] || { echo "web-dist: $list is missing: build the browser version first (make web)" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"
while IFS= read -r f; do
  [ -n "$f" ] || continue
  [ -f "$build/$f" ] && [ ! -L "$build/$f" ] || { echo "web-dist: $build/$f is missing" >&2; exit 1; }
  cp "$build/$f" "$out/$f"
done < "$list"
# Both encodings at their strongest: the files are compressed once and
# served many times.
node -e '
const fs = require("fs"), path = require("path"), zlib = require("zlib");
const dir = process.argv[1];
for (const f of fs.readdirSync(dir)) {
  const body = fs.readFileSync(path.join(dir, f));
  fs.writeFileSync(path.join(dir, f + ".gz"), zlib.gzipSync(body, { level: 9 }));
  fs.writeFileSync(path.join(dir, f + ".br"), zlib.brotliCompressSync(body, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length } }));
}' "$out"
echo "web-dist: $(find "$out" -type f | wc -l) files in $out"
