#pragma once
// The rules service: the run of one coach. It holds the whole state of play and
// is its only writer; it never touches the screen. Screens learn what happened
// through the signals below and drive it through five calls: create_manager,
// sign_club, continue_at_current_club, proceed_after_chapter_splash and
// commit_choice. A call that arrives in the wrong state returns without effect.
//
// Built once with references that must outlive it: the loaded content, the
// profile store, the sound cues and the game's one source of chance. Every
// draw of chance comes from that source, in a fixed order, so a seed replays
// a career exactly.
//
// The rules live in one file per section: GameManager.cpp (construction, the
// phase and the read-only views), GameManagerSeasonStart.cpp (career and
// season start), GameManagerDealing.cpp (the chapter schedule and dealing),
// GameManagerAnswers.cpp (an answer's effects), GameManagerMatch.cpp (a match
// day around the pure MatchModel) and GameManagerSeasonEnd.cpp (season end,
// dismissal and trophies).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/Card.h"
#include "content/CardDatabase.h"
#include "content/MatchState.h"
#include "content/PillarSet.h"
#include "foundation/Random.h"
#include "foundation/Signal.h"
#include "content/Tables.h"
#include "rules/RulesRecords.h"
#include "profile/SaveManager.h"
#include "rules/SoundCues.h"

namespace veldar {

// Every field of play under its name. Read through GameManager::state();
// only the rules write it (and the state JSON of the consoles and the run
// file, StateJson.cpp).
struct GameState {
    // Career of the coach, reset only by create_manager.
    std::string manager_first_name = "Kaan";
    std::string manager_last_name = "Yücel";
    std::string tactic_id = "high_press";
    std::string difficulty_id = "normal";  // a row of DIFFICULTIES, fixed for the career
    int career_reputation = 2;
    int career_seasons_completed = 0;
    int career_cards_played = 0;
    StoryLog career_story_log;

    // Tenure and season.
    const Club* current_club = nullptr;  // a row of CLUBS, or none
    PillarSet pillars = PillarSet::of(50, 50, 50, 50);
    int season = 1;
    int chapter_idx = 0;
    int chapter_step = 0;
    std::vector<StepType> chapter_schedule;
    int points = 0;
    int league_pos = 9;
    int wins = 0;
    int draws = 0;
    int losses = 0;
    int league_matches_played = 0;
    int season_cards_played = 0;
    int win_streak = 0;
    bool cup_alive = true;
    std::string cup_stage_reached = "Çeyrek Final";
    bool cup_won_this_season = false;

    // Card dealing of the season.
    ActiveStatuses active_statuses;
    ArcQueue queued_arc_cards;
    std::vector<std::string> started_arcs_this_season;
    std::vector<char> used_cards_this_season;  // by position in the card index
    std::array<bool, PILLAR_COUNT> crisis_rescue_used{};
    std::array<bool, PILLAR_COUNT> peak_card_used{};
    const Card* pending_special_card = nullptr;  // a crisis or peak card, dealt next

    // Flow. Where the career stands is GameManager::phase(); a match is
    // played inside the card phase.
    const Card* current_card = nullptr;  // a content card, or generated_card
    bool in_matchday = false;
    std::optional<MatchState> current_match;
    // The last line the running match announced, and who scored in it, so a
    // screen built mid-match (a continued run, a rebuild) shows it again.
    std::string match_event_line;
    Scorer match_event_scorer = Scorer::none;

    // Storage of the current card when it is a match phase card or one given
    // to a console, and of a pending card given to a console.
    Card generated_card;
    Card pending_card_storage;

