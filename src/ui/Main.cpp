// Main: start-up, the screen flow and the handlers of the rules' events.
// Construction and layout are in MainScene.cpp, the HUD and the feedback in
// MainHud.cpp.

#include "ui/Main.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "ui/PlayerSettings.h"
#include "ui/kit/Theme.h"
#include "ui/kit/CinematicOverlay.h"
#include "ui/kit/ParticleFX.h"
#include "ui/screens/ChapterSplash.h"
#include "ui/screens/ClubOfferScreen.h"
#include "ui/screens/DiscardRunModal.h"
#include "ui/screens/CodexModal.h"
#include "ui/screens/GameOverModal.h"
#include "ui/screens/ManagerSetupScreen.h"
#include "ui/screens/PauseSheet.h"
#include "ui/screens/PlayScreen.h"
#include "ui/screens/SeasonSummaryModal.h"
#include "ui/screens/SettingsSheet.h"
#include "ui/screens/TitleScreen.h"
#include "ui/screens/UpdateModal.h"
#include "ui/widgets/PillarMeter.h"
#include "ui/widgets/ScreenShake.h"
#include "ui/widgets/SwipeCard.h"
#include "ui/widgets/ToastBanner.h"

namespace veldar {

// Builds the scene over services and a memory that are held by reference and live outside this
// object. What a later Main must still be able to show, such as the season report or the
// dismissal, is kept in memory_ and not in the widgets. The steps depend on their order:
// connecting and laying out need the widgets, and restoring the screen needs all of them.
Main::Main(SceneTree& tree, const MainServices& services, MainMemory& memory)
    : tree_(tree),
      services_(services),
      memory_(memory),
      screen_sounds_(services.audio),
      widget_sounds_(services.audio),
      context_{services.content, services.profile, screen_sounds_, services.random} {
    // 1. The root fills the window.
    root_ = &tree_.root().add<Control>("Main");
    root_->set_anchors_preset(Preset::FullRect);
    root_->mouse_filter = MouseFilter::Ignore;
    // 2. The portrait window rule.
    enforce_portrait_desktop_window();
    // 3. Every layer, screen and modal, once.
    build_scene();
    // 4. Every subscription.
    connect_signals();
    // 5. The column rule now and on every change of the viewport.
    subscriptions_.push_back(tree_.viewport_changed.connect([this](Vec2) { update_portrait_layout(); }));
    update_portrait_layout();
    // 6 and 7. The title, or where a run under way stands.
    restore_from_rules();
    // A profile the game may not open is left alone and nothing is saved:
    // the player hears it once.
    if (services_.profile.is_blocked_by_permission() && !memory_.told_not_saving) {
        // The flag is in the shared memory, so a Main built later in the same session does not
        // repeat the message.
        memory_.told_not_saving = true;
        toast_->show_toast(NOT_SAVING_TITLE, NOT_SAVING_TEXT, "assets/icons/shield.svg");
    }
}

Main::~Main() {
    // The handlers capture this, so they are cut off before the scene is taken down; an event
    // raised during the removal then finds nobody listening.
    subscriptions_.clear();
    if (root_ && root_->parent()) root_->parent()->remove_child(*root_);
}

// Needs the widgets of build_scene, whose signals it subscribes to. Each connection goes into
// subscriptions_, so clearing that one list detaches this object from the widgets, the rules, the
// updates, the theme and the tree together. rebuild_for_look relies on this when it clears the
// list and calls here again.
void Main::connect_signals() {
    auto& s = subscriptions_;
    GameManager& rules = services_.rules;

    s.push_back(setup_screen_->setup_completed.connect(
        [this](std::string first, std::string last, std::string tactic) { on_manager_setup_completed(first, last, tactic); }));
    s.push_back(setup_screen_->back_requested.connect([this] { return_to_title(); }));
    s.push_back(offer_screen_->club_chosen.connect([this](std::string id) { on_club_chosen(id); }));
    s.push_back(offer_screen_->edit_manager_requested.connect([this] {
        // Choosing a club already moves the state to PLAYING, so a press that arrives during the
        // contract stamp is ignored.
        if (screen_state_ == ScreenState::CLUB_OFFERS) open_manager_setup();
    }));
    s.push_back(splash_->dismissed.connect([this] { services_.rules.proceed_after_chapter_splash(); }));
    s.push_back(report_modal_->continue_club_requested.connect([this] {
        // The stored report is dropped before the rules move on. Their next events may arrive
        // inside the call, and a reset afterwards could erase something they had just stored.
        memory_.report.reset();
        services_.rules.continue_at_current_club();
    }));
    s.push_back(report_modal_->seek_new_club_requested.connect([this] {
        memory_.report.reset();
        // Leaving the club ends the saved career; the profile has its season.
        if (services_.runs) services_.runs->end_career();
        open_club_offers(REASON_AFTER_SEASON);
    }));
    s.push_back(title_->continue_requested.connect([this] { on_continue_pressed(); }));
    s.push_back(title_->start_requested.connect([this] { on_start_pressed(); }));
    s.push_back(discard_run_modal_->confirmed.connect([this] {
        // The answer counts only while the title is still the current screen. The run is discarded
        // and its line taken off the title before setup opens, so coming back from setup does not
        // offer it again.
        if (screen_state_ != ScreenState::TITLE) return;
        if (services_.runs) services_.runs->discard_run();
        title_->show_saved_run(std::nullopt);
        start_new_career();
    }));
    s.push_back(title_->codex_requested.connect([this] {
        if (screen_state_ == ScreenState::TITLE) open_codex(CodexModal::Tab::trophies);
    }));
    s.push_back(title_->update_check_requested.connect([this] { on_version_pressed(); }));
    s.push_back(title_->settings_requested.connect([this] {
        if (screen_state_ == ScreenState::TITLE) open_settings();
    }));
    s.push_back(play_->pause_requested.connect([this] { open_pause(); }));
    s.push_back(pause_->resume_requested.connect([this] { end_pause(); }));
    s.push_back(pause_->settings_requested.connect([this] { open_settings(); }));
    s.push_back(pause_->codex_requested.connect([this] { open_codex(CodexModal::Tab::diary); }));
    s.push_back(pause_->main_menu_requested.connect([this] { leave_to_title(); }));
    s.push_back(settings_->settings_changed.connect([this](Settings next) { services_.settings.change(next); }));
    s.push_back(play_->codex_requested.connect([this] {
        // During the contract stamp the state is already PLAYING but the rules have not yet signed
        // the club, so the codex stays shut.
        if (!signing_) open_codex(CodexModal::Tab::diary);
    }));
    s.push_back(play_->sound_toggle_requested.connect([this] { on_audio_toggle(); }));
    s.push_back(play_->answer_leaned.connect([this](std::optional<Side> side, float p) { on_answer_leaned(side, p); }));
    s.push_back(play_->answer_chosen.connect([this](Side side, Vec2 at) { on_answer_chosen(side, at); }));

    s.push_back(rules.club_signed.connect([this](HudSnapshot hud) { on_club_signed(hud); }));
    s.push_back(rules.chapter_started.connect(
        [this](int idx, Chapter chapter, int season) { on_chapter_started(idx, chapter, season); }));
    s.push_back(rules.card_presented.connect([this](const Card& card) { on_card_presented(card); }));
    s.push_back(rules.pillars_changed.connect([this](PillarSet v, PillarSet d) { on_pillars_changed(v, d); }));
    s.push_back(rules.matchday_started.connect([this](MatchState m) { on_matchday_started(m); }));
    s.push_back(rules.matchday_updated.connect(
        [this](MatchState m, std::string line, Scorer who) { on_matchday_updated(m, line, who); }));
    s.push_back(rules.matchday_finished.connect(
        [this](MatchState m, MatchResult result, std::string line) { on_matchday_finished(m, result, line); }));
    s.push_back(rules.status_changed.connect([this](StatusList list) { play_->show_statuses(list); }));
    s.push_back(rules.season_summary_ready.connect([this](SeasonReport r) { on_season_summary_ready(r); }));
    s.push_back(rules.trophy_unlocked.connect([this](Trophy t) { on_trophy_unlocked(t); }));
    s.push_back(rules.game_over.connect(
        [this](Ending ending, RunSummary summary, bool is_new) { on_game_over(ending, summary, is_new); }));

    s.push_back(game_over_modal_->continue_free_agent_requested.connect([this] {
        memory_.dismissal.reset();
        open_club_offers(REASON_AFTER_DISMISSAL);
    }));
    s.push_back(game_over_modal_->new_manager_requested.connect([this] {
        memory_.dismissal.reset();
        open_manager_setup();
    }));
    s.push_back(game_over_modal_->codex_requested.connect([this] { open_codex(CodexModal::Tab::endings); }));

    UpdateManager& updates = services_.updates;
    s.push_back(updates.update_available.connect([this](PendingUpdate offer) { on_update_available(offer); }));
    // The manual flag comes back from the check that was asked for; it decides in
    // on_update_check_done whether the player sees a toast.
    s.push_back(updates.no_update.connect([this](std::string, bool manual) {
        on_update_check_done(manual, "OYUNUN GÜNCEL!",
                             "En son sürümü (" + services_.updates.get_display_version() + ") kullanıyorsun.",
                             "assets/icons/laurel-crown.svg");
    }));
    s.push_back(updates.check_failed.connect([this](std::string reason, bool manual) {
        on_update_check_done(manual, "KONTROL EDİLEMEDİ", reason, "assets/icons/whistle.svg");
    }));

    s.push_back(theme::changed().connect([this] { on_look_changed(); }));
    // A change of look that arrived while the dialog was open was only noted, and closing the
    // dialog is the moment to carry it out.
    s.push_back(update_modal_->closed.connect([this] {
        if (look_rebuild_pending_) on_look_changed();
    }));

    s.push_back(tree_.frame.connect([this](double dt) { step(dt); }));
    s.push_back(tree_.unhandled_key.connect([this](KeyAction action, Key key) { on_key(action, key); }));
}

// A Main built mid-run (after a content patch) shows what the rules' phase
// calls for; at start-up that is the title.
void Main::restore_from_rules() {
    GameManager& rules = services_.rules;
    const Phase phase = rules.phase();
    if (phase == Phase::no_career) {
        screen_state_ = ScreenState::TITLE;
        show_title();
        return;
    }
    // The rules' phase does not tell why the offers are open, so a restored visit uses the wording
    // for after setup.
    if (phase == Phase::choosing_club) {
        open_club_offers(REASON_AFTER_SETUP);
        return;
    }
    // The remaining phases all have play beneath them. The HUD, gauges, statuses and any match are
    // put back first, then the switch lays the phase's own card, splash or modal on top.
    screen_state_ = ScreenState::PLAYING;
    play_->open_play();
    const GameState& s = rules.state();
    show_hud(rules.get_hud_snapshot());
    // The change is given as 0 because no answer has just been made; only the standing value is
    // restored.
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) play_->meter(i).set_value_animated(s.pillars[i], 0);
    play_->show_statuses(s.active_statuses.to_list());
    target_danger_ = static_cast<float>(rules.get_danger_level());
    set_weather_for_chapter();
    // A match is restored from the state, independently of the phase, since a card can be waiting
    // in the middle of one.
    if (s.in_matchday && s.current_match) {
        target_matchday_ = 1;
        fx_->set_weather("matchday");
        play_->show_match_at_once(*s.current_match, rules.current_club());
        // An empty line means the match has had no event to tell yet, so the scoreboard alone is
        // enough.
        if (!s.match_event_line.empty())
            play_->update_match(*s.current_match, rules.current_club(), s.match_event_line, s.match_event_scorer);
    }
    switch (phase) {
    case Phase::dismissed:
        // The ending comes from the shared memory, not from the rules. When there is none, as
        // after continuing a saved run, which clears it, the player goes straight to the club
        // offers.
        if (memory_.dismissal)
            game_over_modal_->show_ending(memory_.dismissal->ending, memory_.dismissal->summary,
                                          memory_.dismissal->is_new);
        else
            open_club_offers(REASON_AFTER_DISMISSAL);
        break;
    case Phase::season_report:
        // Same arrangement as for the dismissal, except that on_continue_pressed fills the report
        // from the rules before coming here.
        if (memory_.report) report_modal_->show_report(*memory_.report);
        else open_club_offers(REASON_AFTER_SEASON);
        break;
    case Phase::chapter_splash:
        splash_->show_chapter(services_.content.get_chapter(s.chapter_idx), s.season,
                              rules.get_hud_snapshot().club_full_name);
        break;
    case Phase::card:
        // Goes through the ordinary event handler, so a restored card looks like a dealt one;
        // restoring_quietly_ decides whether its effects play too.
        if (const Card* card = rules.current_card()) on_card_presented(*card);
        break;
    case Phase::no_career:
    case Phase::choosing_club: break;
    }
}

