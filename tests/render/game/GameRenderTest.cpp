// The game in a real window with real GL (under Xvfb in CI): the title, the
// play screen mid-drag, a match, the season report and the dismissal paper,
// each with a few pixel checks placed from the elements' own rectangles.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <set>

#include "GameFixture.h"
#include "PngFrame.h"
#include "dev/GameManagerAccess.h"
#include "ui/widgets/PillarMeter.h"

namespace veldar::testing {
namespace {

// Whether some pixel within `r` of a point of the frame passes the test.
template <typename Test>
bool near(const Png& png, Vec2 p, int r, Test test) {
    return png.near(static_cast<int>(p.x), static_cast<int>(p.y), r, test);
}

// Distinct colours on a coarse grid: a blank or half-drawn frame has few.
std::size_t colours(const Png& png) {
    std::set<int> seen;
    for (int y = 0; y < png.h; y += 7)
        for (int x = 0; x < png.w; x += 7) {
            const auto p = png.at(x, y);
            seen.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    return seen.size();
}

bool gold(const std::array<int, 3>& p) { return p[0] > 190 && p[1] > 140 && p[2] < 150 && p[0] > p[2] + 60; }
bool dark(const std::array<int, 3>& p) { return p[0] < 70 && p[1] < 70 && p[2] < 70; }

class GameRender : public GameTest {
protected:
    std::string shot(const std::string& name) {
        const std::string path = (dir / (name + ".png")).string();
        EXPECT_TRUE(game->app().screenshot(path));
        if (const char* keep = std::getenv("VELDAR_RENDER_OUT")) {
            std::filesystem::create_directories(keep);
            std::filesystem::copy_file(path, std::filesystem::path(keep) / (name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return path;
    }
    Png picture(const std::string& name) {
        Png p;
        EXPECT_TRUE(p.load(shot(name))) << name;
        return p;
    }
    Vec2 centre_of(const std::string& name) {
        Control* c = shown(name);
        EXPECT_NE(c, nullptr) << name;
        return c ? c->global_rect().center() : Vec2{};
    }
    // The answer that loses something.
    Key losing_side() {
        const Card* c = rules().current_card();
        auto worst = [&](const CardChoice& ch) {
            const PillarSet d = ch.deltas_for(std::string_view(rules().tactic_id()));
            int w = 0;
            for (std::size_t i = 0; i < PILLAR_COUNT; ++i) w = std::min(w, d[i]);
            return w;
        };
        return worst(c->left) <= worst(c->right) ? Key::Left : Key::Right;
    }
};

TEST_F(GameRender, TitlePlayMatchReportAndPaper) {
    start({}, {720, 1280}, true);
    run(1.5);
    {
        const Png title = picture("title");
        ASSERT_EQ(title.w, 720);
        ASSERT_EQ(title.h, 1280);
        EXPECT_GT(colours(title), 1500u) << "the title looks blank";
        EXPECT_TRUE(near(title, centre_of("PlayButton"), 6, gold)) << "the gold play button";
        // The crest's gold frame at its left edge, in the middle of its height.
        Control* crest = shown("TitleCrest");
        const Rect2 r = crest->global_rect();
        EXPECT_TRUE(near(title, {r.position.x + 3, r.position.y + r.size.y / 2}, 6, gold));
    }

    ASSERT_NO_FATAL_FAILURE(sign_up("ege_firtinasi"));
    ASSERT_NO_FATAL_FAILURE(begin_chapter());
    {
        // Mid-drag to the right: the card leans, the gauges a move touches show their dot.
        Control* c = shown("SwipeCard");
        const Vec2 from = c->global_rect().center();
        tree().pointer_move(from);
        tree().pointer_down(from);
        for (int i = 1; i <= 20; ++i) {
            tree().pointer_move(from + Vec2{6.0f * i, 0});
            run(1.0 / 60);
        }
        const Png drag = picture("play_drag");
        EXPECT_TRUE(near(drag, {8, 151}, 2, gold)) << "the top bar's gold edge";
        EXPECT_TRUE(near(drag, centre_of("LeftChoice3DBtn"), 6, gold)) << "the gold quick button";
        const PillarSet moves =
            rules().current_card()->right.deltas_for(std::string_view(rules().tactic_id()));
        auto dot = [](auto p) { return p[0] > 110 && p[1] > 105 && p[2] > 85; };
        for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
            auto* meter = tree().root().find_as<PillarMeter>("Meter_" + std::string(PILLARS[i]));
            ASSERT_NE(meter, nullptr);
            const Vec2 at = meter->dot()->global_rect().center();
            EXPECT_EQ(near(drag, at, 3, dot), moves[i] != 0) << PILLARS[i];
        }
        tree().pointer_move(from);
        tree().pointer_up(from);
        run(0.8);
    }

    // The next step is a match (an answer moves the step on by one).
    {
        GameState& s = GameManagerAccess::state(rules());
        s.chapter_schedule.push_back(StepType::league_match);
        s.chapter_step = static_cast<int>(s.chapter_schedule.size()) - 2;
    }
    press(Key::Right);
    ASSERT_TRUE(run_until([&] { return rules().state().in_matchday && card().is_interactable; }, 3.0));
    {
        const Png match = picture("match");
        EXPECT_TRUE(near(match, centre_of("ScoreLabel"), 4, gold)) << "the score in bright gold";
        Control* banner = shown("MatchBanner");
        ASSERT_NE(banner, nullptr);
        const Rect2 b = banner->global_rect();
        EXPECT_TRUE(near(match, {b.position.x + 1, b.center().y}, 3, gold)) << "the scoreboard's gold border";
    }

    // The season's last step: the report opens after the match.
    for (int guard = 0; guard < 6 && rules().state().in_matchday; ++guard) {
        press(Key::Right);
        run(1.0);
    }
    if (rules().phase() == Phase::chapter_splash) {
        ASSERT_NO_FATAL_FAILURE(begin_chapter());
    }
    {
        GameState& s = GameManagerAccess::state(rules());
        s.chapter_idx = 4;
        s.chapter_schedule = {StepType::story};
        s.chapter_step = 0;
    }
    ASSERT_TRUE(run_until([&] { return card().is_interactable; }, 3.0));
    press(Key::Right);
    ASSERT_TRUE(run_until([&] { return rules().phase() == Phase::season_report; }, 3.0));
    run(1.0);
    {
        const Png report = picture("report");
        Control* modal = shown("SeasonSummaryModal");
        ASSERT_NE(modal, nullptr);
        EXPECT_TRUE(near(report, centre_of("ReportLeaveButton"), 8,
                                [](auto p) { return p[0] > 20 || p[1] > 20 || p[2] > 20; }));
        // The play screen is dimmed behind the sheet.
        EXPECT_TRUE(near(report, {12, 1270}, 2, dark));
    }

    click("ReportStayButton");
    ASSERT_NO_FATAL_FAILURE(begin_chapter());
    GameManagerAccess::state(rules()).pillars = PillarSet::of(1, 1, 1, 1);
    GameManagerAccess::state(rules()).crisis_rescue_used.fill(true);
    press(losing_side());
    ASSERT_TRUE(run_until([&] { return rules().phase() == Phase::dismissed; }, 2.0));
    ASSERT_TRUE(run_until([&] { return is_shown("GameOverModal"); }, 2.0));
    run(1.5);
    {
        const Png paper = picture("paper");
        const Vec2 c = centre_of("GameOverModal");
        // Newsprint: a pale, warm page in the middle of the column.
        auto newsprint = [](auto p) { return p[0] > 180 && p[1] > 165 && p[2] > 130 && p[0] >= p[2]; };
        EXPECT_TRUE(near(paper, {c.x, c.y}, 40, newsprint));
        EXPECT_TRUE(near(paper, centre_of("GameOverFreeAgentButton"), 6, gold)) << "the gold way on";
    }
}

}  // namespace
}  // namespace veldar::testing
