#pragma once
// The sound service: short effects by key from a pool of eight voices with a
// little random pitch variation, and one looping ambient music track with its
// fades and ducking. One per process; the game builds it once at start-up.
//
//   AudioManager audio(tree, backend, resources, random, &profile_switches);
//   audio.play_card_flip(); audio.duck_music(true);
//
// The sounds are read and decoded on a worker thread from construction on,
// so start-up does not wait for them; the first call that needs one (a cue,
// the music, is_loaded) waits for that work if it is still running, so no
// cue is ever dropped for being early. A frame that finds the work done
// hands the sounds to the backend. The music starts by itself at the end of
// the tree's first frame, or at the first frame after that which finds the
// sounds decoded. Fades are tweens of the scene tree, so they advance
// by the frame's dt; nothing here reads a clock. All calls come from the main
// thread.

#include <array>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/Random.h"
#include "foundation/ResourceSource.h"
#include "foundation/Signal.h"
#include "platform/SceneTree.h"
#include "platform/Tween.h"
#include "platform/audio/AudioBackend.h"
#include "rules/SoundCues.h"
#include "audio/SoundSwitches.h"

namespace veldar {

class AudioManager final : public SoundCues {
public:
    struct SfxFile {
        std::string_view key;
        std::string_view path;
    };
    static constexpr std::array<SfxFile, 21> SFX_FILES{{
        {"tick", "assets/audio/sfx/tick.wav"},
        {"tick_alt", "assets/audio/sfx/tick_alt.wav"},
        {"card_tilt", "assets/audio/sfx/card_tilt.wav"},
        {"card_snap", "assets/audio/sfx/card_snap.wav"},
        {"card_flip", "assets/audio/sfx/card_flip.wav"},
        {"card_rustle", "assets/audio/sfx/card_rustle.wav"},
        {"swipe_left", "assets/audio/sfx/card_swipe_left.wav"},
        {"swipe_right", "assets/audio/sfx/card_swipe_right.wav"},
        {"positive", "assets/audio/sfx/positive_chime.wav"},
        {"trophy", "assets/audio/sfx/trophy_fanfare.wav"},
        {"danger", "assets/audio/sfx/danger_warn.wav"},
        {"gameover", "assets/audio/sfx/gameover_thud.wav"},
        {"match_gong", "assets/audio/sfx/match_gong.wav"},
        {"meter_up", "assets/audio/sfx/meter_up.wav"},
        {"meter_down", "assets/audio/sfx/meter_down.wav"},
        {"badge", "assets/audio/sfx/badge_pop.wav"},
        {"ui_select", "assets/audio/sfx/ui_select.wav"},
        {"ui_back", "assets/audio/sfx/ui_back.wav"},
        {"ui_click", "assets/audio/sfx/ui_click.wav"},
        {"whistle", "assets/audio/sfx/whistle.wav"},
        {"crowd", "assets/audio/sfx/crowd_cheer.wav"},
    }};
    static constexpr std::string_view MUSIC_PATH = "assets/audio/ambience/korvessa_loop.wav";

    static constexpr int POOL_SIZE = 8;
    static constexpr double PITCH_MIN = 0.7;
    static constexpr double PITCH_MAX = 1.4;

    // Music volume levels, in decibels.
    static constexpr double MUSIC_DB_INITIAL = -30.0;
    static constexpr double MUSIC_DB_FADE_IN_START = -32.0;
    static constexpr double MUSIC_DB_NORMAL = -11.0;
    static constexpr double MUSIC_DB_DUCKED = -19.0;
    static constexpr double MUSIC_DB_SILENT = -40.0;

    // Fade times, in seconds.
    static constexpr double FADE_IN_TIME = 1.2;
    static constexpr double FADE_OUT_TIME = 0.45;
    static constexpr double DUCK_TIME = 0.5;

