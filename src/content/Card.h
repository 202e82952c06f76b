#pragma once
// The card record shared by every kind of card (deck, story arc, crisis, peak,
// match phase) and the record of one of its two answers. Field names are the
// content keys; defaults are what an absent key means. Optional fields are the
// keys whose absence means something other than their type's zero.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "content/PillarSet.h"

namespace veldar {

// Extra deltas of an answer when the coach plays one tactic.
struct TacticBonus {
    std::string tactic;      // tactic id
    PillarSet deltas;
    int tactic_index = -1;   // row in TACTICS, filled by CardDatabase::bind; -1 when unbound or unknown

    friend bool operator==(const TacticBonus&, const TacticBonus&) = default;
};

struct StatusGrant {
    std::string id;          // status id
    int turns = 3;
    int status_index = -1;   // row in STATUS_DEFS, filled by CardDatabase::bind; -1 when unbound or unknown

    friend bool operator==(const StatusGrant&, const StatusGrant&) = default;
};

struct QueuedCard {
    // The non-match answers of a season's story steps (5 + 5 + 5 + 5 + 3): a
    // longer wait could never end before the season empties the queue.
    static constexpr int MAX_DELAY = 23;

    std::string id;              // the follow-up card
    int delay = 1;
    std::string target_chapter;  // "" means any chapter

    friend bool operator==(const QueuedCard&, const QueuedCard&) = default;
};

struct CardChoice {
    std::string label;
    PillarSet effects;
    std::vector<TacticBonus> tactic_bonus;  // at most one entry per tactic
    std::optional<StatusGrant> add_status;
    std::optional<std::string> log;         // absent: no diary line
    std::optional<QueuedCard> queue_card;
    std::optional<std::string> tactic;      // match cards only

    static constexpr std::string_view DEFAULT_MATCH_TACTIC = "control";

    // The answer's code for the match model: "control" when absent.
    std::string_view tactic_code() const noexcept {
        return tactic ? std::string_view(*tactic) : DEFAULT_MATCH_TACTIC;
    }

    // The bonus for a bound tactic index, or nothing.
    const TacticBonus* bonus_for(int tactic_index) const noexcept {
        for (const auto& b : tactic_bonus)
            if (b.tactic_index == tactic_index && tactic_index >= 0) return &b;
        return nullptr;
    }
    // The bonus for a tactic id, for callers that hold ids rather than indices.
    const TacticBonus* bonus_for(std::string_view tactic_id) const noexcept {
        for (const auto& b : tactic_bonus)
            if (b.tactic == tactic_id) return &b;
        return nullptr;
    }
    // effects plus the tactic's bonus: what the answer moves before status
    // modifiers, damping and the floor. No allocation.
    PillarSet deltas_for(int tactic_index) const noexcept {
        PillarSet d = effects;
        if (const auto* b = bonus_for(tactic_index)) d += b->deltas;
        return d;
    }
    PillarSet deltas_for(std::string_view tactic_id) const noexcept {
        PillarSet d = effects;
        if (const auto* b = bonus_for(tactic_id)) d += b->deltas;
        return d;
    }

    // An answer with no key at all: choosing it does nothing.
    bool empty() const noexcept {
        return label.empty() && effects.is_zero() && tactic_bonus.empty() && !add_status && !log &&
               !queue_card && !tactic;
    }

    friend bool operator==(const CardChoice&, const CardChoice&) = default;
};

struct Card {
    static constexpr std::string_view DEFAULT_CHAPTER = "first_half";
    static constexpr std::string_view DEFAULT_CHARACTER = "baskan_demir";  // shown when `character` is unknown
    static constexpr std::string_view CRISIS_TAG = "⚠ SON ŞANS";
    static constexpr std::string_view PEAK_TAG = "★ ZİRVE FIRSATI";

    std::string id;
    std::optional<std::string> chapter;   // pool of the card; "first_half" when absent
    std::optional<int> order;             // present only on a lead card
    std::string character;                // "" when absent
    std::string text;
    CardChoice left;
    CardChoice right;

    std::optional<std::string> arc_id;    // present only on story-arc cards
    std::string arc_step;                 // "2/4"
    bool story_only = false;

    bool is_crisis = false;
    bool is_peak = false;
    std::optional<std::string> crisis_label;

    bool is_matchday = false;
    bool is_cup = false;
    bool is_penalty = false;
    int match_phase = 0;
    std::optional<int> match_minute;      // the defaults differ by reader (24, 84, 30)

    std::string_view pool_chapter() const noexcept {
        return chapter ? std::string_view(*chapter) : DEFAULT_CHAPTER;
    }
    bool is_lead() const noexcept { return order.has_value(); }
    bool is_arc() const noexcept { return arc_id.has_value(); }
    bool is_arc_opener() const noexcept { return arc_id && arc_step.starts_with("1/"); }
    bool is_special() const noexcept { return is_crisis || is_peak; }

    // The side "left" or "right"; nullptr for any other word.
    const CardChoice* side(std::string_view name) const noexcept {
        if (name == "left") return &left;
        if (name == "right") return &right;
        return nullptr;
    }

    // The tag text of a crisis or peak card, with its default when absent.
    std::string_view special_tag() const noexcept {
        if (crisis_label) return *crisis_label;
        return is_peak && !is_crisis ? PEAK_TAG : CRISIS_TAG;
    }

    friend bool operator==(const Card&, const Card&) = default;
};

// JSON at the edges: content files and the consoles. to_json writes exactly the
// keys a record uses (a key whose value is the absent default is left out), so a
// card prints the way content writes it. from_json never throws: keys of the
// wrong type are left at their defaults. Use parse_card for a checked read.
// A card read this way has its tactic and status indices at -1 until
// CardDatabase::bind fills them.
void to_json(nlohmann::json& json, const CardChoice& choice);
void from_json(const nlohmann::json& json, CardChoice& choice);
void to_json(nlohmann::json& json, const Card& card);
void from_json(const nlohmann::json& json, Card& card);

// A checked read of one card object: fills `card` and appends one sentence per
// problem of form (unknown key, wrong type, unknown pillar, zero delta, bad
// number) to `problems`. Cross-references (speakers, statuses, queue targets)
// are checked by the database loader, which knows the tables.
void parse_card(const nlohmann::json& json, Card& card, std::vector<std::string>& problems);

}  // namespace veldar