void Main::show_title() {
    // The run keeper is optional and may also have nothing to offer; both cases pass nullopt,
    // which takes any earlier run line off the title.
    const RunKeeper::Offer* offer = services_.runs ? services_.runs->offer() : nullptr;
    title_->show_saved_run(offer ? std::optional<std::string>(offer->line()) : std::nullopt);
    title_->show_title();
}

// With a saved career on the title, a new one is asked about first.
void Main::on_start_pressed() {
    if (screen_state_ != ScreenState::TITLE) return;
    // Starting stops here and goes on only if the question is confirmed; that handler discards the
    // run and calls start_new_career itself.
    if (const RunKeeper::Offer* offer = services_.runs ? services_.runs->offer() : nullptr) {
        services_.audio.play_ui_click();
        discard_run_modal_->ask(offer->line());
        return;
    }
    start_new_career();
}

void Main::start_new_career() {
    services_.audio.play_sfx("ui_select", -3.0, 1.04);
    fx_->spawn_swipe_burst(at_centre(620), COL_GOLD_BRIGHT, true);
    open_manager_setup();
}

// The saved career goes into the rules, and the screen its phase calls for
// shows, as after a rebuild: the card, the match, the splash or the report.
void Main::on_continue_pressed() {
    // The offer is looked up again because it may be gone by the time the press arrives.
    if (screen_state_ != ScreenState::TITLE || !services_.runs || !services_.runs->offer()) return;
    if (!services_.runs->continue_run()) {
        // It no longer loads (and has been set aside): the title without it.
        title_->show_saved_run(std::nullopt);
        return;
    }
    services_.audio.play_sfx("ui_select", -3.0, 1.04);
    fx_->spawn_swipe_burst(at_centre(620), COL_GOLD_BRIGHT, true);
    // Both memories are set before restore_from_rules reads them. Clearing the dismissal keeps an
    // ending from an earlier career from appearing over the loaded one.
    memory_.report = services_.rules.season_report();
    memory_.dismissal.reset();
    // The play branch of restore_from_rules does not hide the title, so it is done here.
    title_->hide_now();
    restore_from_rules();
}

