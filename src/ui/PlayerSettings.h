#pragma once
// The player's settings, stored and in effect: the sound service's two
// volumes, the kit's comfort modes (reduced motion, high contrast, large
// text), the window's fullscreen and the update service's automatic check.
// The game builds one at start-up, after the services; Main hands the
// settings sheet's changes to it.
//
//   PlayerSettings player(store, media.audio, media.updates, &app.display());
//   player.apply_all();                 // what the file says, once
//   player.change(sheet_settings);      // stored at once, applied where it differs
//
// Everything passed in must outlive this. The display may be null (headless).

#include "platform/Display.h"
#include "profile/Settings.h"

namespace veldar {

class AudioManager;
class UpdateManager;

class PlayerSettings {
public:
    PlayerSettings(SettingsStore& store, AudioManager& audio, UpdateManager& updates, Display* display);

    const Settings& current() const { return store_.settings(); }
    // The fullscreen switch is offered where the game owns its window: on a
    // desktop, not in the browser (which has its own) nor headless.
    bool offers_fullscreen() const;

    void apply_all();
    void change(const Settings& next);
    // The window's mode as F11 left it, so the switch shows the truth.
    void sync_fullscreen_from_window();

private:
    void apply(const Settings& s, const Settings* before);

    SettingsStore& store_;
    AudioManager& audio_;
    UpdateManager& updates_;
    Display* display_;
};

}  // namespace veldar
