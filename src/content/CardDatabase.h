#pragma once
// The game's content: the reference tables, the chapter decks, the story arcs
// and the builders of generated cards (crisis rescue, peak opportunity, match
// phases).
//
// Build it once at start-up and keep it for the life of the process:
//
//     std::vector<ContentError> errors;
//     std::optional<CardDatabase> db = CardDatabase::load(source, errors);
//     if (!db) { for (const auto& e : errors) report(e.text()); stop; }
//
// where `source` is the ResourceSource that serves "assets/..." (the game's
// resource file system, or DirectorySource(default_assets_dir()) in tools and
// tests). Loading reads every file of assets/data/, checks every table and card
// and refuses the content as a whole on any fault, naming file, card and rule.
// Afterwards everything is read-only: lookups return references into the
// database (valid while it lives), builders return new cards, nothing throws.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/Card.h"
#include "content/ContentError.h"
#include "content/Difficulty.h"
#include "content/MatchState.h"
#include "foundation/Random.h"
#include "foundation/ResourceSource.h"
#include "content/StoryArcs.h"
#include "content/Tables.h"

namespace veldar {

class CardDatabase {
public:
    // The five chapter ids, which are also the deck file names.
    static constexpr std::array<std::string_view, 5> CHAPTER_IDS = {
        "summer_camp", "first_half", "winter_transfer", "second_half", "season_end"};
    // Trophies the rules unlock by id; the table must hold them.
    static constexpr std::array<std::string_view, 8> RULE_TROPHY_IDS = {
        "ilk_galibiyet", "derbi_fatihi", "turkiye_kupasi", "penalti_ustasi",
        "sezon_1", "sampiyonluk", "ekonomi_deha", "tribun_efsanesi"};
    // Fixed ids of the generated match cards.
    static constexpr std::string_view MATCH_EARLY_ID = "match_phase_0";
    static constexpr std::string_view MATCH_LATE_ID = "match_phase_1";
    static constexpr std::string_view MATCH_PENALTY_ID = "match_phase_penalty";
    static constexpr std::string_view DATA_DIR = "assets/data/";
    static constexpr std::string_view DECK_DIR = "assets/data/decks/";

    // At most this many faults are listed; one more line counts the rest.
    static constexpr std::size_t MAX_LISTED_ERRORS = 50;

    // Reads and checks all content. Appends the faults to `errors` (the first
    // MAX_LISTED_ERRORS, then a count of the rest) and returns nothing when
    // there is any; never throws.
    static std::optional<CardDatabase> load(const ResourceSource& source, std::vector<ContentError>& errors);

    // The tables, in their data order.
    const std::array<std::string_view, PILLAR_COUNT>& PILLARS() const noexcept { return veldar::PILLARS; }
    const std::vector<PillarInfo>& PILLAR_INFO() const noexcept { return pillar_info_; }
    const std::vector<Tactic>& TACTICS() const noexcept { return tactics_; }
    const std::vector<Club>& CLUBS() const noexcept { return clubs_; }
    const std::vector<Chapter>& CHAPTERS() const noexcept { return chapters_; }
    const std::vector<Character>& CHARACTERS() const noexcept { return characters_; }
    const std::vector<StatusDef>& STATUS_DEFS() const noexcept { return statuses_; }
    const std::vector<RivalClub>& RIVAL_CLUBS() const noexcept { return rivals_; }
    const std::vector<Ending>& ENDINGS() const noexcept { return endings_; }
    const std::vector<Trophy>& TROPHIES() const noexcept { return trophies_; }
    const std::vector<std::string>& RANDOM_FIRST_NAMES() const noexcept { return first_names_; }
    const std::vector<std::string>& RANDOM_LAST_NAMES() const noexcept { return last_names_; }
    const std::vector<ArcMeta>& ARC_META() const noexcept { return arcs_.ARC_META(); }
    const std::vector<Difficulty>& DIFFICULTIES() const noexcept { return difficulties_; }

    // Lookups with the game's fallbacks.
    const PillarInfo& get_pillar_info(Pillar pillar) const noexcept { return pillar_info_[static_cast<std::size_t>(pillar)]; }
    const Tactic& get_tactic(std::string_view tactic_id) const noexcept;   // unknown: the first row
    const Club& get_club(std::string_view club_id) const noexcept;         // unknown: the second row
    const Chapter& get_chapter(int idx) const noexcept;                    // idx clamped to 0..4
    const Character& get_character(std::string_view character_id) const noexcept;  // unknown or "": "baskan_demir"
    const Ending& get_ending(std::string_view ending_id) const noexcept;   // unknown: "board_low"
    const Difficulty& get_difficulty(std::string_view difficulty_id) const noexcept;  // unknown: "normal"