    GameState() = default;
    GameState(const GameState&) = delete;  // current_card may point into it
    GameState& operator=(const GameState&) = delete;
};

class GameManager {
public:
    static constexpr int PILLAR_MIN = 0;
    static constexpr int PILLAR_MAX = 100;
    static constexpr int WEAK_PILLAR = 22;        // losses at or below it are damped
    static constexpr int CRISIS_FLOOR = 6;
    static constexpr int PEAK_TRIGGER = 94;
    static constexpr int DEFAULT_STATUS_TURNS = 3;
    static constexpr int DEFAULT_QUEUE_DELAY = 1;
    static constexpr int LEGEND_ANSWERS = 40;
    static constexpr int DANGER_START = 20;
    static constexpr int MAX_ARCS_PER_SEASON = 4;
    static constexpr double OPENER_CHANCE = 0.62;
    static constexpr std::size_t DIARY_CAPACITY = StoryLog::CAPACITY;

    GameManager(const CardDatabase& db, SaveManager& save, SoundCues& sound, Random& random);
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // Events, raised synchronously inside the call that causes them.
    Signal<HudSnapshot> club_signed;
    Signal<int, Chapter, int> chapter_started;           // index, chapter, season
    Signal<const Card&> card_presented;                  // the current card itself: read only
    Signal<PillarSet, PillarSet> pillars_changed;        // pillars, changes just applied
    Signal<MatchState> matchday_started;
    Signal<MatchState, std::string, Scorer> matchday_updated;        // line ("" before a later phase card)
    Signal<MatchState, MatchResult, std::string> matchday_finished;  // summary line
    Signal<StatusList> status_changed;
    Signal<SeasonReport> season_summary_ready;
    Signal<Trophy> trophy_unlocked;
    Signal<Ending, RunSummary, bool> game_over;          // ending, summary, new to the profile
    // Raised once at the end of a call that leaves the career in another phase
    // than the last one announced, after every other event of that call.
    Signal<Phase> phase_changed;
    // Raised once at the very end of every driving call the rules took (not
    // one they refused), after phase_changed: the run is whole again and may
    // be saved.
    Signal<> run_changed;

    // An unknown difficulty id plays "normal".
    void create_manager(std::string_view first_name, std::string_view last_name, std::string_view chosen_tactic,
                        std::string_view chosen_difficulty = NORMAL_DIFFICULTY);
    void sign_club(std::string_view club_id);
    void continue_at_current_club();
    void proceed_after_chapter_splash();
    void commit_choice(Side side);

    // Where the career stands; every operation but create_manager, sign_club
    // and continue_at_current_club is refused outside its phase.
    Phase phase() const noexcept;

    std::string get_manager_full_name() const;
    ManagerProfile get_manager_profile() const;
    HudSnapshot get_hud_snapshot() const;
    // The report of the season just finished, while the career waits on it
    // (a restored run shows it again); nothing in any other phase.
    std::optional<SeasonReport> season_report() const;
    // 0 when every pillar is above 20, rising to 1 as the lowest reaches 0.
    double get_danger_level() const;
    // The pillars that answering the current card on `side` would leave, by
    // the rules of an answer (match results aside); the pillars as they stand
    // when no card is current.
    PillarSet preview_answer(Side side) const noexcept;

    // Read-only views of the state for the screens.
    const GameState& state() const noexcept { return s_; }
    const Card* current_card() const noexcept { return s_.current_card; }
    const std::string& tactic_id() const noexcept { return s_.tactic_id; }
    const Difficulty& difficulty() const noexcept { return *difficulty_; }
    int chapter_idx() const noexcept { return s_.chapter_idx; }
    const Club* current_club() const noexcept { return s_.current_club; }
    int season_cards_played() const noexcept { return s_.season_cards_played; }
    const StoryLog& career_story_log() const noexcept { return s_.career_story_log; }
    const PillarSet& pillars() const noexcept { return s_.pillars; }

