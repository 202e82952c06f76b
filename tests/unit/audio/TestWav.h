/*
 * Builds a complete WAV file as a byte string: a 44-byte header, then the samples of a 440 Hz sine
 * at half of full scale. Every number goes through one little-endian writer, so the result does
 * not depend on the host's byte order.
 */
#pragma once
// Tiny PCM WAV files made in memory, so the tests need no packaged sounds.

#include <cmath>
#include <cstdint>
#include <string>

namespace veldar::test {

inline void put_le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A sine tone of `frames` frames; bits is 8 or 16.
inline std::string make_wav(int frames, int rate = 22050, int channels = 1, int bits = 16) {
    const int bytes_per_sample = bits / 8;
    const std::uint32_t data_size = static_cast<std::uint32_t>(frames * channels * bytes_per_sample);
    std::string out = "RIFF";
    // The size field leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36.
    put_le(out, 36 + data_size, 4);
    out += "WAVEfmt ";
    put_le(out, 16, 4);
    put_le(out, 1, 2);  // PCM
    put_le(out, static_cast<std::uint32_t>(channels), 2);
    put_le(out, static_cast<std::uint32_t>(rate), 4);
    put_le(out, static_cast<std::uint32_t>(rate * channels * bytes_per_sample), 4);
    put_le(out, static_cast<std::uint32_t>(channels * bytes_per_sample), 2);
    put_le(out, static_cast<std::uint32_t>(bits), 2);
    out += "data";
    put_le(out, data_size, 4);
    for (int f = 0; f < frames; ++f) {
        const double s = std::sin(2.0 * 3.14159265358979 * 440.0 * f / rate) * 0.5;
        for (int c = 0; c < channels; ++c) {
            // 8-bit samples are unsigned around 128; 16-bit ones are signed around 0.
            if (bits == 8)
                put_le(out, static_cast<std::uint32_t>(128 + static_cast<int>(s * 127)), 1);
            else
                put_le(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(s * 32767)), 2);
        }
    }
    return out;
}

}  // namespace veldar::test
