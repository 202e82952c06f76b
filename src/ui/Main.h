#pragma once
// The root screen controller: the one object of the interface that the game
// starts. It builds every layer, screen and modal once, holds the flow (the
// rules' phase, which screen shows) and is the only subscriber to the rules'
// events and the only caller of their operations; the screens read through
// the ScreenContext and report what the player wants through their signals.
// Of the update service, Main hears the offers and the answers of a check
// (update_available, no_update, check_failed) and starts a manual check; the
// update dialog it builds listens to the download's own events
// (download_progress, download_complete, download_failed) and starts and
// applies the download itself.
//
//   MainServices services{content, rules, profile, audio, updates, random, &app.display()};
//   auto main = std::make_unique<Main>(app.tree(), services, memory);
//   updates.set_reload_hook([&] { tree.defer([&] { main.reset(); main = std::make_unique<Main>(...); }); });
//
// Everything referred to must outlive Main; Main's nodes go with it, and
// every timer and tween it started for them dies with them. A Main built
// while a run is under way shows the screen the rules' phase calls for, so a
// rebuild after a content patch lands where the player was.
//
// A change of look (high contrast or large text, ui/kit/Theme.h) rebuilds
// every layer at the end of that frame in the new look and shows again what
// was on show: the screen, the pause and the settings sheet over it, the
// focus on the control of the same name. The rules and the run are not
// touched. A running update dialog and the contract stamp are left to end first.
//
// Sections: Main.cpp (start-up, the flow, the rules' handlers, a change of
// look), MainScene.cpp
// (construction and the portrait layout), MainHud.cpp (what the rules say
// during play handed to the play screen, the effects, toasts, shake, sound
// toggle, keys and the frame step).

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/CardDatabase.h"
#include "foundation/Signal.h"
#include "platform/Containers.h"
#include "platform/Display.h"
#include "platform/SceneTree.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "audio/AudioManager.h"
#include "rules/GameManager.h"
#include "profile/SaveManager.h"
#include "rules/RunKeeper.h"
#include "updates/UpdateManager.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetSounds.h"
#include "ui/screens/CodexModal.h"
#include "ui/screens/ScreenContext.h"
#include "ui/screens/ScreenSounds.h"

namespace veldar {

class ParticleFX;
class CinematicOverlay;
class ScreenShake;
class ToastBanner;
class TitleScreen;
class PlayScreen;
class ManagerSetupScreen;
class ClubOfferScreen;
class ChapterSplash;
class SeasonSummaryModal;
class GameOverModal;
class UpdateModal;
class PauseSheet;
class SettingsSheet;
class PlayerSettings;
class DiscardRunModal;

struct MainServices {
    const CardDatabase& content;
    GameManager& rules;
    SaveManager& profile;
    AudioManager& audio;
    UpdateManager& updates;
    Random& random;              // the one source of chance, the rules' too
    PlayerSettings& settings;    // stored and in effect; the settings sheet changes them
    Display* display = nullptr;  // the desktop window rule; none in headless tests
    RunKeeper* runs = nullptr;   // the saved career the title offers; none keeps no run
};

// What the flow must still know when Main is rebuilt mid-run: the records of
// the report or the dismissal on screen. Owned by the caller, outliving Main.
struct MainMemory {
    std::optional<SeasonReport> report;
    struct Dismissal {
        Ending ending;
        RunSummary summary;
        bool is_new = false;
    };
    std::optional<Dismissal> dismissal;
    // The player has been told that this run is not saved (a profile the
    // game may not open); a rebuild does not tell them again.
    bool told_not_saving = false;
};

class Main {
public:
    enum class ScreenState { TITLE, MANAGER_SETUP, CLUB_OFFERS, PLAYING };

    // The toast of a run played without saving, because the stored profile
    // may not be opened (another user's file, or one shut away).
    // The stadium behind every screen: the title's largest picture, which
    // the game starts decoding before the scene is built.
    static constexpr const char* BACKGROUND_PICTURE = "assets/backgrounds/stadium_bg.jpg";
    static constexpr const char* NOT_SAVING_TITLE = "İLERLEME KAYDEDİLMİYOR";
    static constexpr const char* NOT_SAVING_TEXT = "Profil dosyası açılamadı (izin yok); bu oyun kaydedilmeden oynanıyor.";

    // Texts of the club offer screen's reason line, by the road to it.
    static constexpr const char* REASON_AFTER_SETUP = "Kulüpsüz olarak masadasın — 4 kulüpten resmi teklif var!";
    static constexpr const char* REASON_AFTER_SEASON =
        "Yeni sezon için serbest teknik direktörsün — teklifleri değerlendir!";
    static constexpr const char* REASON_AFTER_DISMISSAL = "Ayrılık sonrası yeni teklifler geldi — kariyerine devam et!";

    static constexpr double GAME_OVER_DELAY = 0.45;
    // Longer than any entrance: a rebuilt scene's openings are played out at once.
    static constexpr double LOOK_SETTLE_SECONDS = 3.0;

    // Start-up, steps 1 to 7: builds the scene and shows the title (or the
    // screen a run under way calls for).
    Main(SceneTree& tree, const MainServices& services, MainMemory& memory);
    ~Main();
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    ScreenState screen_state() const { return screen_state_; }
    float shake_trauma() const;
    Vec2 shake_offset() const;
    void add_shake(float amount);

