#!/usr/bin/env bash
# Packs every WAV under an assets folder for the browser build's first load,
# in place, in the smaller of two forms the game reads back as the same WAV:
#   - Ogg Vorbis (quality 5) beside the name, tick.wav -> tick.wav.ogg, which
#     the browser's resource file system decodes into a PCM WAV when the game
#     reads tick.wav (src/platform/web/PackedSound.h); the sample count stays
#     exact, so a loop stays seamless;
#   - 4-bit IMA ADPCM WAV under the name itself, which the game's WAV reader
#     (SDL's) decodes as it does PCM, trimmed to the true length the encoder
#     writes in the "fact" chunk. The very short clicks are smaller so.
# A patch still brings a plain WAV under the WAV's name, and it wins.
#   tools/assets/pack_sounds.sh build-web/package/assets
set -euo pipefail
root=${1:?usage: pack_sounds.sh ASSETS_DIR}
command -v sox >/dev/null || { echo "pack_sounds: sox is missing (apt-get install sox libsox-fmt-all)" >&2; exit 1; }
find "$root" -name '*.wav' -print0 | while IFS= read -r -d '' wav; do
  sox "$wav" -e ima-adpcm "$wav.adpcm.wav"
  sox "$wav" -t ogg -C 5 "$wav.ogg"
  if [ "$(stat -c %s "$wav.ogg")" -lt "$(stat -c %s "$wav.adpcm.wav")" ]; then
    rm "$wav" "$wav.adpcm.wav"
  else
    mv "$wav.adpcm.wav" "$wav"
    rm "$wav.ogg"
  fi
done
