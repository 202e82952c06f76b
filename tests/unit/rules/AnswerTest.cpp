/*
 * Plays single answers through the game manager and checks what they do to the pillars, statuses,
 * rescue and peak cards, diary and trophies. A test sets the state by hand, puts a card in play,
 * commits a side, then reads the state and the event log. That order matters, since an answer also
 * deals the next card and can spend a rescue. Pillar sets are written as fans, budget, squad,
 * board, and the per-pillar flag arrays use the same indexes.
 */
#include "RulesFixture.h"

namespace veldar::test {
namespace {

class Answer : public ::testing::Test {
protected:
    // Signing leaves the game at a chapter splash, where answers are refused, so the splash has to
    // be passed first. Clearing the log last lets a test compare the events of its own answers
    // alone.
    Answer() : w(packaged_content(), random) {
        w.gm.create_manager("Kaan", "Yücel", "high_press");
        w.gm.sign_club("ege_firtinasi");
        w.gm.proceed_after_chapter_splash();
        w.log.clear();
    }
    // One answer on a test card whose left side moves `effects`.
    void answer(PillarSet effects) {
        in_play(w, answer_card(effects));
        w.gm.commit_choice(Side::left);
    }
    Random random{11};
    World w;
};

TEST_F(Answer, LossesOnAWeakPillarAreDamped) {
    // The applied loss is seven tenths of the written one, rounded to the nearest whole with
    // halves away from zero: -5 gives -3.5 and so -4, -2 gives -1.4 and so -1. Even the last row
    // ends at 20 - 11 = 9, above the rescue floor of 6.
    const std::pair<int, int> damped[] = {{-1, -1},  {-2, -1},  {-3, -2},  {-4, -3},  {-5, -4},  {-6, -4},
                                          {-7, -5},  {-8, -6},  {-9, -6},  {-10, -7}, {-11, -8}, {-12, -8},
                                          {-13, -9}, {-14, -10}, {-15, -11}, {-16, -11}};
    for (const auto& [loss, applied] : damped) {
        w.set_pillars(50, 50, 20, 50);
        answer(PillarSet::of(0, 0, loss, 0));
        EXPECT_EQ(w.state().pillars[Pillar::squad], 20 + applied) << loss;
        EXPECT_EQ((*w.log.last_changes)[Pillar::squad], applied) << loss;
    }
    // At 23 the pillar is out of the weak range and takes the full 10.
    w.set_pillars(50, 50, 23, 50);
    answer(PillarSet::of(0, 0, -10, 0));
    EXPECT_EQ(w.state().pillars[Pillar::squad], 13);
    w.set_pillars(50, 50, 22, 50);
    answer(PillarSet::of(0, 0, 6, 0));
    EXPECT_EQ(w.state().pillars[Pillar::squad], 28);  // gains are never damped
}

TEST_F(Answer, StatusModifiersActBeforeTheDamping) {
    struct Case {
        const char* status;
        Pillar pillar;
        int before, effect, after;
    };
    // At 22 a loss of 4 damped alone would be 3 and leave 19; the expected 18 needs the status to
    // enlarge it first. Elsewhere galibiyet_serisi raises a fans gain from 3 to 5 but leaves a
    // loss alone, and medya_baskisi deepens a board loss from 2 to 3 but spares the squad.
    const Case cases[] = {
        {"galibiyet_serisi", Pillar::fans, 50, 3, 55},  {"galibiyet_serisi", Pillar::fans, 50, -3, 47},
        {"sakatlik_krizi", Pillar::squad, 22, -4, 18},  {"sakatlik_krizi", Pillar::squad, 50, 4, 54},
        {"medya_baskisi", Pillar::board, 50, -2, 47},   {"medya_baskisi", Pillar::board, 50, 2, 52},
        {"medya_baskisi", Pillar::squad, 50, -2, 48},   {"sponsor_krizi", Pillar::budget, 50, -2, 48},
    };
    for (const auto& c : cases) {
        auto& s = w.state();
        s.pillars = PillarSet::of(50, 50, 50, 50);
        s.pillars[c.pillar] = c.before;
        s.active_statuses.clear();
        s.active_statuses.set(c.status, 5);
        PillarSet effects;
        effects[c.pillar] = c.effect;
        answer(effects);
        EXPECT_EQ(s.pillars[c.pillar], c.after) << c.status << " " << c.effect;
    }
}

TEST_F(Answer, TacticBonusThatCancelsTheEffectLeavesThePillarAlone) {
    w.state().active_statuses.set("galibiyet_serisi", 4);
    w.set_pillars(20, 50, 50, 50);
    Card card = answer_card(PillarSet::of(-3, 0, 0, 0));
    // Only the bonus for the manager's own tactic, high_press, is added, giving -3 + 3 = 0. The
    // sum has to come before the damping, which would turn -3 into -2 and leave the fans at 21;
    // the counter bonus would show as 9 on the budget.
    card.left.tactic_bonus.push_back({"high_press", PillarSet::of(3, 0, 0, 0), 0});
    card.left.tactic_bonus.push_back({"counter", PillarSet::of(0, 9, 0, 0), 2});
    in_play(w, card);
    w.gm.commit_choice(Side::left);
    EXPECT_EQ(w.state().pillars, PillarSet::of(20, 50, 50, 50));
    EXPECT_TRUE(w.log.last_changes->is_zero());
}

TEST_F(Answer, FloorHoldsOncePerSeasonAndDealsTheRescueCard) {
    w.set_pillars(10, 50, 50, 50);
    answer(PillarSet::of(-10, 0, 0, 0));
    // The loss of 10 is damped to 7, which would leave 3, so the floor lifts it to 6 and the log
    // reports the 4 really lost.
    EXPECT_EQ(w.state().pillars[Pillar::fans], 6);
    EXPECT_EQ((*w.log.last_changes)[Pillar::fans], -4);
    EXPECT_EQ(w.log.cards.back(), "crisis_rescue_fans");

    const int step = w.state().chapter_step;
    const int answers = w.state().career_cards_played;
    w.gm.commit_choice(Side::left);  // the rescue: fans +22
    EXPECT_EQ(w.state().pillars[Pillar::fans], 28);
    EXPECT_EQ(w.state().chapter_step, step);
    EXPECT_EQ(w.state().career_cards_played, answers + 1);
    EXPECT_EQ(w.gm.career_story_log()[0].tag, "KARAR");

    // The rescue is spent, so the same blow now goes through: 6 - 7 is held at 0 and the career
    // ends.
    w.set_pillars(6, 50, 50, 50);
    answer(PillarSet::of(-10, 0, 0, 0));
    EXPECT_EQ(w.state().pillars[Pillar::fans], 0);
    EXPECT_EQ(w.log.names.back(), "game_over");
    EXPECT_EQ(w.log.ending->id, "fans_low");
}

// The floor is 6 itself: landing on it arms the rescue, one above does not.
TEST_F(Answer, RescueArmsAtTheFloorValueAndBelowButNotAbove) {
    // From 50 no damping applies, so the effect lands_at - 50 hits the wanted value exactly: -44
    // lands at 6.
    const struct {
        int lands_at;
        int held_at;
        bool rescued;
    } cases[] = {{7, 7, false}, {6, 6, true}, {5, 6, true}};
    for (const auto& c : cases) {
        auto& s = w.state();
        s.crisis_rescue_used.fill(false);
        s.pending_special_card = nullptr;
        w.set_pillars(50, 50, 50, 50);
        in_play(w, answer_card(PillarSet::of(c.lands_at - 50, 0, 0, 0)));
        // The preview returns resulting levels, not changes, and applies the floor without
        // spending the rescue; the commit after it still gets one.
        EXPECT_EQ(w.gm.preview_answer(Side::left)[Pillar::fans], c.held_at) << "lands at " << c.lands_at;
        w.gm.commit_choice(Side::left);
        EXPECT_EQ(s.pillars[Pillar::fans], c.held_at) << "lands at " << c.lands_at;
        EXPECT_EQ(s.crisis_rescue_used[0], c.rescued) << "lands at " << c.lands_at;
        EXPECT_EQ(w.log.cards.back() == "crisis_rescue_fans", c.rescued) << "lands at " << c.lands_at;
    }
}

TEST_F(Answer, TwoPillarsAtTheFloorInOneAnswerGetOneRescueCard) {
    w.set_pillars(8, 8, 50, 50);
    answer(PillarSet::of(-5, -5, 0, 0));
    const auto& s = w.state();
    EXPECT_EQ(s.pillars, PillarSet::of(6, 6, 50, 50));
    // Both pillars fall from 8 by a damped 4 and are held at 6. Both rescues count as used, yet
    // only the fans card comes and nothing is left waiting.
    EXPECT_TRUE(s.crisis_rescue_used[0] && s.crisis_rescue_used[1]);
    EXPECT_EQ(w.log.cards.back(), "crisis_rescue_fans");
    EXPECT_EQ(s.pending_special_card, nullptr);
}

TEST_F(Answer, PeakCardIsOfferedOnceAndWaitsBehindACrisis) {
    w.set_pillars(90, 50, 50, 50);
    answer(PillarSet::of(5, 0, 0, 0));
    EXPECT_EQ(w.log.cards.back(), "peak_fans");
    w.gm.commit_choice(Side::left);
    w.set_pillars(96, 50, 50, 50);
    answer(PillarSet::of(0, 3, 0, 0));
    EXPECT_NE(w.log.cards.back(), "peak_fans");

    // The squad at 94 already qualifies for its peak card, but the crisis goes first and leaves
    // the peak flag unset, so the offer is only put off.
    w.set_pillars(50, 10, 94, 50);
    answer(PillarSet::of(0, -10, 0, 0));
    EXPECT_EQ(w.log.cards.back(), "crisis_rescue_budget");
    EXPECT_FALSE(w.state().peak_card_used[2]);
    answer(PillarSet::of(3, 0, 0, 0));  // the next answer arms the squad's peak
    EXPECT_EQ(w.log.cards.back(), "peak_squad");
}

TEST_F(Answer, RefusedAnswersChangeNothing) {
    const PillarSet before = w.state().pillars;
    const int answers = w.state().career_cards_played;
    auto& s = w.state();
    Card one_sided = answer_card(PillarSet::of(5, 0, 0, 0));
    one_sided.right = CardChoice{};
    in_play(w, one_sided);
    w.gm.commit_choice(Side::right);  // the right side is empty
    for (const Phase phase : {Phase::no_career, Phase::choosing_club, Phase::chapter_splash, Phase::season_report,
                              Phase::dismissed}) {
        w.set_phase(phase);
        w.gm.commit_choice(Side::left);
    }
    w.set_phase(Phase::card);
    s.current_card = nullptr;
    w.gm.commit_choice(Side::left);
    EXPECT_EQ(s.pillars, before);
    EXPECT_EQ(s.career_cards_played, answers);
    EXPECT_TRUE(w.log.names.empty());
    EXPECT_TRUE(w.sound.calls.empty());
}

TEST_F(Answer, AnAnswerCountsAnnouncesAndDealsInOrder) {
    Card card = answer_card(PillarSet::of(3, 0, 0, 0));
    card.character = "dr_zeynep";
    card.left.add_status = StatusGrant{"medya_baskisi", 3};
    card.left.log = "Basına karşı dik durdun.";
    in_play(w, card);
    const auto cards_before = w.save.data().total_cards_played;
    w.gm.commit_choice(Side::left);
    EXPECT_EQ(w.log.names, (std::vector<std::string>{"pillars_changed", "status_changed", "card_presented"}));
    // Granted for 3 and listed as 2, because the answer that grants a status also counts it down.
    EXPECT_EQ(*w.log.last_statuses, (StatusList{{"medya_baskisi", 2}}));
    EXPECT_EQ(w.save.data().total_cards_played, cards_before + 1);
    EXPECT_TRUE(w.save.is_character_discovered("dr_zeynep"));
    ASSERT_EQ(w.sound.calls.size(), 1u);
    EXPECT_EQ(w.sound.calls[0], (SoundCall{"play_sfx", "badge", -5.0, 1.05, 0.04, false}));
    EXPECT_EQ(w.gm.career_story_log()[0].tag, "KARAR");
    EXPECT_EQ(w.gm.career_story_log()[0].color.hex(), "E6B846");
    EXPECT_EQ(w.state().season_cards_played, 1);
}

TEST_F(Answer, ArcAnswersWriteTheArcTitleToTheDiary) {
    const Card* opener = w.gm.find_indexed_card("arc_emre_1");
    ASSERT_NE(opener, nullptr);
    w.state().current_card = opener;
    w.gm.commit_choice(Side::left);
    const auto& entry = w.gm.career_story_log()[0];
    EXPECT_EQ(entry.tag, "GENÇ EMRE DESTANI");
    EXPECT_EQ(entry.color.hex(), "2EC49E");
    EXPECT_EQ(entry.text, *opener->left.log);
    EXPECT_EQ(entry.chapter, "YAZ KAMPI");
}

TEST_F(Answer, FortiethAnswerMakesAClubLegendOncePerProfile) {
    w.state().career_cards_played = 38;
    answer(PillarSet::of(1, 0, 0, 0));
    EXPECT_TRUE(w.log.trophies.empty());
    answer(PillarSet::of(1, 0, 0, 0));
    EXPECT_EQ(w.log.trophies, std::vector<std::string>{"tribun_efsanesi"});
    answer(PillarSet::of(1, 0, 0, 0));
    EXPECT_EQ(w.log.trophies.size(), 1u);

    // A new career resets the answer count but the world keeps its profile, so reaching 40 again
    // brings no second trophy.
    w.gm.create_manager("Yeni", "Hoca", "youth");
    w.gm.sign_club("toros_demir");
    w.gm.proceed_after_chapter_splash();
    w.state().career_cards_played = 39;
    answer(PillarSet::of(1, 0, 0, 0));
    EXPECT_EQ(w.log.trophies.size(), 1u);
}

TEST_F(Answer, DangerLevelRisesBelowTwenty) {
    // The lowest pillar decides, as (20 - lowest) / 20: 10 gives 0.5, 6 gives 0.7, and a 90 adds
    // nothing.
    const std::pair<PillarSet, double> cases[] = {{PillarSet::of(50, 21, 90, 30), 0.0},
                                                  {PillarSet::of(20, 50, 50, 50), 0.0},
                                                  {PillarSet::of(50, 10, 50, 50), 0.5},
                                                  {PillarSet::of(50, 10, 6, 50), 0.7},
                                                  {PillarSet::of(0, 10, 6, 50), 1.0}};
    for (const auto& [pillars, level] : cases) {
        w.state().pillars = pillars;
        EXPECT_DOUBLE_EQ(w.gm.get_danger_level(), level);
    }
}

}  // namespace
}  // namespace veldar::test
