/*
 * Draws the game-over, codex and update modals in a real App window and judges them by the colours
 * of single pixels. The tests pass `render` two callbacks: the first puts the modal in the tree
 * before the run, the second gets the saved screenshot and the same tree after it. Sample points
 * come from the laid-out rectangles of named controls, so a check follows its element when the
 * layout moves. The fixture owns a temporary folder for the output, and the small stubs stand in
 * for what the update manager needs from outside.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "../PngFrame.h"

#include "content/CardDatabase.h"
#include "platform/App.h"
#include "platform/ResourceFS.h"
#include "profile/SaveManager.h"
#include "updates/UpdateManager.h"
#include "ui/kit/Palette.h"
#include "ui/screens/CodexModal.h"
#include "ui/screens/GameOverModal.h"
#include "ui/screens/UpdateModal.h"

namespace veldar {
namespace {

namespace fs = std::filesystem;

using testing::Png;

// Truncates to whole pixels and clamps to the frame, so a point on the far edge still reads a real
// pixel: x = 720 in a 720-wide frame reads column 719.
std::array<int, 3> pixel(const Png& frame, Vec2 p) {
    return frame.at(std::clamp(static_cast<int>(p.x), 0, frame.w - 1), std::clamp(static_cast<int>(p.y), 0, frame.h - 1));
}

// Colour channels run from 0 to 1 and are rounded to the 0–255 scale of the pixels, in which
// `tolerance` is also given: 0.5 becomes 128.
bool close_to(const std::array<int, 3>& p, Color c, int tolerance) {
    return testing::close_to(p, static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                             static_cast<int>(c.b * 255 + 0.5f), tolerance);
}

std::string rgb_of(const std::array<int, 3>& p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// Refuses each pack, so the update test can build an UpdateManager without mounting anything.
class NoMount final : public PackMounter {
    bool mount_pack(const fs::path&) override { return false; }
    void unmount_pack(const fs::path&) override {}
};

class NoBrowser final : public UrlOpener {
    bool open_url(const std::string&) override { return false; }
};

// Runs a modal in a 720 × 1280 window for a second and a half (its entrance
// has ended), then hands the last frame and the tree to `check`.
class ModalRender : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's folders.
    fs::path dir = fs::temp_directory_path() / ("veldar_modal_render_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    // The copies must be made before the folder is removed. Files keep their bare names, so each
    // test needs its own name for `render`, or one kept screenshot overwrites another.
    void TearDown() override {
        if (const char* keep = std::getenv("VELDAR_RENDER_OUT")) {
            fs::create_directories(keep);
            for (const auto& f : fs::directory_iterator(dir))
                fs::copy_file(f.path(), fs::path(keep) / f.path().filename(), fs::copy_options::overwrite_existing);
        }
        fs::remove_all(dir);
    }

    // A failed ASSERT returns from here at once, so `check` only sees a frame that was loaded and
    // is 720 wide.
    void render(const std::string& name, const std::function<void(SceneTree&, const ScreenContext&)>& build,
                const std::function<void(const Png&, SceneTree&)>& check) {
        const std::string shot = (dir / (name + ".png")).string();
        AppOptions options;
        options.window_w = 720;
        options.window_h = 1280;
        options.window_given = true;
        // A fixed step makes the animation time independent of the machine's speed: 90 frames of
        // 1/60 s are 1.5 s.
        options.fixed_dt = 1.0 / 60;
        options.frames = 90;
        options.screenshot = shot;
        options.vsync = false;
        App app(options);
        ASSERT_TRUE(app.start());
        std::vector<ContentError> errors;
        const auto db = CardDatabase::load(ResourceFS::instance(), errors);
        ASSERT_TRUE(db);
        SaveManager profile;
        // Puts the squad_low ending into the profile; the codex test relies on it being found
        // while fans_low stays locked.
        profile.record_run_end(20, 2, 9, "squad_low");
        SilentScreenSounds sounds;
        // A fixed seed gives the same draws in each run.
        Random random(3);
        ScreenContext context{*db, profile, sounds, random};
        build(app.tree(), context);
        ASSERT_EQ(app.run(), 0);
        Png frame;
        ASSERT_TRUE(frame.load(shot)) << shot;
        ASSERT_EQ(frame.w, 720);
        check(frame, app.tree());
        // `app` is declared before the database, profile, sounds and random source, so it is
        // destroyed after them. Clearing the tree here removes the modals while everything in
        // their context is still alive.
        app.tree().clear();
    }

    // `at` is a fraction of the control's size: for a control at (100, 200) sized 400 × 50, {0.1,
    // 0.3} gives (140, 215). An absent name, or a node that isn't a Control, throws, which
    // GoogleTest reports as a failure of the test.
    static Vec2 inside(SceneTree& tree, const std::string& name, Vec2 at) {
        const Control* c = dynamic_cast<Control*>(tree.root().find(name));
        if (!c) throw std::runtime_error("no element " + name);
        const Rect2 r = c->global_rect();
        return r.position + Vec2{r.size.x * at.x, r.size.y * at.y};
    }
};

TEST_F(ModalRender, DismissalPaperShowsCreamPaperRedStampAndDimmedSides) {
    render(
        "paper",
        [](SceneTree& tree, const ScreenContext& context) {
            auto& paper = tree.root().add<GameOverModal>(context);
            RunSummary s;
            s.club_name = "EGE FIRTINASI";
            s.season = 2;
            s.chapter_name = "2. YARI & FİNAL";
            s.endings_found = 1;
            paper.show_ending(context.content.get_ending("squad_low"), s, true);
        },
        [](const Png& frame, SceneTree& tree) {
            const auto paper = pixel(frame, inside(tree, "GameOverPaper", {0.0f, 0.5f}) + Vec2{12, 0});
            EXPECT_TRUE(close_to(paper, Color::hex("EFE6D2"), 12)) << rgb_of(paper);
            const auto corner = pixel(frame, {4, 4});
            // The three channels are summed, so the limit of 60 means an average below 20 each.
            EXPECT_LT(corner[0] + corner[1] + corner[2], 60) << "the dimmer: " << rgb_of(corner);
            const auto stamp = pixel(frame, inside(tree, "GameOverStamp", {0.06f, 0.5f}));
            EXPECT_GT(stamp[0], 140) << rgb_of(stamp);
            EXPECT_LT(stamp[1], 80) << rgb_of(stamp);
            const auto figure = pixel(frame, inside(tree, "GameOverFigure0", {0.08f, 0.5f}));
            EXPECT_TRUE(close_to(figure, Color::hex("1C1A16"), 14)) << rgb_of(figure);
        });
}

TEST_F(ModalRender, CodexShowsTheGoldActiveTabAndTheFoundEndingsAccent) {
    render(
        "codex",
        [](SceneTree& tree, const ScreenContext& context) {
            tree.root().add<CodexModal>(context).open_modal(CodexModal::Tab::endings);
        },
        [](const Png& frame, SceneTree& tree) {
            // The keys' focus rides on the active tab, in the gold style's focus face.
            const auto tab = pixel(frame, inside(tree, "CodexTab_endings", {0.12f, 0.3f}));
            EXPECT_TRUE(close_to(tab, Color::hex("FFD766"), 30)) << rgb_of(tab);
            const auto other = pixel(frame, inside(tree, "CodexTab_diary", {0.12f, 0.3f}));
            EXPECT_LT(other[0], 90) << rgb_of(other);
            // The found ending's badge ring is drawn in its accent; a locked one's in grey.
            const Color accent = Color::hex("C94646");  // the squad ending's accent in the content
            // The top middle of the badge, moved one pixel down to land on the ring rather than on
            // its outer edge.
            const Vec2 ring = inside(tree, "CodexEnding_squad_lowBadge", {0.5f, 0.0f}) + Vec2{0, 1};
            EXPECT_TRUE(close_to(pixel(frame, ring), accent, 40)) << rgb_of(pixel(frame, ring));
            const Vec2 locked = inside(tree, "CodexEnding_fans_lowBadge", {0.5f, 0.0f}) + Vec2{0, 1};
            EXPECT_TRUE(close_to(pixel(frame, locked), Color::hex("4C565E"), 30)) << rgb_of(pixel(frame, locked));
        });
}

TEST_F(ModalRender, UpdateOfferShowsEmeraldActionGhostLaterAndTheGoldLip) {
    // These objects are declared outside `render` because the modal is given `updates` by the
    // callback; they outlive the tree, which is cleared before `render` returns.
    NoMount mounter;
    NoBrowser browser;
    UpdateSettings settings;
    // Lies under the fixture's folder, so TearDown removes whatever is written there.
    settings.data_dir = dir / "data";
    UpdateManager updates(settings, mounter, browser);
    render(
        "update",
        [&](SceneTree& tree, const ScreenContext& context) {
            PendingUpdate offer;
            offer.kind = "pck";
            offer.version = "1.0.1";
            // 3.25 × 1024 × 1024 bytes.
            offer.size_bytes = 3407872;
            tree.root().add<UpdateModal>(context, updates).show_update(offer);
        },
        [](const Png& frame, SceneTree& tree) {
            const auto action = pixel(frame, inside(tree, "UpdateActionButton", {0.1f, 0.3f}));
            // Compares the channels with each other instead of a fixed colour; a gold face would
            // fail, as its red is above its green.
            EXPECT_GT(action[1], action[0] + 60) << "emerald: " << rgb_of(action);
            const auto later = pixel(frame, inside(tree, "UpdateLaterButton", {0.15f, 0.3f}));
            EXPECT_LT(later[1], 90) << "ghost: " << rgb_of(later);
            // The fraction 1.0 is the sheet's bottom edge, so four pixels are taken off to sample
            // inside the lip.
            const auto lip = pixel(frame, inside(tree, "UpdateSheet", {0.5f, 1.0f}) - Vec2{0, 4});
            EXPECT_TRUE(close_to(lip, Color::hex("8F6012"), 30)) << rgb_of(lip);
        });
}

}  // namespace
}  // namespace veldar
