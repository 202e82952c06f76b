// The root screen controller's own rules: the window and column, the HUD's
// texts, the feedback, the keys and a rebuild in the middle of a run.

#include <gtest/gtest.h>

#include "../../AsUnprivilegedUser.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "GameFixture.h"
#include "app/GameOptions.h"
#include "app/RulesSetup.h"
#include "ui/kit/ParticleFX.h"

namespace veldar::testing {
namespace {

TEST(PortraitWindow, HeldAtNineBySixteenInNinetyPercentOfTheUsableHeight) {
    // The height is nine tenths of the usable height but at most 896, and the width is 9/16 of
    // that to the nearest pixel. 900 gives 810, then 455.6 becomes 456; 768 gives 691, then 388.7
    // becomes 389. At 1440 the cap decides, since nine tenths would be 1296.
    const struct {
        int usable_h;
        int w, h;
    } cases[] = {{996, 504, 896}, {1440, 504, 896}, {900, 456, 810}, {768, 389, 691}};
    for (const auto& c : cases) {
        // The area starts at (100, 30), so a result that left out the area's own offset would
        // fail. Odd remainders are halved downwards: with 768, y is 30 + 77 / 2 = 68.
        const IntRect r = Main::portrait_window_for({100, 30, 1600, c.usable_h});
        EXPECT_EQ(r.w, c.w) << c.usable_h;
        EXPECT_EQ(r.h, c.h) << c.usable_h;
        // Centred in the usable area, in whole pixels.
        EXPECT_EQ(r.x, 100 + (1600 - c.w) / 2);
        EXPECT_EQ(r.y, 30 + (c.usable_h - c.h) / 2);
    }
}

TEST(GameOptionsTest, TakesItsOwnOptionsAndLeavesTheRest) {
    std::vector<std::string> args{"--seed", "42", "--data-dir", "/tmp/x", "--rules-setup", "s.jsonl",
                                  "--update-server", "https://example.org", "--gallery"};
    GameOptions o;
    std::string error;
    ASSERT_TRUE(take_game_options(args, o, error)) << error;
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.data_dir, "/tmp/x");
    EXPECT_EQ(o.rules_setup, "s.jsonl");
    EXPECT_EQ(o.updates.server_url, "https://example.org");
    // The argument list is input and output at once: options that are taken leave it together with
    // their values, and the rest stays.
    EXPECT_EQ(args, std::vector<std::string>{"--gallery"});