// Reached from the title, the club offers, the game-over paper and a rebuild, so it hides each
// screen that might be showing. It does not touch the rules; the manager is created only when
// setup is completed.
void Main::open_manager_setup() {
    screen_state_ = ScreenState::MANAGER_SETUP;
    title_->visible = false;
    offer_screen_->visible = false;
    play_->visible = false;
    // Danger and matchday belong to play, and without this reset the backdrop would keep aiming at
    // the mood of the career just left.
    target_danger_ = 0;
    target_matchday_ = 0;
    target_accent_ = COL_BACKDROP_SETUP;
    setup_screen_->open_screen();
}

void Main::on_manager_setup_completed(const std::string& first, const std::string& last, const std::string& tactic) {
    if (screen_state_ != ScreenState::MANAGER_SETUP) return;
    // The manager has to exist first, because open_club_offers reads the profile back from the
    // rules.
    services_.rules.create_manager(first, last, tactic, setup_screen_->selected_difficulty());
    open_club_offers(REASON_AFTER_SETUP);
}

// Shared by setup, the end of a season and a dismissal; reason is the text that tells the player
// which of these led here.
void Main::open_club_offers(const std::string& reason) {
    screen_state_ = ScreenState::CLUB_OFFERS;
    title_->visible = false;
    setup_screen_->visible = false;
    play_->visible = false;
    target_danger_ = 0;
    target_matchday_ = 0;
    target_accent_ = COL_BACKDROP_OFFERS;
    offer_screen_->open_offers(services_.rules.get_manager_profile(), reason);
}

