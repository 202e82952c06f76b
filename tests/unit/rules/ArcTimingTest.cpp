// Where queued follow-ups of the packaged arcs land in the season: the queue
// rules and the schedules together.

#include "RulesFixture.h"

namespace veldar::test {
namespace {

struct Landing {
    const char* chapter;  // chapter id
    int story_step;       // 1 for the chapter's first story step
};

// Answers `side` of `card_id` at story step `step` of chapter `chapter`, then
// plays on (keeping the pillars in the middle, and every arc counted as
// started so no opener joins in) until `expected` is dealt.
std::optional<Landing> landing_of(const char* card_id, const char* side, int chapter, int step,
                                  const char* expected, const std::vector<ArcQueueEntry>& queued = {}) {
    Random random(3);
    World w(packaged_content(), random);
    w.gm.sign_club("anadolu_kartali");
    auto& s = w.state();
    s.chapter_idx = chapter;
    s.chapter_schedule = GameManagerAccess::schedule_of(w.gm, chapter);
    s.chapter_step = step;
    w.set_phase(Phase::card);
    for (const auto& arc : packaged_content().ARC_META()) s.started_arcs_this_season.push_back(arc.id);
    for (const auto& e : queued) s.queued_arc_cards.push(e.id, e.delay, e.target_chapter);
    if (!GameManagerAccess::set_current_card(w.gm, std::string_view(card_id))) return std::nullopt;
    w.gm.commit_choice(*side_from_name(side));

    for (int guard = 0; guard < 200 && w.gm.phase() != Phase::season_report && w.gm.phase() != Phase::dismissed;
         ++guard) {
        if (w.gm.phase() == Phase::chapter_splash) {
            w.gm.proceed_after_chapter_splash();
        } else if (s.current_card && s.current_card->id == expected) {
            int story = 0;
            for (int i = 0; i <= s.chapter_step; ++i) story += s.chapter_schedule[static_cast<std::size_t>(i)] == StepType::story;
            return Landing{packaged_content().get_chapter(s.chapter_idx).id.c_str(), story};
        } else {
            s.pillars = PillarSet::of(50, 50, 50, 50);
            w.gm.commit_choice(Side::left);
        }
    }
    return std::nullopt;
}

TEST(ArcTiming, FollowUpsLandWhereTheirQueueEntriesSay) {
    struct Case {
        const char* card;
        const char* side;
        int chapter, step;
        const char* follow_up;
        Landing expected;
    };
    const Case cases[] = {
        {"arc_emre_1", "left", 0, 1, "arc_emre_2", {"first_half", 2}},
        {"arc_emre_1", "right", 0, 1, "arc_emre_2", {"first_half", 3}},
        {"arc_milyarder_1", "left", 0, 4, "arc_milyarder_2a", {"first_half", 2}},
        {"arc_emre_2", "left", 1, 3, "arc_emre_3", {"winter_transfer", 1}},
        {"arc_kaptan_2", "right", 2, 2, "arc_kaptan_3", {"season_end", 1}},
        {"arc_basin_1", "left", 1, 2, "arc_basin_2", {"second_half", 1}},
        {"arc_basin_1", "right", 1, 2, "arc_basin_2", {"second_half", 2}},
        // Queued from the last story step of the first half for any chapter
        // with delay 2: the countdown runs on, so the second story step.
        {"arc_sike_1", "left", 1, 7, "arc_sike_2a", {"winter_transfer", 2}},
    };
    for (const auto& c : cases) {
        const auto landed = landing_of(c.card, c.side, c.chapter, c.step, c.follow_up);
        ASSERT_TRUE(landed.has_value()) << c.card << " " << c.side;
        EXPECT_STREQ(landed->chapter, c.expected.chapter) << c.card << " " << c.side;
        EXPECT_EQ(landed->story_step, c.expected.story_step) << c.card << " " << c.side;
    }
}

TEST(ArcTiming, StageQueuedForItsOwnChapterComesAtTheNextStoryStep) {
    // "arc_sike_2a" at the second story step of the winter window queues
    // "arc_sike_3" there with delay 1, which that same answer counts down.
    const auto landed = landing_of("arc_sike_2a", "left", 2, 1, "arc_sike_3");
    ASSERT_TRUE(landed.has_value());
    EXPECT_STREQ(landed->chapter, "winter_transfer");
    EXPECT_EQ(landed->story_step, 3);
}

TEST(ArcTiming, AnEarlierDueEntryGoesFirst) {
    // Both due at the winter window's first story step: the older entry wins
    // and the arc's own stage follows at the next one.
    const auto landed = landing_of("arc_emre_2", "left", 1, 3, "arc_emre_3", {{"arc_kripto_2", 0, "winter_transfer"}});
    ASSERT_TRUE(landed.has_value());
    EXPECT_STREQ(landed->chapter, "winter_transfer");
    EXPECT_EQ(landed->story_step, 2);
}

}  // namespace
}  // namespace veldar::test
