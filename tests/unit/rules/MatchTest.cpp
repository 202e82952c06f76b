/*
 * Plays single matches through the whole game with scripted rolls, so each case knows which goal
 * falls and checks what the result does to points, pillars, trophies, cup progress and career. A
 * case puts a match and its phase card into the state by hand, queues its rolls and then commits a
 * side. One commit can resolve the phase, book a finished match and deal the next story card, so
 * the queue holds the match roll first and the card's rolls after it, all in place before the
 * call. Some tests share the fixture's world; table tests that must not carry state over build a
 * new World for each row.
 */
#include "RulesFixture.h"

#include <cmath>

namespace veldar::test {
namespace {

// A phase card without pillar effects, so only the match model moves things.
Card phase_card(int phase, const char* left_code, const char* right_code) {
    Card c;
    c.id = "match_phase_test";
    c.character = "matchday";
    c.is_matchday = true;
    c.match_phase = phase;
    c.left.label = "Sol";
    c.left.tactic = left_code;
    c.right.label = "Sağ";
    c.right.tactic = right_code;
    return c;
}

// Starts with a signed club, already in the card phase and with an empty log, so a test sees the
// events of its own match and none from the setup.
class Match : public ::testing::Test {
protected:
    explicit Match(const char* club = "anadolu_kartali", const char* tactic = "high_press")
        : w(packaged_content(), random) {
        w.gm.create_manager("Kaan", "Yücel", tactic);
        w.gm.sign_club(club);
        // Signing leaves the game on the chapter's title card, where commit_choice is refused, so
        // the phase is moved on by hand.
        GameManagerAccess::set_phase(w.gm, Phase::card);
        w.log.clear();
        w.sound.calls.clear();
    }
    // A match in progress at `phase` and score, against a rival of `strength`.
    void playing(int phase, int ours, int theirs, int strength, const char* cup_code = "league_match",
                 bool derby = false) {
        // Replaces whatever match was in progress, which lets a test call this again for a second
        // match in the same world. Pillars, streaks and reputation are left as they stand.
        auto& s = w.state();
        MatchState m;
        m.rival = {"test_rival", "Test Spor", strength, derby};
        m.our_goals = ours;
        m.rival_goals = theirs;
        m.phase = phase;
        // Cup status follows from the code: "cup_qf" makes a cup tie, while "league_match" does
        // not.
        m.is_cup = std::string_view(cup_code).starts_with("cup_");
        m.is_derby = derby;
        m.cup_code = cup_code;
        s.current_match = m;
        s.in_matchday = true;
        s.chapter_idx = 1;
        // A finished match moves on to the next step of the chapter, so a schedule and a position
        // in it must exist even though the test deals its card by hand.
        s.chapter_schedule = GameManagerAccess::schedule_of(w.gm, 1);
        s.chapter_step = 1;
        const char* codes[3][2] = {{"attack", "control"}, {"clutch_left", "clutch_right"}, {"pen_power", "pen_finesse"}};
        // Row 0 holds the early answers, row 1 the late ones and row 2 the penalties. The clamp
        // keeps a phase above 2 on the penalty row.
        w.deal(phase_card(phase, codes[std::min(phase, 2)][0], codes[std::min(phase, 2)][1]));
    }
    // Valid while a match is in progress. Booking the result empties current_match, so tests of a
    // finished match read the log or the state instead.
    const MatchState& match() { return *w.state().current_match; }

