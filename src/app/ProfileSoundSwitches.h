#pragma once
// The profile store's two sound switches as the sound service reads them.

#include "profile/SaveManager.h"
#include "audio/SoundSwitches.h"

namespace veldar {

class ProfileSoundSwitches final : public SoundSwitches {
public:
    explicit ProfileSoundSwitches(SaveManager& profile) : profile_(profile) {}
    bool is_sfx_enabled() const override { return profile_.is_sfx_enabled(); }
    bool is_music_enabled() const override { return profile_.is_music_enabled(); }
    void set_sfx_enabled(bool enabled) override { profile_.set_sfx_enabled(enabled); }
    void set_music_enabled(bool enabled) override { profile_.set_music_enabled(enabled); }

private:
    SaveManager& profile_;
};

}  // namespace veldar