    // A missing value, a negative seed, digits followed by a letter and an empty path must each be
    // refused with a message.
    const std::vector<std::vector<std::string>> bad = {{"--seed"}, {"--seed", "-3"}, {"--seed", "4x"},
                                                       {"--data-dir"}, {"--rules-setup", ""}};
    // Copied, not referenced: take_game_options changes the list it is given, and these are const.
    for (auto b : bad) {
        GameOptions ignored;
        error.clear();
        EXPECT_FALSE(take_game_options(b, ignored, error)) << b[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(RulesSetupTest, EveryLineIsACallWithAnOptionalTime) {
    RulesSetup setup;
    std::string error;
    // The blank line between the two calls is skipped, hence a size of 2.
    EXPECT_TRUE(setup.load_text("{\"call\": \"state\"}\n\n{\"at\": 2.5, \"call\": \"set\", \"args\": [{}]}\n", error));
    EXPECT_EQ(setup.size(), 2u);
    // A refusal has to point at the trouble, by a line number counted from 1 or by the field. The
    // first text puts a good call before the bad line, so the number must be 2.
    const struct {
        const char* text;
        const char* says;
    } bad[] = {{"{\"call\": \"state\"}\nnot json\n", "line 2"},
               {"{\"args\": []}\n", "line 1"},
               {"{\"at\": -1, \"call\": \"state\"}\n", "\"at\""},
               {"{\"at\": \"soon\", \"call\": \"state\"}\n", "\"at\""}};
    // Both texts are well-formed JSON and are refused for their extent alone: one nests 20000
    // arrays, the other holds a string of 70000 characters.
    const std::string deep = "{\"call\": \"set\", \"args\": [" + std::string(20000, '[') + std::string(20000, ']') + "]}\n";
    const std::string wide = "{\"call\": \"sign_club\", \"args\": [\"" + std::string(70000, 'x') + "\"]}\n";
    for (const auto& [text, says] : {std::pair{deep, "nested deeper"}, std::pair{wide, "longer than"}}) {
        error.clear();
        EXPECT_FALSE(setup.load_text(text, error));
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
    for (const auto& b : bad) {
        error.clear();
        EXPECT_FALSE(setup.load_text(b.text, error)) << b.text;
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
    }
}

using MainTest = GameTest;

TEST_F(MainTest, TheTitleShowsFirstAndAnUnreachableServerLeavesItAsItIs) {
    start();
    run(3.0);  // past the automatic update check at 1.6 s
    EXPECT_EQ(game->main().screen_state(), Main::ScreenState::TITLE);
    EXPECT_TRUE(is_shown("PlayButton"));
    EXPECT_FALSE(is_shown("GameLayer"));
    EXPECT_EQ(text_of("TitleStats"), "Hocanı Yarat  •  Takımını Seç  •  Sezonu Yönet");
    EXPECT_EQ(text_of("VersionCheckButton"), "v1.0.0  •  Güncellemeleri Kontrol Et");
    EXPECT_EQ(text_of("GameTitle"), "VELDAR VE ZIMRAL");
    // The automatic check failed quietly: no toast came down.
    Control* toast = shown("ToastBanner");
    ASSERT_NE(toast, nullptr);
    // shown() goes by visibility, not by position, so it finds the toast even while it waits above
    // the window. A bottom edge below zero means that no part of it can be seen.
    EXPECT_LT(toast->global_rect().position.y + toast->size().y, 0);
    // Arrow and accept keys on the title do nothing.
    for (Key k : {Key::Left, Key::Right, Key::Enter}) press(k);
    run(0.5);
    EXPECT_EQ(game->main().screen_state(), Main::ScreenState::TITLE);
}

// What the data folder holds: each entry's name and size.
std::vector<std::pair<std::string, std::uintmax_t>> listing(const std::filesystem::path& folder) {
    std::vector<std::pair<std::string, std::uintmax_t>> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        out.emplace_back(e.path().string(), e.is_regular_file() ? e.file_size() : 0);
    // Directory iteration has no set order; without sorting, two listings of an unchanged folder
    // could differ.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(MainTest, ASecondGameOnTheSameDataFolderClosesAndWritesNothing) {
    start();
    click("PlayButton");
    run(1.0);
    // Taken once the first game is past the title. That game gets no more frames from here on, so
    // a later difference would point to the sessions opened below.
    const auto before = listing(dir / "data");
    AppOptions o;
    o.headless = true;
    GameOptions g;
    g.data_dir = dir / "data";
    g.updates.server_url = "http://127.0.0.1:9";
    // Built by hand because the fixture's start() would replace the first game, which has to stay
    // open, and expects the start to succeed.
    GameSession second(o, g);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(second.start());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("in use by another copy of the game"), std::string::npos) << said;
    EXPECT_EQ(listing(dir / "data"), before);
    // With a window, the player reads it in the game's voice and closes it.
    AppOptions windowed = o;
    windowed.headless = false;
    windowed.frames = 3;
    // This local hides the fixture's shown(), which would search the first game's tree anyway; the
    // lookups below go to this session's own tree.
    GameSession shown(windowed, g);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(shown.start());
    ::testing::internal::GetCapturedStderr();
    Node* text = shown.tree().root().find_visible("AlreadyOpenText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(static_cast<Label*>(text)->text(), GameSession::ALREADY_OPEN_MESSAGE);
    EXPECT_NE(shown.tree().root().find_visible("AlreadyOpenClose"), nullptr);
    EXPECT_EQ(listing(dir / "data"), before);
    // Once the first has closed, the folder is free.
    game.reset();
    // The options are the very ones the second session was refused with, so only the first game's
    // closing can explain the success.
    GameSession third(o, g);
    EXPECT_TRUE(third.start()) << "the folder is free once the first has closed";
}

TEST_F(MainTest, AProfileThatMayNotBeOpenedIsToldOnceInAToast) {
    const auto data = dir / "data";
    std::filesystem::create_directories(data);
    const auto profile = data / SaveManager::SAVE_FILE_NAME;
    std::ofstream(profile) << R"({"reign_count": 3})";
    ::chmod(profile.c_str(), 0);
    ::chmod(data.c_str(), 0777);
    // Root opens any file: the game then runs in a child as "nobody".
    auto check = [&] {
        start();
        run(0.5);
        // The outcome travels as the return value, because test failures recorded in a child
        // process do not reach the parent. Each bit is one cause: 1 a failed assertion, 2 a
        // profile not marked as blocked, 4 wrong toast texts, 8 a repeated toast. A result of 6
        // means the second and third together.
        int failed = ::testing::Test::HasFailure() ? 1 : 0;
        if (!game->profile().is_blocked_by_permission()) failed |= 2;
        if (text_of("ToastTitle") != Main::NOT_SAVING_TITLE || text_of("ToastSubtitle") != Main::NOT_SAVING_TEXT)
            failed |= 4;
        game->rebuild_main();
        run(0.5);
        if (text_of("ToastTitle") == Main::NOT_SAVING_TITLE) failed |= 8;  // said once, not at every rebuild
        return failed;
    };
    EXPECT_EQ(as_unprivileged_user(check), 0);
    ::chmod(profile.c_str(), 0644);
}

TEST_F(MainTest, AManualCheckThatFailsSaysSoInAToast) {
    start();
    // The automatic check has to be over first, so that the label and the toast below come from
    // the click.
    run(3.0);
    click("VersionCheckButton");
    // No frame runs between the click and this line: the label must change within the click
    // itself.
    EXPECT_EQ(text_of("VersionCheckButton"), "Güncelleme kontrol ediliyor...");
    ASSERT_TRUE(run_until([&] { return text_of("ToastTitle") == "KONTROL EDİLEMEDİ"; }, 15));
    EXPECT_EQ(text_of("VersionCheckButton"), "v1.0.0  •  Güncellemeleri Kontrol Et");
    EXPECT_FALSE(text_of("ToastSubtitle").empty());
    run(0.5);
    Control* toast = shown("ToastBanner");
    EXPECT_NEAR(toast->global_rect().position.y, 22, 2);  // down, 22 px below the column's top
}

TEST_F(MainTest, TheColumnIsAtMost720WideAndTheRailsShowPast740) {
    // 740 and 741 sit on either side of the limit for the rails. For the narrow windows the scale
    // follows the width: 600 × 1280 becomes a canvas of 720 × 1536, and 1080 × 2340 one of 720 ×
    // 1560.
    const struct {
        Vec2 window;
        float column_w;
        bool rails;
    } cases[] = {{{740, 1280}, 720, false}, {{741, 1280}, 720, true}, {{1920, 1080}, 720, true},
                 // Narrower than 9:16 the canvas grows taller: the column keeps its 720 px.
                 {{600, 1280}, 720, false}, {{1080, 2340}, 720, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.x);
        start({}, c.window);
        run(0.1);
        // Positions are in canvas units, so the centre is worked out from the viewport and not
        // from the window's pixels.
        const Vec2 vp = tree().viewport_size();
        Control* shell = shown("PortraitShell");
        ASSERT_NE(shell, nullptr);
        EXPECT_NEAR(shell->size().x, c.column_w, 0.5f);
        EXPECT_NEAR(shell->global_rect().position.x, (vp.x - c.column_w) / 2, 0.5f);
        EXPECT_EQ(is_shown("RailLeft"), c.rails);
        EXPECT_EQ(is_shown("RailRight"), c.rails);
        // start() builds the new session before the pointer lets go of the old one. Closing it
        // here keeps two sessions from meeting on the same data folder.
        game.reset();
    }
}

TEST_F(MainTest, ResizingReCentresTheColumn) {
    start();
    run(0.1);
    tree().set_viewport_size({1400, 1280});
    run(0.05);
    Control* shell = shown("PortraitShell");
    EXPECT_NEAR(shell->global_rect().position.x, (1400 - 720) / 2.0f, 0.5f);
    EXPECT_TRUE(is_shown("RailLeft"));
}

TEST_F(MainTest, ScoreboardTexts) {
    start();
    run(0.1);
    MatchState m;
    m.rival.name = "Kızılcık İdman Yurdu";
    m.our_goals = 2;
    m.rival_goals = 1;
    // A cup match takes the cup label even when it is also a derby, and an empty stage falls back
    // to the cup's name. 119 is the last minute written as a number; from 120 on the label reads
    // PEN.
    const struct {
        bool cup, derby;
        int minute;
        const char* stage;
        const char* competition;
        const char* minute_text;
    } cases[] = {
        {false, false, 24, "", "SÜPER LİG", "24'"},
        {false, true, 119, "", "🔥 SÜPER LİG  •  DERBİ", "119'"},
        {true, true, 120, "YARI FİNAL", "★ YARI FİNAL", "PEN"},
        {true, false, 84, "", "★ TÜRKİYE KUPASI", "84'"},
    };
    for (const auto& c : cases) {
        m.is_cup = c.cup;
        m.is_derby = c.derby;
        m.minute = c.minute;
        m.cup_stage_label = c.stage;
        // The signal is sent by hand, with no club signed. The texts are therefore read with
        // text_in, which also finds hidden nodes, and the home side has its general name instead
        // of a club's.
        rules().matchday_started.emit(m);
        run(0.5);
        EXPECT_EQ(text_in("CompetitionLabel"), c.competition);
        EXPECT_EQ(text_in("MinuteLabel"), c.minute_text);
        EXPECT_EQ(text_in("ScoreLabel"), "2 - 1");
        // Upper case without the dotted capital: İ stays, i becomes I.
        EXPECT_EQ(text_in("AwayName"), "KIZILCIK İDMAN YURDU");
        EXPECT_EQ(text_in("HomeName"), "KULÜBÜMÜZ");
    }
}

TEST_F(MainTest, TheFooterNamesTheCoachTacticAndDifficulty) {
    start();
    run(0.1);
    for (const auto& [level, shown] : {std::pair{"zor", "ZOR"}, std::pair{"normal", "NORMAL"}}) {
        // Calling the rules directly skips the setup screens. The second round creates and signs
        // again, so the footer must also follow a change of difficulty.
        rules().create_manager("Ali", "Veli", "counter", level);
        rules().sign_club("toros_demir");
        run(0.2);
        EXPECT_EQ(text_in("ManagerLabel"), std::string("T.D. ALI VELI  •  KONTRA SAVUNMA  •  ") + shown);
    }
}

TEST_F(MainTest, TheEventLineKeepsItsTextThroughAnEmptyUpdateAndClearsAtTheEnd) {
    start();
    run(0.1);
    MatchState m;
    rules().matchday_started.emit(m);
    rules().matchday_updated.emit(m, "12' Kaleci son anda çeldi!", Scorer::none);
    // An empty line means there is no news, not that the old text should go.
    rules().matchday_updated.emit(m, "", Scorer::none);
    Control* line = node("MatchEventLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text_for_dump(), "12' Kaleci son anda çeldi!");
    EXPECT_FLOAT_EQ(line->opacity(), 1.0f);
    // The node's own flag is read, because the play screen around it is not shown without a signed
    // club.
    EXPECT_FALSE(node("StatusRow")->visible);
    // No frame runs after this signal, so the line, the banner, the status row and the toast's
    // texts must all change while it is being handled.
    rules().matchday_finished.emit(m, MatchResult::draw, "1-1 Berabere");
    EXPECT_FLOAT_EQ(line->opacity(), 0.0f);
    EXPECT_FALSE(node("MatchBanner")->visible);
    EXPECT_TRUE(node("StatusRow")->visible);
    EXPECT_EQ(text_in("ToastTitle"), "1-1 Berabere");
    EXPECT_EQ(text_in("ToastSubtitle"), "+1 Puan. Zorlu maçta denge.");
}

TEST_F(MainTest, ShakesAddUpToOneAndDieOutInAboutAThirdOfASecond) {
    start();
    run(0.1);
    MatchState m;
    rules().matchday_updated.emit(m, "GOL!", Scorer::us);
    rules().matchday_updated.emit(m, "GOL!", Scorer::rival);
    // Read before any frame runs, since the trauma fades with each one. The two goals together
    // must land on exactly 1.
    EXPECT_FLOAT_EQ(game->main().shake_trauma(), 1.0f);
    // One frame is enough for an offset to be worked out from the trauma.
    run(1.0 / 60);
    const Vec2 off = game->main().shake_offset();
    EXPECT_LE(std::abs(off.x), 14.0f);
    EXPECT_LE(std::abs(off.y), 14.0f);
    run(0.4);
    EXPECT_FLOAT_EQ(game->main().shake_trauma(), 0.0f);
    // Exactly zero, not merely near it: a remainder would leave the column slightly out of place
    // after every shake.
    EXPECT_EQ(game->main().shake_offset().x, 0.0f);
    EXPECT_EQ(game->main().shake_offset().y, 0.0f);
}

TEST_F(MainTest, PillarChangesFlyAnOrbPerChangeAndAFallOfTenShakes) {
    start();
    run(0.1);
    auto* fx = tree().root().find_as<ParticleFX>("ParticleFX");
    ASSERT_NE(fx, nullptr);
    // Rises and falls both send an orb, and an unchanged pillar sends none. A fall of 9 stays calm
    // while one of 10 shakes, so the limit itself counts.
    const struct {
        PillarSet changes;
        std::size_t orbs;
        bool shakes;
    } cases[] = {
        {PillarSet::of(0, 0, 0, 0), 0, false},
        {PillarSet::of(3, -3, 0, 0), 2, false},
        {PillarSet::of(0, -9, 0, 0), 1, false},
        {PillarSet::of(0, 0, -10, 4), 2, true},
    };
    for (const auto& c : cases) {
        // The wait also lets the last shake die out; otherwise its trauma would be taken for this
        // case's.
        run(1.0);  // everything of the last case has landed
        // Only the difference counts, so particles that are already in the air do not matter.
        const std::size_t before = fx->transient_count();
        rules().pillars_changed.emit(PillarSet::of(50, 50, 50, 50), c.changes);
        EXPECT_EQ(fx->transient_count() - before, c.orbs);
        EXPECT_EQ(game->main().shake_trauma() > 0, c.shakes);
    }
}

TEST_F(MainTest, ASecondToastReplacesTheFirstAtOnce) {
    start();
    run(0.1);
    rules().trophy_unlocked.emit(Trophy{"x", "İlk Kupa", "Bir kupa kazandın.", "trophy-cup.svg"});
    EXPECT_EQ(text_of("ToastTitle"), "★ KUPA KAZANILDI: İlk Kupa");
    run(1.0);
    MatchState m;
    // The cup flag picks the subtitle: a lost cup match speaks of the cup being over for the
    // season.
    m.is_cup = true;
    rules().matchday_finished.emit(m, MatchResult::loss, "0-2 Yenilgi");
    EXPECT_EQ(text_of("ToastTitle"), "0-2 Yenilgi");
    EXPECT_EQ(text_of("ToastSubtitle"), "Kupa defteri bu sezon kapandı...");
    // It starts again from the hidden place and is down 0.36 s later.
    Control* toast = shown("ToastBanner");
    EXPECT_NEAR(toast->global_rect().position.y, -120, 1);
    run(0.5);
    EXPECT_NEAR(toast->global_rect().position.y, 22, 1);
    // With the half second above this makes 3.5 s since the toast began, by which time it has gone
    // back up unaided.
    run(3.0);
    EXPECT_NEAR(toast->global_rect().position.y, -120, 1);
}

}  // namespace
}  // namespace veldar::testing
