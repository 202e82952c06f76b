// Real sound through OpenAL: its "wave" output writes what it mixes into a
// file, so the test can hear that an effect of the service came out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestWav.h"
#include "foundation/Random.h"
#include "platform/SceneTree.h"
#include "platform/audio/OpenALBackend.h"
#include "audio/AudioManager.h"

namespace veldar {
namespace {

namespace fs = std::filesystem;

class ToneSource final : public ResourceSource {
public:
    std::optional<std::string> read(std::string_view path) const override {
        if (path == AudioManager::MUSIC_PATH) return std::nullopt;
        return test::make_wav(8820, 44100);  // 0.2 s at 440 Hz
    }
    bool exists(std::string_view) const override { return true; }
};

// The loudest 16-bit sample after the header of a WAV file the wave output wrote.
int peak_of(const fs::path& wav) {
    std::ifstream in(wav, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string bytes = s.str();
    const auto data = bytes.find("data");
    if (data == std::string::npos) return -1;
    int peak = 0;
    for (std::size_t i = data + 8; i + 1 < bytes.size(); i += 2) {
        const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    return peak;
}

TEST(WaveCapture, AnEffectIsHeardAtItsVolume) {
    const fs::path dir = fs::temp_directory_path() / ("veldar_wave_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "mix.wav";
    std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\n"
                                       << "[wave]\nfile = " << out.string() << "\n";
    ::setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);

    {
        OpenALBackend backend;
        ASSERT_TRUE(backend.has_device());
        SceneTree tree;
        ToneSource source;
        Random random(5);
        AudioManager audio(tree, backend, source, random, nullptr);
        audio.play_sfx("tick", -6.0, 1.0, 0.0);
        for (int i = 0; i < 40; ++i) {
            tree.step(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // A tone of amplitude 0.5 played at -6 dB (a gain of 0.501) peaks at a
    // quarter of full scale.
    const int peak = peak_of(out);
    EXPECT_NEAR(peak, 16383 * gain_from_db(-6.0), 300);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace veldar
