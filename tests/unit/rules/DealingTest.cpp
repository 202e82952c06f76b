/*
 * Checks which card the rules deal next, and when a chapter moves on, against a small hand-made
 * set of decks and arcs. Tests place the game at a chosen chapter and step, then either deal
 * directly or answer a card, and read the outcome from the log of events. Chance is scripted:
 * values are used up in the order the rules draw them, so they must be pushed before the call that
 * deals. Counting the values taken then shows not only which card came but also which draws were
 * made.
 */
#include "RulesFixture.h"

namespace veldar::test {
namespace {

// summer_camp: the lead card, two regular cards and five one-card arcs;
// first_half: nothing at all; winter_transfer: one card and a two-card arc;
// second_half: one card.
class Dealing : public ::testing::Test {
protected:
    // first_half has no entry at all, which gives the tests a chapter with an empty pool.
    static json decks() {
        json lead = plain_card("camp_press_intro", "summer_camp", "baskan_demir");
        lead["order"] = 0;
        return {{"summer_camp", json::array({lead, plain_card("camp_r1", "summer_camp"), plain_card("camp_r2", "summer_camp")})},
                {"winter_transfer", json::array({plain_card("wt_r1", "winter_transfer")})},
                {"second_half", json::array({plain_card("sh_r1", "second_half")})}};
    }
    static json arcs() {
        json list = json::array();
        for (int i = 1; i <= 5; ++i) list.push_back(one_card_arc("a" + std::to_string(i), "summer_camp"));
        json chain = one_card_arc("zincir", "winter_transfer");
        chain["cards"][0]["arc_step"] = "1/2";
        // The two answers lead to different second cards, each queued with a delay of 1, so the
        // follow-up shows which side was chosen.
        chain["cards"][0]["left"]["queue_card"] = {{"id", "arc_zincir_2"}, {"delay", 1}};
        chain["cards"][0]["right"]["queue_card"] = {{"id", "arc_zincir_3"}, {"delay", 1}};
        for (const char* id : {"arc_zincir_2", "arc_zincir_3"}) {
            json follow = plain_card(id, "");
            // Without a chapter the card belongs to no deck; the tests reach it through the queue.
            follow.erase("chapter");
            follow["arc_id"] = "zincir";
            follow["arc_step"] = "2/2";
            follow["story_only"] = true;
            follow["left"]["log"] = follow["right"]["log"] = "Zincir tamamlandı, herkes sonucu gördü.";
            chain["cards"].push_back(follow);
        }
        list.push_back(chain);
        return list;
    }

    Dealing() : content(decks(), arcs()), w(content.db(), random) {}

    // A running season at a story step of `chapter`, nothing pending.
    void at_story_step(int chapter, int step = 0) {
        w.gm.sign_club("ege_firtinasi");
        auto& s = w.state();
        s.chapter_idx = chapter;
        s.chapter_schedule = GameManagerAccess::schedule_of(w.gm, chapter);
        s.chapter_step = step;
        w.set_phase(Phase::card);
        w.log.clear();
    }
    // Deals at the current step without an answer, so a test can call it repeatedly without
    // playing cards in between.
    void deal_next() { GameManagerAccess::present_next_step(w.gm); }
    void use(std::vector<std::string> ids) { GameManagerAccess::set_used_cards(w.gm, ids); }

