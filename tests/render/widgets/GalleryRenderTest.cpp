/*
 * Runs the widget gallery once without a player and checks the pixels it leaves behind. The
 * fixture provides a scratch folder, and the test writes a timed input script there. One run then
 * yields two screenshots: one taken mid-hover and one at the end. Fixed spots in those frames are
 * compared with the layout constants and with the card content loaded separately, so the run has
 * to finish before any check can start.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <stb_image.h>

#include "../PngFrame.h"
#include "content/CardDatabase.h"
#include "platform/App.h"
#include "platform/ResourceFS.h"
#include "dev/Gallery.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlayColumnLayout.h"
#include "ui/kit/WidgetSounds.h"
#include "ui/widgets/SwipeCard.h"

namespace veldar {
namespace {

using testing::close_to;
using testing::Png;

class GalleryRender : public ::testing::Test {
protected:
    // The process id in the name keeps test processes running at the same time out of each other's
    // folders.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("veldar_gallery_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    // VELDAR_RENDER_OUT keeps the screenshots in that folder for a look.
    void TearDown() override {
        if (const char* keep = std::getenv("VELDAR_RENDER_OUT")) {
            std::filesystem::create_directories(keep);
            for (const auto& f : std::filesystem::directory_iterator(dir))
                if (f.path().extension() == ".png")
                    std::filesystem::copy_file(f.path(), std::filesystem::path(keep) / f.path().filename(),
                                               std::filesystem::copy_options::overwrite_existing);
        }
        // Comes after the copy above, since it deletes the screenshots along with the script.
        std::filesystem::remove_all(dir);
    }
};

TEST_F(GalleryRender, DrawsTheStadiumGaugesCardAndButtons) {
    const std::string lean = (dir / "lean.png").string();
    const std::string last = (dir / "last.png").string();
    const std::string script = (dir / "script.jsonl").string();
    {
        // The inner scope closes the stream, so the whole script is on disk before the gallery is
        // started with it.
        std::ofstream out(script);
        out << "{\"at\": 1.2, \"hover\": \"RightChoice3DBtn\"}\n"
            << "{\"at\": 1.6, \"screenshot\": \"" << lean << "\"}\n"
            << "{\"at\": 1.7, \"unhover\": \"RightChoice3DBtn\"}\n";
    }
    AppOptions options;
    options.window_w = 720;
    options.window_h = 1280;
    options.window_given = true;
    // With a fixed step, script times fall on known frames: the hover at 1.2 s is about frame 72,
    // the screenshot at 1.6 s about frame 96, and the 180 frames end at 3.0 s, 1.3 s after the
    // unhover.
    options.fixed_dt = 1.0 / 60;
    options.frames = 180;
    options.screenshot = last;
    options.script = script;
    options.vsync = false;
    ASSERT_EQ(run_gallery(options, &silent_widget_sounds()), 0);

    Png hover, final_frame;
    ASSERT_TRUE(hover.load(lean)) << lean;
    ASSERT_TRUE(final_frame.load(last)) << last;
    ASSERT_EQ(final_frame.w, 720);
    ASSERT_EQ(final_frame.h, 1280);

    std::set<int> colours;
    // Every seventh pixel both ways gives 103 by 183 samples, 18849 in all, enough to exceed 2000
    // distinct colours without reading the whole frame.
    for (int y = 0; y < final_frame.h; y += 7)
        for (int x = 0; x < final_frame.w; x += 7) {
            const auto p = final_frame.at(x, y);
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 2000u) << "the frame looks blank";

    using L = PlayColumnLayout;
    // The top bar's gold bottom edge.
    const int top_bar_edge = static_cast<int>(L::TOP_BAR.bottom) - 1;
    EXPECT_TRUE(final_frame.near(8, top_bar_edge, 2, [](auto p) { return close_to(p, 0xE6, 0xB8, 0x46, 40); }));
    // The gold and emerald quick buttons at the two ends of the lower row.
    const Rect2 lower = L::lower_row(720);
    const int button_y = static_cast<int>(lower.position.y) + 36;
    const int left_x = static_cast<int>(lower.position.x) + 15, right_x = static_cast<int>(lower.end().x) - 15;
    EXPECT_TRUE(final_frame.near(left_x, button_y, 4, [](auto p) { return p[0] > 200 && p[1] > 150 && p[2] < 140; }));
    EXPECT_TRUE(final_frame.near(right_x, button_y, 4, [](auto p) { return p[1] > 140 && p[1] > p[0] + 40; }));
    // The gallery opens on the lead card of the first chapter.
    std::vector<ContentError> errors;
    const auto db = CardDatabase::load(ResourceFS::instance(), errors);
    ASSERT_TRUE(db);
    const Card& first = *db->get_deck("summer_camp").front();
    const Color lip = color_of(db->get_character(first.character).accent).mixed(COL_GOLD, 0.52f);
    // Colour channels run from 0 to 1 here, while the frame's pixels are compared as 0 to 255.
    const int lr = static_cast<int>(lip.r * 255), lg = static_cast<int>(lip.g * 255), lb = static_cast<int>(lip.b * 255);
    // Its frame's lip: the speaker's accent mixed toward gold.
    const int card_bottom = static_cast<int>(L::card_stage(720, SwipeCard::CARD_SIZE).end().y);
    EXPECT_TRUE(final_frame.near(360, card_bottom - 5, 6, [&](auto p) { return close_to(p, lr, lg, lb, 45); }));

    // Leaning right on the hover: a dot above every pillar the answer moves.
    const PillarSet moves = first.right.deltas_for(std::string_view("high_press"));
    auto dot = [](auto p) { return p[0] > 110 && p[1] > 105 && p[2] > 85; };
    const int dot_y = 20;
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        // Dot centres are 152 pixels apart: x is 132 for the first pillar, 284 for the second, 436
        // for the third.
        const int x = 62 + 70 + 152 * static_cast<int>(i);
        // Checked both ways: a pillar the answer leaves at zero must show no dot.
        EXPECT_EQ(hover.near(x, dot_y, 3, dot), moves[i] != 0) << PILLARS[i];
        // The last frame follows the unhover, so a dot still there would mean the preview was not
        // cleared.
        EXPECT_FALSE(final_frame.near(x, dot_y, 3, dot)) << PILLARS[i];
    }
}

}  // namespace
}  // namespace veldar