void Main::return_to_title() {
    // Only setup leads back this way. No manager has been created by it yet, so there is nothing
    // in the rules to undo.
    if (screen_state_ != ScreenState::MANAGER_SETUP) return;
    screen_state_ = ScreenState::TITLE;
    setup_screen_->visible = false;
    offer_screen_->visible = false;
    play_->visible = false;
    show_title();
}

void Main::on_club_chosen(const std::string& club_id) {
    // One choice per visit to the offers: a second press during the stamp is dropped.
    if (screen_state_ != ScreenState::CLUB_OFFERS || signing_) return;
    screen_state_ = ScreenState::PLAYING;
    // Stays true from the choice until the stamp's callback. Meanwhile pausing, the codex button
    // of play and a rebuild for a new look are all held back, since the screen says PLAYING while
    // the rules still wait for a club.
    signing_ = true;
    offer_screen_->visible = false;
    play_->open_for_signing();

    const Club& club = services_.content.get_club(club_id);
    add_shake(0.42f);
    fx_->spawn_goal_celebration(at_centre(540));
    overlay_->play_contract_stamp(club.name, color_of(club.primary), icon_path(club.icon),
                                  [this, club_id] { on_contract_stamped(club_id); });
}

void Main::on_contract_stamped(const std::string& club_id) {
    if (!signing_) return;
    // Cleared before the rules are told, because their first events arrive inside sign_club and
    // should find the signing finished.
    signing_ = false;
    play_->reveal_after_signing();
    // The rules learn of the choice only now; they answer at once with the
    // season's first events.
    services_.rules.sign_club(club_id);
    // Only after sign_club: a rebuild before it would find the rules still choosing a club and
    // bring back the offers.
    if (look_rebuild_pending_) on_look_changed();
}

