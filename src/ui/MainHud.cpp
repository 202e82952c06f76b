// Main: what the rules say during play, handed to the play screen, and the
// player's feedback around it: the match's effects and toasts, the screen
// shake, the sound toggle, the keys and the per-frame step.

#include <algorithm>
#include <cmath>

#include "ui/Main.h"
#include "ui/kit/CinematicOverlay.h"
#include "ui/kit/ParticleFX.h"
#include "ui/screens/ChapterSplash.h"
#include "ui/screens/CodexModal.h"
#include "ui/screens/GameOverModal.h"
#include "ui/screens/PauseSheet.h"
#include "ui/screens/PlayScreen.h"
#include "ui/screens/SeasonSummaryModal.h"
#include "ui/screens/SettingsSheet.h"
#include "ui/screens/TitleScreen.h"
#include "ui/widgets/ScreenShake.h"
#include "ui/widgets/SwipeCard.h"
#include "ui/widgets/ToastBanner.h"

namespace veldar {

namespace {

// The move toward a target at rate R in one frame of dt seconds. Closer
// than anyone could see, it lands: a value that crept on for ever would keep
// the stadium's full-screen pass from ever holding still.
float eased_toward(float value, float target, float rate, double dt) {
    const float next = value + (target - value) * std::min(1.0f, rate * static_cast<float>(dt));
    return std::abs(target - next) < 1e-3f ? target : next;
}

Color eased_toward(const Color& value, const Color& target, float rate, double dt) {
    const Color next = value.mixed(target, std::min(1.0f, rate * static_cast<float>(dt)));
    const float apart = std::max({std::abs(target.r - next.r), std::abs(target.g - next.g), std::abs(target.b - next.b),
                                  std::abs(target.a - next.a)});
    return apart < 0.5f / 255.0f ? target : next;
}

const char* result_subtitle(bool is_cup, MatchResult result) {
    if (is_cup)
        return result == MatchResult::win ? "Kupa yolunda dev adım! Tribünler ayakta!" : "Kupa defteri bu sezon kapandı...";
    switch (result) {
    case MatchResult::win: return "+3 Puan! Şehir bayram ediyor!";
    case MatchResult::draw: return "+1 Puan. Zorlu maçta denge.";
    case MatchResult::loss: break;
    }
    return "0 Puan. Soyunma odası gergin...";
}

const char* result_icon(MatchResult result) {
    switch (result) {
    case MatchResult::win: return "assets/icons/trophy-cup.svg";
    case MatchResult::draw: return "assets/icons/whistle.svg";
    case MatchResult::loss: break;
    }
    return "assets/icons/broken-heart.svg";
}

}  // namespace

void Main::show_hud(const HudSnapshot& hud) { play_->show_hud(hud, services_.rules.difficulty().name); }

void Main::on_matchday_started(const MatchState& match) {
    target_matchday_ = 1;
    fx_->set_weather("matchday");
    play_->start_match(match, services_.rules.current_club());
    add_shake(0.34f);
}

void Main::on_matchday_updated(const MatchState& match, const std::string& event_text, Scorer scorer) {
    play_->update_match(match, services_.rules.current_club(), event_text, scorer);
    if (scorer == Scorer::us) {
        fx_->spawn_goal_celebration(at_centre(320));
        overlay_->play_goal_cinematic(true, event_text);
        add_shake(0.58f);
    } else if (scorer == Scorer::rival) {
        fx_->spawn_danger_sparks(at_centre(320));
        overlay_->play_goal_cinematic(false, event_text);
        add_shake(0.46f);
    }
}

void Main::set_weather_for_chapter() { fx_->set_weather(services_.rules.chapter_idx() == 2 ? "winter" : "summer"); }

void Main::on_matchday_finished(const MatchState& match, MatchResult result, const std::string& summary) {
    target_matchday_ = 0;
    set_weather_for_chapter();
    play_->end_match();
    toast_->show_toast(summary, result_subtitle(match.is_cup, result), result_icon(result));
    if (result == MatchResult::win) fx_->spawn_goal_celebration(at_centre(210));
}

void Main::on_trophy_unlocked(const Trophy& trophy) {
    toast_->show_toast("★ KUPA KAZANILDI: " + trophy.name, trophy.desc, icon_path(trophy.icon));
    fx_->spawn_goal_celebration(at_centre(140));
}

void Main::add_shake(float amount) { shake_->add_shake(amount); }

float Main::shake_trauma() const { return shake_->trauma(); }

Vec2 Main::shake_offset() const { return shake_->offset(); }

void Main::on_audio_toggle() {
    services_.audio.toggle_audio();
    play_->set_sound_on(services_.audio.is_sfx_enabled());
}

void Main::on_key(KeyAction action, Key) {
    if (splash_->is_visible_in_tree()) {
        if (action == KeyAction::Accept) splash_->close_splash();
        return;
    }
    if (screen_state_ != ScreenState::PLAYING) return;
    if (codex_modal_->visible || game_over_modal_->visible || report_modal_->visible || pause_->visible ||
        settings_->visible)
        return;
    // An arrow pressed while the next card is on its way is kept for it.
    if (action == KeyAction::Left) play_->card().key_swipe(Side::left);
    else if (action == KeyAction::Right) play_->card().key_swipe(Side::right);
}

void Main::step(double dt) {
    // A pause holds the stadium's mood and the shake where they stand.
    if (tree_.is_paused()) return;
    time_ += dt;
    current_accent_ = eased_toward(current_accent_, target_accent_, 3.5f, dt);
    current_matchday_ = eased_toward(current_matchday_, target_matchday_, 3.0f, dt);
    current_danger_ = eased_toward(current_danger_, target_danger_, 3.0f, dt);
    current_swipe_bias_ = eased_toward(current_swipe_bias_, target_swipe_bias_, 8.0f, dt);
    // The stadium's pass covers the window: its mood reaches it in steps, on
    // the frames where its beat steps too, and exactly where it lands.
    const auto step_now = static_cast<long>(std::floor(tree_.time() / MOOD_STEP_SECONDS));
    const bool landed = current_accent_ == target_accent_ && current_matchday_ == target_matchday_ &&
                        current_danger_ == target_danger_ && current_swipe_bias_ == target_swipe_bias_;
    if (background_->effect && (step_now != mood_step_ || landed)) {
        mood_step_ = step_now;
        background_->effect->set("accent_tint", current_accent_);
        background_->effect->set("matchday_mix", current_matchday_);
        background_->effect->set("danger_mix", current_danger_);
        background_->effect->set("swipe_bias", current_swipe_bias_);
    }
    if (screen_state_ == ScreenState::TITLE) title_->sway(static_cast<float>(time_));
    shake_->step(dt, tree_.random());
}

}  // namespace veldar