    // The order of these members matters: the world is built from the content and the random
    // source, so both must be declared before it, and they also outlive it.
    FixtureContent content;
    ScriptedRandom random;
    World w;
};

TEST_F(Dealing, ChapterSchedules) {
    // Sets the cup flag before asking, since the schedule depends on it as well as on the chapter.
    auto names = [&](int idx, bool cup_alive) {
        w.state().cup_alive = cup_alive;
        std::string out;
        for (StepType step : GameManagerAccess::schedule_of(w.gm, idx)) out += std::string(step_type_name(step)) + " ";
        return out;
    };
    EXPECT_EQ(names(0, true), "story story story story story ");
    EXPECT_EQ(names(1, true), "story league_match story story cup_qf story league_match story ");
    EXPECT_EQ(names(2, true), "story story story story story ");
    EXPECT_EQ(names(3, true), "story league_match story cup_sf story derby_match story cup_final ");
    // Out of the cup, the chapter has seven steps instead of eight: the semi-final's step is gone
    // and the final's has become a story.
    EXPECT_EQ(names(3, false), "story league_match story story derby_match story story ");
    EXPECT_EQ(names(4, true), "story story story ");
    // An index past the last chapter or below zero yields a single story step.
    EXPECT_EQ(names(7, true), "story ");
    EXPECT_EQ(names(-1, true), "story ");
}

TEST_F(Dealing, LeadCardFirstThenTheOpenerDrawDecides) {
    w.gm.sign_club("ege_firtinasi");
    w.gm.proceed_after_chapter_splash();
    EXPECT_EQ(w.log.cards.back(), "camp_press_intro");
    // The lead card is fixed, so no random value is spent on it.
    EXPECT_EQ(random.taken(), 0u);

    random.push(0.61);  // below 0.62: an opener
    random.push(0.0);   // the first of five openers
    w.gm.commit_choice(Side::left);
    EXPECT_EQ(w.log.cards.back(), "arc_a1_1");
    EXPECT_EQ(w.state().started_arcs_this_season, std::vector<std::string>{"a1"});

    random.push(0.62);  // not below: a regular card
    random.push(0.5);   // the second of two
    w.gm.commit_choice(Side::left);
    EXPECT_EQ(w.log.cards.back(), "camp_r2");
    EXPECT_EQ(random.remaining(), 0u);
    // The card has been dealt but not answered: it counts as used from the moment it is presented.
    EXPECT_TRUE(w.gm.is_card_used_this_season("camp_r2"));
    EXPECT_FALSE(w.gm.is_card_used_this_season("camp_r1"));
}

TEST_F(Dealing, NoFifthArcWhileARegularCardIsLeft) {
    at_story_step(0, 1);
    use({"camp_press_intro"});
    // Four started arcs are the limit. Their cards are not marked as used, so it is the limit that
    // keeps the fifth arc back here.
    w.state().started_arcs_this_season = {"a1", "a2", "a3", "a4"};
    random.push(0.0);  // only the pick: no opener draw is taken at the limit
    deal_next();
    EXPECT_EQ(w.log.cards.back(), "camp_r1");
    EXPECT_EQ(random.taken(), 1u);

    // Once the regular cards are gone, the last opener is dealt past the limit.
    use({"camp_press_intro", "camp_r1", "camp_r2"});
    // Only a5 is left to choose from, so any value leads to it.
    random.push(0.9);
    deal_next();
    EXPECT_EQ(w.log.cards.back(), "arc_a5_1");
    EXPECT_EQ(w.state().started_arcs_this_season.size(), 5u);

    // With every card dealt, any card of the pool is dealt again.
    use({"camp_press_intro", "camp_r1", "camp_r2", "arc_a1_1", "arc_a2_1", "arc_a3_1", "arc_a4_1", "arc_a5_1"});
    // 0.99 lands on the last card of the pool. That a5 has already started does not matter any
    // more once everything has been dealt.
    random.push(0.99);
    deal_next();
    EXPECT_EQ(w.log.cards.back(), "arc_a5_1");
    EXPECT_EQ(random.remaining(), 0u);
}

TEST_F(Dealing, StartedArcsOffersNoMoreOpenersOfThatArc) {
    at_story_step(0, 1);
    use({"camp_press_intro"});
    // The opening cards of these arcs are not in the used list, so this list alone must keep them
    // out. With a4 and a5 left, 0.99 x 2 = 1.98 gives index 1.
    w.state().started_arcs_this_season = {"a1", "a2", "a3"};
    random.push(0.1);   // opener draw, below 0.62
    random.push(0.99);  // the last of the two openers left: a5
    deal_next();
    EXPECT_EQ(w.log.cards.back(), "arc_a5_1");
}

TEST_F(Dealing, DueFollowUpsComeInQueueOrderBeforeThePool) {
    at_story_step(2, 1);
    auto& q = w.state().queued_arc_cards;
    q.push("arc_zincir_3", 0, "");
    q.push("ghost_card", 0, "winter_transfer");
    q.push("arc_zincir_2", 0, "winter_transfer");
    q.push("arc_zincir_2", 0, "second_half");  // another chapter: not due here
    deal_next();
    EXPECT_EQ(w.log.cards.back(), "arc_zincir_3");
    deal_next();  // the unknown id is dropped on the way
    EXPECT_EQ(w.log.cards.back(), "arc_zincir_2");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q.entries()[0].target_chapter, "second_half");
    // Follow-ups come straight from the queue, with neither an opener draw nor a pick.
    EXPECT_EQ(random.taken(), 0u);
}

TEST_F(Dealing, CountdownRunsOncePerAnswerAndOnlyInItsChapter) {
    at_story_step(2, 0);
    auto& s = w.state();
    s.queued_arc_cards.push("arc_zincir_2", 2, "");
    s.queued_arc_cards.push("arc_zincir_3", 1, "second_half");
    Card card = answer_card(PillarSet::of(3, 0, 0, 0));
    // Granted for three turns and found at two below: the answer's own countdown already includes
    // the new status.
    card.left.add_status = StatusGrant{"kamp_formu", 3};
    card.left.queue_card = QueuedCard{"arc_zincir_3", 0, "winter_transfer"};
    in_play(w, card);
    random.push(0.9);  // a regular card after the answer
    random.push(0.0);
    w.gm.commit_choice(Side::left);
    EXPECT_EQ(s.active_statuses.turns("kamp_formu"), 2);
    const auto q = s.queued_arc_cards.to_vector();
    // Three entries were queued in all; the third has left the queue by being dealt.
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].delay, 1);  // any chapter: counted down
    EXPECT_EQ(q[1].delay, 1);  // a later chapter: kept
    // The entry queued by this answer was due at once, so it was dealt.
    EXPECT_EQ(w.log.cards.back(), "arc_zincir_3");
}