    // The card index, built once on construction.
    const Card* find_indexed_card(std::string_view card_id) const noexcept;
    std::span<const Card* const> chapter_pool(int chapter_index) const noexcept;
    const std::vector<std::pair<std::string, std::vector<const Card*>>>& cards_by_chapter() const noexcept {
        return cards_by_chapter_;
    }
    bool is_card_used_this_season(std::string_view card_id) const noexcept;
    const CardDatabase& database() const noexcept { return db_; }

private:
    friend struct GameManagerAccess;  // tests and development scenes (src/dev)
    friend struct StateJsonAccess;    // the state JSON (rules/StateJsonAccess.h)

    struct MatchOutcome {
        bool continue_match = false;
        PillarSet extra_deltas;
    };

    // Career and season start.
    void begin_season(bool is_new_club);
    // Chapters and dealing.
    void index_all_cards();
    void enter_chapter(int idx);
    void build_chapter_schedule(int idx, std::vector<StepType>& out) const;
    void present_next_step();
    void present_chapter_story_card();
    void tick_statuses_and_arc_delays();
    void append_story_log(std::string_view tag, Rgb col, std::string_view text);
    void present_card(const Card& card);
    void mark_used(const Card& card);
    bool is_used(const Card& card) const noexcept;
    bool arc_started(std::string_view arc_id) const noexcept;
    // Answers.
    int answer_change(std::size_t pillar, int d, int old_value) const noexcept;
    int apply_to_pillar(std::size_t pillar, int old_value, int delta);
    // The match model.
    void start_matchday(bool is_cup, bool force_derby, std::string_view cup_stage_label);
    void present_matchday_phase_card();
    MatchOutcome resolve_matchday_choice(const CardChoice& choice);
    PillarSet finalize_match_result(MatchResult result, bool via_penalties, bool is_cup, bool is_derby);
    void recalculate_league_pos();
    // Season end and dismissal.
    void finish_season();
    SeasonReport build_season_report() const;
    std::string check_game_over() const;
    void trigger_game_over(const std::string& ending_id);
    void try_unlock_trophy(std::string_view trophy_id);

    // The flags the phase is read from. After create_manager the chapter and
    // season flags keep their values (nothing reads them until the next
    // season reset clears them), which is why they are flags and not one
    // stored phase.
    struct Flow {
        bool has_career = false;  // create_manager has run
        bool is_running = false;
        bool is_game_over = false;
        bool is_awaiting_chapter_splash = false;
        bool is_awaiting_season_choice = false;
    };
    // Raises phase_changed when the phase differs from the last one announced.
    void announce_phase();
    // The end of a driving call that was taken: announce_phase, then run_changed.
    void finish_call();

    const Tactic& tactic() const noexcept { return db_.get_tactic(s_.tactic_id); }
    std::string_view current_chapter_id() const noexcept;
    void emit_status_changed();

    const CardDatabase& db_;
    SaveManager& save_;
    SoundCues& sound_;
    Random& random_;

    GameState s_;
    Flow flow_;
    Phase announced_phase_ = Phase::no_career;
    int tactic_index_ = 0;  // row of tactic_id in TACTICS, -1 when it names none
    const Difficulty* difficulty_ = nullptr;  // the row of difficulty_id

    // Card index: all_cards_by_id and cards_by_chapter.
    std::unordered_map<std::string_view, const Card*> all_cards_by_id_;
    std::vector<std::pair<std::string, std::vector<const Card*>>> cards_by_chapter_;
    const Card* first_card_ = nullptr;  // start of the content cards, for positions

    // The crisis and peak cards of each pillar. Their builders are pure, so
    // each is built once and dealt from here.
    std::array<Card, PILLAR_COUNT> crisis_cards_;
    std::array<Card, PILLAR_COUNT> peak_cards_;
    // The storage of the last match, reused by the next one.
    MatchState spare_match_;

    // Scratch lists of the dealer, kept to avoid allocating per card.
    std::vector<const Card*> opener_candidates_;
    std::vector<const Card*> regular_candidates_;
    std::vector<const RivalClub*> rival_candidates_;
};

}  // namespace veldar
