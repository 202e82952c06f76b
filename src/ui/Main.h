#pragma once
// The root screen controller: the one object of the interface that the game
// starts. It builds every layer, screen, widget and modal once, holds which
// screen shows, is the only subscriber to the rules' and the update service's
// events and the only caller of their operations, and turns what they say
// into what the player sees and hears.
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
// Sections: Main.cpp (start-up, the flow, the rules' handlers), MainScene.cpp
// (construction and the portrait layout), MainHud.cpp (the head-up labels,
// scoreboard, chips, toasts, shake, sound toggle, keys and the frame step).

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
#include "updates/UpdateManager.h"
#include "ui/kit/WidgetSounds.h"
#include "ui/screens/ScreenContext.h"
#include "ui/screens/ScreenSounds.h"

namespace veldar {

class ParticleFX;
class CinematicOverlay;
class PillarMeter;
class ChapterProgressBar;
class SwipeCard;
class ManagerSetupScreen;
class ClubOfferScreen;
class ChapterSplash;
class SeasonSummaryModal;
class GameOverModal;
class CodexModal;
class UpdateModal;

struct MainServices {
    const CardDatabase& content;
    GameManager& rules;
    SaveManager& profile;
    AudioManager& audio;
    UpdateManager& updates;
    Random& random;              // the one source of chance, the rules' too
    Display* display = nullptr;  // the desktop window rule; none in headless tests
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
};

class Main {
public:
    enum class ScreenState { TITLE, MANAGER_SETUP, CLUB_OFFERS, PLAYING };

    // Texts of the club offer screen's reason line, by the road to it.
    static constexpr const char* REASON_AFTER_SETUP = "Kulüpsüz olarak masadasın — 4 kulüpten resmi teklif var!";
    static constexpr const char* REASON_AFTER_SEASON =
        "Yeni sezon için serbest teknik direktörsün — teklifleri değerlendir!";
    static constexpr const char* REASON_AFTER_DISMISSAL = "Ayrılık sonrası yeni teklifler geldi — kariyerine devam et!";

    static constexpr const char* STATS_BEFORE_FIRST_REIGN = "Hocanı Yarat  •  Takımını Seç  •  Sezonu Yönet";
    static constexpr double GAME_OVER_DELAY = 0.45;
    static constexpr float SHAKE_MAX_PX = 14;
    static constexpr float SHAKE_DECAY = 2.6f;

    // Start-up, steps 1 to 7: builds the scene and shows the title (or the
    // screen a run under way calls for).
    Main(SceneTree& tree, const MainServices& services, MainMemory& memory);
    ~Main();
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    ScreenState screen_state() const { return screen_state_; }
    float shake_trauma() const { return shake_trauma_; }
    Vec2 shake_offset() const;
    void add_shake(float amount);

    // The portrait window rule for a usable area: the window's rectangle.
    static IntRect portrait_window_for(const IntRect& usable);

private:
    // ---- Main.cpp: start-up and flow
    void connect_signals();
    void restore_from_rules();
    void on_start_pressed();
    void open_manager_setup();
    void return_to_title();
    void on_manager_setup_completed(const std::string& first, const std::string& last, const std::string& tactic);
    void open_club_offers(const std::string& reason);
    void on_club_chosen(const std::string& club_id);
    void on_contract_stamped(const std::string& club_id);
    void on_club_signed(const HudSnapshot& hud);
    void on_chapter_started(int index, const Chapter& chapter, int season);
    void on_card_presented(const Card& card);
    void on_card_drag_updated(const std::string& side, float progress);
    void on_card_committed(const std::string& side, Vec2 exit_point);
    void on_pillars_changed(const PillarSet& values, const PillarSet& changes);
    void on_season_summary_ready(const SeasonReport& report);
    void on_game_over(const Ending& ending, const RunSummary& summary, bool is_new);
    void on_update_available(const PendingUpdate& offer);
    void on_update_check_done(bool manual, const std::string& toast_title, const std::string& toast_subtitle,
                              const char* toast_icon);
    void on_version_pressed();
    void open_codex(const std::string& tab);
    const Character& character_of(const Card& card) const;
    Vec2 at_centre(float y) const { return {stage_center_x(), y}; }

    // ---- MainScene.cpp: construction and layout
    void enforce_portrait_desktop_window();
    void update_portrait_layout();
    float stage_center_x() const;
    void build_scene();
    void build_gameplay_layer(Control& parent);
    void build_title_layer(Control& parent);
    void build_toast_banner(Control& parent);
    void place_gameplay_bands(float column_w);
    Button& make_icon_button(Control& parent, const std::string& icon_path, const std::string& name);
    void refresh_title_stats();
    void animate_title_intro();
    std::string version_caption(const std::string& tail) const;

