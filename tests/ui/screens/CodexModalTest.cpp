/*
 * Drives the codex through its five tabs by opening it on the shared column, pressing tabs or
 * keys, and reading the resulting nodes by name. Trophies, endings, characters and statistics are
 * filled from the fixture's profile and the content tables, whereas the diary comes from a
 * callback that reads the fixture's own list. Tests that need found items therefore record them in
 * the profile before opening, and tests that change the diary must show its tab again. Opening and
 * closing are animated, so time has to run between them before visibility is checked.
 */
#include <gtest/gtest.h>

#include "ModalTestSupport.h"
#include "ScreenFixture.h"
#include "ui/kit/Palette.h"
#include "ui/screens/CodexModal.h"

namespace veldar {
namespace {

using testing::click;
using testing::click_at;
using testing::content;
using testing::element;
using testing::text_of;

// The cast to a reference throws when the node is not a Label, so a wrong node type fails the test
// instead of reading a bad pointer.
Color label_colour(SceneTree& tree, const std::string& name) {
    return dynamic_cast<Label&>(element(tree, name)).color;
}

// Compares red, green and blue within 0.001, because lightened colours are computed in floating
// point. Alpha is left out, so a test that cares about it has to check it separately.
void expect_colour(Color got, Color want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 1e-3) << what;
    EXPECT_NEAR(got.g, want.g, 1e-3) << what;
    EXPECT_NEAR(got.b, want.b, 1e-3) << what;
}

class CodexModalTest : public testing::ScreenTest {
protected:
    CodexModal& codex() {
        if (!codex_) {
            codex_ = &column().add<CodexModal>(context);
            // The lambda reads the member at each call and returns a copy, so a test can refill
            // `diary` later without setting the source again.
            codex_->set_diary_source([this] { return diary; });
        }
        return *codex_;
    }
    void open(CodexModal::Tab tab) {
        codex().open_modal(tab);
        run(0.4);
    }
    std::vector<StoryLogEntry> diary;

private:
    CodexModal* codex_ = nullptr;
};

TEST_F(CodexModalTest, FreshProfileShowsEverythingLockedWithItsCounts) {
    open(CodexModal::Tab::trophies);
    EXPECT_EQ(text_of(tree, "CodexHeading"), "Kazanılan Kupalar: 0 / 8");
    for (const Trophy& t : content().TROPHIES()) {
        EXPECT_EQ(text_of(tree, "CodexTrophy_" + t.id + "Title"), "??? (Kilitli Kupa)");
        EXPECT_EQ(text_of(tree, "CodexTrophy_" + t.id + "Desc"), t.desc) << "a locked trophy still says how to win it";
        expect_colour(label_colour(tree, "CodexTrophy_" + t.id + "Title"), Color::hex("6C7880"), t.id);
    }

    click(tree, "CodexTab_endings");
    EXPECT_EQ(text_of(tree, "CodexHeading"), "Keşfedilen Kovulma Sonları: 0 / 8");
    // A locked ending gives away its pillar but not the direction: fans_low shows just TARAFTAR,
    // and board_high just YÖNETİM.
    EXPECT_EQ(text_of(tree, "CodexEnding_fans_lowTitle"), "??? (TARAFTAR Sınırı)");
    EXPECT_EQ(text_of(tree, "CodexEnding_board_highTitle"), "??? (YÖNETİM Sınırı)");
    EXPECT_EQ(text_of(tree, "CodexEnding_budget_lowDesc"), "Bu sonu keşfetmek için dengeyi uç noktaya taşı.");

    click(tree, "CodexTab_chars");
    EXPECT_EQ(text_of(tree, "CodexHeading"), "Tanışılan Kulüp Figürleri: 0 / 10");
    int cards = 0;
    for (const Character& c : content().CHARACTERS()) {
        // "matchday" is in the character table but gets no card, and the total of 10 in the
        // heading leaves it out as well.
        if (c.id == "matchday") {
            EXPECT_EQ(tree.root().find("CodexCharacter_matchday"), nullptr);
            continue;
        }
        ++cards;
        EXPECT_EQ(text_of(tree, "CodexCharacter_" + c.id + "Name"), "GİZLİ KİŞİ");
        EXPECT_EQ(text_of(tree, "CodexCharacter_" + c.id + "Role"), "Henüz tanışılmadı");
        const Color tint = dynamic_cast<ImageRect&>(element(tree, "CodexCharacter_" + c.id + "Portrait")).tint;
        // The portrait is still there, but a dark tint turns it into a silhouette until the figure
        // has been met.
        EXPECT_LT(tint.r, 0.2f) << "a silhouette";
    }
    EXPECT_EQ(cards, 10);

    click(tree, "CodexTab_stats");
    EXPECT_EQ(text_of(tree, "CodexHeading"), "Tüm Dönemler Kariyer Özeti");
    EXPECT_EQ(text_of(tree, "CodexStat2Label"), "En Yüksek Sezon");
    // A profile with no runs shows season 1, not 0.
    EXPECT_EQ(text_of(tree, "CodexStat2Value"), "Sezon 1");
    EXPECT_EQ(text_of(tree, "CodexStat4Value"), "0G  •  0B  •  0M");
}

TEST_F(CodexModalTest, FoundItemsAreRevealedAndTheHighEndingsStayLocked) {
    profile.unlock_trophy("derbi_fatihi");
    profile.unlock_trophy("sezon_1");
    // The 41 and the 3 come back below as "41 Hafta" and "Sezon 3", and the ending id is what
    // unlocks one of the eight endings.
    profile.record_run_end(41, 3, 50, "budget_low");
    profile.record_card_played("merve_kaya");
    // Counts as a played card but not as a figure met, which is why the statistics say 2 cards
    // while the heading says 1 / 10.
    profile.record_card_played("matchday");
    profile.record_match_result("win");
    profile.record_match_result("loss");
    profile.record_reign_start();
    open(CodexModal::Tab::trophies);
    EXPECT_EQ(text_of(tree, "CodexHeading"), "Kazanılan Kupalar: 2 / 8");
    EXPECT_EQ(text_of(tree, "CodexTrophy_derbi_fatihiTitle"), "Derbi Fatihi");
    expect_colour(label_colour(tree, "CodexTrophy_derbi_fatihiTitle"), COL_CREAM, "unlocked title");
    EXPECT_EQ(dynamic_cast<ImageRect&>(element(tree, "CodexTrophy_derbi_fatihiIcon")).tint, COL_GOLD);
    // A trophy that was not unlocked keeps its hidden title, so unlocking two does not reveal the
    // rest.
    EXPECT_EQ(text_of(tree, "CodexTrophy_ilk_galibiyetTitle"), "??? (Kilitli Kupa)");

    click(tree, "CodexTab_endings");
    const Ending& found = content().get_ending("budget_low");
    EXPECT_EQ(text_of(tree, "CodexHeading"), "Keşfedilen Kovulma Sonları: 1 / 8");
    EXPECT_EQ(text_of(tree, "CodexEnding_budget_lowTitle"), found.subtitle);
    EXPECT_EQ(text_of(tree, "CodexEnding_budget_lowDesc"), found.newspaper);
    EXPECT_EQ(dynamic_cast<ImageRect&>(element(tree, "CodexEnding_budget_lowIcon")).tint, color_of(found.accent));
    // Finding budget_low must not reveal budget_high, its opposite on the same pillar, nor the
    // other high endings.
    for (const char* high : {"fans_high", "budget_high", "squad_high", "board_high"})
        EXPECT_EQ(text_of(tree, std::string("CodexEnding_") + high + "Desc"),
                  "Bu sonu keşfetmek için dengeyi uç noktaya taşı.");

    click(tree, "CodexTab_chars");
    EXPECT_EQ(text_of(tree, "CodexHeading"), "Tanışılan Kulüp Figürleri: 1 / 10");
    EXPECT_EQ(text_of(tree, "CodexCharacter_merve_kayaName"), "MERVE KAYA");
    EXPECT_EQ(text_of(tree, "CodexCharacter_merve_kayaRole"), "Spor Muhabiri");

    click(tree, "CodexTab_stats");
    EXPECT_EQ(text_of(tree, "CodexStat0Value"), "1");
    EXPECT_EQ(text_of(tree, "CodexStat1Value"), "41 Hafta");
    EXPECT_EQ(text_of(tree, "CodexStat2Value"), "Sezon 3");
    EXPECT_EQ(text_of(tree, "CodexStat3Value"), "2 Kart");
    EXPECT_EQ(text_of(tree, "CodexStat4Value"), "1G  •  0B  •  1M");
    // The last two statistics repeat the counts in the tab headings: 1 of 8 endings and 2 of 8
    // trophies.
    EXPECT_EQ(text_of(tree, "CodexStat5Value"), "1 / 8");
    EXPECT_EQ(text_of(tree, "CodexStat6Value"), "2 / 8");
}

TEST_F(CodexModalTest, DiaryListsEntriesNewestFirstInTheirColours) {
    // Opened while the list is still empty, to check the placeholder before any entries exist.
    open(CodexModal::Tab::diary);
    EXPECT_EQ(text_of(tree, "CodexHeading"), "Hikaye Zincirleri & Karar Günlüğü (0 Kayıt)");
    EXPECT_NE(text_of(tree, "CodexDiaryEmpty").find("Henüz kaydedilmiş büyük bir hikaye kararı yok."), std::string::npos);

    StoryLogEntry farewell{2, "ARA TRANSFER", "AYRILIK", RGB_FAREWELL, "Ege Fırtınası kulübünden ayrıldın."};
    StoryLogEntry plain;  // no colour of its own: the palette's gold
    plain.chapter = "YAZ KAMPI";
    plain.tag = "KARİYER";
    plain.text = "İmzayı attın.";
    // The modal keeps the order it is given: the first element becomes entry 0. Newest first is
    // therefore up to the diary source, not to a sort in the modal.
    diary = {farewell, plain};
    click(tree, "CodexTab_trophies");
    click(tree, "CodexTab_diary");  // nothing is cached: the tab shows the diary as it is now
    EXPECT_EQ(text_of(tree, "CodexHeading"), "Hikaye Zincirleri & Karar Günlüğü (2 Kayıt)");
    EXPECT_EQ(text_of(tree, "CodexDiaryEntry0Tag"), "⚡ AYRILIK  •  SEZON 2 (ARA TRANSFER)");
    EXPECT_EQ(text_of(tree, "CodexDiaryEntry0Text"), farewell.text);
    // `plain` sets no season, so the 1 shown here is the default of StoryLogEntry.
    EXPECT_EQ(text_of(tree, "CodexDiaryEntry1Tag"), "⚡ KARİYER  •  SEZON 1 (YAZ KAMPI)");
    // The tag is the entry's colour lightened by 0.28. An entry with no colour goes through the
    // same step starting from gold, while the body text stays cream for both.
    expect_colour(label_colour(tree, "CodexDiaryEntry0Tag"), color_of(RGB_FAREWELL).lightened(0.28f), "farewell");
    expect_colour(label_colour(tree, "CodexDiaryEntry1Tag"), COL_GOLD.lightened(0.28f), "no colour");
    expect_colour(label_colour(tree, "CodexDiaryEntry1Text"), COL_CREAM, "text");
    const auto& border = dynamic_cast<Panel&>(element(tree, "CodexDiaryEntry0")).style;
    EXPECT_NEAR(border->border_color.a, 0.55f, 1e-4);
}

TEST_F(CodexModalTest, EachOpeningNamesItsTabAndTheKeysMoveBetweenThem) {
    open(CodexModal::Tab::endings);
    EXPECT_EQ(codex().active_tab(), CodexModal::Tab::endings);
    const auto& active = dynamic_cast<Button&>(element(tree, "CodexTab_endings"));
    EXPECT_EQ(active.style_normal->bg, Color::hex("F0C14B"));
    // Hover has the same fill as normal, so the active tab does not change its background under
    // the pointer.
    EXPECT_EQ(active.style_hover->bg, Color::hex("F0C14B"));
    EXPECT_EQ(active.label_hover, Color::hex("1D1304"));
    EXPECT_NE(dynamic_cast<Button&>(element(tree, "CodexTab_diary")).style_normal->bg, Color::hex("F0C14B"));

    struct Step {
        Key key;
        CodexModal::Tab tab;
    };
    // Starting from endings, Right and Tab both go one tab forward: chars, stats, then diary. Left
    // undoes those steps, back to stats and chars.
    for (const Step& s : {Step{Key::Right, CodexModal::Tab::chars}, Step{Key::Tab, CodexModal::Tab::stats}, Step{Key::Right, CodexModal::Tab::diary},
                          Step{Key::Left, CodexModal::Tab::stats}, Step{Key::Left, CodexModal::Tab::chars}}) {
        tree.key(s.key);
        // Checked without running a frame, so the tab has to change within the key call itself.
        EXPECT_EQ(codex().active_tab(), s.tab);
    }

    codex().hide_modal();
    run(0.3);
    // A name that matches no tab falls back to trophies instead of failing.
    codex().open_modal(CodexModal::tab_named("no_such_tab"));
    EXPECT_EQ(codex().active_tab(), CodexModal::Tab::trophies);
    codex().hide_modal();
    run(0.3);
    // The last tab shown was trophies, so landing on diary proves that the argument decides and
    // not the previous visit.
    codex().open_modal(CodexModal::Tab::diary);
    EXPECT_EQ(codex().active_tab(), CodexModal::Tab::diary);
}

TEST_F(CodexModalTest, CloseButtonEscapeAndTheDimmerCloseButTheSheetDoesNot) {
    open(CodexModal::Tab::stats);
    click_at(tree, {360, 640});  // on the sheet
    run(0.3);
    EXPECT_TRUE(codex().visible);

    // Drops the sounds made so far, so the list below holds those of closing alone.
    screen_sounds.calls.clear();
    click(tree, "CodexCloseButton");
    run(0.3);
    EXPECT_FALSE(codex().visible);
    EXPECT_EQ(screen_sounds.operations(), std::vector<std::string>{"play_ui_back"});

    open(CodexModal::Tab::stats);
    tree.key(Key::Escape);
    run(0.3);
    EXPECT_FALSE(codex().visible);

    open(CodexModal::Tab::stats);
    click_at(tree, {8, 8});  // the dimmer above the sheet
    run(0.3);
    EXPECT_FALSE(codex().visible);
    const std::size_t sounds_before = screen_sounds.calls.size();
    codex().hide_modal();  // already closed: nothing happens
    EXPECT_EQ(screen_sounds.calls.size(), sounds_before);
}

TEST_F(CodexModalTest, LongDiaryScrollsByWheelDragAndKeys) {
    // Seasons run from 1 to 8, since 299 / 40 is 7 in whole numbers. The red channel stays between
    // 40 and 239 and so fits its byte; the cast is needed because braces refuse a narrowing
    // conversion from int.
    for (int i = 0; i < 300; ++i)
        diary.push_back({1 + i / 40, "2. YARI & FİNAL", "HİKAYE",
                         Rgb{static_cast<std::uint8_t>(40 + i % 200), 120, 200},
                         "Uzun bir kariyerin " + std::to_string(i) + ". kaydı: taraftarla yönetim arasında zor bir karar."});
    open(CodexModal::Tab::diary);
    ScrollArea& list = codex().content_scroll();
    // Has to stop here if the list is short, as the wheel, key and drag checks below need plenty
    // of room to scroll.
    ASSERT_GT(list.max_scroll(), 10000.0f);
    EXPECT_EQ(list.scroll(), 0.0f);

    tree.wheel(testing::centre_of(tree, "CodexScroll"), 3);
    step();
    const float after_wheel = list.scroll();
    EXPECT_GT(after_wheel, 0.0f);

    tree.key(Key::Down);
    step();
    EXPECT_GT(list.scroll(), after_wheel);
    tree.key(Key::End);
    step();
    EXPECT_FLOAT_EQ(list.scroll(), list.max_scroll());
    // Also puts the list back at 0, from which the drag below is measured.
    tree.key(Key::Home);
    step();
    EXPECT_EQ(list.scroll(), 0.0f);

    const Vec2 from = testing::centre_of(tree, "CodexScroll");
    tree.pointer_down(from);
    // Ten moves of 30 pixels upwards make 300, and the content follows the pointer one to one, so
    // the list ends near 300.
    for (int i = 1; i <= 10; ++i) tree.pointer_move(from - Vec2{0, 30.0f * i});
    tree.pointer_up(from - Vec2{0, 300});
    step();
    EXPECT_NEAR(list.scroll(), 300.0f, 1.0f);

    // Rows far out of sight are not drawn.
    run(0.1);
    // A row far away is made transparent through its alpha. It remains in the tree and can still
    // be found by name, so tests must look at `modulate` to learn whether it is drawn.
    EXPECT_EQ(element(tree, "CodexDiaryEntry250").modulate.a, 0.0f);
    EXPECT_EQ(element(tree, "CodexDiaryEntry3").modulate.a, 1.0f);
}

}  // namespace
}  // namespace veldar
