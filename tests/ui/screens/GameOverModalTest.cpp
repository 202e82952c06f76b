/*
 * Shows endings on the newspaper modal that closes a run and checks its texts, entrance, sounds
 * and events. One modal is built on first use and kept for the whole test, so a second show() also
 * proves that a used or closed paper can be filled again. show() runs a full second, past the
 * entrance; the test of the entrance calls show_ending itself and moves the clock in small steps.
 * Sounds are read from the recorded calls, which have to be cleared after show() because the stamp
 * leaves its gong there.
 */
#include <gtest/gtest.h>

#include "ModalTestSupport.h"
#include "ScreenFixture.h"
#include "ui/kit/Palette.h"
#include "ui/screens/CodexModal.h"
#include "ui/screens/GameOverModal.h"

namespace veldar {
namespace {

using testing::click;
using testing::content;
using testing::text_of;

class GameOverModalTest : public testing::ScreenTest {
protected:
    // Builds the modal on the first call and returns the same one afterwards. The test about the
    // codex relies on this to fix the order in which the two modals join the column.
    GameOverModal& paper() {
        if (!paper_) paper_ = &column().add<GameOverModal>(context);
        return *paper_;
    }
    // Leaves the paper fully open and ready for presses: one second is more than the entrance
    // takes.
    void show(const std::string& ending_id, bool is_new, RunSummary summary = sample()) {
        paper().show_ending(content().get_ending(ending_id), summary, is_new);
        run(1.0);  // the entrance and the stamp have landed
    }
    // Gives the figures different values, so a box showing the wrong one is noticed; only the
    // season and the chapter's number share a 2.
    static RunSummary sample() {
        RunSummary s;
        s.club_name = "EGE FIRTINASI";
        s.season = 2;
        s.chapter_name = "2. YARI & FİNAL";
        s.cards_played = 27;
        s.wins = 4;
        s.league_pos = 6;
        s.endings_found = 3;
        return s;
    }
    // Counts calls by operation alone, whatever their key; the comparison adds 1 or 0.
    int count_of(const std::string& operation) const {
        int n = 0;
        for (const auto& c : screen_sounds.calls) n += c.operation == operation;
        return n;
    }

private:
    GameOverModal* paper_ = nullptr;
};

TEST_F(GameOverModalTest, FrontPageShowsTheEndingAndStampsANewOrKnownOne) {
    struct Case {
        const char* ending;
        bool is_new;
        const char* stamp;
    };
    // The first two cases show the same ending and differ only in `is_new`, so the stamp's text
    // must come from that flag and not from the ending.
    for (const Case& c : {Case{"squad_low", true, "★ YENİ SON KEŞFEDİLDİ!"}, Case{"squad_low", false, "GÖREV SONA ERDİ"},
                          Case{"fans_low", false, "GÖREV SONA ERDİ"}}) {
        show(c.ending, c.is_new);
        const Ending& e = content().get_ending(c.ending);
        EXPECT_EQ(text_of(tree, "GameOverHeadline"), e.newspaper) << c.ending;
        EXPECT_EQ(text_of(tree, "GameOverSubtitle"), e.subtitle);
        EXPECT_EQ(text_of(tree, "GameOverStory"), e.body);
        EXPECT_EQ(text_of(tree, "GameOverStampText"), c.stamp);
    }
    EXPECT_EQ(text_of(tree, "GameOverMastheadText"), "  VELDAR SPOR GAZETESİ  •  SON DAKİKA");
}

TEST_F(GameOverModalTest, PhotoIsTheEndingCharactersPortraitWithTheChairmanAsFallback) {
    // A copy, so its character can be replaced below without touching the loaded content.
    Ending stray = content().get_ending("fans_low");
    show("fans_low", true);
    const auto* photo = tree.root().find_as<ImageRect>("GameOverPhoto");
    ASSERT_TRUE(photo && photo->image);
    const std::string fans_photo = photo->image->path();
    EXPECT_NE(fans_photo.find("ultra_kerem"), std::string::npos) << fans_photo;
    stray.character = "nobody_here";
    // Goes to show_ending directly because show() takes an id from the content, and this altered
    // ending is not in there. The photo is expected to be set at once, with no time run.
    paper().show_ending(stray, sample(), false);
    EXPECT_NE(photo->image->path().find("baskan_demir"), std::string::npos) << photo->image->path();
}

TEST_F(GameOverModalTest, ReignLineAndFigureBoxesCarryTheSummary) {
    show("squad_low", true);
    EXPECT_EQ(text_of(tree, "GameOverReignLine"), "EGE FIRTINASI  •  SEZON 2 (2. YARI & FİNAL)  •  Son: 3 / 8");
    EXPECT_EQ(text_of(tree, "GameOverFigureValue0"), "2");
    EXPECT_EQ(text_of(tree, "GameOverFigureValue1"), "27");
    EXPECT_EQ(text_of(tree, "GameOverFigureValue2"), "4");
    EXPECT_EQ(text_of(tree, "GameOverFigureValue3"), "6.");
    EXPECT_EQ(text_of(tree, "GameOverFigureLabel3"), "LİG SIRASI");

    // A summary with its defaults: no club name given, ninth place.
    RunSummary bare;
    // An empty club name is replaced by the word KULÜP, while an empty chapter name is not
    // replaced and leaves the bare brackets.
    bare.club_name = "";
    show("board_low", false, bare);
    EXPECT_EQ(text_of(tree, "GameOverReignLine"), "KULÜP  •  SEZON 1 ()  •  Son: 0 / 8");
    EXPECT_EQ(text_of(tree, "GameOverFigureValue3"), "9.");
}

TEST_F(GameOverModalTest, StampLandsAfterThePaperSettlesThenTheGongSounds) {
    paper().show_ending(content().get_ending("budget_low"), sample(), true);
    const Node& stamp = testing::element(tree, "GameOverStamp");
    run(0.3);
    // At 0.3 s the stamp is still invisible and waits at 2.6 times its size; the gong must not
    // sound before it lands.
    EXPECT_EQ(stamp.modulate.a, 0.0f);
    EXPECT_FLOAT_EQ(stamp.scale.x, 2.6f);
    EXPECT_EQ(count_of("play_sfx"), 0);
    run(0.3);  // 0.6 s: the paper has settled, the stamp is coming down
    EXPECT_GT(stamp.modulate.a, 0.0f);
    EXPECT_GT(stamp.scale.x, 1.0f);
    run(0.2);
    EXPECT_FLOAT_EQ(stamp.scale.x, 1.0f);
    // By 0.8 s the gong is the only sound recorded, so opening the paper adds none of its own
    // here.
    ASSERT_EQ(screen_sounds.calls.size(), 1u);
    EXPECT_EQ(screen_sounds.calls[0].key, "match_gong");
    EXPECT_DOUBLE_EQ(screen_sounds.calls[0].volume_db, -6.0);
    EXPECT_DOUBLE_EQ(screen_sounds.calls[0].pitch_scale, 1.15);
}

TEST_F(GameOverModalTest, ClosingButtonsLiftTheDuckingThenRaiseTheirEventOnce) {
    struct Case {
        const char* button;
        const char* sound;
    };
    for (const Case& c : {Case{"GameOverFreeAgentButton", "play_sfx"}, Case{"GameOverNewManagerButton", "play_ui_click"}}) {
        // The second pass reopens the paper that the first one closed, so it also shows that the
        // guard against double presses is reset.
        show("squad_low", true);
        int free_agent = 0, new_manager = 0;
        std::vector<std::string> order;
        // The connections are held in locals of the loop body, and the counters they write to
        // start at zero in each pass.
        auto a = paper().continue_free_agent_requested.connect([&] { ++free_agent; order.push_back("event"); });
        auto b = paper().new_manager_requested.connect([&] { ++new_manager; order.push_back("event"); });
        screen_sounds.calls.clear();
        click(tree, c.button);
        click(tree, c.button);  // a second press during the fade-out
        // Two presses have been made and neither counter may have moved yet: the event belongs to
        // the end of the fade.
        EXPECT_EQ(free_agent + new_manager, 0) << "raised before the fade-out ended";
        run(0.3);
        EXPECT_FALSE(paper().visible);
        // Picks the counter that belongs to the pressed button; the sum on the next check then
        // shows that the other one stayed at zero.
        EXPECT_EQ(std::string(c.button) == "GameOverFreeAgentButton" ? free_agent : new_manager, 1) << c.button;
        EXPECT_EQ(free_agent + new_manager, 1);
        ASSERT_EQ(screen_sounds.calls.size(), 2u);
        EXPECT_EQ(screen_sounds.calls[0].operation, c.sound);
        // The ducking is lifted after the button's own sound, and the second press adds neither,
        // so two calls are all there are.
        EXPECT_EQ(screen_sounds.calls[1].operation, "duck_music");
        EXPECT_FALSE(screen_sounds.calls[1].duck);
    }
}

TEST_F(GameOverModalTest, FreeAgentButtonPlaysTheSelectSound) {
    show("fans_low", false);
    screen_sounds.calls.clear();
    click(tree, "GameOverFreeAgentButton");
    ASSERT_FALSE(screen_sounds.calls.empty());
    EXPECT_EQ(screen_sounds.calls[0].key, "ui_select");
    EXPECT_DOUBLE_EQ(screen_sounds.calls[0].volume_db, -3.0);
    EXPECT_DOUBLE_EQ(screen_sounds.calls[0].pitch_scale, 1.04);
}

TEST_F(GameOverModalTest, BookOfEndingsOpensTheCodexOnEndingsOverTheOpenPaper) {
    paper();  // built before the codex, as the root controller does
    auto& codex = column().add<CodexModal>(context);
    auto link = paper().codex_requested.connect([&] { codex.open_modal(CodexModal::Tab::endings); });
    profile.record_run_end(12, 1, 4, "squad_low");
    show("squad_low", true);
    // Removes the gong of the entrance, so that the first recorded call is the button's click.
    screen_sounds.calls.clear();
    click(tree, "GameOverCodexButton");
    run(0.5);
    EXPECT_TRUE(paper().visible);
    EXPECT_TRUE(paper().is_open());
    EXPECT_TRUE(codex.visible);
    EXPECT_EQ(codex.active_tab(), CodexModal::Tab::endings);
    EXPECT_EQ(text_of(tree, "CodexEnding_squad_lowTitle"), content().get_ending("squad_low").subtitle);
    EXPECT_EQ(screen_sounds.calls[0].operation, "play_ui_click");
    for (const auto& c : screen_sounds.calls) EXPECT_NE(c.operation, "duck_music") << "the music stays ducked";

    // Escape closes the codex only; the paper waits for a choice.
    tree.key(Key::Escape);
    run(0.3);
    EXPECT_FALSE(codex.visible);
    EXPECT_TRUE(paper().visible);
    // With the codex gone this Escape can only reach the paper, which must ignore it because the
    // player has to choose a button.
    tree.key(Key::Escape);
    run(0.3);
    EXPECT_TRUE(paper().visible);
}

}  // namespace
}  // namespace veldar