    // The portrait window rule for a usable area: the window's rectangle.
    static IntRect portrait_window_for(const IntRect& usable);

private:
    // ---- Main.cpp: start-up and flow
    void connect_signals();
    void restore_from_rules();
    void show_title();
    void on_start_pressed();
    void start_new_career();
    void on_continue_pressed();
    void open_manager_setup();
    void return_to_title();
    void on_manager_setup_completed(const std::string& first, const std::string& last, const std::string& tactic);
    void open_club_offers(const std::string& reason);
    void on_club_chosen(const std::string& club_id);
    void on_contract_stamped(const std::string& club_id);
    void on_club_signed(const HudSnapshot& hud);
    void on_chapter_started(int index, const Chapter& chapter, int season);
    void on_card_presented(const Card& card);
    void on_answer_leaned(std::optional<Side> side, float progress);
    void on_answer_chosen(Side side, Vec2 exit_point);
    void on_pillars_changed(const PillarSet& values, const PillarSet& changes);
    void on_season_summary_ready(const SeasonReport& report);
    void on_game_over(const Ending& ending, const RunSummary& summary, bool is_new);
    void on_update_available(const PendingUpdate& offer);
    void on_update_check_done(bool manual, const std::string& toast_title, const std::string& toast_subtitle,
                              const char* toast_icon);
    void on_version_pressed();
    void open_codex(CodexModal::Tab tab);
    // The pause: the tree holds every animation, timer and clock of play
    // while the pause sheet (and what it opens) runs; the music ducks.
    void open_pause();
    void end_pause();
    // ANA MENÜ: the title, with the career left as it stands in the rules.
    void leave_to_title();
    void open_settings();
    // A change of look: the rebuild at the end of the frame, once.
    void on_look_changed();
    void rebuild_for_look();
    const Character& character_of(const Card& card) const;
    Vec2 at_centre(float y) const { return {stage_center_x(), y}; }

    // ---- MainScene.cpp: construction and layout
    void enforce_portrait_desktop_window();
    void update_portrait_layout();
    float stage_center_x() const;
    void build_scene();
    std::string version_caption(const std::string& tail) const;

    // ---- MainHud.cpp: the play screen's records and the feedback
    void show_hud(const HudSnapshot& hud);
    void on_matchday_started(const MatchState& match);
    void on_matchday_updated(const MatchState& match, const std::string& event_text, Scorer scorer);
    void on_matchday_finished(const MatchState& match, MatchResult result, const std::string& summary);
    void on_trophy_unlocked(const Trophy& trophy);
    void on_audio_toggle();
    void on_key(KeyAction action, Key key);
    void step(double dt);
    void set_weather_for_chapter();

    SceneTree& tree_;
    MainServices services_;
    MainMemory& memory_;
    ScreenSoundsOf<AudioManager> screen_sounds_;
    SoundsOf<AudioManager> widget_sounds_;
    ScreenContext context_;
    std::vector<Connection> subscriptions_;

    ScreenState screen_state_ = ScreenState::TITLE;
    Vec2 last_commit_pos_{360, 720};
    bool signing_ = false;  // from a club choice until the stamp has ended
    Color target_accent_ = COL_BACKDROP_PLAY;
    float target_matchday_ = 0, target_danger_ = 0, target_swipe_bias_ = 0;
    Color current_accent_ = COL_BACKDROP_PLAY;
    float current_matchday_ = 0, current_danger_ = 0, current_swipe_bias_ = 0;
    // As often as the stadium's shader lets its beat move.
    static constexpr double MOOD_STEP_SECONDS = 0.05;
    long mood_step_ = -1;  // the step of game time at which the mood last reached the stadium
    double time_ = 0;

    // The layers, back to front. root_ holds them all and goes with Main.
    Control* root_ = nullptr;
    ImageRect* background_ = nullptr;
    ParticleFX* fx_ = nullptr;
    ScreenShake* shake_ = nullptr;
    Control* portrait_shell_ = nullptr;
    std::array<ColorRect*, 2> rails_{};
    PlayScreen* play_ = nullptr;
    TitleScreen* title_ = nullptr;
    ManagerSetupScreen* setup_screen_ = nullptr;
    ClubOfferScreen* offer_screen_ = nullptr;
    ToastBanner* toast_ = nullptr;
    ChapterSplash* splash_ = nullptr;
    SeasonSummaryModal* report_modal_ = nullptr;
    GameOverModal* game_over_modal_ = nullptr;
    PauseSheet* pause_ = nullptr;
    CodexModal* codex_modal_ = nullptr;
    SettingsSheet* settings_ = nullptr;
    CinematicOverlay* overlay_ = nullptr;
    UpdateModal* update_modal_ = nullptr;
    DiscardRunModal* discard_run_modal_ = nullptr;

    TimerRef game_over_timer_;
    bool look_rebuild_pending_ = false;
    // A rebuild shows the card again without its sounds and effects.
    bool restoring_quietly_ = false;
    // Outlives nothing: a deferred rebuild checks that Main is still there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace veldar
