/*
 * Computes match outcomes from plain inputs and a roll supplied by the caller, holding no state of
 * its own. our_match_strength feeds scoring_chances, whose two probabilities resolve_match_phase
 * compares with the roll for the first half and the closing minutes. Every other phase value is
 * settled as a penalty shoot-out. match_extra_changes separately looks up the pillar changes a
 * final result brings. The numbers behind all of it come from the coefficients passed in.
 */
#include "rules/MatchModel.h"

#include <algorithm>

namespace veldar {

namespace {

bool in_force(std::span<const StatusEntry> statuses, std::string_view id) {
    return std::any_of(statuses.begin(), statuses.end(), [&](const StatusEntry& s) { return s.id == id; });
}

}  // namespace

// A pillar at pillar_centre adds nothing; above or below it shifts the strength by its weight.
// Each listed status counts once, whatever time it has left.
double our_match_strength(const MatchModelCoefficients& k, const MatchPhaseInput& in) noexcept {
    double ours = in.has_club ? in.club_strength : k.default_strength;
    ours += (in.pillars[Pillar::squad] - k.pillar_centre) * k.squad_weight +
            (in.pillars[Pillar::fans] - k.pillar_centre) * k.fans_weight;
    for (const auto& [id, bonus] : k.status_strength)
        if (in_force(in.statuses, id)) ours += bonus;
    return ours;
}

// The second value is the chance of conceding, so a stronger side and a defence bonus lower it.
// Tactic bonuses are added inside the clamp and cannot push a chance past its limits.
ScoringChances scoring_chances(const MatchModelCoefficients& k, const MatchPhaseInput& in) noexcept {
    const double theirs = in.rival_strength + (in.is_final ? k.final_rival_boost : 0.0);
    const double diff = our_match_strength(k, in) - theirs;
    return {std::clamp(k.attack_base + k.attack_per_strength * diff + in.attack_bonus, k.attack_min, k.attack_max),
            std::clamp(k.defence_base - k.defence_per_strength * diff - in.defense_bonus, k.defence_min,
                       k.defence_max)};
}

MatchPhaseOutcome resolve_match_phase(const MatchModelCoefficients& k, const MatchPhaseInput& in,
                                      double roll) noexcept {
    MatchPhaseOutcome out;
    out.our_goals = in.our_goals;
    out.rival_goals = in.rival_goals;
    const auto we_score = [&](std::string_view line, MatchCue cue) {
        ++out.our_goals;
        out.scorer = Scorer::us, out.line = line, out.cue = cue;
    };
    const auto they_score = [&](std::string_view line, MatchCue cue) {
        ++out.rival_goals;
        out.scorer = Scorer::rival, out.line = line, out.cue = cue;
    };
    const auto nobody = [&](std::string_view line) { out.line = line; };

    if (in.phase == 0) {
        const auto [attack, defence] = scoring_chances(k, in);
        if (in.answer == "attack") {
            // Pressing widens both ranges, and it does so after the clamp, so the chances may
            // exceed their usual limits.
            if (roll < attack + k.press_gain) we_score("GOOOOL! Yüksek baskı golü getirdi!", MatchCue::cheer);
            else if (roll > 1.0 - (defence + k.press_exposure))
                they_score("Kontradan gol yedik! Savunma arkası açıldı.", MatchCue::danger);
            else nobody("Direkten döndü! İlk yarı nefes kesiyor.");
        } else {
            if (roll < attack) we_score("GOOOOL! Sabırlı pas oyunu kilidi açtı!", MatchCue::cheer);
            else if (roll > 1.0 - defence) they_score("Duran toptan talihsiz bir gol yedik.", MatchCue::danger);
            else nobody("Orta saha kilitlendi, ilk yarı dengede.");
        }
        out.continues = true;
        return out;
    }

    if (in.phase == 1) {
        const auto [attack, defence] = scoring_chances(k, in);
        if (in.answer == "clutch_left") {
            // The same answer means two things: when leading it protects the score and we cannot
            // score, while level or behind it goes all out, raising both chances.
            if (in.our_goals > in.rival_goals) {
                if (roll > 1.0 - defence) they_score("90+2'de yıkıldık! Son saniye golü geldi...", MatchCue::none);
                else nobody("Savunma duvarı geçit vermedi!");
            } else if (roll < attack + k.all_out_gain) {
                we_score("90+1'DE İNANILMAZ GOL! Stadyum yıkılıyor!", MatchCue::cheer);
            } else if (roll > 1.0 - (defence + k.all_out_exposure)) {
                they_score("Tüm riskleri aldık, kontradan golü yedik!", MatchCue::none);
            } else {
                nobody("Kaleci son anda parmak ucuyla çıkardı!");
            }
        } else {
            // The steady choice scales our chance but leaves the chance of conceding as it is.
            if (roll < attack * k.steady_factor) we_score("88. Dakikada klas bir bitirişle gol geldi!", MatchCue::cheer);
            else if (roll > 1.0 - defence)
                they_score("Son dakikalarda konsantrasyon kaybı — gol yedik.", MatchCue::none);
            else nobody("90 dakika sona erdi!");
        }
        // Uses the score after this phase's goal, so a 1-0 lead lost late goes to penalties at
        // 1-1. The goal and its cue are kept; only line and scorer are replaced.
        if (in.is_cup && out.our_goals == out.rival_goals) {
            // The phase's own line gives way to the call for penalties.
            out.scorer = Scorer::none;
            out.line = "90 dakika berabere! PENALTILARA GİDİLİYOR!";
            out.continues = true;
            out.to_penalties = true;
            return out;
        }
        out.result = out.our_goals > out.rival_goals    ? MatchResult::win
                     : out.our_goals == out.rival_goals ? MatchResult::draw
                                                        : MatchResult::loss;
        return out;
    }

    double chance = std::clamp(k.penalty_base + k.penalty_per_squad * (in.pillars[Pillar::squad] - k.pillar_centre),
                               k.penalty_min, k.penalty_max);
    // Added after the clamp, so this bonus can lift the chance above penalty_max.
    if (in.answer == "pen_finesse" && in.youth_tactic) chance += k.youth_finesse_bonus;
    out.via_penalties = true;
    // A single roll settles the whole shoot-out and adds one goal to the winner, so 1-1 ends as
    // 2-1 or 1-2.
    if (roll < chance) {
        we_score("PENALTI GOOOOOL! Kaleci ters köşede — TURLADIK!", MatchCue::cheer);
        out.result = MatchResult::win;
    } else {
        they_score("Üst direkten döndü! Penaltılarda elendik...", MatchCue::danger);
        out.result = MatchResult::loss;
    }
    return out;
}

// The cup takes precedence over the derby: a final played as a derby still gives the cup values.
// is_final matters only for a win, so losing the final costs the same as any cup defeat.
PillarSet match_extra_changes(const MatchModelCoefficients& k, MatchResult result, bool is_cup, bool is_final,
                              bool is_derby) noexcept {
    switch (result) {
        case MatchResult::win:
            if (is_cup) return is_final ? k.cup_final_win : k.cup_win;
            return is_derby ? k.derby_win : k.league_win;
        case MatchResult::draw: return k.draw;
        case MatchResult::loss:
            if (is_cup) return k.cup_loss;
            return is_derby ? k.derby_loss : k.league_loss;
    }
    return {};
}

}  // namespace veldar