    // Declared before the world because members are built in this order and the world is
    // constructed with this object.
    ScriptedRandom random;
    World w;
};

// One roll close to an edge. We score when r is below our chance A, the rival scores when r is
// above 1 - D, and between the two nobody does. With A 0.524 and D 0.226 the quiet band runs from
// 0.524 to 0.774, hence the pairs at 0.5239 and 0.5241, and at 0.7739 and 0.7741. The attack
// answer widens both ends, A by 0.09 and D by 0.06, which moves the edges to 0.614 and 0.714.
struct EdgeCase {
    const char* tactic;
    int rival_strength;
    Side side;  // left attack, right control
    double r;
    const char* scorer;
};

TEST(MatchEdges, AttackAndDefenceEdgesFollowTheStrengthDifference) {
    // Club 64 with squad 60 and fans 40: our strength 66.
    const EdgeCase cases[] = {
        // difference -4 with high_press: A 0.524, D 0.226
        {"high_press", 70, Side::right, 0.5239, "us"},   {"high_press", 70, Side::right, 0.5241, "none"},
        {"high_press", 70, Side::right, 0.7741, "rival"}, {"high_press", 70, Side::right, 0.7739, "none"},
        {"high_press", 70, Side::left, 0.6139, "us"},    {"high_press", 70, Side::left, 0.6141, "none"},
        {"high_press", 70, Side::left, 0.7141, "rival"},
        // +40: A 0.78 and D 0.08 whatever the tactic
        {"high_press", 26, Side::right, 0.7799, "us"},   {"high_press", 26, Side::right, 0.7801, "none"},
        {"counter", 26, Side::right, 0.7799, "us"},      {"counter", 26, Side::right, 0.9201, "rival"},
        {"youth", 26, Side::right, 0.9199, "none"},      {"possession", 26, Side::right, 0.9201, "rival"},
        // -40: A 0.26 for every tactic; D 0.35 (clamped) for high_press, 0.28 for counter
        {"possession", 106, Side::right, 0.2599, "us"},  {"youth", 106, Side::right, 0.2601, "none"},
        {"high_press", 106, Side::right, 0.6501, "rival"}, {"high_press", 106, Side::right, 0.6499, "none"},
        {"counter", 106, Side::right, 0.7201, "rival"},  {"counter", 106, Side::right, 0.7199, "none"},
    };
    for (const auto& c : cases) {
        // One roll is enough here: the early phase never ends the match, so no story card has to
        // be drawn after it.
        ScriptedRandom random{c.r};
        World w(packaged_content(), random);
        w.gm.create_manager("K", "Y", c.tactic);
        w.gm.sign_club("anadolu_kartali");
        auto& s = w.state();
        GameManagerAccess::set_phase(w.gm, Phase::card);
        // Set after signing, since the strength of 66 behind every edge in the table depends on
        // these squad and fans values.
        s.pillars = PillarSet::of(40, 50, 60, 50);
        MatchState m;
        m.rival = {"test_rival", "Test Spor", c.rival_strength, false};
        m.cup_code = "league_match";
        s.current_match = m;
        s.in_matchday = true;
        w.deal(phase_card(0, "attack", "control"));
        w.gm.commit_choice(c.side);
        const auto& after = *s.current_match;
        // The match starts at 0-0, so one goal on either side names the scorer.
        const std::string scorer = after.our_goals ? "us" : after.rival_goals ? "rival" : "none";
        EXPECT_EQ(scorer, c.scorer) << c.tactic << " vs " << c.rival_strength << " " << side_name(c.side) << " r=" << c.r;
        EXPECT_EQ(after.phase, 1);
        EXPECT_EQ(w.state().current_card->match_phase, 1);
    }
}

TEST_F(Match, PenaltyChanceFollowsTheSquad) {
    struct Case {
        const char* tactic;
        int squad;
        Side side;
        double chance;
    };
    // The chances fit 0.58 plus 0.005 for each squad point above 50, held between 0.4 and 0.8.
    // Squad 90 gives 0.78; squad 100 would give 0.83 and is cut to 0.8; squad 0 would give 0.33
    // and is raised to 0.4. The youth tactic's 0.1 for a placed kick goes beyond that cap, to 0.9,
    // and does nothing for a power kick.
    const Case cases[] = {{"high_press", 90, Side::left, 0.78}, {"high_press", 100, Side::left, 0.8},
                          {"youth", 100, Side::right, 0.9},     {"high_press", 100, Side::right, 0.8},
                          {"youth", 100, Side::left, 0.8},      {"counter", 0, Side::left, 0.4}};
    for (const auto& c : cases) {
        // Rolls just below and just above the chance must fall on opposite sides, which pins the
        // edge to within 0.0001.
        for (const double offset : {-0.0001, 0.0001}) {
            ScriptedRandom random{c.chance + offset};
            World w(packaged_content(), random);
            w.gm.create_manager("K", "Y", c.tactic);
            w.gm.sign_club("anadolu_kartali");
            auto& s = w.state();
            GameManagerAccess::set_phase(w.gm, Phase::card);
            s.pillars = PillarSet::of(50, 50, c.squad, 50);
            MatchState m;
            m.rival = {"test_rival", "Test Spor", 60, false};
            m.phase = 2;
            m.is_cup = true;
            m.cup_code = "cup_qf";
            s.current_match = m;
            s.in_matchday = true;
            s.chapter_idx = 1;
            // Unlike an early phase, a shoot-out ends the match, so the game needs a schedule to
            // go on with.
            s.chapter_schedule = GameManagerAccess::schedule_of(w.gm, 1);
            s.chapter_step = 4;
            w.deal(phase_card(2, "pen_power", "pen_finesse"));
            random.push(0.0);  // the next story card
            random.push(0.0);
            w.gm.commit_choice(c.side);
            EXPECT_EQ(w.log.match_outcome, offset < 0 ? "win" : "loss") << c.tactic << " " << c.squad << " " << side_name(c.side);
        }
    }
}

TEST_F(Match, LevelCupTieGoesToPenaltiesAndTheShootOutDecides) {
    playing(1, 1, 1, 60, "cup_qf");
    random.push(0.6);  // no goal in the late phase
    w.gm.commit_choice(Side::right);
    // The tie is still the same matchday: the phase and the clock move on, but the chapter step
    // waits at 1 until the shoot-out is settled.
    EXPECT_EQ(match().phase, 2);
    EXPECT_EQ(match().minute, 120);
    EXPECT_EQ(w.log.match_lines, (std::vector<std::string>{"90 dakika berabere! PENALTILARA GİDİLİYOR!", ""}));
    EXPECT_EQ(w.state().current_card->id, "match_phase_penalty");
    EXPECT_TRUE(w.state().in_matchday);
    EXPECT_EQ(w.state().chapter_step, 1);

    w.log.clear();
    w.sound.calls.clear();
    random.push(0.0);   // the shoot-out is won
    random.push(0.99);  // then the next story card
    random.push(0.0);
    w.gm.commit_choice(Side::left);
    EXPECT_EQ(w.log.match_outcome, "win");
    // The shoot-out counts as one more goal for the winner, which turns 1-1 into 2-1.
    EXPECT_EQ(w.log.match_summary, "KUPA'DA YARI FİNALDEYİZ! 2 - 1 (Pen.) (Test Spor)");
    EXPECT_EQ(w.log.trophies, (std::vector<std::string>{"penalti_ustasi", "ilk_galibiyet"}));
    EXPECT_EQ(w.state().cup_stage_reached, "Yarı Final");
    EXPECT_EQ(w.state().chapter_step, 2);
    EXPECT_FALSE(w.state().in_matchday);
    EXPECT_FALSE(w.state().current_match.has_value());
    // The order matters to listeners: trophies are announced before the match is declared
    // finished, and the next card comes after the pillars and statuses have changed.
    EXPECT_EQ(w.log.names, (std::vector<std::string>{"matchday_updated", "trophy_unlocked", "trophy_unlocked",
                                                     "matchday_finished", "pillars_changed", "status_changed",
                                                     "card_presented"}));
    EXPECT_EQ(w.sound.operations(), (std::vector<std::string>{"play_crowd_cheer", "play_trophy", "play_whistle",
                                                              "play_trophy"}));
    // The penalty card's own fans +6, squad +4 and the cup win's extras.
    EXPECT_EQ(*w.log.last_changes, PillarSet::of(14, 6, 11, 7));
    EXPECT_EQ(w.save.data().total_wins, 1);
}

TEST_F(Match, LeagueResultsBookPointsStreaksAndChanges) {
    struct Case {
        double r;          // late phase from 0 - 0, "clutch_right"
        bool derby;
        int streak_before;
        const char* outcome;
        PillarSet changes;
        int points;
        bool streak_status;
    };
    // The phase card has no effects of its own, so the changes are those of the result. A derby
    // raises the stakes both ways: a win brings 2 more in the first, third and fourth pillars, and
    // a loss costs 2, 1 and 1 more.
    const Case cases[] = {
        {0.0, false, 0, "win", PillarSet::of(5, 4, 4, 4), 3, false},
        {0.0, true, 0, "win", PillarSet::of(7, 4, 6, 6), 3, false},
        {0.0, false, 2, "win", PillarSet::of(5, 4, 4, 4), 3, true},
        {0.6, false, 2, "draw", PillarSet::of(0, 2, 0, 0), 1, true},
        {0.99, false, 2, "loss", PillarSet::of(-4, 0, -4, -4), 0, false},
        {0.99, true, 0, "loss", PillarSet::of(-6, 0, -5, -5), 0, false},
    };
    for (const auto& c : cases) {
        ScriptedRandom chance{c.r, 0.0, 0.0};
        World w(packaged_content(), chance);
        w.gm.sign_club("anadolu_kartali");
        auto& s = w.state();
        GameManagerAccess::set_phase(w.gm, Phase::card);
        s.win_streak = c.streak_before;
        // A streak that is already running comes with its status, so the rows starting at 2 can
        // show a win renewing it, a draw leaving it in place and a loss removing it.
        if (c.streak_before) s.active_statuses.set("galibiyet_serisi", 2);
        MatchState m;
        m.rival = {"test_rival", "Test Spor", 66, c.derby};
        m.phase = 1;
        m.is_derby = c.derby;
        m.cup_code = "league_match";
        s.current_match = m;
        s.in_matchday = true;
        s.chapter_idx = 1;
        s.chapter_schedule = GameManagerAccess::schedule_of(w.gm, 1);
        s.chapter_step = 1;
        w.deal(phase_card(1, "clutch_left", "clutch_right"));
        w.gm.commit_choice(Side::right);
        EXPECT_EQ(w.log.match_outcome, c.outcome);
        EXPECT_EQ(*w.log.last_changes, c.changes) << c.outcome << " derby " << c.derby;
        EXPECT_EQ(s.points, c.points);
        EXPECT_EQ(s.league_matches_played, 1);
        EXPECT_EQ(s.active_statuses.contains("galibiyet_serisi"), c.streak_status) << c.outcome;
        // The third win in a row lifts the remaining turns from 2 to 4. A draw keeps the status
        // too, but its turns are not checked here.
        if (c.streak_status && std::string(c.outcome) == "win") {
            EXPECT_EQ(s.active_statuses.turns("galibiyet_serisi"), 4);
        }
        // A draw breaks the count just as a loss does, even though the status outlives it.
        EXPECT_EQ(s.win_streak, std::string(c.outcome) == "win" ? c.streak_before + 1 : 0);
        const bool derby_trophy = std::find(w.log.trophies.begin(), w.log.trophies.end(), "derbi_fatihi") != w.log.trophies.end();
        EXPECT_EQ(derby_trophy, c.derby && std::string(c.outcome) == "win");
    }
}

TEST_F(Match, CupLossesNameTheStageAndCloseTheCup) {
    const std::pair<const char*, const char*> cases[] = {
        {"cup_qf", "Elendi (Çeyrek Final)"}, {"cup_sf", "Elendi (Yarı Final)"}, {"cup_final", "Elendi (Finalist)"}};
    // All three losses run in the shared world, so each pass has to undo what would leak into the
    // next.
    for (const auto& [code, stage] : cases) {
        playing(1, 0, 0, 60, code);
        random.push(0.99);  // a late rival goal
        random.push(0.0);
        random.push(0.0);
        w.gm.commit_choice(Side::right);
        EXPECT_EQ(w.state().cup_stage_reached, stage);
        EXPECT_FALSE(w.state().cup_alive);
        EXPECT_EQ(*w.log.last_changes, PillarSet::of(-6, 0, -5, -6));
        // Chapter 3's schedule is measured while the cup is still closed, so this has to come
        // before cup_alive is restored.
        EXPECT_EQ(GameManagerAccess::schedule_of(w.gm, 3).size(), 7u);
        // Reopens the cup for the next stage. The loop below then drains unused rolls, as a
        // leftover 0.0 would be taken in place of the next 0.99 and turn that loss into a win.
        w.state().cup_alive = true;
        while (random.remaining()) random.real();
    }
}

TEST_F(Match, WinningTheFinalLiftsTheCoach) {
    w.state().career_reputation = 4;
    playing(1, 0, 0, 60, "cup_final", true);
    random.push(0.0);
    random.push(0.0);
    random.push(0.0);
    w.gm.commit_choice(Side::right);
    // A reference to the live state, so the last check below sees the second final as well.
    const auto& s = w.state();
    EXPECT_EQ(s.career_reputation, 5);
    EXPECT_TRUE(s.cup_won_this_season);
    EXPECT_EQ(s.cup_stage_reached, "ŞAMPİYON ★");
    EXPECT_EQ(w.log.match_summary, "★ TÜRKİYE KUPASI ŞAMPİYONU! 1 - 0");
    EXPECT_EQ(*w.log.last_changes, PillarSet::of(12, 10, 7, 10));
    EXPECT_EQ(w.save.data().total_cups_won, 1);
    EXPECT_EQ(w.log.trophies, (std::vector<std::string>{"ilk_galibiyet", "derbi_fatihi", "turkiye_kupasi"}));
    ASSERT_FALSE(w.gm.career_story_log().empty());
    EXPECT_EQ(w.gm.career_story_log()[0].tag, "KUPA ZAFERİ");
    EXPECT_EQ(w.gm.career_story_log()[0].text, "Test Spor karşısında 1-0 kazanarak Türkiye Kupası'nı kaldırdın!");
    EXPECT_EQ(w.gm.career_story_log()[0].color.hex(), "FFE285");

    // A second final won from reputation 5 must leave it at 5: the first win raised it from 4, and
    // this one meets the ceiling.
    playing(1, 0, 0, 60, "cup_final", true);
    random.push(0.0);
    random.push(0.0);
    random.push(0.0);
    w.gm.commit_choice(Side::right);
    EXPECT_EQ(s.career_reputation, 5);
}

TEST_F(Match, KickOffDrawsARivalThatIsNotTheClubItself) {
    struct Case {
        const char* club;
        int step;  // in chapter 3's cup schedule: 1 league match, 5 derby
        double pick;
        const char* rival;
    };
    // A pick of 0.0 takes the first candidate and 0.99 the last. The first derby rival is
    // anadolu_kartali for another club, but bogaz_gunesi when anadolu_kartali itself is playing,
    // which shows that the own club is left out.
    const Case cases[] = {{"bogaz_gunesi", 5, 0.0, "anadolu_kartali"}, {"bogaz_gunesi", 5, 0.99, "karadeniz_simsegi"},
                          {"bogaz_gunesi", 1, 0.0, "anadolu_kartali"}, {"toros_demir", 1, 0.99, "trakya_gucu"},
                          {"anadolu_kartali", 5, 0.0, "bogaz_gunesi"}, {"anadolu_kartali", 5, 0.99, "karadeniz_simsegi"}};
    for (const auto& c : cases) {
        ScriptedRandom chance{c.pick, 0.0};
        World w(packaged_content(), chance);
        w.gm.sign_club(c.club);
        auto& s = w.state();
        s.chapter_idx = 3;
        s.chapter_schedule = GameManagerAccess::schedule_of(w.gm, 3);
        s.chapter_step = c.step;
        GameManagerAccess::set_phase(w.gm, Phase::card);
        w.log.clear();
        w.sound.calls.clear();
        // Called directly so that kick-off is tested without playing the steps before it.
        GameManagerAccess::present_next_step(w.gm);
        ASSERT_TRUE(s.current_match.has_value());
        EXPECT_EQ(s.current_match->rival.id, c.rival) << c.club;
        // A league match can be a derby too, when the drawn rival is marked as one; its cup_code
        // still says "league_match".
        EXPECT_EQ(s.current_match->is_derby, c.step == 5 || s.current_match->rival.derby);
        EXPECT_EQ(s.current_match->cup_code, c.step == 5 ? "derby_match" : "league_match");
        EXPECT_EQ(s.current_match->minute, s.current_card->match_minute.value_or(24));
        EXPECT_EQ(w.log.names, (std::vector<std::string>{"matchday_started", "card_presented"}));
        EXPECT_EQ(w.sound.operations(), std::vector<std::string>{"play_match_gong"});
        // Kick-off does not use up the step; that happens when the match is finished.
        EXPECT_EQ(s.chapter_step, c.step);
    }
}

TEST_F(Match, LeaguePositionBlendsTheTargetWithTheForm) {
    struct Case {
        int played, points, pos;
    };
    // One match moves the club 3 places from its target of 9: 6th after a win, 12th after a
    // defeat. After four, form reaches the ends of the table, with 12 points giving 1st and none
    // giving 18th. With nothing played, the starting 11th place is expected and not the target.
    const Case cases[] = {{1, 3, 6}, {1, 0, 12}, {4, 0, 18}, {4, 8, 7}, {4, 12, 1}, {2, 6, 4}, {0, 0, 11}};
    for (const auto& c : cases) {
        // Signing again on each pass starts the row from the club's opening state and not from the
        // position the row before it left.
        w.gm.sign_club("ege_firtinasi");  // target 9, starts 11th
        auto& s = w.state();
        s.league_matches_played = c.played;
        s.points = c.points;
        GameManagerAccess::recalculate_league_pos(w.gm);
        EXPECT_EQ(s.league_pos, c.pos) << c.played << " " << c.points;
    }
}

TEST_F(Match, DismissalDuringAMatchAbandonsIt) {
    playing(0, 0, 0, 60);
    w.set_pillars(50, 50, 50, 1);
    // Marks this pillar's rescue as spent. Otherwise its first fall of the season would be held at
    // a floor and the coach would stay.
    w.state().crisis_rescue_used[3] = true;
    Card card = phase_card(0, "attack", "control");
    // Takes the fourth pillar from 1 to below zero, so the answer itself ends the career before
    // the phase's goal can count.
    card.left.effects = PillarSet::of(0, 0, 0, -5);
    w.deal(card);
    random.push(0.0);  // a goal, which is never booked
    w.gm.commit_choice(Side::left);
    const auto& s = w.state();
    EXPECT_EQ(w.gm.phase(), Phase::dismissed);
    EXPECT_FALSE(s.in_matchday);
    // The abandoned match stays in the state, unlike a finished one, so in_matchday is what tells
    // that no match is being played.
    EXPECT_TRUE(s.current_match.has_value());
    // Summed over wins, losses and draws, because an abandoned match must not be booked under any
    // of them.
    EXPECT_EQ(w.save.data().total_wins + w.save.data().total_losses + w.save.data().total_draws, 0);
    EXPECT_EQ(w.log.ending->id, "board_low");
}

}  // namespace
}  // namespace veldar::test
