// One state of each career screen drawn by veldar-dev's development
// scene: the frame is read back as a PNG and checked at the places the tree
// dump gives for the named elements.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "../PngFrame.h"
#include "platform/Geometry.h"

namespace veldar {
namespace {

namespace fs = std::filesystem;

// Whether some pixel within `r` of p is within `tolerance` of the colour.
bool near_colour(const testing::Png& png, Vec2 p, int r, Color c, int tolerance) {
    return png.near(static_cast<int>(p.x), static_cast<int>(p.y), r, [&](const std::array<int, 3>& px) {
        return testing::close_to(px, static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                                 static_cast<int>(c.b * 255 + 0.5f), tolerance);
    });
}

// The share of the pixels along a row of the rectangle (at 30 % of its
// height, above the label) that pass the test.
template <typename Test>
double share_of_row(const testing::Png& png, const Rect2& r, Test test) {
    const int y = static_cast<int>(r.position.y + r.size.y * 0.3f);
    int hits = 0, all = 0;
    for (int x = static_cast<int>(r.position.x + 8); x < static_cast<int>(r.end().x - 8); ++x, ++all)
        hits += test(png.at(x, y));
    return all ? static_cast<double>(hits) / all : 0;
}

// The buttons' faces carry a travelling sheen, so they are told by hue.
bool gold(const std::array<int, 3>& p) { return p[0] > 190 && p[1] > 140 && p[2] + 40 < p[1]; }
bool emerald(const std::array<int, 3>& p) { return p[1] > 140 && p[1] > p[0] + 40 && p[1] > p[2]; }

// The global rectangle of the first visible node of that name in a dump.
std::optional<Rect2> rect_of(const nlohmann::json& node, const std::string& name) {
    if (!node.value("visible", false)) return std::nullopt;
    if (node.value("name", "") == name) {
        const auto& r = node["rect"];
        return Rect2{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
    }
    for (const auto& c : node["children"])
        if (auto found = rect_of(c, name)) return found;
    return std::nullopt;
}

class CareerRender : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("veldar_career_render_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    // VELDAR_RENDER_OUT keeps the screenshots in that folder for a look.
    void TearDown() override {
        if (const char* keep = std::getenv("VELDAR_RENDER_OUT")) {
            fs::create_directories(keep);
            for (const auto& f : fs::directory_iterator(dir))
                if (f.path().extension() == ".png")
                    fs::copy_file(f.path(), fs::path(keep) / f.path().filename(), fs::copy_options::overwrite_existing);
        }
        fs::remove_all(dir);
    }

    // Runs the scene for 1.5 s at 720 × 1280 and reads back its last frame and its tree.
    void draw(const std::string& scene) {
        const std::string shot = (dir / (scene + ".png")).string();
        const std::string dump = (dir / (scene + ".json")).string();
        const std::string script = (dir / (scene + ".jsonl")).string();
        std::ofstream(script) << "{\"at\": 1.3, \"dump\": \"" << dump << "\"}\n";
        const std::string command = std::string(VELDAR_DEV_BINARY) + " --screen " + scene +
                                    " --window 720x1280 --fixed-dt 0.016667 --frames 90 --script " + script +
                                    " --screenshot " + shot + " > " + (dir / "out.txt").string() + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ASSERT_TRUE(png.load(shot)) << shot;
        ASSERT_EQ(png.w, 720);
        ASSERT_EQ(png.h, 1280);
        std::ifstream in(dump);
        tree = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(tree.is_discarded()) << dump;
    }
    Rect2 rect(const std::string& name) {
        auto r = rect_of(tree, name);
        if (!r) ADD_FAILURE() << "no visible " << name;
        return r.value_or(Rect2{});
    }
    // Middle of the left border of a box.
    Vec2 left_edge(const Rect2& r) { return {r.position.x + 1, r.position.y + r.size.y * 0.4f}; }

    testing::Png png;
    nlohmann::json tree;
};

TEST_F(CareerRender, SetupShowsTheSelectedTacticAndTheGoldContinue) {
    draw("setup");
    // The selected card's bronze border and its fill of the tactic colour.
    const Rect2 selected = rect("TacticCard_high_press");
    EXPECT_TRUE(near_colour(png, left_edge(selected), 2, Color::hex("B5801E"), 40));
    EXPECT_TRUE(near_colour(png, selected.center() + Vec2{0, 10}, 6, Color::hex("E35A3B").scaled(0.26f, 1), 30));
    // Another card keeps the dark fill.
    EXPECT_TRUE(near_colour(png, rect("TacticCard_counter").center() + Vec2{0, 10}, 6, Color{0.07f, 0.12f, 0.16f}, 30));
    // Continue: gold, focused at opening.
    EXPECT_GT(share_of_row(png, rect("ContinueToOffersButton"), gold), 0.6);
}

TEST_F(CareerRender, OffersShowTheSelectedClubAndTheEmeraldSign) {
    draw("offers");
    EXPECT_TRUE(near_colour(png, left_edge(rect("ClubOffer_anadolu_kartali")), 2, Color::hex("B8841E"), 40));
    const Rect2 sign = rect("SignContractButton");
    EXPECT_GT(share_of_row(png, sign, emerald), 0.6);
    // A preview bar: the fill in the pillar's colour, then the track.
    const Rect2 track = rect("PreviewTrack_budget");
    EXPECT_TRUE(near_colour(png, track.position + Vec2{4, 3}, 2, Color::hex("E5B94C"), 50));
    EXPECT_TRUE(near_colour(png, track.position + Vec2{track.size.x - 4, 3}, 2, Color{0.18f, 0.22f, 0.26f}, 30));
}

TEST_F(CareerRender, SplashDimsTheColumnAndDrawsTheChaptersAccent) {
    draw("splash-3");
    EXPECT_TRUE(near_colour(png, {20, 100}, 0, Color{0.02f, 0.04f, 0.06f}, 30)) << "the dimmer";
    EXPECT_TRUE(near_colour(png, rect("ChapterRule").center(), 1, Color::hex("A965D6"), 20));
    EXPECT_TRUE(near_colour(png, left_edge(rect("ChapterSplashCard")), 2, Color::hex("A965D6").darkened(0.25f), 40));
    EXPECT_GT(share_of_row(png, rect("ChapterContinueButton"), gold), 0.6);
}

TEST_F(CareerRender, ReportWithoutRenewalShowsTheRedVerdictAndOnlyTheLeaveButton) {
    draw("report-no-renewal");
    EXPECT_TRUE(near_colour(png, left_edge(rect("ReportVerdict")), 2, Color::hex("E34B4B"), 40));
    EXPECT_FALSE(rect_of(tree, "ReportStayButton").has_value());
    // The leave button is focused: the ghost's hover face.
    EXPECT_TRUE(near_colour(png, rect("ReportLeaveButton").center() + Vec2{-250, 0}, 6, Color::hex("253B4A"), 30));
    EXPECT_TRUE(near_colour(png, rect("ReportLaurel").center(), 30, Color::hex("FFE285"), 40)) << "the laurel crown";
}

}  // namespace
}  // namespace veldar
