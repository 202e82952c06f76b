// The match model on its own: hand-worked phases at the edges of its chances,
// and seeded matches that must keep playing out as they do today.

#include <gtest/gtest.h>

#include "foundation/Random.h"
#include "rules/MatchModel.h"

namespace veldar {
namespace {

// Club 64 with squad 60 and fans 40 is strength 66: level with a rival of 66.
MatchPhaseInput level_match(int phase, std::string_view answer) {
    MatchPhaseInput in;
    in.phase = phase;
    in.answer = answer;
    in.club_strength = 64.0;
    in.pillars = PillarSet::of(40, 50, 60, 50);
    in.rival_strength = 66.0;
    return in;
}

TEST(MatchModel, HandWorkedPhases) {
    struct Case {
        const char* what;
        MatchPhaseInput in;
        double roll;
        Scorer scorer;
        MatchCue cue;
        bool continues;
        bool to_penalties;
        MatchResult result;
        std::string_view line;
    };
    MatchPhaseInput final_tie = level_match(0, "control");
    final_tie.is_final = true;  // the rival plays at 70: our chance 0.454
    MatchPhaseInput on_a_streak = level_match(0, "control");
    const StatusEntry streak[] = {{"galibiyet_serisi", 2}};
    on_a_streak.statuses = streak;  // strength 73: our chance 0.553
    MatchPhaseInput ahead = level_match(1, "clutch_left");
    ahead.our_goals = 1;
    MatchPhaseInput cup_late = level_match(1, "clutch_right");
    cup_late.is_cup = true;
    MatchPhaseInput youth_kick = level_match(2, "pen_finesse");
    youth_kick.youth_tactic = true;  // 0.58 + 0.05 + 0.1
    MatchPhaseInput power_kick = level_match(2, "pen_power");
    power_kick.youth_tactic = true;  // 0.63: the bonus is for placed kicks only

    const Case cases[] = {
        {"pressing scores below 0.58", level_match(0, "attack"), 0.5799, Scorer::us, MatchCue::cheer, true, false,
         MatchResult::draw, "GOOOOL! Yüksek baskı golü getirdi!"},
        {"pressing concedes above 0.75", level_match(0, "attack"), 0.7501, Scorer::rival, MatchCue::danger, true,
         false, MatchResult::draw, "Kontradan gol yedik! Savunma arkası açıldı."},
        {"control: nobody at 0.80", level_match(0, "control"), 0.80, Scorer::none, MatchCue::none, true, false,
         MatchResult::draw, "Orta saha kilitlendi, ilk yarı dengede."},
        {"a final's rival is stronger", final_tie, 0.46, Scorer::none, MatchCue::none, true, false,
         MatchResult::draw, "Orta saha kilitlendi, ilk yarı dengede."},
        {"a streak makes us stronger", on_a_streak, 0.55, Scorer::us, MatchCue::cheer, true, false,
         MatchResult::draw, "GOOOOL! Sabırlı pas oyunu kilidi açtı!"},
        {"ahead, all out only defends", ahead, 0.05, Scorer::none, MatchCue::none, false, false, MatchResult::win,
         "Savunma duvarı geçit vermedi!"},
        {"ahead, a late equaliser", ahead, 0.8101, Scorer::rival, MatchCue::none, false, false, MatchResult::draw,
         "90+2'de yıkıldık! Son saniye golü geldi..."},
        {"a level cup tie goes to penalties", cup_late, 0.5, Scorer::none, MatchCue::none, true, true,
         MatchResult::draw, "90 dakika berabere! PENALTILARA GİDİLİYOR!"},
        {"a youth coach's placed kick", youth_kick, 0.7299, Scorer::us, MatchCue::cheer, false, false,
         MatchResult::win, "PENALTI GOOOOOL! Kaleci ters köşede — TURLADIK!"},
        {"a power kick misses at 0.63", power_kick, 0.6301, Scorer::rival, MatchCue::danger, false, false,
         MatchResult::loss, "Üst direkten döndü! Penaltılarda elendik..."},
    };
    for (const Case& c : cases) {
        const MatchPhaseOutcome out = resolve_match_phase(MATCH_MODEL, c.in, c.roll);
        EXPECT_EQ(out.scorer, c.scorer) << c.what;
        EXPECT_EQ(out.cue, c.cue) << c.what;
        EXPECT_EQ(out.continues, c.continues) << c.what;
        EXPECT_EQ(out.to_penalties, c.to_penalties) << c.what;
        if (!c.continues) {
            EXPECT_EQ(out.result, c.result) << c.what;
        }
        EXPECT_EQ(out.line, c.line) << c.what;
        EXPECT_EQ(out.via_penalties, c.in.phase == 2) << c.what;
        // The call for penalties hides who scored, so the score is checked where a scorer is named.
        const int goals = out.our_goals + out.rival_goals - c.in.our_goals - c.in.rival_goals;
        if (!c.to_penalties) {
            EXPECT_EQ(goals, c.scorer == Scorer::none ? 0 : 1) << c.what;
        }
    }
}

// Whole matches from a seed: each phase takes the next roll, as the rules do.
std::string play(std::uint64_t seed, const char* early, const char* late, bool cup, double rival) {
    Random random(seed);
    MatchPhaseInput in = level_match(0, early);
    in.rival_strength = rival;
    in.is_cup = cup;
    std::string out;
    for (int phase = 0;; ++phase) {
        in.phase = phase;
        in.answer = phase == 0 ? early : phase == 1 ? late : "pen_power";
        const MatchPhaseOutcome o = resolve_match_phase(MATCH_MODEL, in, random.real());
        out += std::string(scorer_name(o.scorer)) + " ";
        in.our_goals = o.our_goals;
        in.rival_goals = o.rival_goals;
        if (!o.continues) return out + std::to_string(o.our_goals) + "-" + std::to_string(o.rival_goals) + " " +
                                 std::string(match_result_name(o.result));
    }
}

TEST(MatchModel, SeededMatchesPlayOutAsToday) {
    struct Case {
        std::uint64_t seed;
        const char* early;
        const char* late;
        bool cup;
        double rival;
        const char* played;
    };
    const Case cases[] = {
        {1, "attack", "clutch_left", false, 66.0, "none us 1-0 win"},
        {2, "control", "clutch_right", false, 66.0, "us none 1-0 win"},
        {3, "attack", "clutch_right", true, 70.0, "none none us 1-0 win"},
        // Ahead in the cup, the all-out answer only defends: the equaliser
        // is hidden behind the call for penalties, which we win.
        {4, "control", "clutch_left", true, 60.0, "us none us 2-1 win"},
        {5, "attack", "clutch_left", true, 80.0, "us none 1-0 win"},
    };
    for (const Case& c : cases) EXPECT_EQ(play(c.seed, c.early, c.late, c.cup, c.rival), c.played) << c.seed;
}

}  // namespace
}  // namespace veldar