    // Loads every sound of SFX_FILES and the music through resources, once
    // (read and decoded on a worker, which may read resources meanwhile),
    // and defers the first synchronisation of the music to the end of the
    // tree's next frame. switches may be null: with no profile store both
    // switches read as on. Everything passed in must outlive this.
    AudioManager(SceneTree& tree, AudioBackend& backend, const ResourceSource& resources, Random& random,
                 SoundSwitches* switches);
    ~AudioManager() override;
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Starts or stops the music by the profile's switch (what the first frame does).
    void synchronise_music();

    void play_sfx(const std::string& key, double volume_db = -3.0, double pitch_scale = 1.0,
                  double jitter = 0.04) override;
    void play_card_tilt();
    void play_card_snap();
    void play_card_flip();
    void play_card_rustle();
    // dir below 0: the left swipe; 0 or above: the right one.
    void play_swipe(double dir);
    // Nothing for a delta of 0.
    void play_meter_ping(double delta);
    void play_whistle() override;
    void play_crowd_cheer() override;
    void play_match_gong() override;
    void play_danger() override;
    void play_gameover() override;
    void play_trophy() override;
    void play_ui_click();
    void play_ui_back();

    bool is_sfx_enabled() const;
    bool is_music_enabled() const;
    // Flips both switches together by the effects switch; returns the new state.
    bool toggle_audio();
    void set_music_active(bool active);
    void duck_music(bool duck) override;
    // While the window is minimised the music holds where it is; resume
    // carries on from there (or stays silent if the music was switched off
    // meanwhile). Effects are not affected. The tree's window_minimised
    // notice calls these.
    void pause_music();
    void resume_music();
    bool is_music_paused() const { return window_paused_; }

    // The player's two volume sliders, 0..100 (100: the levels above as
    // they are). Each is a share of the gain, squared so that the slider's
    // middle sounds about half as loud; 0 is silence. They scale every level
    // the service sets: the effects' volumes and the music's fades alike.
    void set_volumes(int music_percent, int effects_percent);
    int music_percent() const { return music_percent_; }
    int effects_percent() const { return effects_percent_; }
    // The decibels a share adds to every level.
    static double share_offset_db(int percent);
    static constexpr double SILENT_OFFSET_DB = -120.0;

    bool is_loaded(std::string_view key) const;
    bool has_music() const;
    bool is_music_playing() const;
    // The music's level before the player's share (what the fades move).
    double music_volume_db() const { return music_volume_db_; }
    bool is_fading() const { return fade_.is_running(); }

private:
    // The worker's sounds handed to the backend, waited for if still decoding.
    void finish_loading() const;
    void start_fade(double to_db, double duration, Trans trans, bool stop_when_done);
    void set_music_volume(double volume_db);
    void on_playback_finished(VoiceHandle voice);
    void stop_music_voice();

    SceneTree& tree_;
    AudioBackend& backend_;
    Random& random_;
    SoundSwitches* switches_;
    // The worker's result: each sound of SFX_FILES, then the music.
    using Decoded = std::array<std::optional<DecodedSound>, SFX_FILES.size() + 1>;
    mutable std::future<Decoded> decoding_;
    mutable std::array<SoundHandle, SFX_FILES.size()> sounds_{};
    std::array<VoiceHandle, POOL_SIZE> pool_{};
    int next_voice_ = 0;
    VoiceHandle music_voice_ = 0;
    mutable SoundHandle music_sound_ = 0;
    double music_volume_db_ = MUSIC_DB_INITIAL;  // the level before the player's share
    int music_percent_ = 100, effects_percent_ = 100;
    double music_offset_db_ = 0, effects_offset_db_ = 0;
    bool window_paused_ = false;  // between pause_music and resume_music
    bool first_sync_waiting_ = false;  // the first frame came before the sounds were decoded
    bool voice_paused_ = false;   // the backend holds the music voice
    TweenSlot fade_;
    Connection finished_connection_;
    Connection frame_connection_;
    Connection window_connection_;
    // Lets the deferred first synchronisation see whether this still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace veldar
