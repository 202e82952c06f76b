#!/usr/bin/env bash
# Rasterises every SVG under an assets folder beside itself, for the browser
# build (where no SVG rasteriser runs): flame.svg gets flame.svg@32.png up to
# flame.svg@512.png, the long side in pixels. The game draws an icon from the
# smallest of these at least as large as it shows, so a 2x screen stays crisp.
#   tools/assets/rasterize_icons.sh build-web/package/assets
set -euo pipefail
root=${1:?usage: rasterize_icons.sh ASSETS_DIR}
command -v rsvg-convert >/dev/null || { echo "rasterize_icons: rsvg-convert is missing (scripts/install-web-deps.sh)" >&2; exit 1; }
find "$root" -name '*.svg' -print0 | while IFS= read -r -d '' svg; do
  for size in 32 64 128 256 512; do
    # --keep-aspect-ratio fits the long side; the short one follows.
    rsvg-convert --keep-aspect-ratio -w "$size" -h "$size" -o "$svg@$size.png" "$svg"
  done
done
