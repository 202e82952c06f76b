// Each operation of the rules from each phase: what it does, or that it is
// refused without a trace; and when phase_changed is raised.

#include <functional>

#include "RulesFixture.h"

namespace veldar::test {
namespace {

// A world in `phase`, reached by play where play reaches it quickly.
struct PhasedWorld {
    explicit PhasedWorld(Phase phase) : random(3), w(packaged_content(), random) {
        if (phase == Phase::no_career) return;
        w.gm.create_manager("Kaan", "Yücel", "possession");
        if (phase == Phase::choosing_club) return;
        w.gm.sign_club("ege_firtinasi");
        if (phase == Phase::chapter_splash) return;
        w.gm.proceed_after_chapter_splash();
        // The end of a season and a dismissal are put in place rather than played to.
        if (phase != Phase::card) w.set_phase(phase);
    }
    Random random;
    World w;
};

TEST(Phase, EveryOperationFromEveryPhase) {
    struct Row {
        const char* operation;
        Phase from;
        bool acts;
        Phase to;
    };
    const Row rows[] = {
        // A new coach can always be created; a club can always be signed.
        {"create_manager", Phase::no_career, true, Phase::choosing_club},
        {"create_manager", Phase::choosing_club, true, Phase::choosing_club},
        {"create_manager", Phase::chapter_splash, true, Phase::choosing_club},
        {"create_manager", Phase::card, true, Phase::choosing_club},
        {"create_manager", Phase::season_report, true, Phase::choosing_club},
        {"create_manager", Phase::dismissed, true, Phase::choosing_club},
        {"sign_club", Phase::no_career, true, Phase::chapter_splash},
        {"sign_club", Phase::choosing_club, true, Phase::chapter_splash},
        {"sign_club", Phase::chapter_splash, true, Phase::chapter_splash},
        {"sign_club", Phase::card, true, Phase::chapter_splash},
        {"sign_club", Phase::season_report, true, Phase::chapter_splash},
        {"sign_club", Phase::dismissed, true, Phase::chapter_splash},
        // A renewal needs a club, nothing more.
        {"continue_at_current_club", Phase::no_career, false, Phase::no_career},
        {"continue_at_current_club", Phase::choosing_club, false, Phase::choosing_club},
        {"continue_at_current_club", Phase::chapter_splash, true, Phase::chapter_splash},
        {"continue_at_current_club", Phase::card, true, Phase::chapter_splash},
        {"continue_at_current_club", Phase::season_report, true, Phase::chapter_splash},
        {"continue_at_current_club", Phase::dismissed, true, Phase::chapter_splash},
        // The title card and the answers only in their own phase.
        {"proceed_after_chapter_splash", Phase::no_career, false, Phase::no_career},
        {"proceed_after_chapter_splash", Phase::choosing_club, false, Phase::choosing_club},
        {"proceed_after_chapter_splash", Phase::chapter_splash, true, Phase::card},
        {"proceed_after_chapter_splash", Phase::card, false, Phase::card},
        {"proceed_after_chapter_splash", Phase::season_report, false, Phase::season_report},
        {"proceed_after_chapter_splash", Phase::dismissed, false, Phase::dismissed},
        {"commit_choice", Phase::no_career, false, Phase::no_career},
        {"commit_choice", Phase::choosing_club, false, Phase::choosing_club},
        {"commit_choice", Phase::chapter_splash, false, Phase::chapter_splash},
        {"commit_choice", Phase::card, true, Phase::card},
        {"commit_choice", Phase::season_report, false, Phase::season_report},
        {"commit_choice", Phase::dismissed, false, Phase::dismissed},
    };
    const auto op = [](std::string_view name) -> std::function<void(GameManager&)> {
        if (name == "create_manager") return [](GameManager& gm) { gm.create_manager("Yeni", "Hoca", "youth"); };
        if (name == "sign_club") return [](GameManager& gm) { gm.sign_club("toros_demir"); };
        if (name == "continue_at_current_club") return [](GameManager& gm) { gm.continue_at_current_club(); };
        if (name == "proceed_after_chapter_splash") return [](GameManager& gm) { gm.proceed_after_chapter_splash(); };
        return [](GameManager& gm) { gm.commit_choice(Side::left); };
    };
    for (const Row& row : rows) {
        PhasedWorld p(row.from);
        World& w = p.w;
        ASSERT_EQ(w.gm.phase(), row.from) << row.operation;
        const std::string first_name = w.state().manager_first_name;
        const Club* club = w.state().current_club;
        const int season = w.state().season, answers = w.state().career_cards_played;
        std::vector<Phase> announced;
        const Connection link = w.gm.phase_changed.connect([&](Phase ph) { announced.push_back(ph); });
        w.log.clear();

        op(row.operation)(w.gm);

        const std::string what = std::string(row.operation) + " from " + std::string(phase_name(row.from));
        const GameState& s = w.state();
        bool acted = false;
        // Whether the call did its work, read from the state it leaves.
        const std::string_view name = row.operation;
        if (name == "create_manager") acted = s.manager_first_name == "Yeni" && first_name != "Yeni";
        else if (name == "sign_club") acted = s.current_club != club && s.current_club->id == "toros_demir";
        else if (name == "continue_at_current_club") acted = s.season == season + 1;
        else if (name == "proceed_after_chapter_splash") acted = !w.log.cards.empty();
        else acted = s.career_cards_played == answers + 1;
        EXPECT_EQ(acted, row.acts) << what;
        EXPECT_EQ(w.gm.phase(), row.to) << what;
        if (!row.acts) {
            EXPECT_TRUE(w.log.names.empty()) << what;
        }
        // phase_changed only when the phase moved, once.
        if (row.to == row.from) EXPECT_TRUE(announced.empty()) << what;
        else EXPECT_EQ(announced, std::vector<Phase>{row.to}) << what;
    }
}

TEST(Phase, PhaseChangedComesLastAndOncePerCall) {
    Random random(5);
    World w(packaged_content(), random);
    std::vector<std::string> order;
    const Connection names = w.gm.chapter_started.connect([&](int, Chapter, int) { order.push_back("chapter_started"); });
    const Connection phases =
        w.gm.phase_changed.connect([&](Phase p) { order.push_back("phase_changed:" + std::string(phase_name(p))); });

    w.gm.create_manager("Kaan", "Yücel", "possession");
    EXPECT_EQ(order, std::vector<std::string>{"phase_changed:choosing_club"});
    order.clear();
    w.gm.sign_club("ege_firtinasi");
    EXPECT_EQ(order, (std::vector<std::string>{"chapter_started", "phase_changed:chapter_splash"}));
    order.clear();

    // The last answer of a chapter deals the next chapter's title card in the
    // same call: the card phase it leaves is announced once, at the end.
    w.gm.proceed_after_chapter_splash();
    EXPECT_EQ(order, std::vector<std::string>{"phase_changed:card"});
    int guard = 0;
    while (w.gm.phase() == Phase::card && guard++ < 50) {
        order.clear();
        w.state().pillars = PillarSet::of(50, 50, 50, 50);
        w.gm.commit_choice(Side::left);
    }
    ASSERT_EQ(w.gm.phase(), Phase::chapter_splash);
    EXPECT_EQ(order, (std::vector<std::string>{"chapter_started", "phase_changed:chapter_splash"}));
}

TEST(Phase, ADismissalIsAnnouncedAfterTheGameOver) {
    Random random(5);
    World w(packaged_content(), random);
    w.gm.create_manager("Kaan", "Yücel", "possession");
    w.gm.sign_club("ege_firtinasi");
    w.gm.proceed_after_chapter_splash();
    std::vector<std::string> order;
    const Connection over = w.gm.game_over.connect([&](Ending, RunSummary, bool) { order.push_back("game_over"); });
    const Connection phases =
        w.gm.phase_changed.connect([&](Phase p) { order.push_back("phase_changed:" + std::string(phase_name(p))); });
    // The floor holds a pillar's first fall at 6 each season; the second one ends it.
    w.state().crisis_rescue_used.fill(true);
    w.state().pillars = PillarSet::of(1, 1, 1, 1);
    Card fall = answer_card(PillarSet::of(-30, -30, -30, -30));
    in_play(w, fall);
    w.gm.commit_choice(Side::left);
    EXPECT_EQ(order, (std::vector<std::string>{"game_over", "phase_changed:dismissed"}));
}

}  // namespace
}  // namespace veldar::test
