#!/usr/bin/env bash
# Packs every WAV under an assets folder as 4-bit IMA ADPCM WAV, in place, for
# the browser build's first load: a quarter of the 16-bit PCM, which the
# game's WAV reader (SDL's) decodes as it does PCM. The files keep their
# names, so a patch may still bring a plain PCM WAV in their place. The
# encoder writes the true length in the "fact" chunk, which the reader trims
# the last block's padding to: a loop stays seamless.
#   tools/assets/pack_sounds.sh build-web/package/assets
set -euo pipefail
root=${1:?usage: pack_sounds.sh ASSETS_DIR}
command -v sox >/dev/null || { echo "pack_sounds: sox is missing (apt-get install sox)" >&2; exit 1; }
find "$root" -name '*.wav' -print0 | while IFS= read -r -d '' wav; do
  sox "$wav" -e ima-adpcm "$wav.adpcm.wav"
  mv "$wav.adpcm.wav" "$wav"
done