    // ---- MainHud.cpp: HUD and feedback
    void update_hud_labels(const HudSnapshot& hud);
    void update_scoreboard(const MatchState& match);
    void on_matchday_started(const MatchState& match);
    void on_matchday_updated(const MatchState& match, const std::string& event_text, Scorer scorer);
    void on_matchday_finished(const MatchState& match, MatchResult result, const std::string& summary);
    void on_status_changed(const StatusList& statuses);
    void on_trophy_unlocked(const Trophy& trophy);
    void show_toast(const std::string& title, const std::string& subtitle, const std::string& icon);
    void on_audio_toggle();
    void sync_audio_icon();
    void on_key(KeyAction action, Key key);
    void step(double dt);
    void step_title(float t);
    void step_shake(double dt);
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
    Color target_accent_ = Color::hex("1B4D36");
    float target_matchday_ = 0, target_danger_ = 0, target_swipe_bias_ = 0;
    Color current_accent_ = Color::hex("1B4D36");
    float current_matchday_ = 0, current_danger_ = 0, current_swipe_bias_ = 0;
    float shake_trauma_ = 0;
    Vec2 shake_offset_;
    double time_ = 0;

    // The layers, back to front. root_ holds them all and goes with Main.
    Control* root_ = nullptr;
    ImageRect* background_ = nullptr;
    ParticleFX* fx_ = nullptr;
    Control* shake_root_ = nullptr;
    Control* portrait_shell_ = nullptr;
    std::array<ColorRect*, 2> rails_{};
    Control* game_layer_ = nullptr;
    Control* title_layer_ = nullptr;
    ManagerSetupScreen* setup_screen_ = nullptr;
    ClubOfferScreen* offer_screen_ = nullptr;
    ChapterSplash* splash_ = nullptr;
    SeasonSummaryModal* report_modal_ = nullptr;
    GameOverModal* game_over_modal_ = nullptr;
    CodexModal* codex_modal_ = nullptr;
    CinematicOverlay* overlay_ = nullptr;
    UpdateModal* update_modal_ = nullptr;

    // Gameplay layer.
    Panel* top_bar_ = nullptr;
    std::array<PillarMeter*, PILLAR_COUNT> pillar_meters_{};
    Control* sub_bar_ = nullptr;
    Label* club_season_lbl_ = nullptr;
    Label* rank_lbl_ = nullptr;
    Button* codex_btn_ = nullptr;
    Button* audio_btn_ = nullptr;
    ChapterProgressBar* chapter_bar_ = nullptr;
    HBox* status_row_ = nullptr;
    Panel* match_banner_ = nullptr;
    Label* competition_lbl_ = nullptr;
    Label* home_lbl_ = nullptr;
    Label* score_lbl_ = nullptr;
    Label* away_lbl_ = nullptr;
    Label* minute_lbl_ = nullptr;
    Label* match_event_lbl_ = nullptr;
    Panel* dialogue_panel_ = nullptr;
    Label* dialogue_label_ = nullptr;
    Control* card_stage_ = nullptr;
    SwipeCard* swipe_card_ = nullptr;
    HBox* lower_row_ = nullptr;
    ColorRect* accent_bar_ = nullptr;
    Label* name_lbl_ = nullptr;
    Label* role_lbl_ = nullptr;
    Panel* footer_ = nullptr;
    Label* manager_lbl_ = nullptr;
    Label* record_lbl_ = nullptr;

    // Title layer.
    VBox* title_column_ = nullptr;
    Control* title_crest_stage_ = nullptr;
    ImageRect* title_glow_ = nullptr;
    Panel* title_crest_wrap_ = nullptr;
    ImageRect* title_crest_art_ = nullptr;
    Label* title_stats_lbl_ = nullptr;
    Button* play_btn_ = nullptr;
    Button* museum_btn_ = nullptr;
    Button* version_btn_ = nullptr;

    // Toast banner.
    Panel* toast_panel_ = nullptr;
    ImageRect* toast_icon_ = nullptr;
    Label* toast_title_ = nullptr;
    Label* toast_subtitle_ = nullptr;

    TweenSlot title_intro_;
    TweenSlot toast_anim_;
    TweenSlot dialogue_fade_;
    TweenSlot scoreboard_anim_;
    TweenSlot game_layer_fade_;
    TweenSlot top_bar_slide_;
    TimerRef game_over_timer_;
};

}  // namespace veldar
