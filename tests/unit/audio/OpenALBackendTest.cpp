// Runs through real OpenAL on its null output (ALSOFT_DRIVERS=null is set by
// the test's environment), so it needs no sound card.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/Random.h"
#include "foundation/ResourceSource.h"
#include "platform/SceneTree.h"
#include "platform/audio/OpenALBackend.h"
#include "audio/AudioManager.h"
#include "TestWav.h"

namespace veldar {
namespace {

TEST(OpenALBackend, DecodesPlaysAndReportsTheEnd) {
    OpenALBackend backend;
    ASSERT_TRUE(backend.has_device()) << "the null output should always open";

    // A handle of 0 means the load failed. This text begins with the right four letters and is
    // refused all the same, so the loader looks past them.
    EXPECT_EQ(backend.load_wav("RIFF but not a wave file"), 0);
    EXPECT_NE(backend.load_wav(test::make_wav(100, 44100, 2, 8)), 0) << "8-bit stereo";
    const SoundHandle tone = backend.load_wav(test::make_wav(2205));  // 0.1 s
    ASSERT_NE(tone, 0);

    const VoiceHandle voice = backend.create_voice();
    int finished = 0;
    // Comparing v with voice adds 1 only for this voice, so an end reported under another handle
    // would leave the count at 0.
    auto c = backend.playback_finished.connect([&](VoiceHandle v) { finished += v == voice; });
    backend.set_sound(voice, tone);
    backend.set_volume_db(voice, -6);
    backend.set_pitch_scale(voice, 1.2);
    backend.play(voice);
    EXPECT_TRUE(backend.is_playing(voice));

    // The null output mixes in real time; wait (bounded) for the end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Ends are collected by calling update() over and over. The deadline turns an end that never
    // arrives into a failed expectation below instead of a hang.
    while (finished == 0 && std::chrono::steady_clock::now() < deadline) {
        backend.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(backend.is_playing(voice));

    // A stopped voice does not report an end.
    backend.set_looping(voice, true);
    backend.play(voice);
    backend.stop(voice);
    backend.update();
    // The count still holds the 1 from the first half, so staying at 1 shows that stop() and the
    // update() after it added nothing.
    EXPECT_EQ(finished, 1);
}

TEST(OpenALBackend, PausedVoiceHoldsWithoutEndingAndResumes) {
    OpenALBackend backend;
    ASSERT_TRUE(backend.has_device());
    const SoundHandle tone = backend.load_wav(test::make_wav(2205));  // 0.1 s
    const VoiceHandle voice = backend.create_voice();
    int finished = 0;
    auto c = backend.playback_finished.connect([&](VoiceHandle v) { finished += v == voice; });
    backend.set_sound(voice, tone);
    backend.resume(voice);  // not paused: nothing starts
    EXPECT_FALSE(backend.is_playing(voice));

    backend.play(voice);
    backend.pause(voice);
    EXPECT_FALSE(backend.is_playing(voice));
    // Well past the tone's length, a held voice has not ended.
    for (int i = 0; i < 40; ++i) {
        // Forty rounds of at least 5 ms make 200 ms, twice the tone's length, so an end wrongly
        // reported during the pause would show.
        backend.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(finished, 0);

    backend.resume(voice);
    EXPECT_TRUE(backend.is_playing(voice));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (finished == 0 && std::chrono::steady_clock::now() < deadline) {
        backend.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(finished, 1);
}

TEST(OpenALBackend, ServiceLoadsItsSoundsAndLoopsTheMusic) {
    // The process id keeps test processes running at the same time out of each other's folders.
    const auto dir = std::filesystem::temp_directory_path() / ("veldar_audio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "audio/sfx");
    std::filesystem::create_directories(dir / "audio/ambience");
    std::ofstream(dir / "audio/sfx/tick.wav", std::ios::binary) << test::make_wav(4410);
    std::ofstream(dir / "audio/ambience/korvessa_loop.wav", std::ios::binary) << test::make_wav(2205);

    SceneTree tree;
    OpenALBackend backend;
    DirectorySource source(dir);
    Random random(7);
    // No load call follows the constructor, so the files must be written before it runs. Being
    // declared last, the service is also destroyed before the tree, backend, source and random it
    // was given.
    AudioManager audio(tree, backend, source, random, nullptr);
    EXPECT_TRUE(audio.is_loaded("tick"));
    // No file was written for this key. One missing effect leaves only its own key unloaded, while
    // "tick" and the music are still there.
    EXPECT_FALSE(audio.is_loaded("crowd"));
    ASSERT_TRUE(audio.has_music());

    audio.play_sfx("tick");
    // A 0.1 s loop is still playing after 0.3 s: it loops by itself.
    for (int i = 0; i < 30; ++i) {
        // Each 0.01 s step is paired with a 10 ms sleep, so the tree's clock advances roughly with
        // the real time the output mixes in.
        tree.step(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(audio.is_music_playing());
    std::filesystem::remove_all(dir);
}

TEST(OpenALBackend, EveryPackagedSoundLoads) {
    SceneTree tree;
    OpenALBackend backend;
    DirectorySource source(default_assets_dir());
    Random random(7);
    AudioManager audio(tree, backend, source, random, nullptr);
    // EXPECT rather than ASSERT lets the loop go on after a failure, so one run names the path of
    // each file that did not load.
    for (const auto& f : AudioManager::SFX_FILES) EXPECT_TRUE(audio.is_loaded(f.key)) << f.path;
    EXPECT_TRUE(audio.has_music());
}

}  // namespace
}  // namespace veldar
