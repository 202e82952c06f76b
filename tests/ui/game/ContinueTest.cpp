// A career continued from the title lands where it was left: the same
// splash, the same match phase, the same report, with the same texts.

#include <map>

#include "GameFixture.h"

namespace veldar::testing {
namespace {

class ContinueTest : public GameTest {
protected:
    // Whether the run file is on disk once the writes the game queued are
    // done: the game writes and removes it in the background.
    bool run_file_on_disk() {
        game->profile().wait_for_writes();
        return std::filesystem::exists(dir / "data" / "run.json");
    }
    // Every text shown under the named node (the whole tree for ""),
    // name -> texts in tree order, leaving out what only moves (floating
    // numbers, toasts, the direction badge of a lean).
    std::map<std::string, std::vector<std::string>> texts_under(const std::string& root) {
        const nlohmann::json tree_dump = dump();
        const nlohmann::json* from = root.empty() ? &tree_dump : find_in_dump(tree_dump, root);
        std::map<std::string, std::vector<std::string>> out;
        if (!from) return out;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
            if (!n.value("visible", false)) return;
            const std::string name = n.value("name", "");
            if (name.starts_with("Toast") || name == "FloatNumber" || name == "DirectionBadge" ||
                name == "ChoiceLabel")
                return;
            if (!n.value("text", "").empty()) out[name].push_back(n.value("text", ""));
            for (const auto& c : n["children"]) walk(c);
        };
        walk(*from);
        return out;
    }
    // The rules driven straight on (as the screens would) until `reached`.
    void play_until(const std::function<bool()>& reached) {
        for (int i = 0; i < 400 && !reached(); ++i) {
            if (rules().phase() == Phase::chapter_splash) rules().proceed_after_chapter_splash();
            else if (rules().phase() == Phase::card) rules().commit_choice(i % 3 ? Side::left : Side::right);
            else break;
            run(0.05);
        }
        ASSERT_TRUE(reached());
        run(1.5);
    }
    void restart_and_continue() {
        game.reset();
        start();
        run(1.0);
        ASSERT_TRUE(is_shown("ContinueCareerButton"));
        EXPECT_EQ(rules().phase(), Phase::no_career) << "the game starts at the title";
        click("ContinueCareerButton");
        run(1.5);
    }
};

TEST_F(ContinueTest, ASplashAMatchAndTheReportComeBackAsTheyWere) {
    struct Case {
        const char* what;
        std::function<bool(GameManager&)> reached;
        const char* shown;  // the screen that must show, texts and all
    };
    const std::vector<Case> cases = {
        {"the first chapter's splash", [](GameManager& r) { return r.phase() == Phase::chapter_splash; }, "ChapterSplash"},
        {"a match's late decision",
         [](GameManager& r) {
             return r.phase() == Phase::card && r.state().current_match && r.state().current_match->phase == 1;
         },
         "GameLayer"},
        {"the season report", [](GameManager& r) { return r.phase() == Phase::season_report; }, "SeasonSummaryModal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir / "data");
        start();
        sign_up("bogaz_gunesi");
        play_until([&] { return c.reached(rules()); });
        const auto before = texts_under(c.shown);
        const auto pillars = rules().pillars();
        ASSERT_FALSE(before.empty());

        restart_and_continue();
        EXPECT_EQ(game->main().screen_state(), Main::ScreenState::PLAYING);
        EXPECT_TRUE(c.reached(rules()));
        EXPECT_TRUE(is_shown(c.shown));
        EXPECT_EQ(texts_under(c.shown), before);
        EXPECT_EQ(rules().pillars(), pillars);
        EXPECT_FALSE(is_shown("TitleLayer"));
        game.reset();
    }
}

TEST_F(ContinueTest, StartingAnewAsksFirstAndVazgecKeepsTheCareer) {
    start();
    sign_up("toros_demir");
    begin_chapter();
    press(Key::Left);
    run(1.0);
    game.reset();
    start();
    run(1.0);
    click("PlayButton");
    run(0.5);
    ASSERT_TRUE(is_shown("DiscardRunModal"));
    EXPECT_EQ(game->main().screen_state(), Main::ScreenState::TITLE);
    click("DiscardRunCancelButton");
    run(0.5);
    EXPECT_TRUE(is_shown("ContinueCareerButton"));
    EXPECT_TRUE(run_file_on_disk());

    click("PlayButton");
    run(0.5);
    click("DiscardRunConfirmButton");
    run(0.5);
    EXPECT_EQ(game->main().screen_state(), Main::ScreenState::MANAGER_SETUP);
    EXPECT_FALSE(run_file_on_disk());
}

TEST_F(ContinueTest, LeavingTheClubAfterAReportEndsTheSavedCareer) {
    start();
    sign_up("bogaz_gunesi");
    for (int i = 0; i < 400 && rules().phase() != Phase::season_report; ++i) {
        if (rules().phase() == Phase::chapter_splash) rules().proceed_after_chapter_splash();
        else rules().commit_choice(Side::left);
    }
    ASSERT_EQ(rules().phase(), Phase::season_report);
    run(2.0);
    ASSERT_TRUE(run_file_on_disk());
    click("ReportLeaveButton");
    run(1.0);
    EXPECT_EQ(game->main().screen_state(), Main::ScreenState::CLUB_OFFERS);
    EXPECT_FALSE(run_file_on_disk());
    game.reset();
    start();
    run(1.0);
    EXPECT_FALSE(is_shown("ContinueCareerButton"));
    EXPECT_TRUE(is_shown("PlayButton"));
}

}  // namespace
}  // namespace veldar::testing
