/*
 * Keeps the stored settings and the running services in step. Start-up and later changes both push
 * values outwards through apply, while sync_fullscreen_from_window goes the other way, from the
 * window into the store. Only the window's mode depends on what was set before; the other values
 * are simply sent again.
 */
#include "ui/PlayerSettings.h"

#include "audio/AudioManager.h"
#include "ui/kit/Accessibility.h"
#include "updates/UpdateManager.h"

namespace veldar {

PlayerSettings::PlayerSettings(SettingsStore& store, AudioManager& audio, UpdateManager& updates, Display* display)
    : store_(store), audio_(audio), updates_(updates), display_(display) {}

bool PlayerSettings::offers_fullscreen() const {
    return display_ && display_->platform() == PlatformKind::Desktop;
}

void PlayerSettings::apply_all() { apply(store_.settings(), nullptr); }

void PlayerSettings::change(const Settings& next) {
    // A copy, because apply still needs the old values after save has replaced them. An unchanged
    // set is neither saved nor applied.
    const Settings before = store_.settings();
    if (next == before) return;
    store_.save(next);
    apply(next, &before);
}

// Only stores the mode; the window already has it, so apply is not called.
void PlayerSettings::sync_fullscreen_from_window() {
    if (!offers_fullscreen() || display_->is_fullscreen() == store_.settings().fullscreen) return;
    Settings s = store_.settings();
    s.fullscreen = display_->is_fullscreen();
    store_.save(s);
}

// A null before marks the start-up call.
void PlayerSettings::apply(const Settings& s, const Settings* before) {
    audio_.set_volumes(s.music_volume, s.effects_volume);
    kit::set_reduced_motion(s.reduced_motion);
    kit::set_high_contrast(s.high_contrast);
    kit::set_large_text(s.large_text);
    updates_.set_auto_check(s.auto_update_check);
    // At start-up only an asked-for fullscreen changes the window, so a
    // window the desktop rule has placed stays as it is otherwise.
    const bool window_change = before ? before->fullscreen != s.fullscreen : s.fullscreen;
    // offers_fullscreen comes ahead of the window query because it rules out a null display. The
    // window itself is asked too, as it may already be in the wanted mode.
    if (window_change && offers_fullscreen() && display_->is_fullscreen() != s.fullscreen)
        display_->set_fullscreen(s.fullscreen);
}

}  // namespace veldar