// Clears what the previous club may have left behind: the match view, the danger and matchday
// moods and the lowered music.
void Main::on_club_signed(const HudSnapshot& hud) {
    show_hud(hud);
    play_->show_between_matches();
    target_matchday_ = 0;
    target_danger_ = 0;
    services_.audio.duck_music(false);
}

void Main::on_chapter_started(int index, const Chapter& chapter, int season) {
    const HudSnapshot hud = services_.rules.get_hud_snapshot();
    show_hud(hud);
    const Color accent = color_of(chapter.accent);
    target_accent_ = accent.darkened(0.45f);
    // Index 2 is the one winter chapter; 0, 1 and 3, for instance, get summer.
    fx_->set_weather(index == 2 ? "winter" : "summer");
    splash_->show_chapter(chapter, season, hud.club_full_name);
    fx_->spawn_swipe_burst(at_centre(420), accent, true);
}

const Character& Main::character_of(const Card& card) const {
    // get_character falls back to the chairman for a missing or unknown id.
    return services_.content.get_character(card.character);
}

void Main::on_card_presented(const Card& card) {
    show_hud(services_.rules.get_hud_snapshot());
    const Character& who = character_of(card);
    target_accent_ = color_of(who.bg);
    // The last argument is true for the first two cards of a season: with 0 or 1 cards played it
    // holds, with 2 it no longer does.
    play_->show_card(card, who, services_.rules.season_cards_played() < 2);

    // The card itself is already in place. A rebuild stops here because the same card had its
    // sound, shake and particles when it was first dealt.
    if (restoring_quietly_) return;
    // One effect at most, the gravest first: a crisis card that is also a peak gets only the
    // danger effect.
    if (card.is_crisis) {
        services_.audio.play_danger();
        add_shake(0.35f);
        fx_->spawn_danger_sparks(at_centre(640));
    } else if (card.is_peak) {
        services_.audio.play_sfx("positive", -3.0, 1.06);
        fx_->spawn_goal_celebration(at_centre(480));
    } else if (card.arc_id && !card.arc_step.starts_with("1/")) {
        services_.audio.play_sfx("badge", -4.0, 1.08);
    }
}

