#pragma once
// Difficulty levels: how strongly the pillars move. A level holds factors that
// the rules apply to the changes of each pillar: to an answer's own change
// (after the tactic bonus, before the status modifiers) and to the extra
// changes a match result books, gains and losses apart. "normal" is the game
// as designed, every factor 1.
//
// Factors are kept in hundredths so that scaling is exact whole-number
// arithmetic and a half always rounds away from zero.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentError.h"
#include "content/PillarSet.h"
#include "foundation/ResourceSource.h"

namespace veldar {

inline constexpr std::string_view NORMAL_DIFFICULTY = "normal";

// One factor a pillar, in hundredths (100 is 1.0).
struct PillarFactors {
    std::array<int, PILLAR_COUNT> percent{100, 100, 100, 100};

    constexpr bool is_identity() const noexcept {
        for (int p : percent)
            if (p != 100) return false;
        return true;
    }
    friend constexpr bool operator==(const PillarFactors&, const PillarFactors&) = default;
};

struct Difficulty {
    std::string id = std::string(NORMAL_DIFFICULTY);
    std::string name = "NORMAL";     // as the setup screen and the footer show it
    PillarFactors answer_gain;
    PillarFactors answer_loss;
    PillarFactors match_gain;
    PillarFactors match_loss;

    // An answer's change of `pillar` and a match result's extra change, scaled.
    int scale_answer(std::size_t pillar, int change) const noexcept;
    int scale_match(std::size_t pillar, int change) const noexcept;
};

// `change` times `percent` / 100, rounded to the nearest whole number with
// halves away from zero; a change that was not 0 never becomes 0.
constexpr int scale_change(int change, int percent) noexcept {
    if (change == 0 || percent == 100) return change;
    const long long twice = 2LL * change * percent;
    long long scaled = twice >= 0 ? (twice + 100) / 200 : -((-twice + 100) / 200);
    if (scaled == 0) scaled = change > 0 ? 1 : -1;
    return static_cast<int>(scaled);
}

// The table of assets/data/difficulty.json, checked: an array of levels, each
// with "id", "name" and the four factor sets "answer_gain", "answer_loss",
// "match_gain", "match_loss" (every pillar, 0.1..4 in steps of 0.01). It must
// hold "normal", with every factor 1. Faults go to `errors`.
std::vector<Difficulty> load_difficulties(const ResourceSource& source, std::vector<ContentError>& errors);

}  // namespace veldar
