#pragma once
// The play screen: the top bar of pillar gauges, the sub bar (the league
// pill, the codex and sound buttons), the chapter row, the middle slot that
// holds either the status chips or the scoreboard, the match event line, the
// dialogue, the card and its quick-answer row, and the footer. Main fills it
// with the records the rules hand out and listens to what the player wants:
//
//   auto& play = shell.add<PlayScreen>(context, widget_sounds);
//   play.answer_chosen.connect([&](Side side, Vec2 exit) { rules.commit_choice(side); });
//   play.open_play();
//   play.show_hud(rules.get_hud_snapshot(), rules.difficulty().name);
//   play.show_card(card, content.get_character(card.character), /*show_hints=*/true);
//
// It lies at the back of the column and lets the pointer through to nothing
// beneath it, so it takes none itself; only its buttons and the card do.
// Escape (a gamepad's B button arrives as Escape) while it is the topmost
// screen raises pause_requested; with no one listening that does nothing.
// The pad's Start arrives as Enter, the same key as the keyboard's, so it is
// not taken here.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "content/Card.h"
#include "content/MatchState.h"
#include "content/Tables.h"
#include "foundation/Signal.h"
#include "platform/Containers.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "rules/RulesRecords.h"
#include "ui/kit/PlayColumnLayout.h"
#include "ui/kit/WidgetSounds.h"
#include "ui/screens/ScreenBase.h"

namespace veldar {

class PillarMeter;
class ChapterProgressBar;
class SwipeCard;

class PlayScreen final : public ScreenBase {
public:
    // The fill's alpha of the top bar: translucent, so the orbs landing on
    // the gauges show through it.
    static constexpr float TOP_BAR_OPACITY = 0.74f;

    PlayScreen(const ScreenContext& context, WidgetSounds& widget_sounds);

    // Shows the screen at once, fully opaque (a run restored mid-way).
    void open_play();
    // Shows the screen transparent with the top bar above the column, for
    // the contract stamp; reveal_after_signing() then fades it in.
    void open_for_signing();
    void reveal_after_signing();
    // Places every band for a column `column_w` wide and `column_h` high
    // (a tall phone's column spreads its bands over the extra height).
    void place_bands(float column_w, float column_h = PlayColumnLayout::CANVAS_HEIGHT);

    void show_hud(const HudSnapshot& hud, const std::string& difficulty_name);
    // The league pill's left text alone (the gallery's caption).
    void set_league_line(const std::string& text);
    void show_card(const Card& card, const Character& speaker, bool show_hints);
    void show_statuses(const StatusList& statuses);
    void set_sound_on(bool on);

    // The gauges' preview of an answer leaned `progress` (0..1) of the way.
    void preview_answer(const PillarSet& deltas, float progress);
    void clear_preview();

    // The scoreboard: a match begins (with its entrance), goes on, ends, or
    // stands as restored. `club` is the player's club, or none.
    void start_match(const MatchState& match, const Club* club);
    void update_match(const MatchState& match, const Club* club, const std::string& event_text, Scorer scorer);
    void end_match();
    void show_match_at_once(const MatchState& match, const Club* club);
    // Between matches: the chips, no scoreboard, no event line.
    void show_between_matches();

    SwipeCard& card() { return *swipe_card_; }
    PillarMeter& meter(std::size_t pillar) { return *pillar_meters_[pillar]; }

    Signal<> codex_requested;
    Signal<> sound_toggle_requested;
    // The side the card leans to (none when upright) and how far, 0..1.
    Signal<std::optional<Side>, float> answer_leaned;
    // The answer given and the card's exit point in viewport coordinates.
    Signal<Side, Vec2> answer_chosen;
    // The player asks to pause (Escape, or a gamepad's B button).
    Signal<> pause_requested;

private:
    bool on_escape() override;
    void on_screen_key(KeyAction action, Key key) override;

    void build_sub_bar(Control& layer);
    void build_middle_slot(Control& layer);
    void build_dialogue(Control& layer);
    void build_card_row(Control& layer, WidgetSounds& widget_sounds);
    void build_footer(Control& layer);
    void fill_scoreboard(const MatchState& match, const Club* club);

    std::vector<Connection> subscriptions_;

    Panel* top_bar_ = nullptr;
    std::array<PillarMeter*, PILLAR_COUNT> pillar_meters_{};
    Control* sub_bar_ = nullptr;
    Label* club_season_lbl_ = nullptr;
    Label* rank_lbl_ = nullptr;
    Button* audio_btn_ = nullptr;
    ChapterProgressBar* chapter_bar_ = nullptr;
    Control* middle_slot_ = nullptr;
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

    TweenSlot dialogue_fade_;
    TweenSlot scoreboard_anim_;
    TweenSlot fade_in_;
    TweenSlot top_bar_slide_;
};

}  // namespace veldar
