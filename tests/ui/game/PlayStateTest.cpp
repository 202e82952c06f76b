// The page's read-only view of a run: what the browser test steers by.

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "app/PlayState.h"

namespace veldar::testing {
namespace {

using PlayStateTest = GameTest;

// Four plain numbers in a braced list become a JSON array, in pillar order, which can be compared
// with the state's own lists.
nlohmann::json as_list(const PillarSet& p) { return {p[0], p[1], p[2], p[3]}; }

TEST_F(PlayStateTest, FollowsThePhaseTheCardOnTheTableAndTheSoundSwitch) {
    start();
    run(0.5);
    nlohmann::json st = play_state(*game);
    EXPECT_EQ(st["phase"], "no_career");
    EXPECT_FALSE(st["card_ready"]);
    // Without a card the key is absent altogether, not null.
    EXPECT_FALSE(st.contains("left"));
    EXPECT_TRUE(st["music"]);
    EXPECT_EQ(st["version"], "v1.0.0");

    // A failed ASSERT inside a helper only leaves the helper; this wrapper ends the test too,
    // instead of going on from the wrong screen.
    ASSERT_NO_FATAL_FAILURE(sign_up("ege_firtinasi"));
    EXPECT_EQ(play_state(*game)["phase"], "chapter_splash");
    ASSERT_NO_FATAL_FAILURE(begin_chapter());
    st = play_state(*game);
    const Card* c = rules().current_card();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(st["phase"], "card");
    EXPECT_TRUE(st["card_ready"]);
    EXPECT_EQ(st["pillars"], as_list(rules().pillars()));
    // The effects depend on the coach's tactic, so the expected values are worked out with the
    // current one.
    EXPECT_EQ(st["left"], as_list(c->left.deltas_for(std::string_view(rules().tactic_id()))));
    EXPECT_EQ(st["right"], as_list(c->right.deltas_for(std::string_view(rules().tactic_id()))));
    // If both sides were equal, a mix-up of left and right would go unnoticed above.
    EXPECT_NE(st["left"], st["right"]);

    // Once the answer is taken, the next card is dealt but takes no input yet.
    press(Key::Left);
    ASSERT_TRUE(run_until([&] { return rules().season_cards_played() == 1; }, 2.0));
    st = play_state(*game);
    EXPECT_FALSE(st["card_ready"]);
    EXPECT_EQ(st["season_cards"], 1);

    // One button turns off effects and music together.
    click("AudioButton");
    run(1.0);
    st = play_state(*game);
    EXPECT_FALSE(st["sfx"]);
    EXPECT_FALSE(st["music"]);
    EXPECT_FALSE(st["music_playing"]);
}

}  // namespace
}  // namespace veldar::testing
