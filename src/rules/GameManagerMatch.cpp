/*
 * Runs one match from kick-off to the booked result. start_matchday picks a rival and deals the
 * first phase card; resolve_matchday_choice feeds each answer and one random roll to the match
 * model, and present_matchday_phase_card deals the card for the phase it moved to. When the model
 * reports the end, finalize_match_result updates the season tallies, cup state and league position
 * and closes the match. All of them share s_.current_match, which exists only between kick-off and
 * that closing step, so the last three need start_matchday to have run.
 */
#include "rules/GameManager.h"

#include "rules/GameManagerShared.h"
#include "rules/MatchModel.h"

// A match day: the kick-off at a match step, the phase cards, each answer
// played out by the pure match model, the booking of the result and the
// league position it leads to.

namespace veldar {

using namespace rules_detail;

// The rival is drawn at random from the clubs other than our own, limited to derby clubs when a
// derby is forced. If that leaves nobody, the first club in the table stands in, so a rival is
// missing only when the table is empty.
void GameManager::start_matchday(bool is_cup, bool force_derby, std::string_view cup_stage_label) {
    s_.in_matchday = true;
    const auto& rivals = db_.RIVAL_CLUBS();
    rival_candidates_.clear();
    for (const RivalClub& rival : rivals) {
        if (s_.current_club && rival.id == s_.current_club->id) continue;
        if (force_derby && !rival.derby) continue;
        rival_candidates_.push_back(&rival);
    }
    if (rival_candidates_.empty() && !rivals.empty()) rival_candidates_.push_back(&rivals.front());
    const RivalClub* rival = rival_candidates_.empty() ? nullptr : random_.pick(rival_candidates_);

    // Takes over the storage of the previous match, which finalize_match_result parks in
    // spare_match_. Old values come with it, so every field needs resetting below; a field added
    // to MatchState would otherwise carry over.
    if (!s_.current_match) s_.current_match.emplace(std::move(spare_match_));
    MatchState& m = *s_.current_match;
    if (rival) m.rival = *rival;  // assigned, not copied through a temporary, to keep its storage
    else m.rival = RivalClub{};
    m.our_goals = m.rival_goals = 0;
    m.phase = 0;
    m.minute = 24;
    m.is_cup = is_cup;
    // A league or cup tie that happens to draw a derby club counts as a derby too.
    m.is_derby = force_derby || m.rival.derby;
    m.cup_stage_label.assign(cup_stage_label);
    s_.match_event_line.clear();
    s_.match_event_scorer = Scorer::none;
    const auto step = static_cast<std::size_t>(s_.chapter_step);
    // Later code tells quarter-final, semi-final and final apart by this text. A negative step
    // becomes a huge unsigned value, fails the range check and falls back to the league code.
    m.cup_code.assign(step < s_.chapter_schedule.size() ? step_type_name(s_.chapter_schedule[step]) : "league_match");

    db_.build_matchday_card(0, m, random_, s_.generated_card);
    s_.current_card = &s_.generated_card;
    m.minute = s_.generated_card.match_minute.value_or(24);

    sound_.play_match_gong();
    if (!matchday_started.empty()) matchday_started.emit(m);
    card_presented.emit(s_.generated_card);
}

// Builds the card for m.phase over the previous one in s_.generated_card, so references into the
// old phase card do not survive this call.
void GameManager::present_matchday_phase_card() {
    MatchState& m = *s_.current_match;
    db_.build_matchday_card(m.phase, m, random_, s_.generated_card);
    s_.current_card = &s_.generated_card;
    m.minute = s_.generated_card.match_minute.value_or(84);
    if (!matchday_updated.empty()) matchday_updated.emit(m, std::string(), Scorer::none);
    card_presented.emit(s_.generated_card);
}


// Returns true with no changes while the match goes on, or false with the extra pillar changes
// once it is over. The phase comes from the card being answered rather than from the match state.
GameManager::MatchOutcome GameManager::resolve_matchday_choice(const CardChoice& choice) {
    MatchState& m = *s_.current_match;
    const Tactic& t = tactic();
    MatchPhaseInput in;
    in.phase = s_.current_card ? s_.current_card->match_phase : 0;
    in.answer = choice.tactic_code();
    in.has_club = s_.current_club != nullptr;
    if (s_.current_club) in.club_strength = s_.current_club->base_strength;
    in.pillars = s_.pillars;
    in.statuses = s_.active_statuses.entries();
    in.rival_strength = m.rival.strength;
    in.is_final = m.cup_code == "cup_final";
    in.is_cup = m.is_cup;
    in.attack_bonus = t.attack_bonus;
    in.defense_bonus = t.defense_bonus;
    in.youth_tactic = s_.tactic_id == "youth";
    in.our_goals = m.our_goals;
    in.rival_goals = m.rival_goals;

    // This roll is the only randomness in settling an answer; the same inputs and roll give the
    // same outcome.
    const MatchPhaseOutcome out = resolve_match_phase(MATCH_MODEL, in, random_.real());
    m.our_goals = out.our_goals;
    m.rival_goals = out.rival_goals;
    if (out.cue == MatchCue::cheer) sound_.play_crowd_cheer();
    else if (out.cue == MatchCue::danger) sound_.play_danger();
    // Call this only after phase and minute are updated, since listeners receive m as it stands. A
    // silent outcome leaves the previous event line in place.
    const auto announce = [&] {
        if (!out.line.empty()) {
            s_.match_event_line.assign(out.line);
            s_.match_event_scorer = out.scorer;
        }
        if (!matchday_updated.empty()) matchday_updated.emit(m, std::string(out.line), out.scorer);
    };

    // Tested before continues because the model sets both flags for a shoot-out; the other order
    // would skip the minute 120 and the whistle.
    if (out.to_penalties) {
        m.phase = 2;
        m.minute = 120;
        announce();
        sound_.play_whistle();
        return {true, {}};
    }
    if (out.continues) {
        m.phase = in.phase + 1;
        announce();
        return {true, {}};
    }
    if (!out.via_penalties) m.minute = 90;
    announce();
    if (out.via_penalties && out.result == MatchResult::win) try_unlock_trophy("penalti_ustasi");
    // A shoot-out is only ever a cup tie.
    return {false, finalize_match_result(out.result, out.via_penalties, m.is_cup || out.via_penalties, m.is_derby)};
}

// Books the result and returns the extra pillar changes without applying them. It destroys the
// current match, so a caller's reference to it is dead afterwards.
PillarSet GameManager::finalize_match_result(MatchResult result, bool via_penalties, bool is_cup, bool is_derby) {
    sound_.play_whistle();
    MatchState& m = *s_.current_match;
    const std::string_view pen = via_penalties ? " (Pen.)" : "";
    const bool announce = !matchday_finished.empty();
    const auto score = [&](std::string_view format, bool with_rival) {
        // The summary text is built only when somebody listens for the end of the match.
        if (!announce) return std::string();
        const std::string ours = std::to_string(m.our_goals), theirs = std::to_string(m.rival_goals);
        if (with_rival) return fill(format, {ours, theirs, pen, m.rival.name});
        return fill(format, {ours, theirs, pen});
    };
    const auto league_score = [&](std::string_view format) {
        if (!announce) return std::string();
        return fill(format, {std::to_string(m.our_goals), std::to_string(m.rival_goals), m.rival.name});
    };

    const bool is_final = m.cup_code == "cup_final";
    const PillarSet extra = match_extra_changes(MATCH_MODEL, result, is_cup, is_final, is_derby);
    std::string summary;
    if (result == MatchResult::win) {
        ++s_.wins;
        ++s_.win_streak;
        try_unlock_trophy("ilk_galibiyet");
        if (is_derby) try_unlock_trophy("derbi_fatihi");
        // Renewed by each further win from the third on. A loss removes the status at once, while
        // a draw resets only the streak.
        if (s_.win_streak >= 3) s_.active_statuses.set("galibiyet_serisi", 4);
        if (is_cup) {
            if (is_final) {
                s_.cup_stage_reached = "ŞAMPİYON ★";
                summary = score("★ TÜRKİYE KUPASI ŞAMPİYONU! %d - %d%s", false);
                // finish_season counts a cup win as meeting the target, so the cup can raise
                // reputation twice: 2 becomes 3 here and 4 at the season end, up to the cap of 5.
                s_.cup_won_this_season = true;
                s_.career_reputation = clamp(s_.career_reputation + 1, 1, 5);
                save_.record_cup_won();
                try_unlock_trophy("turkiye_kupasi");
                append_story_log("KUPA ZAFERİ", RGB_GOLD_BRIGHT,
                                 fill("%s karşısında %d-%d%s kazanarak Türkiye Kupası'nı kaldırdın!",
                                      {m.rival.name, std::to_string(m.our_goals), std::to_string(m.rival_goals), pen}));
            } else if (m.cup_code == "cup_sf") {
                s_.cup_stage_reached = "Büyük Final";
                summary = score("TÜRKİYE KUPASI FİNALİNDEYİZ! %d - %d%s (%s)", true);
            } else {
                s_.cup_stage_reached = "Yarı Final";
                summary = score("KUPA'DA YARI FİNALDEYİZ! %d - %d%s (%s)", true);
            }
        } else {
            // Cup ties add to wins and losses but not to league matches or points, so they do not
            // move the league position.
            ++s_.league_matches_played;
            s_.points += 3;
            summary = league_score("LİG ZAFERİ! %d - %d (%s)");
        }
    } else if (result == MatchResult::draw) {
        ++s_.draws;
        s_.win_streak = 0;
        // No cup check is needed: the model sends a level cup tie to penalties, which end in a win
        // or a loss.
        ++s_.league_matches_played;
        s_.points += 1;
        summary = league_score("BERABERLİK • %d - %d (%s)");
    } else {
        ++s_.losses;
        s_.win_streak = 0;
        s_.active_statuses.remove("galibiyet_serisi");
        if (is_cup) {
            // Decides which schedule chapter 3 gets, or turns a final already scheduled into a
            // story step.
            s_.cup_alive = false;
            const std::string_view stage = m.cup_code == "cup_qf"   ? "Çeyrek Final"
                                           : m.cup_code == "cup_sf" ? "Yarı Final"
                                                                    : "Finalist";
            s_.cup_stage_reached = fill("Elendi (%s)", {stage});
            summary = score("KUPAYA VEDA! %d - %d%s (%s)", true);
        } else {
            ++s_.league_matches_played;
            summary = league_score("MAĞLUBİYET • %d - %d (%s)");
        }
    }

    save_.record_match_result(match_result_name(result));
    recalculate_league_pos();

    s_.in_matchday = false;
    std::optional<MatchState> copy;
    // Copied before the move, so that listeners get the finished match while the manager already
    // shows no match in progress.
    if (announce) copy = m;
    spare_match_ = std::move(m);
    s_.current_match.reset();
    if (copy) matchday_finished.emit(std::move(*copy), result, std::move(summary));
    return extra;
}

// Blends the club's target rank with the form so far. One win from one match at target 5: 1/3 is
// below 0.35, so the weight is 7/20, num is 200 - 56 = 144, den is 40, and 3.6 rounds to 4. From
// three matches on the target cancels out: 7 points from 4 gives 63 / 8, so 8th.
void GameManager::recalculate_league_pos() {
    const std::int64_t played = s_.league_matches_played;
    // Before the first league match the position set by begin_season stands.
    if (played <= 0) return;
    const std::int64_t target = s_.current_club ? s_.current_club->target_rank : 8;
    // perf = 17.5 - (ppg / 3) * 16.5 = (35 * played - 11 * points) / (2 * played);
    // the weight played / 3, held to 0.35..1, as a fraction wn / wd; the blend
    // stays a fraction of whole numbers so halves round exactly.
    std::int64_t wn = played, wd = 3;
    if (played >= 3) wn = wd = 1;
    else if (played * 20 < 7 * 3) wn = 7, wd = 20;
    const std::int64_t num = target * 2 * played * wd + (35 * played - 11 * s_.points - 2 * played * target) * wn;
    const std::int64_t den = 2 * played * wd;
    s_.league_pos = clamp(static_cast<int>(round_div(num, den)), 1, 18);
}


}  // namespace veldar
