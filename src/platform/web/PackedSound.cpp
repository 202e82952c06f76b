/*
 * Decodes a whole Vorbis stream in memory to interleaved 16-bit samples and puts a 44-byte WAV
 * header, built field by field, in front of them.
 */
#include "platform/web/PackedSound.h"

#include <stb_vorbis.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace veldar {
namespace {

// Lowest byte first whatever the host's order: 4036 in four bytes becomes C4 0F 00 00.
void put_le(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string packed_sound_path(std::string_view path) {
    if (!path.ends_with(".wav")) return {};
    return std::string(path) + std::string(PACKED_SOUND_SUFFIX);
}

std::optional<std::string> wav_from_vorbis(std::string_view ogg) {
    // stb_vorbis takes the length as an int, so a longer input is refused before the cast below.
    if (ogg.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    int channels = 0, rate = 0;
    short* samples = nullptr;
    const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(ogg.data()),
                                                static_cast<int>(ogg.size()), &channels, &rate, &samples);
    // A failed decode returns a negative count and can leave `samples` null, which free accepts.
    if (frames <= 0 || channels <= 0 || channels > 2 || rate <= 0) {
        std::free(samples);
        return std::nullopt;
    }
    // A frame holds one sample per channel: 1000 stereo frames make 4000 bytes, and the RIFF size,
    // which leaves out its own first 8 bytes, is 4036.
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(frames) * static_cast<std::uint32_t>(channels) * 2;
    std::string wav;
    wav.reserve(44 + data_bytes);
    wav += "RIFF";
    put_le(wav, 36 + data_bytes, 4);
    wav += "WAVEfmt ";
    put_le(wav, 16, 4);
    put_le(wav, 1, 2);  // PCM
    put_le(wav, static_cast<std::uint32_t>(channels), 2);
    put_le(wav, static_cast<std::uint32_t>(rate), 4);
    put_le(wav, static_cast<std::uint32_t>(rate) * static_cast<std::uint32_t>(channels) * 2, 4);
    put_le(wav, static_cast<std::uint32_t>(channels) * 2, 2);
    put_le(wav, 16, 2);
    wav += "data";
    put_le(wav, data_bytes, 4);
    // The wasm target is little-endian, as WAV is.
    wav.append(reinterpret_cast<const char*>(samples), data_bytes);
    std::free(samples);
    return wav;
}

}  // namespace veldar
