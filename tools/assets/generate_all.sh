#!/usr/bin/env bash
# Regenerates every packaged asset under assets/ (all but assets/data/) and
# the application icon under packaging/icons/ from
# the npm packages pinned in package-lock.json and Debian's font packages.
#   tools/assets/generate_all.sh           regenerate in place
#   tools/assets/generate_all.sh --check   regenerate, then fail if any
#                                          committed file came out different
set -euo pipefail
cd "$(dirname "$0")"

PYTHON=${PYTHON:-/usr/bin/python3}
OWNED=(assets/fonts assets/icons assets/portraits assets/cards assets/backgrounds assets/particles assets/audio
       packaging/icons)

[ -d node_modules ] || npm ci --no-audit --no-fund

"$PYTHON" build_fonts.py 2> >(grep -v 'FFTM NOT subset' >&2)
node build_icons.js
node build_particles.js
node build_scenes.js
node build_app_icon.js
node build_portraits.js
node build_audio.js
node contact_sheet.js

if [ "${1:-}" = "--check" ]; then
  cd ../..
  changed=$(git status --porcelain -- "${OWNED[@]}")
  if [ -n "$changed" ]; then
    echo "generate_all: these assets differ from the committed ones:" >&2
    echo "$changed" >&2
    exit 1
  fi
  echo "generate_all: every asset came out byte-identical"
fi
