#pragma once
// The sound operations that the rules raise. The game hands the rules its
// AudioManager; tools and tests hand a recorder or the silent default, so the
// rules build and run without a sound card.

#include <string>

namespace veldar {

class SoundCues {
public:
    virtual ~SoundCues() = default;
    // volume in decibels; pitch_scale 1 is the recorded pitch; jitter is the
    // largest random change of the pitch scale either way.
    virtual void play_sfx(const std::string& key, double volume_db = -3.0, double pitch_scale = 1.0,
                          double jitter = 0.04) = 0;
    virtual void play_match_gong() = 0;
    virtual void play_crowd_cheer() = 0;
    virtual void play_danger() = 0;
    virtual void play_whistle() = 0;
    virtual void play_trophy() = 0;
    virtual void play_gameover() = 0;
    virtual void duck_music(bool duck) = 0;
};

// Does nothing: the stand-in when no sound service is wired.
class SilentSoundCues final : public SoundCues {
public:
    void play_sfx(const std::string&, double, double, double) override {}
    void play_match_gong() override {}
    void play_crowd_cheer() override {}
    void play_danger() override {}
    void play_whistle() override {}
    void play_trophy() override {}
    void play_gameover() override {}
    void duck_music(bool) override {}
};

}  // namespace veldar