TEST_F(Dealing, SpecialCardComesBeforeTheEndOfAChapter) {
    // Step 4 is the last of the five in this chapter, so the answer would normally end it.
    at_story_step(0, 4);
    w.set_pillars(10, 50, 50, 50);
    in_play(w, answer_card(PillarSet::of(-10, 0, 0, 0)));
    w.gm.commit_choice(Side::left);
    // The step already points past the schedule, yet the chapter stays open until the rescue card
    // has been answered.
    EXPECT_EQ(w.state().chapter_step, 5);
    EXPECT_EQ(w.log.cards.back(), "crisis_rescue_fans");
    EXPECT_EQ(std::count(w.log.names.begin(), w.log.names.end(), "chapter_started"), 0);

    w.gm.commit_choice(Side::left);
    EXPECT_EQ(w.state().chapter_step, 0);
    EXPECT_EQ(w.state().chapter_idx, 1);
    EXPECT_EQ(w.log.names.back(), "chapter_started");
}

TEST_F(Dealing, FinalAfterALostSemiFinalIsAStoryStep) {
    at_story_step(3, 7);
    // Cleared only after the schedule was built: the final must already stand at index 7 when the
    // cup is lost.
    w.state().cup_alive = false;
    random.push(0.0);
    deal_next();
    // The stored schedule itself is changed, not just the way this step is played.
    EXPECT_EQ(w.state().chapter_schedule[7], StepType::story);
    EXPECT_FALSE(w.state().in_matchday);
    ASSERT_EQ(w.log.names, std::vector<std::string>{"card_presented"});
}

// Chapter 1 has no cards. Its first step is a story, so dealing moves on by itself to the league
// match at step 1, and nothing is presented for the step it passes.
TEST_F(Dealing, AnEmptyPoolPassesItsStoryStep) {
    at_story_step(1, 0);
    random.push(0.0);  // the rival of the league match at the next step
    random.push(0.0);  // its opening scenario
    deal_next();
    EXPECT_EQ(w.state().chapter_step, 1);
    EXPECT_TRUE(w.state().in_matchday);
    EXPECT_EQ(w.log.names, (std::vector<std::string>{"matchday_started", "card_presented"}));
}

TEST_F(Dealing, DiaryKeepsTheNewestFortyEntries) {
    // Each signing writes one entry for season i + 1, so 41 signings cover seasons 1 to 41. The
    // newest stands first, and season 1 has dropped off the end.
    for (int i = 0; i < 41; ++i) {
        w.state().career_seasons_completed = i;
        w.gm.sign_club("ege_firtinasi");
    }
    const auto& log = w.gm.career_story_log();
    ASSERT_EQ(log.size(), 40u);
    EXPECT_EQ(log[0].season, 41);
    EXPECT_EQ(log[39].season, 2);
}

TEST_F(Dealing, ChapterSplashOpensOnlyOnce) {
    w.gm.sign_club("ege_firtinasi");
    w.gm.proceed_after_chapter_splash();
    w.log.clear();
    w.gm.proceed_after_chapter_splash();
    EXPECT_TRUE(w.log.names.empty());

    // In another phase the call is ignored too: it raises no event and leaves the phase as it was.
    w.set_phase(Phase::dismissed);
    w.gm.proceed_after_chapter_splash();
    EXPECT_TRUE(w.log.names.empty());
    EXPECT_EQ(w.gm.phase(), Phase::dismissed);
}

}  // namespace
}  // namespace veldar::test