// Runs while the card is being dragged and only previews: nothing is committed to the rules until
// on_answer_chosen.
void Main::on_answer_leaned(std::optional<Side> side, float progress) {
    // A lean of one hundredth or less counts as the card at rest, so a tiny tremor does not make
    // the preview flicker.
    if (!side || progress <= 0.01f) {
        target_swipe_bias_ = 0;
        play_->clear_preview();
        return;
    }
    // The sign carries the side: a left lean of 0.4 gives -0.4, a right one 0.4.
    target_swipe_bias_ = *side == Side::left ? -progress : progress;
    const Card* card = services_.rules.current_card();
    // The same answer can move the gauges differently under another tactic, so the current tactic
    // picks the changes. Without a card the preview is all zeros.
    PillarSet d =
        card ? answer_on(*card, *side).deltas_for(std::string_view(services_.rules.tactic_id())) : PillarSet{};
    // The dot shows the change the difficulty will make of it (a heavy loss
    // on "zor" looks heavy); the game as designed scales nothing.
    const Difficulty& level = services_.rules.difficulty();
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) d[i] = level.scale_answer(i, d[i]);
    play_->preview_answer(d, progress);
}

void Main::on_answer_chosen(Side side, Vec2 exit_point) {
    // Stored before the commit because on_pillars_changed, which runs inside commit_choice, starts
    // its orbs from this point.
    last_commit_pos_ = exit_point;
    target_swipe_bias_ = 0;
    play_->clear_preview();
    // The burst takes its colour from the card just answered, so it has to come before the commit,
    // after which the rules may already hold the next card.
    if (const Card* card = services_.rules.current_card()) {
        const Character& who = character_of(*card);
        fx_->spawn_swipe_burst(exit_point, color_of(who.accent), card->is_matchday);
    }
    // Everything that follows arrives as the rules' events inside this call.
    services_.rules.commit_choice(side);
}

void Main::on_pillars_changed(const PillarSet& values, const PillarSet& changes) {
    int orbs = 0;
    int largest = 0;
    bool big_fall = false;
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        // A pointer, so that the orb's callback can hold it by value; the callback runs when the
        // orb lands, long after this loop has ended.
        PillarMeter* meter = &play_->meter(i);
        const int d = changes[i];
        meter->set_value_animated(values[i], d);
        if (d != 0) {
            const bool up = d > 0;
            // The delay grows with the number of orbs sent, not with the gauge's index, so an
            // unchanged gauge leaves no gap in the sequence.
            fx_->spawn_pillar_orb(last_commit_pos_, meter->get_medallion_global_center(), up, 0.045 * orbs,
                                  [meter, up] { meter->play_orb_impact(up); });
            ++orbs;
        }
        largest = std::max(largest, std::abs(d));
        // Only losses count here: -10 is enough, while a gain of 10 or more does not shake.
        if (d <= -10) big_fall = true;
    }
    // Nothing sounds when no gauge moved. A balanced answer with a net of 0 gets the rising ping.
    if (largest > 0) services_.audio.play_meter_ping(changes.net() >= 0 ? 1 : -1);
    if (big_fall) add_shake(0.32f);
    const double danger = services_.rules.get_danger_level();
    target_danger_ = static_cast<float>(danger);
    // The backdrop follows the danger at each update, but the alarm sounds only if something
    // changed, so an unchanged high danger does not repeat it.
    if (danger >= 0.55 && largest > 0) services_.audio.play_danger();
}

