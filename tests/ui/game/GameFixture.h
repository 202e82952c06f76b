#pragma once
// The whole game, headless, driven frame by frame through its real screens:
// by element names, keys and the tree, as a player (or a script) would.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/Game.h"
#include "platform/Automation.h"
#include "platform/Widgets.h"
#include "ui/widgets/SwipeCard.h"

namespace veldar::testing {

class GameTest : public ::testing::Test {
protected:
    static constexpr double DT = 1.0 / 60.0;

    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("veldar_game_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<GameSession> game;
    // Set before start(): the settings file's text, and another update server.
    std::string settings_json;
    std::string update_server;
    std::filesystem::path update_ca;

    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        game.reset();
        std::filesystem::remove_all(dir);
    }

    // A headless game at 720 × 1280 with its own profile, a fixed seed and an
    // update server that answers at once with a refusal.
    void start(const std::string& rules_setup = {}, Vec2 window = {720, 1280}, bool with_window = false) {
        AppOptions o;
        o.headless = !with_window;
        o.vsync = false;
        o.window_w = static_cast<int>(window.x);
        o.window_h = static_cast<int>(window.y);
        o.window_given = true;
        o.fixed_dt = DT;
        GameOptions g;
        g.data_dir = dir / "data";
        g.config_dir = dir / "config";
        g.seed = 20261230;
        g.updates.server_url = update_server.empty() ? "http://127.0.0.1:9" : update_server;
        g.updates.ca_file = update_ca;
        if (!settings_json.empty()) {
            std::filesystem::create_directories(g.config_dir);
            std::ofstream(g.config_dir / SETTINGS_FILE_NAME) << settings_json;
        }
        if (!rules_setup.empty()) {
            g.rules_setup = dir / "setup.jsonl";
            std::ofstream(g.rules_setup) << rules_setup;
        }
        game = std::make_unique<GameSession>(o, g);
        ASSERT_TRUE(game->start());
    }

    SceneTree& tree() { return game->tree(); }
    GameManager& rules() { return game->rules(); }

    void run(double seconds) {
        const int frames = static_cast<int>(seconds / DT + 0.5);
        for (int i = 0; i < frames; ++i) game->app().run_frame(DT);
    }
    // Steps until `done` holds, at most `seconds`; whether it came true.
    bool run_until(const std::function<bool()>& done, double seconds = 20) {
        for (int i = 0; i < static_cast<int>(seconds / DT); ++i) {
            if (done()) return true;
            game->app().run_frame(DT);
        }
        return done();
    }

    Control* shown(const std::string& name) {
        Node* n = tree().root().find_visible(name);
        return n ? n->as_control() : nullptr;
    }
    bool is_shown(const std::string& name) { return shown(name) != nullptr; }
    // Shown or not (the play screen's parts before a club is signed).
    Control* node(const std::string& name) {
        Node* n = tree().root().find(name);
        return n ? n->as_control() : nullptr;
    }
    std::string text_in(const std::string& name) {
        Control* c = node(name);
        return c ? c->text_for_dump() : "<no " + name + ">";
    }
    std::string text_of(const std::string& name) {
        Control* c = shown(name);
        return c ? c->text_for_dump() : "<" + name + " not shown>";
    }
    // A press and release at the centre of the named control.
    void click(const std::string& name) {
        Control* c = shown(name);
        ASSERT_NE(c, nullptr) << name << " is not shown";
        const Vec2 p = c->global_transform().apply(c->size() * 0.5f);
        tree().pointer_move(p);
        tree().pointer_down(p);
        tree().pointer_up(p);
    }
    // Two presses at the centre of the named control, as fast as a double click.
    void double_click(const std::string& name) {
        Control* c = shown(name);
        ASSERT_NE(c, nullptr) << name << " is not shown";
        const Vec2 p = c->global_transform().apply(c->size() * 0.5f);
        for (int i = 0; i < 2; ++i) {
            tree().pointer_move(p);
            tree().pointer_down(p);
            tree().pointer_up(p);
        }
    }
    void press(Key key) {
        tree().key(key, true);
        tree().key(key, false);
    }
    nlohmann::json dump() { return dump_tree(tree().root()); }

    SwipeCard& card() { return *tree().root().find_as<SwipeCard>("SwipeCard"); }

    // Title, setup with the coach's names, offers, the chosen club's card and
    // the sign button; returns once the contract stamp has ended and the
    // rules have signed.
    void sign_up(const std::string& club_id) {
        run(1.0);
        double_click("PlayButton");  // the second press during the move changes nothing
        ASSERT_EQ(game->main().screen_state(), Main::ScreenState::MANAGER_SETUP);
        run(0.6);
        auto* first = tree().root().find_as<TextInput>("FirstNameInput");
        auto* last = tree().root().find_as<TextInput>("LastNameInput");
        ASSERT_TRUE(first && last);
        first->set_text("Şükrü");
        last->set_text("İnce");
        click("ContinueToOffersButton");
        ASSERT_EQ(game->main().screen_state(), Main::ScreenState::CLUB_OFFERS);
        EXPECT_EQ(rules().phase(), Phase::choosing_club);
        run(0.8);
        click("ClubOffer_" + club_id);
        run(0.3);
        double_click("SignContractButton");  // signs once
        // The rules hear of it only when the stamp has played: until then the
        // play screen shows but is transparent and takes no answer.
        EXPECT_EQ(game->main().screen_state(), Main::ScreenState::PLAYING);
        EXPECT_EQ(rules().phase(), Phase::choosing_club);
        run(1.0);
        EXPECT_FLOAT_EQ(shown("GameLayer")->opacity(), 0.0f);
        press(Key::Right);
        EXPECT_EQ(rules().phase(), Phase::choosing_club);
        ASSERT_TRUE(run_until([&] { return rules().phase() == Phase::chapter_splash; }, 2.0));
        run(0.5);
        EXPECT_FLOAT_EQ(shown("GameLayer")->opacity(), 1.0f);
    }

    // Closes the splash and waits for the chapter's first card.
    void begin_chapter() {
        ASSERT_TRUE(run_until([&] { return is_shown("ChapterSplash"); }, 2.0));
        run(0.5);
        press(Key::Enter);
        ASSERT_TRUE(run_until([&] { return card().is_interactable; }, 3.0));
    }
};

// The first node of a dump with that name, or null.
inline const nlohmann::json* find_in_dump(const nlohmann::json& node, const std::string& name) {
    if (node.value("name", "") == name) return &node;
    for (const auto& child : node["children"])
        if (const nlohmann::json* hit = find_in_dump(child, name)) return hit;
    return nullptr;
}

}  // namespace veldar::testing
