#pragma once
// The two sound switches of the profile, as the sound service sees them. The
// profile store provides them in the game; the sound service reads them at
// every call, so the store's state is the only truth.

namespace veldar {

class SoundSwitches {
public:
    virtual ~SoundSwitches() = default;
    virtual bool is_sfx_enabled() const = 0;
    virtual bool is_music_enabled() const = 0;
    virtual void set_sfx_enabled(bool enabled) = 0;
    virtual void set_music_enabled(bool enabled) = 0;
};

}  // namespace veldar
