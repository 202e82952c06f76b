// Main: the head-up display around the card and the player's feedback: the
// labels, the scoreboard and its event line, the status chips, the toast, the
// screen shake, the sound toggle, the keys and the per-frame step.

#include <algorithm>
#include <cmath>

#include "ui/Main.h"
#include "ui/kit/CinematicOverlay.h"
#include "ui/kit/ParticleFX.h"
#include "ui/kit/TextCase.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/screens/ChapterSplash.h"
#include "ui/screens/CodexModal.h"
#include "ui/screens/GameOverModal.h"
#include "ui/screens/SeasonSummaryModal.h"
#include "ui/widgets/ChapterProgressBar.h"
#include "ui/widgets/PillarMeter.h"
#include "ui/widgets/SwipeCard.h"

namespace veldar {

namespace {

// The move toward a target at rate R in one frame of dt seconds.
float eased_toward(float value, float target, float rate, double dt) {
    return value + (target - value) * std::min(1.0f, rate * static_cast<float>(dt));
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

void Main::update_hud_labels(const HudSnapshot& hud) {
    club_season_lbl_->set_text(hud.club_name + "  •  SEZON " + std::to_string(hud.season));
    club_season_lbl_->color = color_of(hud.club_primary).lightened(0.3f);
    rank_lbl_->set_text(std::to_string(hud.league_pos) + ". SIRA • " + std::to_string(hud.points) + " P");
    chapter_bar_->update_progress(hud.chapter_idx, hud.chapter_step, hud.chapter_total);
    // The coach's line also names the difficulty he plays, which stays for the career.
    manager_lbl_->set_text(upper_case(hud.manager_name) + "  •  " + upper_case(hud.tactic_name) + "  •  " +
                           services_.rules.difficulty().name);
    record_lbl_->set_text(std::to_string(hud.wins) + "G • " + std::to_string(hud.draws) + "B • " +
                          std::to_string(hud.losses) + "M");
}

void Main::update_scoreboard(const MatchState& match) {
    BoxStyle& box = *match_banner_->style;
    if (match.is_cup) {
        box.bg = {0.36f, 0.08f, 0.14f, 0.96f};
        box.border_color = COL_GOLD_BRIGHT;
        competition_lbl_->set_text("★ " + (match.cup_stage_label.empty() ? std::string("TÜRKİYE KUPASI")
                                                                          : match.cup_stage_label));
        competition_lbl_->color = COL_GOLD_BRIGHT;
    } else {
        const Club* club = services_.rules.current_club();
        const Color secondary = club ? color_of(club->secondary) : Color::hex("0E3622");
        box.bg = secondary.mixed(Color::hex("081410"), 0.3f);
        box.border_color = COL_GOLD;
        competition_lbl_->set_text(match.is_derby ? "🔥 SÜPER LİG  •  DERBİ" : "SÜPER LİG");
        competition_lbl_->color = COL_GOLD;
    }
    const Club* club = services_.rules.current_club();
    home_lbl_->set_text(club && !club->short_name.empty() ? club->short_name : "KULÜBÜMÜZ");
    away_lbl_->set_text(upper_case(match.rival.name));
    score_lbl_->set_text(std::to_string(match.our_goals) + " - " + std::to_string(match.rival_goals));
    minute_lbl_->set_text(match.minute >= 120 ? std::string("PEN") : std::to_string(match.minute) + "'");
}

void Main::on_matchday_started(const MatchState& match) {
    target_matchday_ = 1;
    fx_->set_weather("matchday");
    status_row_->visible = false;
    match_banner_->visible = true;
    match_banner_->set_opacity(0);
    match_banner_->scale = {0.86f, 0.86f};
    update_scoreboard(match);
    if (auto tw = tree_.create_tween(*match_banner_)) {
        tw->set_parallel();
        tw->property(*match_banner_, Prop::Opacity, 1.0f, 0.28);
        tw->property(*match_banner_, Prop::Scale, Vec2{1, 1}, 0.36).trans(Trans::Back).ease(EaseDir::Out);
        scoreboard_anim_ = tw;
    }
    add_shake(0.34f);
}

void Main::on_matchday_updated(const MatchState& match, const std::string& event_text, Scorer scorer) {
    update_scoreboard(match);
    if (!event_text.empty()) {
        match_event_lbl_->set_text(event_text);
        match_event_lbl_->set_opacity(1);
        match_event_lbl_->color = scorer == Scorer::us      ? Color::hex("6EF2AF")
                                  : scorer == Scorer::rival ? Color::hex("FF7A7A")
                                                            : COL_GOLD_BRIGHT;
    }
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
    scoreboard_anim_.stop();
    match_banner_->visible = false;
    status_row_->visible = true;
    match_event_lbl_->set_opacity(0);
    show_toast(summary, result_subtitle(match.is_cup, result), result_icon(result));
    if (result == MatchResult::win) fx_->spawn_goal_celebration(at_centre(210));
}

void Main::on_status_changed(const StatusList& statuses) {
    while (status_row_->child_count() > 0) status_row_->remove_child(*status_row_->child(status_row_->child_count() - 1));
    for (const StatusEntry& entry : statuses) {
        const StatusDef* def = services_.content.find_status(entry.id);
        if (!def) continue;
        const Color c = color_of(def->color);
        auto box = ThemeHelper::make_panel(c.scaled(0.22f, 0.9f), c, 14, 1);
        box->content_margin = {4, 10, 12, 4};
        auto& chip = status_row_->add<Panel>("StatusChip_" + entry.id, box);
        chip.v_flags.fill = false;
        chip.v_flags.align = Anchor::Center;
        chip.mouse_filter = MouseFilter::Ignore;
        auto& row = chip.add<HBox>("StatusChipRow");
        row.set_anchors_preset(Preset::FullRect);
        row.separation = 6;
        row.mouse_filter = MouseFilter::Ignore;
        auto& icon = row.add<ImageRect>("StatusChipIcon");
        icon.set_path(icon_path(def->icon));
        icon.custom_minimum_size = {18, 18};
        icon.tint = c.lightened(0.25f);
        icon.v_flags.fill = false;
        icon.v_flags.align = Anchor::Center;
        icon.mouse_filter = MouseFilter::Ignore;
        auto& label = row.add<Label>("StatusChipLabel", def->name + " (" + std::to_string(entry.turns) + ")");
        label.font = ThemeHelper::sans_bold();
        label.font_size = 13;
        label.color = COL_CREAM;
        label.v_align = VAlign::Center;
        label.mouse_filter = MouseFilter::Ignore;
    }
}

void Main::on_trophy_unlocked(const Trophy& trophy) {
    show_toast("★ KUPA KAZANILDI: " + trophy.name, trophy.desc, icon_path(trophy.icon));
    fx_->spawn_goal_celebration(at_centre(140));
}

void Main::show_toast(const std::string& title, const std::string& subtitle, const std::string& icon) {
    toast_title_->set_text(title);
    toast_subtitle_->set_text(subtitle);
    toast_icon_->set_path(icon);
    toast_anim_.stop();
    toast_panel_->move_to({toast_panel_->position.x, -120});
    auto tw = tree_.create_tween(*toast_panel_);
    if (!tw) return;
    tw->property(*toast_panel_, Prop::PositionY, 22.0f, 0.36).trans(Trans::Back).ease(EaseDir::Out);
    tw->interval(2.7);
    tw->property(*toast_panel_, Prop::PositionY, -120.0f, 0.3).trans(Trans::Cubic).ease(EaseDir::In);
    toast_anim_ = tw;
}

void Main::add_shake(float amount) { shake_trauma_ = std::clamp(shake_trauma_ + amount, 0.0f, 1.0f); }

Vec2 Main::shake_offset() const { return shake_offset_; }

void Main::step_shake(double dt) {
    if (shake_trauma_ > 0.001f) {
        const float magnitude = SHAKE_MAX_PX * shake_trauma_ * shake_trauma_;
        Random& r = tree_.random();
        shake_offset_ = {static_cast<float>((r.real() * 2 - 1) * magnitude),
                         static_cast<float>((r.real() * 2 - 1) * magnitude)};
        shake_trauma_ = std::max(0.0f, shake_trauma_ - SHAKE_DECAY * static_cast<float>(dt));
    } else {
        shake_offset_ = {0, 0};
    }
    shake_root_->set_offsets(shake_offset_.x, shake_offset_.y, shake_offset_.x, shake_offset_.y);
}

void Main::on_audio_toggle() {
    services_.audio.toggle_audio();
    sync_audio_icon();
}

void Main::sync_audio_icon() {
    if (ImageRect* icon = audio_btn_->icon())
        icon->set_path(services_.audio.is_sfx_enabled() ? "assets/icons/sound-on.svg" : "assets/icons/sound-off.svg");
}

void Main::on_key(KeyAction action, Key) {
    if (splash_->is_visible_in_tree()) {
        if (action == KeyAction::Accept) splash_->close_splash();
        return;
    }
    if (screen_state_ != ScreenState::PLAYING) return;
    if (codex_modal_->visible || game_over_modal_->visible || report_modal_->visible) return;
    if (action == KeyAction::Left) swipe_card_->keyboard_swipe("left");
    else if (action == KeyAction::Right) swipe_card_->keyboard_swipe("right");
}

void Main::step(double dt) {
    time_ += dt;
    current_accent_ = current_accent_.mixed(target_accent_, std::min(1.0f, 3.5f * static_cast<float>(dt)));
    current_matchday_ = eased_toward(current_matchday_, target_matchday_, 3.0f, dt);
    current_danger_ = eased_toward(current_danger_, target_danger_, 3.0f, dt);
    current_swipe_bias_ = eased_toward(current_swipe_bias_, target_swipe_bias_, 8.0f, dt);
    if (background_->effect) {
        background_->effect->set("accent_tint", current_accent_);
        background_->effect->set("matchday_mix", current_matchday_);
        background_->effect->set("danger_mix", current_danger_);
        background_->effect->set("swipe_bias", current_swipe_bias_);
    }
    if (screen_state_ == ScreenState::TITLE) step_title(static_cast<float>(time_));
    step_shake(dt);
}

void Main::step_title(float t) {
    title_crest_wrap_->move_to({22, 14 + 10 * std::sin(1.9f * t)});
    title_crest_wrap_->rotation = 0.036f * std::sin(1.15f * t);
    title_glow_->rotation = 0.22f * t;
    if (ShaderEffect* fx = title_crest_art_->effect.get()) {
        fx->set("sheen_pos", std::fmod(0.55f * t, 2.8f) - 0.7f);
        const float tx = 0.42f * std::sin(1.2f * t);
        const float ty = 0.28f * std::cos(0.9f * t);
        fx->set("parallax_offset", Vec2{tx, ty});
        fx->set("tilt_3d", Vec2{0.85f * tx, 0.7f * ty});
    }
}

}  // namespace veldar
