// Whole careers through the real screens, headless, by element names and
// keys: what a player meets from the title on.

#include <gtest/gtest.h>

#include <algorithm>

#include "GameFixture.h"
#include "ui/kit/TextCase.h"
#include "ui/screens/CodexModal.h"
#include "ui/widgets/SwipeCard.h"

namespace veldar::testing {
namespace {

class Playthrough : public GameTest {
protected:
    // The answer a careful player would lean to: the side that leaves the
    // lowest pillar highest.
    Key careful_side() {
        const Card* c = rules().current_card();
        int best_side = 0, best = -1000;
        for (int s = 0; s < 2; ++s) {
            const CardChoice& choice = s == 0 ? c->left : c->right;
            const PillarSet d = choice.deltas_for(std::string_view(rules().tactic_id()));
            int lowest = 1000;
            for (std::size_t i = 0; i < PILLAR_COUNT; ++i) lowest = std::min(lowest, rules().pillars()[i] + d[i]);
            if (lowest > best) best = lowest, best_side = s;
        }
        return best_side == 0 ? Key::Left : Key::Right;
    }
};

TEST_F(Playthrough, ASeasonOnTheKeysFromTheTitleToTheReportAndARenewal) {
    start();
    ASSERT_NO_FATAL_FAILURE(sign_up("ege_firtinasi"));
    const Club& club = *rules().current_club();
    EXPECT_EQ(club.id, "ege_firtinasi");
    EXPECT_EQ(game->profile().data().last_manager_first, "Şükrü");
    EXPECT_EQ(text_of("ManagerLabel"), "T.D. ŞÜKRÜ İNCE  •  " + upper_case(rules().get_hud_snapshot().tactic_name) +
                                           "  •  " + upper_case(rules().difficulty().name));

    int splashes = 0, answers = 0, matches_checked = 0;
    std::vector<std::string> results;
    Connection finished = rules().matchday_finished.connect(
        [&](MatchState, MatchResult, std::string line) { results.push_back(line); });
    for (int guard = 0; guard < 4000 && rules().phase() != Phase::season_report; ++guard) {
        ASSERT_NE(rules().phase(), Phase::dismissed) << "the careful coach was dismissed";
        if (is_shown("ChapterSplash")) {
            if (rules().phase() == Phase::chapter_splash) ++splashes;
            press(Key::Enter);
            press(Key::Right);  // dropped while the splash fades: it must not answer
            run(0.6);
            continue;
        }
        if (card().is_interactable) {
            if (rules().state().in_matchday && rules().state().current_match) {
                const MatchState& m = *rules().state().current_match;
                EXPECT_EQ(text_of("HomeName"), club.short_name);
                EXPECT_EQ(text_of("AwayName"), upper_case(m.rival.name));
                EXPECT_EQ(text_of("ScoreLabel"), std::to_string(m.our_goals) + " - " + std::to_string(m.rival_goals));
                EXPECT_EQ(text_of("MinuteLabel"), m.minute >= 120 ? "PEN" : std::to_string(m.minute) + "'");
                EXPECT_FALSE(is_shown("StatusRow"));
                ++matches_checked;
            }
            const Card* before = rules().current_card();
            const std::string text = before->text;
            EXPECT_EQ(text_of("DialogueText"), text);
            press(careful_side());
            ++answers;
            run(0.8);
            continue;
        }
        run(0.1);
    }
    ASSERT_EQ(rules().phase(), Phase::season_report);
    EXPECT_EQ(splashes, 5);
    EXPECT_GT(answers, 20);
    EXPECT_GT(matches_checked, 3);
    ASSERT_FALSE(results.empty());
    run(0.6);
    ASSERT_TRUE(is_shown("SeasonSummaryModal"));
    // The arrows do nothing under the report.
    const int cards = rules().season_cards_played();
    press(Key::Left);
    run(0.5);
    EXPECT_EQ(rules().season_cards_played(), cards);

    click("ReportStayButton");
    ASSERT_TRUE(run_until([&] { return rules().phase() == Phase::chapter_splash; }, 3.0));
    run(0.6);
    EXPECT_TRUE(is_shown("ChapterSplash"));
    EXPECT_EQ(text_of("ClubSeasonLabel"), rules().get_hud_snapshot().club_name + "  •  SEZON 2");
    press(Key::Enter);
    ASSERT_TRUE(run_until([&] { return card().is_interactable; }, 3.0));
    // The first cards of a season show the hints again.
    EXPECT_TRUE(card().shows_hints());
}

TEST_F(Playthrough, ADismissalThePaperTheCodexOverItAndANewClub) {
    // Once the first card is up, every pillar stands at 1 with its floor spent.
    start("{\"at\": 12.0, \"call\": \"set\", \"args\": [{\"pillars\": {\"fans\": 1, \"budget\": 1, \"squad\": 1, "
          "\"board\": 1}, \"crisis_rescue_used\": [\"fans\", \"budget\", \"squad\", \"board\"]}]}\n");
    ASSERT_NO_FATAL_FAILURE(sign_up("toros_demir"));
    run(0.5);
    press(Key::Enter);
    ASSERT_TRUE(run_until([&] { return tree().time() > 12.2 && card().is_interactable; }, 15.0));
    ASSERT_EQ(rules().pillars()[0], 1);

    // The losing answer: the side that drops some pillar.
    const Card* c = rules().current_card();
    auto falls = [&](const CardChoice& ch) {
        const PillarSet d = ch.deltas_for(std::string_view(rules().tactic_id()));
        int worst = 0;
        for (std::size_t i = 0; i < PILLAR_COUNT; ++i) worst = std::min(worst, d[i]);
        return worst;
    };
    ASSERT_TRUE(falls(c->left) < 0 || falls(c->right) < 0) << "a card with no loss either way: " << c->id;
    press(falls(c->left) <= falls(c->right) ? Key::Left : Key::Right);
    ASSERT_TRUE(run_until([&] { return rules().phase() == Phase::dismissed; }, 1.0));
    // The paper waits 0.45 s after the verdict.
    EXPECT_FALSE(is_shown("GameOverModal"));
    EXPECT_GT(game->main().shake_trauma(), 0.5f);
    ASSERT_TRUE(run_until([&] { return is_shown("GameOverModal"); }, 1.0));
    run(1.0);
    press(Key::Left);  // no answer under the paper

    click("GameOverCodexButton");
    run(0.6);
    auto* codex = tree().root().find_as<CodexModal>("CodexModal");
    ASSERT_TRUE(codex && codex->is_visible_in_tree());
    EXPECT_EQ(codex->active_tab(), CodexModal::Tab::endings);
    EXPECT_TRUE(is_shown("GameOverModal")) << "the paper stays open under the codex";
    click("CodexCloseButton");
    run(0.6);
    EXPECT_FALSE(codex->is_visible_in_tree());

    click("GameOverFreeAgentButton");
    ASSERT_TRUE(run_until([&] { return game->main().screen_state() == Main::ScreenState::CLUB_OFFERS; }, 2.0));
    run(0.8);
    const std::string page = dump().dump();
    EXPECT_NE(page.find(Main::REASON_AFTER_DISMISSAL), std::string::npos);
    click("ClubOffer_ege_firtinasi");
    run(0.3);
    click("SignContractButton");
    ASSERT_TRUE(run_until([&] { return rules().phase() == Phase::chapter_splash; }, 4.0));
    EXPECT_EQ(rules().current_club()->id, "ege_firtinasi");
    EXPECT_EQ(rules().get_manager_full_name().find("Şükrü") != std::string::npos, true);

    // Back at the title the line counts the ending just found.
    run(0.6);
    press(Key::Enter);
    ASSERT_TRUE(run_until([&] { return card().is_interactable; }, 3.0));
    EXPECT_EQ(game->profile().data().unlocked_endings.size(), 1u);
}

TEST_F(Playthrough, TheSoundSwitchIsStoredAndTheTitleCountsTheRun) {
    start();
    ASSERT_NO_FATAL_FAILURE(sign_up("anadolu_kartali"));
    run(0.5);
    press(Key::Enter);
    ASSERT_TRUE(run_until([&] { return card().is_interactable; }, 3.0));
    click("AudioButton");
    EXPECT_FALSE(game->profile().is_sfx_enabled());
    EXPECT_FALSE(game->media().audio.is_music_enabled());
    game->profile().wait_for_writes();  // the game writes the profile in the background
    {
        SaveManager stored(dir / "data");
        stored.load_save();
        EXPECT_FALSE(stored.is_sfx_enabled());
    }
    click("AudioButton");
    EXPECT_TRUE(game->profile().is_sfx_enabled());

    // The codex button of the play screen opens the diary.
    click("CodexButton");
    run(0.6);
    auto* codex = tree().root().find_as<CodexModal>("CodexModal");
    EXPECT_EQ(codex->active_tab(), CodexModal::Tab::diary);
    press(Key::Right);  // arrows belong to the codex while it shows
    run(0.3);
    EXPECT_EQ(rules().season_cards_played(), 0);
    click("CodexCloseButton");
    run(0.6);

    // A new game's title line shows the counts once a club has been signed.
    const ProfileData p = game->profile().data();
    ASSERT_GT(p.reign_count, 0);
    game.reset();
    start();
    run(1.0);
    EXPECT_EQ(text_of("TitleStats"), std::to_string(p.unlocked_trophies.size()) + "/8 Kupa  •  " +
                                         std::to_string(p.total_cups_won) + " Türkiye Kupası  •  " +
                                         std::to_string(p.unlocked_endings.size()) + "/8 Son Keşfedildi");
    EXPECT_EQ(text_of("TitleStats"), "0/8 Kupa  •  0 Türkiye Kupası  •  0/8 Son Keşfedildi");
}

// A content patch rebuilds the scene: the new one shows where the run stood,
// and nothing the old one scheduled reaches its freed nodes.
TEST_F(Playthrough, ARebuildMidRunLandsOnTheSameCardAndTheDismissalStillComes) {
    start();
    ASSERT_NO_FATAL_FAILURE(sign_up("anadolu_kartali"));
    run(0.5);
    press(Key::Enter);
    ASSERT_TRUE(run_until([&] { return card().is_interactable; }, 3.0));
    const std::string text = rules().current_card()->text;
    game->rebuild_main();
    run(1.0);
    EXPECT_EQ(game->main().screen_state(), Main::ScreenState::PLAYING);
    EXPECT_EQ(text_of("DialogueText"), text);
    ASSERT_TRUE(run_until([&] { return card().is_interactable; }, 2.0));
    press(Key::Right);
    run(1.0);
    EXPECT_EQ(rules().season_cards_played(), 1);

    // The verdict, then a rebuild inside the 0.45 s wait.
    rules().game_over.emit(game->content().get_ending("fans_low"), RunSummary{}, true);
    run(0.2);
    game->rebuild_main();
    run(1.0);
    EXPECT_FALSE(is_shown("GameOverModal")) << "the rules were not dismissed: the new scene shows the card";
}

}  // namespace
}  // namespace veldar::testing
