/*
 * Takes a season past its last step and checks what follows: the report, the trophies, the
 * reputation and the saved totals; the later tests do the same for an answer that empties a
 * pillar. Instead of playing a whole season, they sign a club, overwrite the state through
 * GameManagerAccess and let one step or one answer bring about the outcome. The event log, the
 * recorded sounds and the in-memory profile of World are then read back. Signing comes before the
 * overwriting, since it sets up a season of its own.
 */
#include "RulesFixture.h"

namespace veldar::test {
namespace {

class SeasonEnd : public ::testing::Test {
protected:
    SeasonEnd() : w(packaged_content(), random) {}

    // The last step of the season has just been answered.
    void end_season(const char* club, int league_pos, PillarSet pillars, bool cup_won = false, int reputation = 2) {
        w.gm.sign_club(club);
        auto& s = w.state();
        // Chapter 4 at step 3 has nothing left to deal, so present_next_step below closes the
        // season instead of presenting a card. The phase is set by hand because signing leaves it
        // at the chapter splash.
        s.chapter_idx = 4;
        s.chapter_schedule = GameManagerAccess::schedule_of(w.gm, 4);
        s.chapter_step = 3;
        w.set_phase(Phase::card);
        s.league_pos = league_pos;
        s.pillars = pillars;
        s.cup_won_this_season = cup_won;
        // Set on each call, since some tests end several seasons on one World and the change made
        // by one must not carry into the next.
        s.career_reputation = reputation;
        // clear() empties the lists but keeps the last payloads, so a report stays readable until
        // the next one replaces it.
        w.log.clear();
        w.sound.calls.clear();
        GameManagerAccess::present_next_step(w.gm);
    }

