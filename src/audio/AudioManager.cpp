#include "audio/AudioManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace veldar {

namespace {

std::size_t sfx_index(std::string_view key) {
    for (std::size_t i = 0; i < AudioManager::SFX_FILES.size(); ++i)
        if (AudioManager::SFX_FILES[i].key == key) return i;
    return AudioManager::SFX_FILES.size();
}

}  // namespace

AudioManager::AudioManager(SceneTree& tree, AudioBackend& backend, const ResourceSource& resources, Random& random,
                           SoundSwitches* switches)
    : tree_(tree), backend_(backend), random_(random), switches_(switches) {
    // The browser build has no threads: there the work waits for its first use.
#ifdef __EMSCRIPTEN__
    constexpr auto policy = std::launch::deferred;
#else
    constexpr auto policy = std::launch::async;
#endif
    decoding_ = std::async(policy, [&resources, &backend = std::as_const(backend_)] {
        Decoded out;
        for (std::size_t i = 0; i <= SFX_FILES.size(); ++i) {
            const std::string_view path = i < SFX_FILES.size() ? SFX_FILES[i].path : MUSIC_PATH;
            if (auto bytes = resources.read(path)) out[i] = backend.decode_wav(*bytes);
        }
        return out;
    });
    for (auto& voice : pool_) voice = backend_.create_voice();

    music_voice_ = backend_.create_voice();
    backend_.set_looping(music_voice_, true);  // a source property: it stays when the sound is set
    set_music_volume(MUSIC_DB_INITIAL);
    finished_connection_ =
        backend_.playback_finished.connect([this](VoiceHandle voice) { on_playback_finished(voice); });
    frame_connection_ = tree_.frame.connect([this](double) {
        // Ready, or deferred (the browser's: it runs when asked).
        if (decoding_.valid() && decoding_.wait_for(std::chrono::seconds(0)) != std::future_status::timeout)
            finish_loading();
        // Loaded here or by a call since: the first frame's synchronisation is due.
        if (first_sync_waiting_ && !decoding_.valid()) synchronise_music();
        backend_.update();
    });
    window_connection_ = tree_.window_minimised.connect([this](bool minimised) {
        if (minimised) pause_music();
        else resume_music();
    });
    // The profile is read only then, so the order in which the services are
    // built does not matter. Sounds still decoding then are not waited for:
    // the music starts at the frame that finds them ready.
    tree_.defer([this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        if (decoding_.valid() && decoding_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout)
            first_sync_waiting_ = true;
        else
            synchronise_music();
    });
}

AudioManager::~AudioManager() {
    fade_.stop();
    if (decoding_.valid()) decoding_.wait();  // it reads the resources and the backend
}

void AudioManager::finish_loading() const {
    if (!decoding_.valid()) return;
    Decoded decoded = decoding_.get();
    for (std::size_t i = 0; i < SFX_FILES.size(); ++i)
        if (decoded[i]) sounds_[i] = backend_.load_decoded(std::move(*decoded[i]));
    if (auto& music = decoded[SFX_FILES.size()]) {
        music_sound_ = backend_.load_decoded(std::move(*music));
        if (music_sound_ != 0) backend_.set_sound(music_voice_, music_sound_);
    }
}

void AudioManager::synchronise_music() {
    first_sync_waiting_ = false;
    set_music_active(is_music_enabled());
}

void AudioManager::play_sfx(const std::string& key, double volume_db, double pitch_scale, double jitter) {
    if (!is_sfx_enabled()) return;
    finish_loading();
    const std::size_t index = sfx_index(key);
    if (index >= sounds_.size() || sounds_[index] == 0) return;

    const VoiceHandle voice = pool_[static_cast<std::size_t>(next_voice_)];
    next_voice_ = (next_voice_ + 1) % POOL_SIZE;
    backend_.stop(voice);

    double pitch = pitch_scale;
    if (jitter != 0.0) pitch += (random_.real() * 2.0 - 1.0) * jitter;
    pitch = std::clamp(pitch, PITCH_MIN, PITCH_MAX);

    backend_.set_sound(voice, sounds_[index]);
    backend_.set_volume_db(voice, volume_db + effects_offset_db_);
    backend_.set_pitch_scale(voice, pitch);
    backend_.play(voice);
}

void AudioManager::play_card_tilt() { play_sfx("card_tilt", -10.0, 1.04, 0.05); }
void AudioManager::play_card_snap() { play_sfx("card_snap", -6.0, 1.0, 0.03); }
void AudioManager::play_card_flip() { play_sfx("card_flip", -6.0, 1.02, 0.04); }
void AudioManager::play_card_rustle() { play_sfx("card_rustle", -9.0, 0.98, 0.05); }

void AudioManager::play_swipe(double dir) {
    if (dir < 0.0)
        play_sfx("swipe_left", -4.0, 0.96, 0.04);
    else
        play_sfx("swipe_right", -4.0, 1.05, 0.04);
}

void AudioManager::play_meter_ping(double delta) {
    if (delta > 0.0)
        play_sfx("meter_up", -9.0, 1.08, 0.05);
    else if (delta < 0.0)
        play_sfx("meter_down", -9.0, 0.94, 0.05);
}

