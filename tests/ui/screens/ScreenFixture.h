#pragma once
// A headless column with the real content, a profile in memory, a seeded
// source of chance and a sound recorder: what a screen's test needs to open
// it, press it and step it as a player would.
//
//   class SplashTest : public testing::ScreenTest {};
//   TEST_F(SplashTest, ...) {
//       auto& splash = column().add<ChapterSplash>(context);
//       splash.show_chapter(...);
//       run(0.5);
//       EXPECT_EQ(sounds.operations(), (std::vector<std::string>{"play_match_gong"}));
//   }

#include <string>
#include <vector>

#include "../widgets/WidgetFixture.h"
#include "foundation/Random.h"
#include "profile/SaveManager.h"
#include "ui/screens/ScreenContext.h"

namespace veldar::testing {

// Remembers every sound in order: the operation's name, and for play_sfx its key.
class RecordingScreenSounds final : public ScreenSounds {
public:
    struct Call {
        std::string operation, key;
        double volume_db = 0, pitch_scale = 0;
        bool duck = false;
    };
    std::vector<Call> calls;

    void play_sfx(const std::string& key, double volume_db, double pitch_scale, double) override {
        calls.push_back({"play_sfx", key, volume_db, pitch_scale, false});
    }
    void play_match_gong() override { named("play_match_gong"); }
    void play_crowd_cheer() override { named("play_crowd_cheer"); }
    void play_danger() override { named("play_danger"); }
    void play_whistle() override { named("play_whistle"); }
    void play_trophy() override { named("play_trophy"); }
    void play_gameover() override { named("play_gameover"); }
    void duck_music(bool duck) override { calls.push_back({"duck_music", "", 0, 0, duck}); }
    void play_ui_click() override { named("play_ui_click"); }
    void play_ui_back() override { named("play_ui_back"); }

    std::vector<std::string> operations() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.operation);
        return out;
    }

private:
    void named(const char* operation) { calls.push_back({operation, "", 0, 0, false}); }
};

class ScreenTest : public WidgetTest {
protected:
    SaveManager profile;  // in memory only
    Random random{7};
    RecordingScreenSounds screen_sounds;
    ScreenContext context{content(), profile, screen_sounds, random};

    // A 720 × 1280 column at the top-left of the viewport, as Main lays it out.
    Control& column() {
        if (!column_) {
            column_ = &tree.root().add<Control>("PortraitShell");
            column_->set_rect(0, 0, 720, 1280);
            column_->mouse_filter = MouseFilter::Ignore;
        }
        return *column_;
    }

private:
    Control* column_ = nullptr;
};

}  // namespace veldar::testing