    // Declared before `w`, which holds a reference to it for its whole life.
    Random random{5};
    World w;
};

TEST_F(SeasonEnd, TargetsTitlesRenewalAndReputation) {
    struct Case {
        const char* club;
        int pos;
        PillarSet pillars;
        bool cup_won;
        bool met, champ, renewal;
        int reputation;  // from 2
    };
    const PillarSet mid = PillarSet::of(50, 50, 50, 50);
    // The rows sit on both sides of each limit. With bogaz_gunesi in place 3 the target is met
    // only with the cup. With ege_firtinasi, place 15 costs a point of reputation and place 14
    // none; after the miss at 15, a board of 30 still offers a renewal and one of 29 does not. A
    // met target takes the reputation from 2 to 3.
    const Case cases[] = {
        {"anadolu_kartali", 2, mid, false, true, true, true, 3},
        {"bogaz_gunesi", 3, mid, true, true, false, true, 3},
        {"bogaz_gunesi", 3, PillarSet::of(50, 50, 50, 29), false, false, false, false, 2},
        {"ege_firtinasi", 15, PillarSet::of(50, 50, 50, 30), false, false, false, true, 1},
        {"ege_firtinasi", 15, PillarSet::of(50, 50, 50, 29), false, false, false, false, 1},
        {"ege_firtinasi", 14, mid, false, false, false, true, 2},
        {"toros_demir", 13, mid, false, true, false, true, 3},
    };
    for (const auto& c : cases) {
        end_season(c.club, c.pos, c.pillars, c.cup_won);
        ASSERT_TRUE(w.log.report.has_value());
        const SeasonReport& r = *w.log.report;
        EXPECT_EQ(r.met_target, c.met) << c.club << " " << c.pos;
        EXPECT_EQ(r.is_league_champ, c.champ) << c.club << " " << c.pos;
        EXPECT_EQ(r.board_offers_renewal, c.renewal) << c.club << " " << c.pos;
        EXPECT_EQ(r.reputation, c.reputation) << c.club << " " << c.pos;
        EXPECT_EQ(r.league_pos, c.pos);
        EXPECT_EQ(r.club_name, w.state().current_club->name);
        EXPECT_EQ(r.target_text, w.state().current_club->target_text);
        EXPECT_EQ(w.gm.phase(), Phase::season_report);
        EXPECT_EQ(w.log.names.back(), "season_summary_ready");
    }
}

TEST_F(SeasonEnd, TrophiesComeBeforeTheReportInTheirOrder) {
    // Fans at 35 and budget at 90 lie exactly on the two bounds of the balance trophy, which shows
    // that both are included.
    end_season("anadolu_kartali", 1, PillarSet::of(35, 90, 50, 60));
    EXPECT_EQ(w.log.trophies, (std::vector<std::string>{"sezon_1", "sampiyonluk", "ekonomi_deha"}));
    EXPECT_EQ(w.log.names, (std::vector<std::string>{"trophy_unlocked", "trophy_unlocked", "trophy_unlocked",
                                                     "season_summary_ready"}));
    // Four sounds for three trophies: the season's end plays one more than there are
    // trophy_unlocked events, so the two counts are not equal.
    EXPECT_EQ(w.sound.operations(), (std::vector<std::string>(4, "play_trophy")));
    EXPECT_EQ(w.gm.career_story_log()[0].tag, "ŞAMPİYONLUK");
    EXPECT_EQ(w.gm.career_story_log()[0].text, "Sezon 1'i zirvede bitirip Süper Lig Şampiyonu oldun!");
    EXPECT_EQ(w.save.data().total_leagues_won, 1);
    EXPECT_EQ(w.save.data().best_seasons, 1);
    EXPECT_EQ(w.state().career_seasons_completed, 1);

    // Known trophies stay quiet; a pillar outside 35..90 earns no balance trophy.
    for (const PillarSet pillars : {PillarSet::of(34, 50, 50, 50), PillarSet::of(50, 91, 50, 50)}) {
        // A new World brings an empty profile, so sezon_1 is unlocked again here; on `w` it is
        // known by now and would stay quiet.
        World other(packaged_content(), random);
        other.gm.sign_club("ege_firtinasi");
        auto& s = other.state();
        s.chapter_idx = 4;
        s.chapter_schedule.clear();
        w.set_phase(Phase::card);
        s.pillars = pillars;
        GameManagerAccess::present_next_step(other.gm);
        EXPECT_EQ(other.log.trophies, std::vector<std::string>{"sezon_1"});
    }
}

// Each limit is tried from the side that would cross it: first place at reputation 5 would give 6,
// and place 18 at reputation 1 would give 0.
TEST_F(SeasonEnd, ReputationStaysWithinOneToFive) {
    end_season("anadolu_kartali", 1, PillarSet::of(50, 50, 50, 50), false, 5);
    EXPECT_EQ(w.log.report->reputation, 5);
    end_season("ege_firtinasi", 18, PillarSet::of(50, 50, 50, 50), false, 1);
    EXPECT_EQ(w.log.report->reputation, 1);
}

TEST_F(SeasonEnd, AnswersAreRefusedUntilTheNextSeason) {
    end_season("ege_firtinasi", 9, PillarSet::of(50, 50, 50, 50));
    w.log.clear();
    w.gm.commit_choice(Side::left);
    w.gm.proceed_after_chapter_splash();
    // A refused call raises no event at all, so an empty log covers both calls at once.
    EXPECT_TRUE(w.log.names.empty());
    w.gm.continue_at_current_club();
    EXPECT_EQ(w.state().season, 2);
    EXPECT_EQ(w.gm.phase(), Phase::chapter_splash);
}

class Dismissal : public SeasonEnd {
protected:
    // answer_card puts the effects on the left answer only, hence the side chosen here. The rescue
    // flags are filled so that an emptied pillar ends the tenure instead of bringing up a rescue
    // card.
    void lose(PillarSet effects) {
        in_play(w, answer_card(effects));
        w.state().crisis_rescue_used.fill(true);
        w.gm.commit_choice(Side::left);
    }
};

TEST_F(Dismissal, FirstPillarAtZeroNamesTheEnding) {
    w.gm.create_manager("Kaan", "Yücel", "high_press");
    w.gm.sign_club("ege_firtinasi");
    // The losing answer counts as well: 11 becomes the 12 of the run summary, and 30 becomes the
    // 31 of best_weeks.
    w.state().season_cards_played = 11;
    w.state().career_cards_played = 30;
    // Fans and board both stand at 3 and lose 5, so they run out on the same answer. The ending
    // goes to fans, which comes first in the pillar order.
    w.set_pillars(3, 50, 50, 3);
    w.log.clear();
    w.sound.calls.clear();
    lose(PillarSet::of(-5, 0, 0, -5));
    const auto& s = w.state();
    EXPECT_EQ(w.log.ending->id, "fans_low");
    EXPECT_TRUE(*w.log.ending_is_new);
    EXPECT_EQ(w.gm.phase(), Phase::dismissed);
    EXPECT_EQ(s.career_reputation, 1);
    EXPECT_EQ(w.log.run->cards_played, 12);
    EXPECT_EQ(w.log.run->club_name, "EGE FIRTINASI");
    EXPECT_EQ(w.log.run->chapter_name, "YAZ KAMPI");
    EXPECT_EQ(w.log.run->endings_found, 1);
    EXPECT_EQ(w.log.names, (std::vector<std::string>{"pillars_changed", "status_changed", "game_over"}));
    EXPECT_EQ(w.sound.operations(), (std::vector<std::string>{"play_gameover", "duck_music"}));
    EXPECT_TRUE(w.sound.calls.back().duck);
    EXPECT_EQ(w.gm.career_story_log()[0].tag, "AYRILIK");
    EXPECT_EQ(w.gm.career_story_log()[0].text, "EGE FIRTINASI kulübünden ayrıldın (TARAFTAR DESTEĞİ SIFIRLANDI).");
    EXPECT_EQ(w.save.data().best_weeks, 31);

    w.log.clear();
    w.gm.commit_choice(Side::left);
    w.gm.proceed_after_chapter_splash();
    EXPECT_TRUE(w.log.names.empty());
}

TEST_F(Dismissal, CareerGoesOnAtANewClub) {
    w.gm.create_manager("Kaan", "Yücel", "high_press");
    w.gm.sign_club("ege_firtinasi");
    w.set_pillars(50, 50, 2, 50);
    lose(PillarSet::of(0, 0, -5, 0));
    EXPECT_EQ(w.log.ending->id, "squad_low");
    // A season broken off by a dismissal does not count as completed.
    EXPECT_EQ(w.state().career_seasons_completed, 0);

    w.gm.sign_club("toros_demir");
    EXPECT_EQ(w.state().season, 1);
    EXPECT_EQ(w.gm.phase(), Phase::chapter_splash);
    w.gm.proceed_after_chapter_splash();
    w.set_pillars(50, 50, 2, 50);
    lose(PillarSet::of(0, 0, -5, 0));
    // The second fall brings the same ending, so it is reported as known, and neither the number
    // found nor the profile's list grows.
    EXPECT_FALSE(*w.log.ending_is_new);
    EXPECT_EQ(w.log.run->endings_found, 1);
    EXPECT_EQ(w.save.data().unlocked_endings, std::vector<std::string>{"squad_low"});
}

}  // namespace
}  // namespace veldar::test