void AudioManager::play_whistle() { play_sfx("whistle", -7.0, 1.0, 0.02); }
void AudioManager::play_crowd_cheer() { play_sfx("crowd", -6.0, 1.0, 0.03); }
void AudioManager::play_match_gong() { play_sfx("match_gong", -5.0, 0.98, 0.02); }
void AudioManager::play_danger() { play_sfx("danger", -5.0, 0.92, 0.02); }
void AudioManager::play_gameover() { play_sfx("gameover", -2.0, 0.88, 0.0); }
void AudioManager::play_trophy() { play_sfx("trophy", -2.0, 1.04, 0.0); }
void AudioManager::play_ui_click() { play_sfx("ui_click", -5.0, 1.0, 0.03); }
void AudioManager::play_ui_back() { play_sfx("ui_back", -5.0, 1.0, 0.03); }

bool AudioManager::is_sfx_enabled() const { return switches_ ? switches_->is_sfx_enabled() : true; }
bool AudioManager::is_music_enabled() const { return switches_ ? switches_->is_music_enabled() : true; }

bool AudioManager::toggle_audio() {
    const bool on = !is_sfx_enabled();
    if (switches_) {
        switches_->set_sfx_enabled(on);
        switches_->set_music_enabled(on);
    }
    set_music_active(on);
    if (on) {
        play_sfx("ui_select", -4.0, 1.05);
    } else {
        // Off means quiet now: an effect still ringing (a fanfare) stops too.
        for (const VoiceHandle voice : pool_) backend_.stop(voice);
    }
    return on;
}

void AudioManager::set_music_active(bool active) {
    finish_loading();
    if (music_voice_ == 0 || music_sound_ == 0) return;
    fade_.stop();
    if (active) {
        if (!backend_.is_playing(music_voice_) && !voice_paused_) {
            set_music_volume(MUSIC_DB_FADE_IN_START);
            backend_.play(music_voice_);
            // Started while minimised: it is heard once the window comes back.
            if (window_paused_) {
                backend_.pause(music_voice_);
                voice_paused_ = true;
            }
        }
        start_fade(MUSIC_DB_NORMAL, FADE_IN_TIME, Trans::Sine, false);
    } else if (voice_paused_) {
        stop_music_voice();
    } else {
        start_fade(MUSIC_DB_SILENT, FADE_OUT_TIME, Trans::Linear, true);
    }
}

void AudioManager::duck_music(bool duck) {
    finish_loading();
    if (!is_music_enabled() || music_voice_ == 0 || music_sound_ == 0 || !backend_.is_playing(music_voice_))
        return;
    fade_.stop();
    start_fade(duck ? MUSIC_DB_DUCKED : MUSIC_DB_NORMAL, DUCK_TIME, Trans::Linear, false);
}

bool AudioManager::is_loaded(std::string_view key) const {
    finish_loading();
    const std::size_t index = sfx_index(key);
    return index < sounds_.size() && sounds_[index] != 0;
}

bool AudioManager::has_music() const {
    finish_loading();
    return music_sound_ != 0;
}

bool AudioManager::is_music_playing() const { return music_voice_ != 0 && backend_.is_playing(music_voice_); }

void AudioManager::start_fade(double to_db, double duration, Trans trans, bool stop_when_done) {
    // A new fade replaces the running one and starts from the volume it reached.
    TweenRef tween = tree_.create_tween();
    // The music's fades (the pause's ducking among them) go on in a pause.
    tween->run_while_paused();
    tween->method([this](float db) { set_music_volume(db); }, static_cast<float>(music_volume_db_),
                  static_cast<float>(to_db), duration)
        .trans(trans)
        .ease(EaseDir::InOut);
    if (stop_when_done) tween->callback([this] { stop_music_voice(); });
    fade_ = std::move(tween);
}

void AudioManager::set_music_volume(double volume_db) {
    music_volume_db_ = volume_db;
    backend_.set_volume_db(music_voice_, volume_db + music_offset_db_);
}

double AudioManager::share_offset_db(int percent) {
    const int p = std::clamp(percent, 0, 100);
    if (p == 0) return SILENT_OFFSET_DB;
    // The share squared as a gain: half way down the slider sounds half as loud.
    const double share = static_cast<double>(p) / 100.0;
    return 20.0 * std::log10(share * share);
}

void AudioManager::set_volumes(int music_percent, int effects_percent) {
    music_percent_ = std::clamp(music_percent, 0, 100);
    effects_percent_ = std::clamp(effects_percent, 0, 100);
    music_offset_db_ = share_offset_db(music_percent_);
    effects_offset_db_ = share_offset_db(effects_percent_);
    // The music follows at once; effects from their next play.
    set_music_volume(music_volume_db_);
}

void AudioManager::pause_music() {
    window_paused_ = true;
    if (music_voice_ != 0 && !voice_paused_ && backend_.is_playing(music_voice_)) {
        backend_.pause(music_voice_);
        voice_paused_ = true;
    }
}

void AudioManager::resume_music() {
    window_paused_ = false;
    if (!voice_paused_) return;
    voice_paused_ = false;
    if (is_music_enabled())
        backend_.resume(music_voice_);
    else
        backend_.stop(music_voice_);
}

void AudioManager::stop_music_voice() {
    voice_paused_ = false;
    backend_.stop(music_voice_);
}

void AudioManager::on_playback_finished(VoiceHandle voice) {
    // A safeguard for a stream that does not loop by itself.
    if (voice == music_voice_ && music_sound_ != 0 && is_music_enabled()) backend_.play(music_voice_);
}

}  // namespace veldar
