#pragma once
// The browser build's packed sounds. The page's first load carries a sound
// as Ogg Vorbis beside its name ("assets/audio/sfx/tick.wav.ogg"), a fraction
// of the WAV; the resource file system answers a read of the WAV's own path
// with the Vorbis decoded back into a 16-bit PCM WAV, so the sound service and
// a patch's plain WAV of the same name see WAV alone.
//   std::optional<std::string> wav = wav_from_vorbis(ogg_bytes);

#include <optional>
#include <string>
#include <string_view>

namespace veldar {

inline constexpr std::string_view PACKED_SOUND_SUFFIX = ".ogg";

// The path a sound is packed under, or empty when `path` names no WAV.
std::string packed_sound_path(std::string_view path);

// A RIFF WAV (16-bit PCM, the stream's channels and rate) of a whole Ogg
// Vorbis stream; nothing when the bytes are no Vorbis stream.
std::optional<std::string> wav_from_vorbis(std::string_view ogg);

}  // namespace veldar
