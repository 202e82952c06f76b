// The chapter's title card: one `dismissed` per opening however it is
// closed, nothing while hidden, the chapter's colours and lines, and no
// timer that closes it.
#include <gtest/gtest.h>

#include "CareerFixture.h"
#include "ui/screens/ChapterSplash.h"

namespace veldar {
namespace {

using testing::content;

// Above the card, where only the dimmer lies.
constexpr Vec2 DIMMED{60, 120};

class SplashTest : public testing::CareerTest {
public:
    // Builds the splash on first use and returns the same node afterwards, so a test that opens it
    // several times also covers what one opening leaves behind for the next. The signal is
    // connected once, here, so `dismissed` goes up by one per announcement.
    ChapterSplash& splash() {
        if (!splash_) {
            splash_ = &column().add<ChapterSplash>(context);
            sub = splash_->dismissed.connect([this] { ++dismissed; });
        }
        return *splash_;
    }
    void show(int chapter = 2, int season = 2, const std::string& club = "EGE FIRTINASI") {
        // The 0.7 s that follow let the entrance play out before a test presses anything.
        splash().show_chapter(content().get_chapter(chapter), season, club);
        run(0.7);
    }

    int dismissed = 0;
    Connection sub;

private:
    ChapterSplash* splash_ = nullptr;
};

TEST_F(SplashTest, EachOpeningYieldsOneDismissedHoweverItIsClosed) {
    using Close = void (*)(SplashTest&);
    // Each row lists presses made in order on one opening. `Close` is a plain function pointer, so
    // the lambdas capture nothing and get the fixture as their argument.
    const std::pair<const char*, std::vector<Close>> ways[] = {
        {"button, then dimmer and accept within the fade",
         {[](SplashTest& t) { t.click("ChapterContinueButton"); },
          [](SplashTest& t) { t.click_at(DIMMED); }, [](SplashTest& t) { t.splash().close_splash(); }}},
        {"dimmer twice", {[](SplashTest& t) { t.click_at(DIMMED); }, [](SplashTest& t) { t.click_at(DIMMED); }}},
        {"Escape, then the button", {[](SplashTest& t) { t.press_key(Key::Escape); },
                                     [](SplashTest& t) { t.click("ChapterContinueButton"); }}},
    };
    for (const auto& [what, presses] : ways) {
        show();
        dismissed = 0;
        // Cleared after show(), because opening plays a gong of its own.
        screen_sounds.calls.clear();
        for (Close press : presses) press(*this);
        EXPECT_EQ(dismissed, 0) << what << ": announced only once the fade has ended";
        run(0.25);
        EXPECT_EQ(dismissed, 1) << what;
        // One click sound for two or three presses shows that those made during the fade are
        // ignored, not queued.
        EXPECT_EQ(sound_count("play_ui_click"), 1) << what;
        EXPECT_FALSE(splash().visible) << what;
    }
}

TEST_F(SplashTest, CloseWhileHiddenDoesNothing) {
    // splash() alone creates the card without opening it.
    splash().close_splash();
    run(0.5);
    EXPECT_EQ(dismissed, 0);
    EXPECT_TRUE(screen_sounds.calls.empty());
}

TEST_F(SplashTest, ShowsTheChaptersLinesInItsAccent) {
    // The club goes in with mixed case and must come out in capitals, with the dotless ı turned
    // into I.
    show(2, 2, "Ege Fırtınası");
    EXPECT_EQ(text_of("ChapterSeasonLine"), "SEZON 2  •  EGE FIRTINASI");
    EXPECT_EQ(text_of("ChapterTitle"), content().get_chapter(2).full_title);
    EXPECT_EQ(text_of("ChapterSubtitle"), content().get_chapter(2).subtitle);
    EXPECT_EQ(node<ColorRect>("ChapterRule").color, Color::hex("A965D6"));
    EXPECT_EQ(node<Panel>("ChapterSplashCard").style->border_color, Color::hex("A965D6").darkened(0.25f));
    // Comparing the whole list also proves that opening makes no other sound.
    EXPECT_EQ(screen_sounds.operations(), std::vector<std::string>{"play_match_gong"});
}

TEST_F(SplashTest, WaitsForThePlayerAndOnlyTheButtonClosesItFromTheCard) {
    show();
    const float turned = node("ChapterFlare").rotation;
    // This line lies on the card, so the press hits neither the dimmer nor the button.
    click("ChapterSeasonLine");
    run(30);
    EXPECT_TRUE(splash().is_open());
    EXPECT_EQ(dismissed, 0);
    EXPECT_NE(node("ChapterFlare").rotation, turned) << "the flare keeps turning";
    EXPECT_FLOAT_EQ(node("ChapterSplashCard").scale.x, 1.0f);
}

}  // namespace
}  // namespace veldar