void Main::on_season_summary_ready(const SeasonReport& report) {
    // Kept before it is shown, so that a scene built anew during the report phase can show the
    // same report again.
    memory_.report = report;
    fx_->spawn_goal_celebration(at_centre(320));
    report_modal_->show_report(report);
}

void Main::on_game_over(const Ending& ending, const RunSummary& summary, bool is_new) {
    // Remembered at once although the paper appears only after a delay. If the scene is rebuilt in
    // between, the timer is cancelled and restore_from_rules shows the ending from here.
    memory_.dismissal = MainMemory::Dismissal{ending, summary, is_new};
    add_shake(0.75f);
    fx_->spawn_danger_sparks(at_centre(640));
    title_->refresh_stats();
    // A timer still waiting would open the paper a second time, with the earlier ending.
    if (game_over_timer_) game_over_timer_->cancel();
    // The ending and summary are copied into the callback, since the references last only for this
    // event.
    game_over_timer_ = tree_.after(*root_, GAME_OVER_DELAY, [this, ending, summary, is_new] {
        game_over_modal_->show_ending(ending, summary, is_new);
    });
}

void Main::open_codex(CodexModal::Tab tab) { codex_modal_->open_modal(tab); }

void Main::open_pause() {
    // Only over play itself: not during the contract stamp, nor under a
    // splash, the report, the paper, the codex or the update dialog.
    if (screen_state_ != ScreenState::PLAYING || signing_ || pause_->is_open()) return;
    // These cover play without changing screen_state_, so the state test above does not catch
    // them.
    for (const ScreenBase* modal : std::initializer_list<const ScreenBase*>{splash_, report_modal_, game_over_modal_,
                                                                            codex_modal_, update_modal_})
        if (modal->visible) return;
    tree_.set_paused(true);
    services_.audio.duck_music(true);
    pause_->open_sheet();
}

void Main::end_pause() {
    // Makes the call harmless when nothing is paused, which matters because leave_to_title calls
    // it in any case. The music is then left as it is.
    if (!tree_.is_paused()) return;
    tree_.set_paused(false);
    services_.audio.duck_music(false);
}

void Main::leave_to_title() {
    // Comes first, or the title would open in a tree that is still paused.
    end_pause();
    // The rules keep the career where it stands; only the screen changes.
    screen_state_ = ScreenState::TITLE;
    play_->visible = false;
    target_danger_ = 0;
    target_matchday_ = 0;
    // The run file has followed every answer: the title offers it back.
    if (services_.runs) services_.runs->look_for_run();
    show_title();
}

void Main::open_settings() {
    // The window's mode may have changed outside this sheet, so the stored setting is matched to
    // the window before the sheet is filled from it.
    services_.settings.sync_fullscreen_from_window();
    settings_->open_sheet(services_.settings.current(), services_.settings.offers_fullscreen());
}

void Main::on_update_available(const PendingUpdate& offer) {
    title_->set_version_text(services_.updates.get_display_version() + "  •  ★ Yeni sürüm: v" + offer.version);
    update_modal_->show_update(offer);
}

void Main::on_update_check_done(bool manual, const std::string& toast_title, const std::string& toast_subtitle,
                                const char* toast_icon) {
    // Replaces the "checking" text that on_version_pressed put there, whether or not the check was
    // manual. A check the player did not ask for ends without a toast.
    title_->set_version_text(version_caption("Güncellemeleri Kontrol Et"));
    if (manual) toast_->show_toast(toast_title, toast_subtitle, toast_icon);
}

void Main::on_version_pressed() {
    // While a patch downloads, its dialog speaks for the update service.
    if (services_.updates.is_downloading()) return;
    services_.audio.play_ui_click();
    title_->set_version_text("Güncelleme kontrol ediliyor...");
    // True marks the check as asked for by the player; it returns with the result and allows the
    // toast.
    services_.updates.check_for_updates(true);
}

