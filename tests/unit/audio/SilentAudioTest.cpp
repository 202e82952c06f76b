// With no usable output (the test's environment names no existing OpenAL
// driver) the backend and the service run silently and the game goes on.
#include <gtest/gtest.h>

#include "TestWav.h"
#include "foundation/Random.h"
#include "platform/SceneTree.h"
#include "platform/audio/OpenALBackend.h"
#include "audio/AudioManager.h"

namespace veldar {
namespace {

class OneWav final : public ResourceSource {
public:
    std::optional<std::string> read(std::string_view) const override { return test::make_wav(441); }
    bool exists(std::string_view) const override { return true; }
};

TEST(SilentAudio, WithoutADeviceEverythingStillWorksQuietly) {
    OpenALBackend backend;
    EXPECT_FALSE(backend.has_device());
    EXPECT_EQ(backend.device_name(), "");

    SceneTree tree;
    OneWav source;
    Random random(3);
    AudioManager audio(tree, backend, source, random, nullptr);
    EXPECT_TRUE(audio.is_loaded("tick"));
    EXPECT_TRUE(audio.has_music());
    for (int i = 0; i < 20; ++i) audio.play_sfx("tick");
    audio.duck_music(true);
    audio.toggle_audio();
    audio.toggle_audio();
    for (int i = 0; i < 200; ++i) tree.step(0.01);
    EXPECT_FALSE(audio.is_music_playing());
    EXPECT_FALSE(audio.is_fading());
}

}  // namespace
}  // namespace veldar
