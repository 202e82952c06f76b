#pragma once
// The sounds a screen or modal makes: the rules' cues (a keyed effect, the
// gong, the fanfare, the music's ducking) and the two interface sounds. The
// game hands the screens its AudioManager through ScreenSoundsOf; tests hand
// a recorder (tests/ui/screens/ScreenFixture.h).
//
//   ScreenSoundsOf<AudioManager> screen_sounds(media.audio);
//   sounds.play_sfx("ui_select", -5.0, 1.06);
//   sounds.play_ui_back();

#include <string>

#include "rules/SoundCues.h"

namespace veldar {

class ScreenSounds : public SoundCues {
public:
    virtual void play_ui_click() = 0;
    virtual void play_ui_back() = 0;
};

// Does nothing: the screens' sounds where no service is wired (the gallery).
class SilentScreenSounds final : public ScreenSounds {
public:
    void play_sfx(const std::string&, double, double, double) override {}
    void play_match_gong() override {}
    void play_crowd_cheer() override {}
    void play_danger() override {}
    void play_whistle() override {}
    void play_trophy() override {}
    void play_gameover() override {}
    void duck_music(bool) override {}
    void play_ui_click() override {}
    void play_ui_back() override {}
};

// Forwards to a sound service with the operations under the same names; the
// service must outlive the adapter.
template <typename Service>
class ScreenSoundsOf final : public ScreenSounds {
public:
    explicit ScreenSoundsOf(Service& service) : service_(service) {}
    void play_sfx(const std::string& key, double volume_db, double pitch_scale, double jitter) override {
        service_.play_sfx(key, volume_db, pitch_scale, jitter);
    }
    void play_match_gong() override { service_.play_match_gong(); }
    void play_crowd_cheer() override { service_.play_crowd_cheer(); }
    void play_danger() override { service_.play_danger(); }
    void play_whistle() override { service_.play_whistle(); }
    void play_trophy() override { service_.play_trophy(); }
    void play_gameover() override { service_.play_gameover(); }
    void duck_music(bool duck) override { service_.duck_music(duck); }
    void play_ui_click() override { service_.play_ui_click(); }
    void play_ui_back() override { service_.play_ui_back(); }

private:
    Service& service_;
};

}  // namespace veldar