    // Exact lookups: nullptr (or -1) for an id the table lacks.
    const Tactic* find_tactic(std::string_view tactic_id) const noexcept;
    const Club* find_club(std::string_view club_id) const noexcept;
    const Character* find_character(std::string_view character_id) const noexcept;
    const StatusDef* find_status(std::string_view status_id) const noexcept;
    const RivalClub* find_rival(std::string_view rival_id) const noexcept;
    const Ending* find_ending(std::string_view ending_id) const noexcept;
    const Trophy* find_trophy(std::string_view trophy_id) const noexcept;
    const Difficulty* find_difficulty(std::string_view difficulty_id) const noexcept;
    int tactic_index(std::string_view tactic_id) const noexcept;
    int status_index(std::string_view status_id) const noexcept;
    int chapter_index(std::string_view chapter_id) const noexcept;

    // The content cards: the five decks in chapter order, each in deck order,
    // then the arc cards in arc order. Indices in every card are bound.
    const std::vector<Card>& get_cards() const noexcept { return cards_; }
    const std::vector<Card>& get_arc_cards() const noexcept { return arcs_.get_arc_cards(); }
    // One chapter's deck (no arc openers); empty for an unknown chapter id.
    std::vector<const Card*> get_deck(std::string_view chapter_id) const;
    // A content card by id, or nullptr.
    const Card* find_card(std::string_view card_id) const noexcept;
    const StoryArcs& story_arcs() const noexcept { return arcs_; }

    // Fills the tactic and status indices of a card that did not come from
    // this database (a card given to a console as JSON). Unknown ids stay -1.
    void bind(Card& card) const noexcept;

    // The last-chance card of a pillar at the floor: "fans", "budget" and
    // "squad" have their own, every other value gets the board card. Pure.
    Card build_crisis_rescue_card(std::string_view pillar_id) const;
    // The opportunity card of a pillar at the peak, chosen the same way. Pure.
    Card build_peak_opportunity_card(std::string_view pillar_id) const;
    // The card of a match phase: 0 the early decision (one of three scenarios,
    // one draw from `random`), 1 the late decision (by the score), any other
    // value the penalty decision. Only phase 0 draws.
    Card build_matchday_card(int phase, const MatchState& match_info, Random& random) const;
    // The same into an existing card, reusing its storage.
    void build_matchday_card(int phase, const MatchState& match_info, Random& random, Card& out) const;

    // Texts of a match phase card before the names are filled in.
    struct MatchPhaseTemplate {
        int match_minute = 0;
        std::string text;   // placeholders %s and %d, filled in order
        CardChoice left;
        CardChoice right;
    };
    struct MatchCardTemplates {
        std::string league_tag;
        std::string derby_tag;
        std::string cup_tag;          // when a cup tie has no stage label
        std::string score_format;     // "%d - %d"
        std::vector<MatchPhaseTemplate> early;  // drawn with equal chance
        MatchPhaseTemplate late_lead;
        MatchPhaseTemplate late_trail;
        MatchPhaseTemplate late_level;
        MatchPhaseTemplate penalty;
    };
    const MatchCardTemplates& match_card_templates() const noexcept { return match_templates_; }

private:
    CardDatabase() = default;

    std::vector<PillarInfo> pillar_info_;
    std::vector<Tactic> tactics_;
    std::vector<Club> clubs_;
    std::vector<Chapter> chapters_;
    std::vector<Character> characters_;
    std::vector<StatusDef> statuses_;
    std::vector<RivalClub> rivals_;
    std::vector<Ending> endings_;
    std::vector<Trophy> trophies_;
    std::vector<std::string> first_names_;
    std::vector<std::string> last_names_;
    std::vector<Difficulty> difficulties_;

    StoryArcs arcs_;
    std::vector<Card> cards_;
    std::size_t deck_card_count_ = 0;

    std::array<Card, PILLAR_COUNT> crisis_cards_;
    std::array<Card, PILLAR_COUNT> peak_cards_;
    MatchCardTemplates match_templates_;

    friend class ContentLoader;
};

}  // namespace veldar
