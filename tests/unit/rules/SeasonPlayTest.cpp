/*
 * Drives seasons on the packaged content and checks the state and the logged events after each
 * answer. The helper lets the phase decide the next call: a chapter title is passed, a season
 * report leads into another season, and otherwise the current card is answered. Its checks compare
 * values saved before the answer with the state and log left by it. The second test plays a fixed
 * pattern of answers instead and compares the cards and points two runs leave behind.
 */
#include "RulesFixture.h"

#include <set>

namespace veldar::test {
namespace {

const std::set<std::string> ENDS_OF_AN_ANSWER = {"card_presented", "chapter_started", "season_summary_ready",
                                                 "game_over"};

// Plays whole careers with a fixed seed, answering at random, and checks the
// invariants of play after every answer.
void play_careers(const char* club, const char* tactic, std::uint64_t seed) {
    Random random(seed);
    World w(packaged_content(), random);
    w.gm.create_manager("Kaan", "Yücel", tactic);
    w.gm.sign_club(club);
    int seasons = 0;
    int answers = 0;
    // Only answered cards count towards the 400; passing a title or a report takes the loop round
    // again without adding to it.
    while (answers < 400) {
        const auto& s = w.state();
        if (w.gm.phase() == Phase::dismissed) break;
        if (w.gm.phase() == Phase::season_report) {
            // The third report ends the run, so a career that is never dismissed signs on again at
            // most twice.
            if (++seasons == 3) break;
            w.gm.continue_at_current_club();
            continue;
        }
        if (w.gm.phase() == Phase::chapter_splash) {
            w.gm.proceed_after_chapter_splash();
            continue;
        }
        ASSERT_NE(s.current_card, nullptr);
        // These three are copied because s is read again after the answer, when the step, the card
        // and the match flag may all have changed.
        const int step = s.chapter_step;
        const bool special = s.current_card->is_special();
        const bool match_card = s.in_matchday;
        // Emptied before each answer, so the checks on order and on a single pillars_changed see
        // this answer's events alone.
        w.log.clear();
        w.gm.commit_choice(random.real() < 0.5 ? Side::left : Side::right);
        ++answers;

        for (int v : s.pillars.values) ASSERT_TRUE(v >= 0 && v <= 100) << v;
        ASSERT_GE(s.chapter_step, 0);
        ASSERT_LE(static_cast<std::size_t>(s.chapter_step), s.chapter_schedule.size());
        const bool new_chapter = w.log.names.back() == "chapter_started";
        if (special && !new_chapter) {
            ASSERT_EQ(s.chapter_step, step);
        }
        if (!match_card && !new_chapter) {
            // Only a jump forward is caught: from step 3 the answer may leave 3 or 4, but not 5.
            // Match cards and new chapters are exempt.
            ASSERT_LE(s.chapter_step - step, 1);
        }
        for (const auto& st : s.active_statuses.entries()) ASSERT_GT(st.turns, 0);
        ASSERT_LE(s.started_arcs_this_season.size(), 5u);
        ASSERT_LE(w.gm.career_story_log().size(), 40u);

        // One pillars_changed, then status_changed, and the answer ends in
        // what comes next: a card, a chapter title, the report or dismissal.
        const auto& names = w.log.names;
        const auto changed = std::find(names.begin(), names.end(), "pillars_changed");
        ASSERT_NE(changed, names.end());
        ASSERT_EQ(std::count(names.begin(), names.end(), "pillars_changed"), 1);
        ASSERT_EQ(*std::next(changed), "status_changed");
        ASSERT_TRUE(ENDS_OF_AN_ANSWER.count(names.back())) << names.back();
        for (auto it = names.begin(); it != changed; ++it)
            ASSERT_TRUE(*it == "matchday_updated" || *it == "matchday_finished" || *it == "trophy_unlocked") << *it;
        if (w.gm.phase() == Phase::dismissed) {
            ASSERT_EQ(names.back(), "game_over");
        }
        if (s.in_matchday) {
            ASSERT_TRUE(s.current_card->is_matchday);
        }
    }
    // Keeps the run from passing emptily, as it would if the career ended before the checks in the
    // loop had seen much play.
    EXPECT_GT(answers, 10);
    // The local count runs on across seasons, so neither total may restart when a new season
    // begins.
    EXPECT_EQ(w.state().career_cards_played, answers);
    EXPECT_EQ(w.save.data().total_cards_played, answers);
}

TEST(SeasonPlay, WholeCareersKeepTheRulesInvariants) {
    const char* clubs[] = {"bogaz_gunesi", "anadolu_kartali", "ege_firtinasi", "toros_demir"};
    const char* tactics[] = {"high_press", "possession", "counter", "youth"};
    std::uint64_t seed = 100;
    for (const char* club : clubs)
        for (const char* tactic : tactics)
            for (int i = 0; i < 3; ++i) {
                // 4 clubs by 4 tactics by 3 rounds gives 48 careers, with seeds 100 to 147. A
                // failed ASSERT leaves only play_careers, so the loop goes on and this trace tells
                // which career broke.
                SCOPED_TRACE(std::string(club) + " " + tactic + " seed " + std::to_string(seed));
                play_careers(club, tactic, seed++);
            }
}

TEST(SeasonPlay, SameSeedSameCareer) {
    auto run = [](std::uint64_t seed) {
        Random random(seed);
        World w(packaged_content(), random);
        w.gm.sign_club("anadolu_kartali");
        std::vector<std::string> trail;
        for (int i = 0; i < 200 && w.gm.phase() != Phase::dismissed && w.gm.phase() != Phase::season_report; ++i) {
            // A title uses up a turn of i as well, so the side chosen depends on the turn and not
            // on how many cards were answered: turns 0, 3 and 6 go right, the others left.
            if (w.gm.phase() == Phase::chapter_splash) w.gm.proceed_after_chapter_splash();
            else w.gm.commit_choice(i % 3 ? Side::left : Side::right);
        }
        for (const auto& id : w.log.cards) trail.push_back(id);
        trail.push_back(std::to_string(w.state().points));
        return trail;
    };
    EXPECT_EQ(run(42), run(42));
    // Without this a trail that ignored the seed would pass the line above.
    EXPECT_NE(run(42), run(43));
}

}  // namespace
}  // namespace veldar::test
