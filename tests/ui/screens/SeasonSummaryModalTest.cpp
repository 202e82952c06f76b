// The season report: its verdicts from records the rules build, the stay
// button that the board's renewal decides, the figures, and one event per
// showing after the fade.
#include <gtest/gtest.h>

#include "CareerFixture.h"
#include "rules/GameManager.h"
#include "dev/GameManagerAccess.h"
#include "ui/kit/Palette.h"
#include "ui/screens/SeasonSummaryModal.h"

namespace veldar {
namespace {

using testing::content;

// Shows reports in one modal that is reused for every showing of a test, so anything left over
// from the previous report would be seen. Both buttons write into the same list, which gives the
// order of the events as well as their number.
class ReportTest : public testing::CareerTest {
protected:
    SeasonSummaryModal& modal() {
        if (!modal_) {
            // Built and connected together, on the first call alone; connecting on each call would
            // record one press several times.
            modal_ = &column().add<SeasonSummaryModal>(context);
            subs.push_back(modal_->continue_club_requested.connect([this] { events.push_back("continue"); }));
            subs.push_back(modal_->seek_new_club_requested.connect([this] { events.push_back("seek"); }));
        }
        return *modal_;
    }
    void show(const SeasonReport& r) {
        modal().show_report(r);
        run(0.7);  // past the entrance and the first moments that take no press
    }
    // The report of the real rules for a season ended at that standing.
    SeasonReport season_end(const char* club, int league_pos, bool cup_won, int board) {
        // The rules get a profile, a source of chance and a sound recorder of their own, so
        // playing out a career leaves no trace in the ones the fixture's tests look at.
        SaveManager rules_profile;
        Random chance(3);
        testing::RecordingScreenSounds quiet;
        GameManager rules(content(), rules_profile, quiet, chance);
        SeasonReport report;
        // Has to be connected before present_next_step() below, which raises the signal. If it
        // were not raised, the default report would be returned.
        Connection c = rules.season_summary_ready.connect([&](SeasonReport r) { report = r; });
        rules.create_manager("Kaan", "Yücel", "high_press");
        rules.sign_club(club);
        // Signing a club comes first and the wanted figures are written afterwards, so nothing
        // that signing sets can replace them.
        GameState& s = GameManagerAccess::state(rules);
        s.chapter_idx = 4;
        s.chapter_schedule = GameManagerAccess::schedule_of(rules, 4);
        // One past the last index: with a schedule of five steps this is 5. No step of the chapter
        // is left, so the next one asked for ends the season.
        s.chapter_step = static_cast<int>(s.chapter_schedule.size());
        GameManagerAccess::set_phase(rules, Phase::card);
        s.league_pos = league_pos;
        s.cup_won_this_season = cup_won;
        // Three pillars stay at 50 and just the board varies, so a change in the renewal can be
        // put down to it.
        s.pillars = PillarSet::of(50, 50, 50, board);
        // The report is filled in during this call; no frame is stepped before it is returned.
        GameManagerAccess::present_next_step(rules);
        return report;
    }

