/*
 * Runs AudioManager against a recording output, in-memory files, scripted random draws and fake
 * profile switches, so a test can read which sound was played, on which voice and at what volume
 * and pitch. Rig holds these parts and builds the manager over them. Fades and the start of the
 * music advance as the test steps the tree, while decoding runs on a worker thread in real time.
 * The recorder keeps the present state of each voice, a snapshot of each play and a log of
 * commands in order, and the tests pick whichever shows the behaviour in question.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/SceneTree.h"
#include "audio/AudioManager.h"

namespace veldar {
namespace {

// Records what the service asks of the output. A "sound" is whatever bytes it
// was loaded from, so a play names the asset path it came from.
class RecordingBackend final : public AudioBackend {
public:
    // playing and paused are never both true: play and resume clear the pause, pause clears
    // playing, and stop clears both.
    struct Voice {
        SoundHandle sound = 0;
        double volume_db = 0.0;
        double pitch = 1.0;
        bool looping = false;
        bool playing = false;
        bool paused = false;
    };
    // A snapshot from the moment of the play, so a later fade or volume change on the voice does
    // not alter it.
    struct Play {
        VoiceHandle voice;
        std::string sound;
        double volume_db;
        double pitch;
    };

    SoundHandle load_wav(std::string_view bytes) override {
        // 0 is the handle for bytes that are not a sound. Good handles start at 1, so a handle is
        // its index in sounds plus one.
        if (bytes.substr(0, 4) != "RIFF") return 0;
        sounds.emplace_back(bytes.substr(4));
        return static_cast<SoundHandle>(sounds.size());
    }
    // Numbered from 1 in order of creation, which is what lets Rig::music_voice work out its
    // handle.
    VoiceHandle create_voice() override {
        voices.emplace_back();
        return static_cast<VoiceHandle>(voices.size());
    }
    // Giving a voice a sound also ends what it was playing, so it needs a new play to be heard.
    void set_sound(VoiceHandle v, SoundHandle s) override {
        voice(v).sound = s;
        voice(v).playing = false;
    }
    void set_volume_db(VoiceHandle v, double db) override { voice(v).volume_db = db; }
    void set_pitch_scale(VoiceHandle v, double p) override { voice(v).pitch = p; }
    void set_looping(VoiceHandle v, bool l) override { voice(v).looping = l; }
    void play(VoiceHandle v) override {
        voice(v).playing = true;
        voice(v).paused = false;
        const auto& vo = voice(v);
        // Looks the path up through the handle less one. A voice that was given no sound records
        // an empty name.
        plays.push_back({v, vo.sound ? sounds[static_cast<std::size_t>(vo.sound - 1)] : "", vo.volume_db, vo.pitch});
        log.push_back("play " + std::to_string(v));
    }
    void stop(VoiceHandle v) override {
        voice(v).playing = voice(v).paused = false;
        log.push_back("stop " + std::to_string(v));
    }
    void pause(VoiceHandle v) override {
        // Pausing a voice that is not playing is neither done nor logged, so the log holds only
        // pauses that took hold. resume treats a voice that is not paused in the same way.
        if (!voice(v).playing) return;
        voice(v).playing = false;
        voice(v).paused = true;
        log.push_back("pause " + std::to_string(v));
    }
    void resume(VoiceHandle v) override {
        if (!voice(v).paused) return;
        voice(v).paused = false;
        voice(v).playing = true;
        log.push_back("resume " + std::to_string(v));
    }
    bool is_playing(VoiceHandle v) const override { return voices[static_cast<std::size_t>(v - 1)].playing; }
    void update() override {
        // The list is moved out before the signals go out, so a voice that ends while a listener
        // runs joins the next update and does not disturb this loop. The clear gives the
        // moved-from vector a known state.
        auto ended = std::move(ended_);
        ended_.clear();
        for (VoiceHandle v : ended) playback_finished.emit(v);
    }

    // The sound of a voice reaches its end by itself.
    void finish(VoiceHandle v) {
        // The voice reads as stopped at once, but playback_finished goes out only at the next
        // update, which the tests reach by stepping the tree.
        voice(v).playing = false;
        ended_.push_back(v);
    }
    // The reference lasts only until the next create_voice, which may move the vector's storage.
    Voice& voice(VoiceHandle v) { return voices[static_cast<std::size_t>(v - 1)]; }

    std::vector<std::string> sounds;
    std::vector<Voice> voices;
    std::vector<Play> plays;
    std::vector<std::string> log;

private:
    std::vector<VoiceHandle> ended_;
};

class MapSource final : public ResourceSource {
public:
    std::optional<std::string> read(std::string_view path) const override {
        auto it = files.find(std::string(path));
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    bool exists(std::string_view path) const override { return files.count(std::string(path)) > 0; }
    // Open to the tests, which remove or spoil entries. Rig has loaded its sounds by then, so such
    // an edit takes effect only after rebuild.
    std::map<std::string, std::string> files;
};

class FakeSwitches final : public SoundSwitches {
public:
    bool is_sfx_enabled() const override { return sfx; }
    bool is_music_enabled() const override { return music; }
    // Setters are logged in order, so a test can check what the manager wrote back. Tests flip the
    // fields directly when the change should leave no entry.
    void set_sfx_enabled(bool on) override {
        sfx = on;
        writes.push_back("sfx=" + std::to_string(on));
    }
    void set_music_enabled(bool on) override {
        music = on;
        writes.push_back("music=" + std::to_string(on));
    }
    bool sfx = true;
    bool music = true;
    std::vector<std::string> writes;
};

// Every sound of the table and the music, as fake WAVs naming their path.
MapSource all_sounds() {
    MapSource source;
    for (const auto& f : AudioManager::SFX_FILES) source.files[std::string(f.path)] = "RIFF" + std::string(f.path);
    source.files[std::string(AudioManager::MUSIC_PATH)] = "RIFF" + std::string(AudioManager::MUSIC_PATH);
    return source;
}

// Turns a key into the path that a recorded play shows, so expectations can be written by key.
std::string path_of(std::string_view key) {
    for (const auto& f : AudioManager::SFX_FILES)
        if (f.key == key) return std::string(f.path);
    return {};
}

struct Rig {
    SceneTree tree;
    RecordingBackend backend;
    MapSource source = all_sounds();
    ScriptedRandom random;
    FakeSwitches switches;
    // Declared last so that it is destroyed first, while the tree, backend, source, random and
    // switches handed to it still exist.
    std::unique_ptr<AudioManager> audio;

    Rig() { rebuild(); }
    // Waits for the sounds (is_loaded does), so each test starts from them
    // decoded, as the game nearly always is by its first frame.
    void rebuild() {
        audio = std::make_unique<AudioManager>(tree, backend, source, random, &switches);
        audio->is_loaded("tick");
    }

    // Holds for the first manager on a backend. After another rebuild the voices made earlier are
    // still in the list, so the new manager's handles are higher.
    VoiceHandle music_voice() {
        // The music voice is the one created after the pool.
        return AudioManager::POOL_SIZE + 1;
    }
    void run(double seconds, double dt = 0.01) {
        // The small tolerance keeps rounding in the running sum from adding a step: run(0.3) makes
        // 30 steps of 0.01.
        for (double t = 0; t < seconds - 1e-9; t += dt) tree.step(dt);
    }
    // The first frame, at whose end the music is synchronised with the profile.
    void first_frame() { tree.step(0.01); }
    // Music started by the first frame and faded up to its normal level.
    void start_music() {
        // This frame starts the music at -32 dB, and the 1.2 seconds after it are the length of
        // the fade up to -11.
        first_frame();
        run(1.2);
    }
};

TEST(AudioManager, NamedSoundsPlayTheirKeyVolumeAndPitch) {
    // pitch is the middle of the range and jitter is how far a draw may move it either way. A
    // jitter of 0 means that no draw is scripted.
    struct Case {
        const char* name;
        std::function<void(AudioManager&)> call;
        const char* key;
        double volume_db;
        double pitch;
        double jitter;
    };
    // A swipe of 0 counts as one to the right, and -0.5 shows that a fractional direction is not
    // cut down to 0. The last case leaves out all the optional arguments of play_sfx.
    const std::vector<Case> cases = {
        {"tilt", [](AudioManager& a) { a.play_card_tilt(); }, "card_tilt", -10, 1.04, 0.05},
        {"snap", [](AudioManager& a) { a.play_card_snap(); }, "card_snap", -6, 1.0, 0.03},
        {"flip", [](AudioManager& a) { a.play_card_flip(); }, "card_flip", -6, 1.02, 0.04},
        {"rustle", [](AudioManager& a) { a.play_card_rustle(); }, "card_rustle", -9, 0.98, 0.05},
        {"swipe left", [](AudioManager& a) { a.play_swipe(-0.5); }, "swipe_left", -4, 0.96, 0.04},
        {"swipe zero", [](AudioManager& a) { a.play_swipe(0); }, "swipe_right", -4, 1.05, 0.04},
        {"meter up", [](AudioManager& a) { a.play_meter_ping(3); }, "meter_up", -9, 1.08, 0.05},
        {"meter down", [](AudioManager& a) { a.play_meter_ping(-1); }, "meter_down", -9, 0.94, 0.05},
        {"whistle", [](AudioManager& a) { a.play_whistle(); }, "whistle", -7, 1.0, 0.02},
        {"crowd", [](AudioManager& a) { a.play_crowd_cheer(); }, "crowd", -6, 1.0, 0.03},
        {"gong", [](AudioManager& a) { a.play_match_gong(); }, "match_gong", -5, 0.98, 0.02},
        {"danger", [](AudioManager& a) { a.play_danger(); }, "danger", -5, 0.92, 0.02},
        {"gameover", [](AudioManager& a) { a.play_gameover(); }, "gameover", -2, 0.88, 0},
        {"trophy", [](AudioManager& a) { a.play_trophy(); }, "trophy", -2, 1.04, 0},
        {"click", [](AudioManager& a) { a.play_ui_click(); }, "ui_click", -5, 1.0, 0.03},
        {"back", [](AudioManager& a) { a.play_ui_back(); }, "ui_back", -5, 1.0, 0.03},
        {"defaults", [](AudioManager& a) { a.play_sfx("tick"); }, "tick", -3, 1.0, 0.04},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps the recorded plays and the scripted draws of one case out
        // of the next.
        Rig rig;
        // The lowest draw gives the pitch at its lowest: the jitter is exact.
        if (c.jitter != 0) rig.random.push(0.0);
        c.call(*rig.audio);
        ASSERT_EQ(rig.backend.plays.size(), 1u);
        EXPECT_EQ(rig.backend.plays[0].sound, path_of(c.key));
        EXPECT_DOUBLE_EQ(rig.backend.plays[0].volume_db, c.volume_db);
        // For the tilt the lowest draw gives 1.04 - 0.05 = 0.99.
        EXPECT_NEAR(rig.backend.plays[0].pitch, c.pitch - c.jitter, 1e-12);
        // Nothing left over shows that the scripted draw was really used for the pitch.
        EXPECT_EQ(rig.random.remaining(), 0u);
    }
}

TEST(AudioManager, MeterPingOfZeroPlaysNothing) {
    Rig rig;
    rig.audio->play_meter_ping(0);
    EXPECT_TRUE(rig.backend.plays.empty());
}

TEST(AudioManager, PoolOfEightIsUsedInTurnAndTheNinthCutsOffTheFirst) {
    Rig rig;
    // A jitter of 0 takes no random draw, so nothing has to be scripted for these ten plays.
    for (int i = 0; i < 10; ++i) rig.audio->play_sfx("tick", -3, 1.0, 0.0);
    ASSERT_EQ(rig.backend.plays.size(), 10u);
    std::set<VoiceHandle> distinct;
    for (int i = 0; i < 8; ++i) distinct.insert(rig.backend.plays[static_cast<std::size_t>(i)].voice);
    EXPECT_EQ(distinct.size(), 8u);
    EXPECT_EQ(rig.backend.plays[8].voice, rig.backend.plays[0].voice);
    EXPECT_EQ(rig.backend.plays[9].voice, rig.backend.plays[1].voice);

    // Each request stops its voice before playing on it.
    const std::string first = std::to_string(rig.backend.plays[0].voice);
    const auto& log = rig.backend.log;
    ASSERT_GE(log.size(), 2u);
    // A request logs a stop and then a play, so the last four entries belong to the ninth and
    // tenth requests and the first two of those are the ninth's.
    const std::vector<std::string> ninth(log.end() - 4, log.end() - 2);
    EXPECT_EQ(ninth, (std::vector<std::string>{"stop " + first, "play " + first}));
}

TEST(AudioManager, PitchJitterStaysInRangeAndIsClamped) {
    struct Case {
        double pitch_scale;
        double jitter;
        double draw;  // < 0: no draw expected
        double expected;
    };
    // The pitch is scale + (2 * draw - 1) * jitter, then held to 0.7..1.4. A scale of 1.38 with
    // the highest draw would reach almost 1.42 and becomes 1.4, and 0.72 with the lowest would be
    // 0.68 and becomes 0.7. Without jitter the limits still apply, so 2.0 becomes 1.4.
    const std::vector<Case> cases = {
        {1.05, 0.04, 0.0, 1.01},      {1.05, 0.04, 0.5, 1.05},   {1.05, 0.04, 0.999999, 1.09},
        {1.05, 0.0, -1, 1.05},        {1.38, 0.04, 0.999999, 1.4}, {0.72, 0.04, 0.0, 0.7},
        {2.0, 0.0, -1, 1.4},          {0.1, 0.0, -1, 0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch_scale);
        Rig rig;
        if (c.draw >= 0) rig.random.push(c.draw);
        rig.audio->play_sfx("badge", -5, c.pitch_scale, c.jitter);
        ASSERT_EQ(rig.backend.plays.size(), 1u);
        // The tolerance covers the highest draw being 0.999999 and not quite 1, which leaves the
        // pitch a little under 1.09.
        EXPECT_NEAR(rig.backend.plays[0].pitch, c.expected, 1e-5);
        EXPECT_EQ(rig.random.remaining(), 0u);
    }
}

TEST(AudioManager, MissingKeysAndSwitchedOffEffectsStaySilent) {
    Rig rig;
    // Two ways for a known key to have no sound: its file is gone, or its bytes do not decode. The
    // rebuild is needed because the first manager has already loaded both.
    rig.source.files.erase(path_of("badge"));
    rig.source.files[path_of("danger")] = "not a wav";
    rig.rebuild();

    rig.audio->play_sfx("no_such_key", -3, 1, 0);
    rig.audio->play_sfx("badge", -3, 1, 0);
    rig.audio->play_sfx("danger", -3, 1, 0);
    EXPECT_FALSE(rig.audio->is_loaded("badge"));
    EXPECT_FALSE(rig.audio->is_loaded("danger"));
    EXPECT_TRUE(rig.audio->is_loaded("tick"));

    // The switch is read at each call, not cached.
    rig.switches.sfx = false;
    // Silence here comes from the switch alone, since the same call is heard once the switch is
    // back on.
    rig.audio->play_sfx("tick", -3, 1, 0);
    EXPECT_TRUE(rig.backend.plays.empty());
    rig.switches.sfx = true;
    rig.audio->play_sfx("tick", -3, 1, 0);
    EXPECT_EQ(rig.backend.plays.size(), 1u);
}

// Reads slowly, so the worker that decodes the sounds is still at it when
// the first calls come.
class SlowSource final : public ResourceSource {
public:
    std::optional<std::string> read(std::string_view path) const override {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return inner.read(path);
    }
    bool exists(std::string_view path) const override { return inner.exists(path); }
    MapSource inner = all_sounds();
};

TEST(AudioManager, ACueBeforeTheSoundsAreDecodedIsStillHeard) {
    SceneTree tree;
    RecordingBackend backend;
    SlowSource source;
    ScriptedRandom random;
    FakeSwitches switches;
    {
        // Built without Rig, whose rebuild waits for the sounds and would hide the case being
        // tested.
        AudioManager audio(tree, backend, source, random, &switches);
        random.push(0.5);
        audio.play_ui_click();
        // The play is there as soon as the call returns, with its sound, so the cue waited for
        // decoding instead of being dropped.
        ASSERT_EQ(backend.plays.size(), 1u);
        EXPECT_EQ(backend.plays[0].sound, path_of("ui_click"));
        tree.step(0.01);
        EXPECT_TRUE(audio.is_music_playing());
    }
    {
        // Built and dropped at once: it waits for its worker, which reads the source.
        AudioManager audio(tree, backend, source, random, &switches);
    }
    {
        // A first frame before the sounds are decoded does not wait for them:
        // the music starts at the frame that finds them ready, even when a
        // call took them over in between.
        AudioManager audio(tree, backend, source, random, &switches);
        tree.step(0.01);
        // This call takes over the decoded sounds between two frames, and the next frame must
        // still start the music.
        audio.duck_music(true);
        tree.step(0.01);
        EXPECT_TRUE(audio.is_music_playing());
    }
    {
        // Left alone, the frames pick the sounds up themselves.
        AudioManager audio(tree, backend, source, random, &switches);
        // Gives up after 2000 turns of at least 1 ms each, so a manager that never picks the
        // sounds up fails the test instead of hanging it. The sleep is needed because the worker
        // runs in real time, not in tree time.
        for (int i = 0; i < 2000 && !audio.is_music_playing(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            tree.step(0.01);
        }
        EXPECT_TRUE(audio.is_music_playing());
    }
}

TEST(AudioManager, MusicWaitsForTheFirstFrameAndFollowsTheProfile) {
    {
        Rig rig;
        EXPECT_FALSE(rig.audio->is_music_playing());
        // The voice waits at -30 dB, and the fade sets its own starting level of -32 when the
        // music begins.
        EXPECT_DOUBLE_EQ(rig.backend.voice(rig.music_voice()).volume_db, -30.0);
        EXPECT_TRUE(rig.backend.voice(rig.music_voice()).looping);
        rig.first_frame();
        EXPECT_TRUE(rig.audio->is_music_playing());
        EXPECT_DOUBLE_EQ(rig.audio->music_volume_db(), -32.0);
        // A sine ease: slow at first (a quarter of the time gives 15 % of the
        // way), halfway at half time.
        rig.run(0.3);
        // A quarter of the 1.2 seconds gives 0.5 - 0.5 * cos(45 degrees), about 0.146 of the 21
        // dB, so the level is near -28.9.
        EXPECT_NEAR(rig.audio->music_volume_db(), -32.0 + 21.0 * (0.5 - 0.5 * std::cos(3.14159265358979 / 4)), 1e-3);
        rig.run(0.3);
        EXPECT_NEAR(rig.audio->music_volume_db(), -21.5, 1e-3);
        rig.run(0.6);
        // Exact and not just near, so the fade must finish on its target value itself.
        EXPECT_DOUBLE_EQ(rig.audio->music_volume_db(), -11.0);
        EXPECT_FALSE(rig.audio->is_fading());
    }
    {
        // After a restart with the sound off, the music never starts.
        Rig rig;
        // Set before the first frame, because that is when the manager looks at the profile to
        // decide whether to start.
        rig.switches.music = false;
        rig.first_frame();
        rig.run(2.0);
        EXPECT_FALSE(rig.audio->is_music_playing());
        EXPECT_TRUE(rig.backend.plays.empty());
    }
    {
        // With no profile store both switches read as on.
        SceneTree tree;
        RecordingBackend backend;
        MapSource source = all_sounds();
        ScriptedRandom random;
        AudioManager audio(tree, backend, source, random, nullptr);
        EXPECT_TRUE(audio.is_sfx_enabled());
        ASSERT_TRUE(audio.is_loaded("tick"));  // decoded before the first frame, as in Rig
        tree.step(0.01);
        EXPECT_TRUE(audio.is_music_playing());
    }
}

TEST(AudioManager, TurningTheSoundOffFadesOutStopsAndIsSilent) {
    Rig rig;
    rig.start_music();
    rig.backend.plays.clear();
    // These two cues have no jitter, so they need no scripted draw.
    rig.audio->play_trophy();
    rig.audio->play_gameover();
    ASSERT_EQ(rig.backend.plays.size(), 2u);
    // Copied because the list is cleared on the next line, while the voices are still to be looked
    // up.
    const std::vector<RecordingBackend::Play> sounding = rig.backend.plays;
    rig.backend.plays.clear();

    // Returns the new state. Effects stop at once, while the music takes 0.45 seconds to fade out.
    EXPECT_FALSE(rig.audio->toggle_audio());
    for (const RecordingBackend::Play& p : sounding)
        EXPECT_FALSE(rig.backend.voice(p.voice).playing) << p.sound << " is cut off, not left to ring out";
    EXPECT_EQ(rig.switches.writes, (std::vector<std::string>{"sfx=0", "music=0"}));
    rig.run(0.22);
    // This fade is linear in decibels: 0.22 of 0.45 seconds covers about 14.2 of the 29 dB, which
    // gives about -25.2.
    EXPECT_NEAR(rig.audio->music_volume_db(), -11.0 + (-29.0 * 0.22 / 0.45), 1e-4);
    EXPECT_TRUE(rig.audio->is_music_playing());
    rig.run(0.23);
    // At 0.22 + 0.23 = 0.45 seconds the level reaches -40 and the voice is stopped, not left
    // playing unheard.
    EXPECT_DOUBLE_EQ(rig.audio->music_volume_db(), -40.0);
    EXPECT_FALSE(rig.audio->is_music_playing());
    // Unlike switching on, switching off plays no confirming sound.
    EXPECT_TRUE(rig.backend.plays.empty());
}

TEST(AudioManager, TurningTheSoundOnRestartsTheMusicAndConfirms) {
    Rig rig;
    rig.switches.sfx = rig.switches.music = false;
    rig.first_frame();
    rig.run(0.5);

    // The confirming sound draws a jitter, and 0.5 is the middle draw that leaves its pitch at
    // 1.05.
    rig.random.push(0.5);
    EXPECT_TRUE(rig.audio->toggle_audio());
    EXPECT_EQ(rig.switches.writes, (std::vector<std::string>{"sfx=1", "music=1"}));
    // The music starts first, from the bottom of its fade, and the confirming sound follows. It
    // can be heard because the effects switch is already on by then.
    ASSERT_EQ(rig.backend.plays.size(), 2u);
    EXPECT_EQ(rig.backend.plays[0].voice, rig.music_voice());
    EXPECT_DOUBLE_EQ(rig.backend.plays[0].volume_db, -32.0);
    EXPECT_EQ(rig.backend.plays[1].sound, path_of("ui_select"));
    EXPECT_DOUBLE_EQ(rig.backend.plays[1].volume_db, -4.0);
    EXPECT_DOUBLE_EQ(rig.backend.plays[1].pitch, 1.05);
    rig.run(1.2);
    EXPECT_DOUBLE_EQ(rig.audio->music_volume_db(), -11.0);
}

TEST(AudioManager, ToggleFollowsTheEffectsSwitchWhenTheTwoDiffer) {
    Rig rig;
    rig.switches.sfx = true;
    rig.switches.music = false;
    // With effects on and music off the state counts as on, so the toggle turns both off instead
    // of swapping each.
    EXPECT_FALSE(rig.audio->toggle_audio());
    EXPECT_FALSE(rig.switches.sfx);
    EXPECT_FALSE(rig.switches.music);
}

TEST(AudioManager, DuckingWhileTheMusicIsOffDoesNothing) {
    Rig rig;
    rig.switches.sfx = rig.switches.music = false;
    rig.first_frame();
    rig.run(0.5);
    rig.audio->duck_music(true);
    EXPECT_FALSE(rig.audio->is_fading());
    rig.random.push(0.5);
    rig.audio->toggle_audio();
    rig.run(1.2);
    // Reaching -11 and not the ducked -19 shows that the earlier request was dropped, not kept for
    // when the music returns.
    EXPECT_DOUBLE_EQ(rig.audio->music_volume_db(), -11.0);
}

TEST(AudioManager, UnduckingMidFadeStartsFromTheVolumeReached) {
    Rig rig;
    rig.start_music();
    rig.audio->duck_music(true);
    rig.run(0.25);
    // Ducking goes from -11 to -19 in 0.5 seconds, so half the time gives -15.
    EXPECT_NEAR(rig.audio->music_volume_db(), -15.0, 1e-4);
    rig.audio->duck_music(false);
    rig.run(0.25);
    // The way back takes its own 0.5 seconds from the level reached: from -15 to -11, half the
    // time gives -13. Starting from -19 would make the volume jump.
    EXPECT_NEAR(rig.audio->music_volume_db(), -13.0, 1e-4);
    rig.run(0.25);
    EXPECT_NEAR(rig.audio->music_volume_db(), -11.0, 1e-4);

    rig.audio->duck_music(true);
    rig.run(0.5);
    EXPECT_NEAR(rig.audio->music_volume_db(), -19.0, 1e-4);
}

TEST(AudioManager, MusicThatEndsIsStartedAgainWhileEnabled) {
    Rig rig;
    rig.start_music();
    const std::size_t before = rig.backend.plays.size();
    rig.backend.finish(rig.music_voice());
    rig.tree.step(0.01);
    EXPECT_TRUE(rig.audio->is_music_playing());
    EXPECT_EQ(rig.backend.plays.size(), before + 1);

    // The switch is flipped without telling the manager, so the music stays off only because the
    // switch is read when the voice ends.
    rig.switches.music = false;
    rig.backend.finish(rig.music_voice());
    rig.tree.step(0.01);
    EXPECT_FALSE(rig.audio->is_music_playing());
}

TEST(AudioManager, WithoutTheMusicAssetEveryMusicOperationDoesNothing) {
    Rig rig;
    rig.source.files.erase(std::string(AudioManager::MUSIC_PATH));
    rig.rebuild();
    EXPECT_FALSE(rig.audio->has_music());
    rig.first_frame();
    // With no music there is nothing to fade, so the request must not leave a fade running.
    rig.audio->duck_music(true);
    rig.run(1.0);
    EXPECT_FALSE(rig.audio->is_music_playing());
    EXPECT_FALSE(rig.audio->is_fading());
    // Effects still play.
    rig.audio->play_sfx("tick", -3, 1, 0);
    EXPECT_EQ(rig.backend.plays.size(), 1u);
}

// A minimised window holds the music where it is: nothing restarts it from the
// top, and coming back carries on unless the music was switched off meanwhile.
TEST(AudioManager, MinimisingPausesTheMusicAndRestoringResumesIt) {
    Rig rig;
    rig.start_music();
    const std::size_t plays = rig.backend.plays.size();
    const std::string voice = std::to_string(rig.music_voice());

    rig.tree.set_window_minimised(true);
    EXPECT_TRUE(rig.audio->is_music_paused());
    EXPECT_FALSE(rig.audio->is_music_playing());
    rig.audio->pause_music();  // a second notice changes nothing
    // Ducking and two seconds of frames while held must not start the voice again.
    rig.audio->duck_music(true);
    rig.run(2.0);
    rig.audio->play_sfx("tick", -3, 1, 0);  // effects still play
    rig.tree.set_window_minimised(false);
    EXPECT_FALSE(rig.audio->is_music_paused());
    EXPECT_TRUE(rig.audio->is_music_playing());
    // The extra play is the tick. The music came back through resume, which keeps its place, where
    // a new play would start from the top.
    EXPECT_EQ(rig.backend.plays.size(), plays + 1);
    EXPECT_EQ(rig.backend.log.back(), "resume " + voice);
    EXPECT_EQ(std::count(rig.backend.log.begin(), rig.backend.log.end(), "pause " + voice), 1);

    rig.audio->pause_music();
    rig.switches.music = false;
    rig.audio->resume_music();
    EXPECT_FALSE(rig.audio->is_music_playing());
    // The music was switched off while held, so resuming stops the voice for good instead of
    // letting it go on.
    EXPECT_EQ(rig.backend.log.back(), "stop " + voice);
}

TEST(AudioManager, MusicStartedWhileMinimisedWaitsForTheWindow) {
    Rig rig;
    // Paused before the first frame, so the start and the hold meet in the other order from the
    // test above.
    rig.audio->pause_music();
    rig.first_frame();
    EXPECT_FALSE(rig.audio->is_music_playing());
    rig.run(1.2);
    rig.audio->resume_music();
    EXPECT_TRUE(rig.audio->is_music_playing());
    // The music returns at its full level, not at the -32 dB of a new start.
    EXPECT_DOUBLE_EQ(rig.audio->music_volume_db(), -11.0);

    // Switched off while held: it stays off after the window returns.
    Rig off;
    off.start_music();
    off.audio->pause_music();
    off.audio->set_music_active(false);
    // Longer than the 0.45 seconds of the fade-out, so the switch-off is complete before the
    // window returns.
    off.run(0.5);
    off.audio->resume_music();
    EXPECT_FALSE(off.audio->is_music_playing());
    off.audio->set_music_active(true);
    EXPECT_TRUE(off.audio->is_music_playing());
}

// The player's sliders scale what reaches the output as gain: effects from
// their next play, the music at once and through its fades and ducking.
TEST(AudioManager, VolumeSlidersReachTheOutputAsGain) {
    // The gain is the square of the share: 50 percent gives 0.5 * 0.5 = 0.25, which lowers the
    // level by about 12 dB, and 80 percent gives 0.64.
    const struct {
        int percent;
        double gain;  // the share of the level's own gain
    } cases[] = {{100, 1.0}, {50, 0.25}, {80, 0.64}, {10, 0.01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        Rig rig;
        rig.start_music();
        rig.audio->set_volumes(c.percent, c.percent);
        // Compared as gain and not in decibels, because the share multiplies the gain. The -11 dB
        // level is what start_music leaves behind.
        EXPECT_NEAR(gain_from_db(rig.backend.voice(rig.music_voice()).volume_db), gain_from_db(-11.0) * c.gain, 1e-9);
        EXPECT_DOUBLE_EQ(rig.audio->music_volume_db(), -11.0) << "the fades move the level before the share";
        rig.audio->play_sfx("ui_click", -5.0, 1.0, 0.0);
        EXPECT_NEAR(gain_from_db(rig.backend.plays.back().volume_db), gain_from_db(-5.0) * c.gain, 1e-9);
        rig.audio->duck_music(true);
        // Longer than the 0.5 seconds of ducking, so the level has settled at -19 and the share
        // must still apply to it.
        rig.run(0.6);
        EXPECT_NEAR(gain_from_db(rig.backend.voice(rig.music_voice()).volume_db), gain_from_db(-19.0) * c.gain, 1e-9);
    }
    // 0 is silence, out-of-range values are held to 0..100, and the two are apart.
    Rig rig;
    rig.start_music();
    // The first value is for the music and the second for the effects: 140 is held to 100, so the
    // effect below plays at its own -5 dB while the music is silent.
    rig.audio->set_volumes(0, 140);
    EXPECT_EQ(rig.audio->effects_percent(), 100);
    EXPECT_LT(gain_from_db(rig.backend.voice(rig.music_voice()).volume_db), 1e-6);
    rig.audio->play_sfx("ui_back", -5.0, 1.0, 0.0);
    EXPECT_NEAR(gain_from_db(rig.backend.plays.back().volume_db), gain_from_db(-5.0), 1e-9);
}

// The pause sheet ducks the music while everything else holds still.
TEST(AudioManager, MusicFadesGoOnWhileTheTreeIsPaused) {
    Rig rig;
    rig.start_music();
    rig.tree.set_paused(true);
    rig.audio->duck_music(true);
    // The paused tree is still stepped, and 0.6 seconds is past the end of the 0.5 second fade, so
    // the level must be exactly -19.
    rig.run(0.6);
    EXPECT_DOUBLE_EQ(rig.audio->music_volume_db(), -19.0);
}

}  // namespace
}  // namespace veldar
