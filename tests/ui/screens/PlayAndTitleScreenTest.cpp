// The play screen and the title as screens: what they say through their
// signals, and the place Escape lands on the play screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "ModalTestSupport.h"
#include "ScreenFixture.h"
#include "ui/kit/PlayColumnLayout.h"
#include "ui/screens/CodexModal.h"
#include "ui/screens/PlayScreen.h"
#include "ui/screens/TitleScreen.h"
#include "ui/widgets/SwipeCard.h"

namespace veldar {
namespace {

using namespace testing;

// One play screen per test, built on the first call of play(); the title test makes no such call
// and so runs with no play screen in its tree.
class PlayScreenTest : public testing::ScreenTest {
protected:
    PlayScreen& play() {
        if (!play_) {
            play_ = &column().add<PlayScreen>(context, silent_widget_sounds());
            play_->place_bands(PlayColumnLayout::COLUMN_MAX_WIDTH);
        }
        return *play_;
    }
    void deal() {
        const Card& card = *content().get_deck("summer_camp").front();
        play().show_card(card, content().get_character(card.character), false);
        // The wait sits here so that a test can press a button straight after deal() returns.
        run(1.2);
    }

private:
    PlayScreen* play_ = nullptr;
};

TEST_F(PlayScreenTest, EscapeAsksForAPauseOnlyWhileThePlayScreenIsOnTop) {
    play().open_play();
    run(0.1);
    // No one listens yet: the press changes nothing.
    tree.key(Key::Escape);
    run(0.1);
    EXPECT_TRUE(play().is_open());
    EXPECT_TRUE(play().visible);
    EXPECT_TRUE(screen_sounds.calls.empty());

    int pauses = 0;
    // Connected after the first Escape, so that press is not in the count. No frame runs between
    // the next key and its check: the signal has to be raised within tree.key() itself.
    auto link = play().pause_requested.connect([&] { ++pauses; });
    tree.key(Key::Escape);
    EXPECT_EQ(pauses, 1);

    // A modal over it takes the Escape for itself.
    auto& codex = column().add<CodexModal>(context);
    codex.open_modal(CodexModal::Tab::diary);
    run(0.4);
    tree.key(Key::Escape);
    run(0.4);
    EXPECT_FALSE(codex.visible);
    EXPECT_EQ(pauses, 1);

    // Hides the screen by its flag alone, without closing it. That must be enough to keep the key
    // away, so the count stays at 1.
    play().visible = false;
    tree.key(Key::Escape);
    EXPECT_EQ(pauses, 1);
}

TEST_F(PlayScreenTest, QuickButtonsAndTheCardReportTheSideAsTheRulesName) {
    play().open_play();
    std::vector<Side> chosen;
    std::vector<std::optional<Side>> leaned;
    auto c1 = play().answer_chosen.connect([&](Side side, Vec2) { chosen.push_back(side); });
    auto c2 = play().answer_leaned.connect([&](std::optional<Side> side, float) { leaned.push_back(side); });
    for (const auto& [button, side] : {std::pair{"RightChoice3DBtn", Side::right}, std::pair{"LeftChoice3DBtn", Side::left}}) {
        deal();
        // Cleared after the deal, so leanings reported while the card is dealt do not count, and
        // the second pass does not find the first pass's answer, which would make the size 2.
        chosen.clear();
        leaned.clear();
        click(tree, button);
        run(1.0);
        // Fatal on purpose: with an empty list the next line would read past its end.
        ASSERT_EQ(chosen.size(), 1u) << button;
        EXPECT_EQ(chosen[0], side) << button;
        // The run-up leans the card that way before it flies.
        EXPECT_NE(std::find(leaned.begin(), leaned.end(), std::optional{side}), leaned.end()) << button;
    }
}

TEST_F(PlayScreenTest, TitleButtonsStandInTheirListOrderAndEachSaysItsOwnWish) {
    auto& title = column().add<TitleScreen>(context);
    title.set_version_text("v1.0.0  •  Güncellemeleri Kontrol Et");
    title.show_title();
    run(1.0);
    const char* order[] = {"PlayButton", "MuseumButton", "VersionCheckButton"};
    // Compares neighbours, y growing downwards: i = 1 wants PlayButton above MuseumButton, i = 2
    // wants MuseumButton above VersionCheckButton.
    for (std::size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(centre_of(tree, order[i - 1]).y, centre_of(tree, order[i]).y) << order[i];

    int starts = 0, books = 0, checks = 0;
    auto a = title.start_requested.connect([&] { ++starts; });
    auto b = title.codex_requested.connect([&] { ++books; });
    auto c = title.update_check_requested.connect([&] { ++checks; });
    // All three are pressed before any count is read, so a button that also raised a neighbour's
    // signal would show up as a 2.
    click(tree, "MuseumButton");
    click(tree, "VersionCheckButton");
    click(tree, "PlayButton");
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(books, 1);
    EXPECT_EQ(checks, 1);
}

}  // namespace
}  // namespace veldar
