// The whole game by keys and with the player's settings: a season and a
// dismissal played from the title with the accept and arrow keys alone, the
// pause, the settings taking effect and being stored, and the automatic update
// check switched off.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "GameFixture.h"
#include "dev/LoopbackPatchServer.h"
#include "ui/kit/Accessibility.h"
#include "ui/kit/Palette.h"
#include "ui/kit/SettingControls.h"
#include "ui/kit/TypeScale.h"
#include "ui/screens/PauseSheet.h"
#include "ui/widgets/GaugeMath.h"
#include "ui/widgets/PillarMeter.h"

namespace veldar::testing {
namespace {

class Controls : public GameTest {
protected:
    void TearDown() override {
        GameTest::TearDown();
        kit::set_reduced_motion(false);
        kit::set_high_contrast(false);
        kit::set_large_text(false);
    }
    // Frames until `done` holds, with the wall clock running too: the
    // transfers happen on the HTTP client's thread (at most 10 s).
    bool wait_for(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            run(DT);
        }
        return done();
    }
    std::string focused() {
        const Control* f = tree().focus_owner();
        return f ? f->name() : "<none>";
    }
    // The answer that keeps the lowest pillar highest, or the one that drops one.
    Key side(bool careful) {
        const Card* c = rules().current_card();
        int best_side = 0, best = careful ? -1000 : 1000;
        for (int s = 0; s < 2; ++s) {
            const PillarSet d = (s == 0 ? c->left : c->right).deltas_for(std::string_view(rules().tactic_id()));
            int lowest = 1000;
            for (std::size_t i = 0; i < PILLAR_COUNT; ++i) lowest = std::min(lowest, rules().pillars()[i] + d[i]);
            if (careful ? lowest > best : lowest < best) best = lowest, best_side = s;
        }
        return best_side == 0 ? Key::Left : Key::Right;
    }
    // From the title to a signed club with Enter alone: the main button of
    // every screen has the focus when it opens.
    void sign_up_by_keys(bool hard = false) {
        run(1.0);
        EXPECT_EQ(focused(), "PlayButton");
        press(Key::Enter);
        ASSERT_TRUE(run_until([&] { return game->main().screen_state() == Main::ScreenState::MANAGER_SETUP; }, 1.0));
        run(0.6);
        if (hard) {  // up to the difficulty row, over to "zor", chosen
            press(Key::Up);
            press(Key::Right);
            EXPECT_EQ(focused(), "DifficultyCard_zor");
            press(Key::Enter);
        }
        EXPECT_EQ(focused(), "ContinueToOffersButton");
        press(Key::Enter);
        ASSERT_EQ(game->main().screen_state(), Main::ScreenState::CLUB_OFFERS);
        run(0.8);
        EXPECT_EQ(focused(), "SignContractButton");
        press(Key::Enter);
        ASSERT_TRUE(run_until([&] { return rules().phase() == Phase::chapter_splash; }, 4.0));
    }
};

TEST_F(Controls, ASeasonFromTheTitleToTheNextOnTheKeysAlone) {
    start();
    ASSERT_NO_FATAL_FAILURE(sign_up_by_keys());
    int answers = 0;
    for (int guard = 0; guard < 6000 && rules().phase() != Phase::season_report; ++guard) {
        ASSERT_NE(rules().phase(), Phase::dismissed);
        if (is_shown("ChapterSplash")) {
            press(Key::Enter);
            run(0.3);
            continue;
        }
        if (card().is_interactable) {
            press(side(true));
            ++answers;
            // Pressed while the next card is on its way: kept for it (the
            // careful side is worked out on the card still shown, so it is
            // only a guess; what matters is that it is not lost).
            run(0.35);
            if (rules().phase() == Phase::card && !card().is_interactable && !is_shown("ChapterSplash")) {
                const int before = rules().season_cards_played();
                press(Key::Right);
                ASSERT_TRUE(run_until([&] { return rules().season_cards_played() > before ||
                                                   rules().phase() != Phase::card; }, 2.0))
                    << "the kept key answered nothing";
                ++answers;
            }
            continue;
        }
        run(0.05);
    }
    ASSERT_EQ(rules().phase(), Phase::season_report);
    EXPECT_GT(answers, 20);
    // The report takes no key at first: the accept pressed right after the
    // last answer does not skip it.
    ASSERT_TRUE(run_until([&] { return is_shown("SeasonSummaryModal"); }, 1.0));
    press(Key::Enter);
    run(0.3);
    EXPECT_EQ(rules().phase(), Phase::season_report);
    EXPECT_TRUE(is_shown("SeasonSummaryModal"));
    run(0.4);
    const bool renewal = is_shown("ReportStayButton");
    EXPECT_EQ(focused(), renewal ? "ReportStayButton" : "ReportLeaveButton");
    press(Key::Enter);
    if (renewal) {
        ASSERT_TRUE(run_until([&] { return rules().phase() == Phase::chapter_splash; }, 3.0));
        EXPECT_EQ(rules().state().season, 2);
    } else {
        ASSERT_TRUE(run_until([&] { return game->main().screen_state() == Main::ScreenState::CLUB_OFFERS; }, 2.0));
        run(0.8);
        press(Key::Enter);
        ASSERT_TRUE(run_until([&] { return rules().phase() == Phase::chapter_splash; }, 4.0));
    }
}

TEST_F(Controls, ADismissalAndThePaperLeftByKeys) {
    // Once the first card is up, every pillar stands at 1 with its floor spent.
    start(
        "{\"at\": 12.0, \"call\": \"set\", \"args\": [{\"pillars\": {\"fans\": 1, \"budget\": 1, \"squad\": 1, "
        "\"board\": 1}, \"crisis_rescue_used\": [\"fans\", \"budget\", \"squad\", \"board\"]}]}\n");
    ASSERT_NO_FATAL_FAILURE(sign_up_by_keys());
    run(0.5);
    press(Key::Enter);
    ASSERT_TRUE(run_until([&] { return tree().time() > 12.2 && card().is_interactable; }, 15.0));
    press(side(false));
    ASSERT_TRUE(run_until([&] { return rules().phase() == Phase::dismissed; }, 1.0));
    ASSERT_TRUE(run_until([&] { return is_shown("GameOverModal"); }, 1.0));
    // The paper ignores its first moments, then takes the keys.
    press(Key::Enter);
    press(Key::Down);
    run(0.3);
    EXPECT_TRUE(is_shown("GameOverModal"));
    EXPECT_EQ(focused(), "GameOverFreeAgentButton");
    run(0.4);
    press(Key::Down);
    EXPECT_EQ(focused(), "GameOverNewManagerButton");
    press(Key::Right);
    EXPECT_EQ(focused(), "GameOverCodexButton");
    press(Key::Enter);
    run(0.6);
    ASSERT_TRUE(is_shown("CodexModal"));
    press(Key::Escape);
    run(0.5);
    EXPECT_FALSE(is_shown("CodexModal"));
    EXPECT_EQ(focused(), "GameOverCodexButton") << "the focus comes back to the paper";
    press(Key::Left);
    press(Key::Enter);
    ASSERT_TRUE(run_until([&] { return game->main().screen_state() == Main::ScreenState::MANAGER_SETUP; }, 2.0));
    EXPECT_FALSE(is_shown("GameOverModal"));
}

TEST_F(Controls, PauseFreezesThePlayAndTheMainMenuKeepsTheCareer) {
    start();
    ASSERT_NO_FATAL_FAILURE(sign_up_by_keys());
    run(0.5);
    press(Key::Enter);
    ASSERT_TRUE(run_until([&] { return card().is_interactable; }, 3.0));
    run(1.5);  // the music has come up to its level
    ASSERT_TRUE(game->media().audio.is_music_playing()) << "the tests play through the null audio device";
    const int played = rules().season_cards_played();
    // An answer, then the pause while the card is in flight.
    press(Key::Right);
    run(0.1);
    press(Key::Escape);
    ASSERT_TRUE(tree().is_paused());
    ASSERT_TRUE(is_shown("PauseSheet"));
    const Vec2 card_at = card().wrapper().position;
    const std::size_t tweens = tree().running_tweens();
    run(3.0);
    EXPECT_EQ(rules().season_cards_played(), played) << "the answer waits with the game";
    EXPECT_EQ(card().wrapper().position, card_at);
    EXPECT_GE(tree().running_tweens(), tweens);
    EXPECT_NEAR(game->media().audio.music_volume_db(), AudioManager::MUSIC_DB_DUCKED, 0.01) << "the music ducks";
    press(Key::Left);  // the arrows belong to the sheet
    EXPECT_EQ(rules().season_cards_played(), played);
    // Escape again, or DEVAM ET, resumes where it stood.
    press(Key::Escape);
    run(0.3);
    EXPECT_FALSE(tree().is_paused());
    ASSERT_TRUE(run_until([&] { return rules().season_cards_played() == played + 1; }, 1.0));
    run(1.0);
    EXPECT_NEAR(game->media().audio.music_volume_db(), AudioManager::MUSIC_DB_NORMAL, 0.01);

    // The pause's codex and settings open over it; ANA MENÜ goes to the title
    // and the career stands.
    ASSERT_TRUE(run_until([&] { return card().is_interactable; }, 3.0));
    press(Key::Pause);
    ASSERT_TRUE(is_shown("PauseSheet"));
    EXPECT_EQ(focused(), "PauseResumeButton");
    press(Key::Down);
    press(Key::Down);
    EXPECT_EQ(focused(), "PauseCodexButton");
    press(Key::Enter);
    run(0.5);
    ASSERT_TRUE(is_shown("CodexModal"));
    EXPECT_TRUE(tree().is_paused());
    press(Key::Escape);
    run(0.5);
    EXPECT_EQ(focused(), "PauseCodexButton");
    press(Key::Down);
    EXPECT_EQ(focused(), "PauseMainMenuButton");
    const Phase phase = rules().phase();
    const std::string coach = rules().get_manager_full_name();
    press(Key::Enter);
    ASSERT_TRUE(run_until([&] { return game->main().screen_state() == Main::ScreenState::TITLE; }, 1.0));
    EXPECT_FALSE(tree().is_paused());
    EXPECT_TRUE(is_shown("PlayButton"));
    EXPECT_EQ(rules().phase(), phase) << "the run is not ended";
    EXPECT_EQ(rules().get_manager_full_name(), coach);
    // The title offers the career back, and DEVAM ET leads.
    run(0.7);
    ASSERT_TRUE(is_shown("ContinueCareerButton"));
    EXPECT_EQ(focused(), "ContinueCareerButton");
    press(Key::Enter);
    ASSERT_TRUE(run_until([&] { return game->main().screen_state() != Main::ScreenState::TITLE; }, 1.0));
    ASSERT_TRUE(run_until([&] { return card().is_interactable; }, 3.0));
    EXPECT_EQ(rules().season_cards_played(), played + 1) << "the same career goes on";
}

TEST_F(Controls, SettingsTakeEffectAtOnceAndAreStored) {
    start();
    run(1.0);
    click("SettingsButton");
    run(0.5);
    ASSERT_TRUE(is_shown("SettingsSheet"));
    EXPECT_EQ(focused(), "MusicVolumeSlider");
    press(Key::Left);
    press(Key::Left);
    EXPECT_EQ(game->media().audio.music_percent(), 90);
    press(Key::Down);
    press(Key::Home);
    EXPECT_EQ(game->media().audio.effects_percent(), 0);
    press(Key::Down);
    EXPECT_EQ(focused(), "ReducedMotionSwitch");
    press(Key::Enter);
    EXPECT_TRUE(kit::reduced_motion());
    // High contrast reaches the kit, which swaps its tables and says so.
    const auto look = kit::look_revision();
    press(Key::Down);
    EXPECT_EQ(focused(), "HighContrastSwitch");
    press(Key::Enter);
    EXPECT_TRUE(kit::high_contrast());
    EXPECT_EQ(kit::look_revision(), look + 1);
    press(Key::Escape);
    run(0.4);
    EXPECT_FALSE(is_shown("SettingsSheet"));
    EXPECT_EQ(focused(), "SettingsButton");

    SettingsStore stored(dir / "config");
    const Settings s = stored.load();
    EXPECT_EQ(s.music_volume, 90);
    EXPECT_EQ(s.effects_volume, 0);
    EXPECT_TRUE(s.reduced_motion);
    EXPECT_TRUE(s.high_contrast);

    // Reduced motion: the screen never shakes.
    game->main().add_shake(1.0f);
    for (int i = 0; i < 10; ++i) {
        run(DT);
        EXPECT_EQ(game->main().shake_offset(), Vec2{});
    }

    // The next start reads them back.
    game.reset();
    kit::set_reduced_motion(false);
    kit::set_high_contrast(false);
    start();
    EXPECT_EQ(game->media().audio.music_percent(), 90);
    EXPECT_TRUE(kit::reduced_motion());
    EXPECT_TRUE(kit::high_contrast());
}

// A look switched in the middle of a run shows on every screen at the next
// frame: the play screen behind the pause and the sheets over it, with the
// run, the pause and the focus where they were.
TEST_F(Controls, ALookSwitchedMidRunRedrawsWhatShowsAndKeepsTheRun) {
    start();
    ASSERT_NO_FATAL_FAILURE(sign_up_by_keys());
    run(0.5);
    press(Key::Enter);
    ASSERT_TRUE(run_until([&] { return card().is_interactable; }, 3.0));
    const std::string card_id = rules().current_card()->id;
    const PillarSet pillars = rules().pillars();
    const int played = rules().season_cards_played();
    auto label = [&](const std::string& name) { return tree().root().find_as<Label>(name); };
    ASSERT_NE(label("ChapterPillLabel1"), nullptr);
    EXPECT_EQ(label("ChapterPillLabel1")->color, DEFAULT_PALETTE.chapter_to_come_text);
    EXPECT_EQ(tree().root().find("DangerBadge"), nullptr);

    press(Key::Escape);
    ASSERT_TRUE(tree().is_paused());
    press(Key::Down);
    EXPECT_EQ(focused(), "PauseSettingsButton");
    press(Key::Enter);
    run(0.5);
    ASSERT_TRUE(is_shown("SettingsSheet"));
    for (int i = 0; i < 3; ++i) press(Key::Down);
    ASSERT_EQ(focused(), "HighContrastSwitch");
    press(Key::Enter);
    run(DT);
    // Drawn anew in the high-contrast tables: the inks and the danger signs.
    ASSERT_NE(label("ChapterPillLabel1"), nullptr);
    EXPECT_EQ(label("ChapterPillLabel1")->color, HIGH_CONTRAST_PALETTE.chapter_to_come_text);
    EXPECT_NE(tree().root().find("DangerBadge"), nullptr);
    EXPECT_TRUE(is_shown("GameLayer"));
    EXPECT_TRUE(is_shown("PauseSheet"));
    EXPECT_TRUE(is_shown("SettingsSheet"));
    EXPECT_EQ(focused(), "HighContrastSwitch");
    // Drawn as it stood, not played in again behind the pause.
    EXPECT_FLOAT_EQ(shown("SettingsSheetPanel")->opacity(), 1.0f);
    EXPECT_FLOAT_EQ(shown("PauseSheetPanel")->opacity(), 1.0f);
    EXPECT_FLOAT_EQ(shown("DialogueText")->opacity(), 1.0f);
    EXPECT_EQ(shown("DialogueText")->text_for_dump(), rules().current_card()->text);
    auto* contrast = tree().root().find_as<ToggleSwitch>("HighContrastSwitch");
    ASSERT_NE(contrast, nullptr);
    EXPECT_TRUE(contrast->is_on());
    EXPECT_TRUE(tree().is_paused());

    // Large text next: the same control keeps the focus, the sizes grow.
    const float before = label("ChapterPillLabel1")->font_size;
    press(Key::Down);
    ASSERT_EQ(focused(), "LargeTextSwitch");
    press(Key::Enter);
    run(DT);
    ASSERT_NE(label("ChapterPillLabel1"), nullptr);
    EXPECT_GT(label("ChapterPillLabel1")->font_size, before);
    EXPECT_EQ(label("ChapterPillLabel1")->font_size, LARGE_TYPE_SCALE.small);
    EXPECT_EQ(focused(), "LargeTextSwitch");

    // Closing the sheets comes back to the same card of the same run.
    press(Key::Escape);
    run(0.4);
    EXPECT_EQ(focused(), "PauseSettingsButton");
    press(Key::Escape);
    run(0.3);
    EXPECT_FALSE(tree().is_paused());
    ASSERT_TRUE(run_until([&] { return card().is_interactable; }, 3.0));
    EXPECT_EQ(rules().current_card()->id, card_id);
    EXPECT_EQ(rules().pillars(), pillars);
    EXPECT_EQ(rules().season_cards_played(), played);
    press(Key::Right);
    ASSERT_TRUE(run_until([&] { return rules().season_cards_played() == played + 1; }, 2.0));
}

// From the title the sheet stays open over a title drawn in the new sizes.
TEST_F(Controls, ALookSwitchedOnTheTitleKeepsTheSheetAndItsFocus) {
    start();
    run(1.0);
    auto* tagline = tree().root().find_as<Label>("Tagline");
    ASSERT_NE(tagline, nullptr);
    EXPECT_EQ(tagline->font_size, DEFAULT_TYPE_SCALE.subhead);
    click("SettingsButton");
    run(0.5);
    for (int i = 0; i < 4; ++i) press(Key::Down);
    ASSERT_EQ(focused(), "LargeTextSwitch");
    press(Key::Enter);
    run(DT);
    tagline = tree().root().find_as<Label>("Tagline");
    ASSERT_NE(tagline, nullptr);
    EXPECT_EQ(tagline->font_size, LARGE_TYPE_SCALE.subhead);
    EXPECT_TRUE(is_shown("SettingsSheet"));
    EXPECT_EQ(focused(), "LargeTextSwitch");
    EXPECT_EQ(game->main().screen_state(), Main::ScreenState::TITLE);
    press(Key::Escape);
    run(0.4);
    EXPECT_EQ(focused(), "SettingsButton");
}

TEST_F(Controls, AutomaticUpdateCheckOffAsksTheServerNothingUntilThePlayerDoes) {
    LoopbackPatchServer server(dir / "server");
    ASSERT_TRUE(server.ok());
    server.set_manifest(R"({"version": "1.0.0", "version_code": 1})");
    update_server = server.base();
    update_ca = server.certificate();
    settings_json = R"({"auto_update_check": false})";
    start();
    run(4.0);  // well past the automatic check's 1.6 s
    EXPECT_EQ(server.requests(), 0);
    EXPECT_FALSE(game->media().updates.is_checking());
    click("VersionCheckButton");
    EXPECT_TRUE(game->media().updates.is_checking());
    EXPECT_TRUE(wait_for([&] { return server.requests() == 1; }));

    // Switched on, the next start asks by itself.
    game.reset();
    settings_json = R"({"auto_update_check": true})";
    start();
    EXPECT_TRUE(wait_for([&] { return server.requests() == 2; }));
}

// On "zor" the gauges' preview shows the change the difficulty will make: a
// loss that the level makes heavy previews as heavy.
TEST_F(Controls, OnTheHardLevelThePreviewShowsTheScaledChange) {
    start();
    ASSERT_NO_FATAL_FAILURE(sign_up_by_keys(true));
    ASSERT_EQ(rules().difficulty().id, "zor");
    const Difficulty& level = rules().difficulty();
    bool heavier = false;
    for (int cards = 0; cards < 12 && !heavier; ++cards) {
        if (is_shown("ChapterSplash")) press(Key::Enter);
        ASSERT_TRUE(run_until([&] { return card().is_interactable; }, 3.0));
        for (Side side : {Side::left, Side::right}) {
            card().preview_hover_tilt(side);
            run(0.3);
            const PillarSet raw = answer_on(*rules().current_card(), side).deltas_for(std::string_view(rules().tactic_id()));
            for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
                auto* meter = tree().root().find_as<PillarMeter>("Meter_" + std::string(PILLARS[i]));
                ASSERT_NE(meter, nullptr);
                const float p = meter->preview().progress;
                EXPECT_EQ(meter->preview().strength, gauge::preview_for(level.scale_answer(i, raw[i]), p).strength);
                heavier |= gauge::preview_for(raw[i], p).strength < meter->preview().strength;
            }
            card().preview_hover_tilt(std::nullopt);
            run(0.4);
        }
        press(side(true));
        run(0.8);
    }
    EXPECT_TRUE(heavier) << "no card in a dozen had a loss the level makes heavy";
}

}  // namespace
}  // namespace veldar::testing