    std::vector<std::string> events;
    std::vector<Connection> subs;

private:
    SeasonSummaryModal* modal_ = nullptr;
};

TEST_F(ReportTest, VerdictAndStayButtonFollowTheRulesRecord) {
    struct Case {
        const char* what;
        const char* club;
        int pos;
        bool cup;
        int board;
        const char* line;
        Color border;
        bool stay;
    };
    // The board's threshold shows in the last two rows: same club, same 15th place, but 30 still
    // offers the stay button and 29 does not. The row with the board at 20 keeps the button
    // because the cup met the target, so the threshold counts for a missed target.
    const Case cases[] = {
        {"champion with the cup", "anadolu_kartali", 1, true, 50,
         "★ ÇİFTE KUPA ZAFERİ! KULÜP TARİHİNE ALTIN HARFLERLE GEÇTİN! ★", COL_GOLD_BRIGHT, true},
        {"champion without the cup", "anadolu_kartali", 2, false, 50,
         "★ YÖNETİM HEDEFİ TUTTURULDU! SÖZLEŞME YENİLEME MASADA.", COL_EMERALD, true},
        {"target met by the cup", "bogaz_gunesi", 6, true, 20, "★ YÖNETİM HEDEFİ TUTTURULDU! SÖZLEŞME YENİLEME MASADA.",
         COL_EMERALD, true},
        {"missed, board at 30", "ege_firtinasi", 15, false, 30, "HEDEF KAÇIRILDI — YÖNETİM SABIRLI AMA BASKI ARTIYOR.",
         COL_CRIMSON, true},
        {"missed, board at 29", "ege_firtinasi", 15, false, 29, "HEDEF KAÇIRILDI — YÖNETİM SABIRLI AMA BASKI ARTIYOR.",
         COL_CRIMSON, false},
    };
    for (const Case& c : cases) {
        show(season_end(c.club, c.pos, c.cup, c.board));
        EXPECT_EQ(text_of("ReportVerdictLine"), c.line) << c.what;
        EXPECT_EQ(node<Panel>("ReportVerdict").style->border_color, c.border) << c.what;
        EXPECT_EQ(shows("ReportStayButton"), c.stay) << c.what;
        // Leaving is offered in every case, also when the club wants to renew.
        EXPECT_TRUE(shows("ReportLeaveButton")) << c.what;
        EXPECT_EQ(text_of("ReportLeaveButton"), "YENİ KULÜP TEKLİFLERİNE BAK");
    }
}

TEST_F(ReportTest, HeaderFiguresAndReputation) {
    SeasonReport r;
    r.season = 3;
    r.club_name = "TOROS DEMİRSPOR";
    r.manager_name = "T.D. Kaan Yücel";
    r.tactic_name = "Önde Pres";
    r.league_pos = 11;
    r.points = 104;
    r.target_text = "Hedef: Ligde Kalma (İlk 13)";
    r.cup_result = "Elendi (Çeyrek Final)";
    r.wins = 12;
    r.draws = 3;
    r.losses = 7;
    r.board_offers_renewal = true;
    // The stars are held between one and five: 3 gives three, 0 still gives one, and 7 gives five.
    for (auto [reputation, stars] : {std::pair{3, "★★★☆☆"}, {0, "★☆☆☆☆"}, {7, "★★★★★"}}) {
        r.reputation = reputation;
        show(r);
        EXPECT_EQ(text_of("ReportReputation"), std::string("GÜNCEL İTİBAR:  ") + stars);
    }
    EXPECT_EQ(text_of("ReportHeader"), "SEZON 3 KARNESİ");
    EXPECT_EQ(text_of("ReportClubLine"), "TOROS DEMİRSPOR  •  T.D. Kaan Yücel (Önde Pres)");
    // Names the season to come: the report is for season 3, so the button says 4.
    EXPECT_EQ(text_of("ReportStayButton"), "KULÜPTE DEVAM ET  (SEZON 4)");
    std::vector<std::pair<std::string, std::string>> rows;
    // Read in child order, so the comparison below fixes the order of the rows as well as their
    // texts.
    for (const auto& row : node("ReportRows").children())
        rows.emplace_back(row->find("ReportRowLabel")->as_control()->text_for_dump(),
                          row->find("ReportRowValue")->as_control()->text_for_dump());
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                        {"Lig Sıralaması", "11. SIRA  (104 Puan)"},
                        {"Kulüp Hedefi", "Hedef: Ligde Kalma (İlk 13)"},
                        {"Türkiye Kupası", "Elendi (Çeyrek Final)"},
                        {"Sezon Maç Karnesi", "12G  •  3B  •  7M"},
                    }))
        << "rebuilt on every showing: four rows after three";
}

TEST_F(ReportTest, EachButtonClosesFirstThenRaisesItsEventOnce) {
    SeasonReport r;
    // Without the renewal the stay button is not shown and there would be nothing to press.
    r.board_offers_renewal = true;
    show(r);
    click("ReportStayButton");
    // A second press while the modal is closing. The single event and the single ui_select sound
    // below show that it was ignored.
    click("ReportStayButton");
    EXPECT_TRUE(events.empty()) << "raised only when the fade has ended";
    run(0.25);
    EXPECT_EQ(events, std::vector<std::string>{"continue"});
    EXPECT_FALSE(modal().visible);
    EXPECT_EQ(sound_count("play_sfx", "ui_select"), 1);
    EXPECT_DOUBLE_EQ(screen_sounds.calls.back().volume_db, -3.0);

    show(r);
    // Down moves the choice to the leave button and Enter presses it. Escape then arrives during
    // the fade and must add neither a second event nor a change to the first.
    press_key(Key::Down);
    press_key(Key::Enter);
    press_key(Key::Escape);
    run(0.25);
    EXPECT_EQ(events, (std::vector<std::string>{"continue", "seek"}));
    EXPECT_EQ(sound_count("play_ui_click"), 1);
}

}  // namespace
}  // namespace veldar