// A change of look --------------------------------------------------------------

// The switch is pressed inside the settings sheet's own handler: the sheet
// is rebuilt at the end of the frame, not under its own feet.
void Main::on_look_changed() {
    // Set before the early return below, so that a postponed change is not lost: the dialog's
    // closed handler and on_contract_stamped both look at this flag.
    look_rebuild_pending_ = true;
    // A download in progress keeps its dialog, and the contract stamp ends
    // in the rules: the new look follows either.
    if (update_modal_->is_open() || signing_) return;
    // The deferred call may outlive this Main, so it holds a weak pointer to alive_ and tests that
    // before touching any member. If several changes come in one frame, the first call clears the
    // flag and the others do nothing.
    tree_.defer([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired() || !look_rebuild_pending_) return;
        rebuild_for_look();
    });
}

// Replaces the whole scene and puts the player back in the same place. What is open and focused is
// read from the old widgets first, because they go with the old root; then the new scene is built,
// connected and laid out, the screen restored, and last the sheets and the focus.
void Main::rebuild_for_look() {
    look_rebuild_pending_ = false;
    const bool pause_open = pause_->is_open();
    const bool settings_open = settings_->is_open();
    // Controls are found again by name, the ones of this scene only.
    auto name_in_scene = [this](const Control* c) {
        // A name counts only if looking it up leads back to this very control. One outside the
        // scene, or hidden behind another of the same name, gives an empty string.
        return c && root_->find(c->name()) == c ? c->name() : std::string();
    };
    const std::string focus_name = name_in_scene(tree_.focus_owner());
    // Tests visible and not is_open, so a sheet that is just closing still tells where its focus
    // was to go.
    const std::string under_settings = settings_->visible ? name_in_scene(settings_->focus_to_give_back()) : "";
    // After leaving to the title the rules still hold a career, so asking them for the screen
    // would reopen play.
    const bool title_shown = screen_state_ == ScreenState::TITLE;

    subscriptions_.clear();
    // It was started for the old root. An ending that was still waiting is shown by
    // restore_from_rules from the memory.
    if (game_over_timer_) game_over_timer_->cancel();
    game_over_timer_ = {};
    root_->parent()->remove_child(*root_);
    root_ = &tree_.root().add<Control>("Main");
    root_->set_anchors_preset(Preset::FullRect);
    root_->mouse_filter = MouseFilter::Ignore;
    build_scene();
    connect_signals();
    subscriptions_.push_back(tree_.viewport_changed.connect([this](Vec2) { update_portrait_layout(); }));
    update_portrait_layout();

    restoring_quietly_ = true;
    if (title_shown) {
        screen_state_ = ScreenState::TITLE;
        // Setup has no phase of its own in the rules, so it too is reopened from the screen state
        // and not through restore_from_rules.
        show_title();
    } else if (screen_state_ == ScreenState::MANAGER_SETUP) {
        open_manager_setup();
    } else {
        restore_from_rules();
    }
    // Lowered as soon as the screen is back, so that the next card dealt has its effects again.
    restoring_quietly_ = false;
    auto focus_on = [this](const std::string& name) {
        // Returns whether the focus found a place. An empty name, or a control no longer visible
        // in the new scene, gives false and lets the caller try another.
        Node* again = name.empty() ? nullptr : root_->find_visible(name);
        Control* control = again ? again->as_control() : nullptr;
        if (control) control->grab_focus();
        return control != nullptr;
    };
    // The sheet is opened directly, not through open_pause: the tree has stayed paused and the
    // music lowered throughout the rebuild.
    if (pause_open) pause_->open_sheet();
    if (settings_open) {
        focus_on(under_settings);  // where closing the sheet gives the focus back
        open_settings();
    }
    // A sheet that was closing is gone: its focus goes where the close would have put it.
    if (!focus_on(focus_name)) focus_on(under_settings);
    // What shows is drawn at once as it stood, not played in again.
    tree_.settle_new_tweens(LOOK_SETTLE_SECONDS);
}

}  // namespace veldar
