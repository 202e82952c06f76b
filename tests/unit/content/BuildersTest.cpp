/*
 * Checks the cards that the content database builds in code: crisis rescues, peak opportunities
 * and the phases of a match day. Tables of cases feed a pillar name or a match state to a builder
 * and compare the card's id, texts, flags and pillar effects with the shipped Turkish content, so
 * a change to that content has to be made here too. Match cards also take a random source; a
 * scripted one fixes the draws and shows how many were used, and a seeded one checks the spread
 * over many builds.
 */
#include <map>

#include <gtest/gtest.h>

#include "ContentFixture.h"

namespace veldar::test {
namespace {

class Builders : public FixtureSuite {};

// One row for both the crisis and the peak table. The lifts are signed: a rescue raises its own
// pillar (22 and 18 for fans), while a peak card lowers it (-12 and -10).
struct SpecialCase {
    const char* pillar;
    const char* id;
    const char* character;
    const char* label;
    int left_lift;   // change of the card's own pillar on each side
    int right_lift;
};

// The last two rows pin the fallback. An empty name and "Fans" with a capital both give the board
// card, so names are matched by exact case.
TEST_F(Builders, CrisisCardPerPillarAndBoardForAnythingElse) {
    const SpecialCase cases[] = {
        {"fans", "crisis_rescue_fans", "ultra_kerem", "⚠ SON ŞANS  •  TRİBÜN KRİZİ", 22, 18},
        {"budget", "crisis_rescue_budget", "hakan_bey", "⚠ SON ŞANS  •  İFLAS EŞİĞİ", 22, 18},
        {"squad", "crisis_rescue_squad", "kaptan_arda", "⚠ SON ŞANS  •  SOYUNMA ODASI", 20, 22},
        {"board", "crisis_rescue_board", "baskan_demir", "⚠ SON ŞANS  •  YÖNETİM ÜLTİMATOMU", 22, 18},
        {"", "crisis_rescue_board", "baskan_demir", "⚠ SON ŞANS  •  YÖNETİM ÜLTİMATOMU", 22, 18},
        {"Fans", "crisis_rescue_board", "baskan_demir", "⚠ SON ŞANS  •  YÖNETİM ÜLTİMATOMU", 22, 18},
    };
    for (const auto& c : cases) {
        // Names the pillar in failure messages, since all rows share the same expectations.
        SCOPED_TRACE(c.pillar);
        const Card card = db().build_crisis_rescue_card(c.pillar);
        EXPECT_EQ(card.id, c.id);
        EXPECT_EQ(card.character, c.character);
        EXPECT_EQ(card.special_tag(), c.label);
        EXPECT_TRUE(card.is_crisis);
        EXPECT_FALSE(card.is_peak);
        EXPECT_FALSE(card.chapter || card.arc_id || card.is_matchday);
        // An unknown name has no index, so 3, the board's place in the effects, stands in for it.
        // That matches the card the builder falls back to.
        const auto own = pillar_index(c.pillar).value_or(3);
        EXPECT_EQ(card.left.effects[own], c.left_lift);
        EXPECT_EQ(card.right.effects[own], c.right_lift);
        for (const CardChoice* side : {&card.left, &card.right}) {
            EXPECT_FALSE(side->label.empty());
            EXPECT_TRUE(side->log && !side->log->empty());
            EXPECT_TRUE(side->tactic_bonus.empty() && !side->queue_card);
            // The rescue is paid for in the other pillars.
            EXPECT_GT(side->effects.moved_count(), 1);
        }
    }
}

// Here the card's own pillar pays on both sides, and the pillars that move besides it must gain.
TEST_F(Builders, PeakCardSpendsThePeakedPillar) {
    const SpecialCase cases[] = {
        {"fans", "peak_fans", "ultra_kerem", "★ ZİRVE FIRSATI  •  TRİBÜN COŞKUSU", -12, -10},
        {"budget", "peak_budget", "hakan_bey", "★ ZİRVE FIRSATI  •  KASA DOLDU", -16, -16},
        {"squad", "peak_squad", "kaptan_arda", "★ ZİRVE FIRSATI  •  ALTIN TAKIM", -12, -12},
        {"board", "peak_board", "baskan_demir", "★ ZİRVE FIRSATI  •  YÖNETİM GÜVENİ", -14, -14},
        {"", "peak_board", "baskan_demir", "★ ZİRVE FIRSATI  •  YÖNETİM GÜVENİ", -14, -14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pillar);
        const Card card = db().build_peak_opportunity_card(c.pillar);
        EXPECT_EQ(card.id, c.id);
        EXPECT_EQ(card.character, c.character);
        EXPECT_EQ(card.special_tag(), c.label);
        EXPECT_TRUE(card.is_peak);
        EXPECT_FALSE(card.is_crisis);
        const auto own = pillar_index(c.pillar).value_or(3);
        EXPECT_EQ(card.left.effects[own], c.left_lift);
        EXPECT_EQ(card.right.effects[own], c.right_lift);
        for (const CardChoice* side : {&card.left, &card.right})
            for (std::size_t i = 0; i < PILLAR_COUNT; ++i)
                if (i != own && side->effects[i] != 0) {
                    // Zero changes were skipped above, so what is left must be a gain from 6 to
                    // 14. A loss in another pillar fails at the lower bound.
                    EXPECT_GE(side->effects[i], 6);
                    EXPECT_LE(side->effects[i], 14);
                }
    }
    // Three peak answers start a status; the squad card's right one is the streak.
    const Card squad = db().build_peak_opportunity_card("squad");
    // ASSERT, because the next lines dereference the optional status.
    ASSERT_TRUE(squad.right.add_status);
    EXPECT_EQ(squad.right.add_status->id, "galibiyet_serisi");
    EXPECT_EQ(squad.right.add_status->turns, 3);
    // The order is fans, budget, squad, board, so -12 is the squad's cost from the table above and
    // 10 goes to the board.
    EXPECT_EQ(squad.right.effects, PillarSet::of(0, 0, -12, 10));
    int with_status = 0;
    for (auto p : PILLARS) {
        const Card c = db().build_peak_opportunity_card(p);
        // Each has_value() counts as 0 or 1, so a card adds between 0 and 2 to the total.
        with_status += c.left.add_status.has_value() + c.right.add_status.has_value();
    }
    EXPECT_EQ(with_status, 3);
}

// A content patch may leave the tag text out; the card still loads and shows the kind's tag.
TEST(SpecialCards, TagFallsBackWhenLabelMissing) {
    // This test loads a database of its own from an edited content folder, so it uses plain TEST
    // and leaves the suite's db() alone.
    ContentDir dir;
    nlohmann::json special = dir.read("data/special_cards.json");
    // Only the two fans entries lose their label. The budget card at the end keeps its own, which
    // shows that the fallback works card by card.
    special["crisis"]["fans"].erase("crisis_label");
    special["peak"]["fans"].erase("crisis_label");
    dir.write("data/special_cards.json", special);
    std::vector<ContentError> errors;
    const auto db = dir.load(errors);
    // front() may not be called on an empty vector, so the message checks for that first. Stopping
    // here also guards the uses of db-> below.
    ASSERT_TRUE(db.has_value()) << (errors.empty() ? "" : errors.front().text());
    const Card crisis = db->build_crisis_rescue_card("fans");
    // The card itself keeps the label unset; special_tag() supplies the kind's general text, the
    // part that stands before the bullet in a full label.
    EXPECT_FALSE(crisis.crisis_label.has_value());
    EXPECT_EQ(crisis.special_tag(), "⚠ SON ŞANS");
    const Card peak = db->build_peak_opportunity_card("fans");
    EXPECT_FALSE(peak.crisis_label.has_value());
    EXPECT_EQ(peak.special_tag(), "★ ZİRVE FIRSATI");
    EXPECT_EQ(db->build_peak_opportunity_card("budget").special_tag(), "★ ZİRVE FIRSATI  •  KASA DOLDU");
}

// Sets up a match without touching the goals, which start at 0 - 0. The lookup is dereferenced
// directly, so rival_id must name a rival in the loaded content. Whether it is a derby comes from
// the rival even in a cup match, which lets a case be both at once.
MatchState match_against(const CardDatabase& db, const char* rival_id, bool cup = false, std::string stage = "") {
    MatchState m;
    m.rival = *db.find_rival(rival_id);
    m.is_cup = cup;
    m.is_derby = m.rival.derby;
    m.cup_stage_label = std::move(stage);
    return m;
}

TEST_F(Builders, EarlyPhaseScenarioComesFromOneDraw) {
    struct Case {
        double draw;
        int minute;
        const char* text;
        const char* left;
    };
    const Case cases[] = {
        {0.0, 24, "LİG MAÇI • 24. Dakika! Trakya Gücü orta sahada sert basıyor. Taktik hamlen nedir?", "Kanatlardan hızlı çık!"},
        {0.5, 31, "LİG MAÇI • 31. Dakika! Trakya Gücü savunması arkada geniş boşluk bırakıyor!", "Tüm hatlarla yüklen!"},
        {0.99, 19, "LİG MAÇI • 19. Dakika! Tribünler ayakta, Trakya Gücü geriye yaslandı!", "Uzaktan şut & yüksek pres!"},
    };
    const MatchState m = match_against(db(), "trakya_gucu");
    for (const auto& c : cases) {
        ScriptedRandom random{c.draw};
        const Card card = db().build_matchday_card(0, m, random);
        // Exactly one value taken means that minute, text and label hang on the same draw. A
        // second draw would also shift what later users of the same random source get.
        EXPECT_EQ(random.taken(), 1u);
        EXPECT_EQ(card.id, "match_phase_0");
        EXPECT_EQ(card.character, "matchday");
        EXPECT_TRUE(card.is_matchday);
        EXPECT_FALSE(card.is_cup);
        EXPECT_FALSE(card.is_penalty);
        EXPECT_EQ(card.match_phase, 0);
        EXPECT_EQ(card.match_minute, c.minute);
        EXPECT_EQ(card.text, c.text);
        EXPECT_EQ(card.left.label, c.left);
        EXPECT_EQ(card.left.tactic_code(), "attack");
        // The effects are the same in all three rows: the scenario changes the wording, not the
        // cost of an answer.
        EXPECT_EQ(card.left.effects, PillarSet::of(5, 0, -3, 0));
        EXPECT_EQ(card.right.tactic_code(), "control");
        EXPECT_EQ(card.right.effects, PillarSet::of(0, 0, 3, 4));
    }
}

// The third row is a derby rival met in the cup, and the cup's stage wins. With an empty stage
// label, as in the last row, the cup's general name is used.
TEST_F(Builders, PhaseTagFollowsCupThenDerby) {
    struct Case {
        const char* rival;
        bool cup;
        const char* stage;
        const char* opening;
    };
    const Case cases[] = {
        {"trakya_gucu", false, "", "LİG MAÇI • "},
        {"karadeniz_simsegi", false, "", "DERBİ MAÇI • "},
        {"karadeniz_simsegi", true, "TÜRKİYE KUPASI • YARI FİNAL", "TÜRKİYE KUPASI • YARI FİNAL • "},
        {"trakya_gucu", true, "", "TÜRKİYE KUPASI • "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opening);
        const MatchState m = match_against(db(), c.rival, c.cup, c.stage);
        // One value is enough for both phases, because phase 0 takes a single draw and phase 1
        // takes none.
        ScriptedRandom random{0.1};
        for (int phase : {0, 1}) {
            const Card card = db().build_matchday_card(phase, m, random);
            EXPECT_TRUE(card.text.starts_with(c.opening)) << card.text;
            EXPECT_EQ(card.is_cup, c.cup);
        }
    }
}

// Being ahead, level or behind chooses the minute, the text and the right label: 1 - 0 gives
// minute 82, 0 - 0 gives 86 and 0 - 1 gives 84. The 3 - 12 row shows that the margin does not
// matter and that a two-digit score prints in full.
TEST_F(Builders, LatePhaseReadsTheScore) {
    struct Case {
        int ours, theirs, minute;
        const char* text;
        const char* right;
    };
    const Case cases[] = {
        {1, 0, 82, "LİG MAÇI • 82. Dakika (1 - 0)! Zafer İdman beraberlik için tüm gücüyle geliyor. Son hamlen?", "Kontradan fişi çek!"},
        {0, 0, 86, "LİG MAÇI • 86. Dakika (0 - 0)! Nefesler tutuldu! Zafer İdman karşısında son sözü kim söyleyecek?", "Kontrollü kal, hata yapma."},
        {0, 1, 84, "LİG MAÇI • 84. Dakika (0 - 1)! Gerideyiz! Zafer İdman zamana oynuyor. Her şeyi riske atacak mısın?", "Genç Emre'yi sahaya sür!"},
        {3, 12, 84, "LİG MAÇI • 84. Dakika (3 - 12)! Gerideyiz! Zafer İdman zamana oynuyor. Her şeyi riske atacak mısın?", "Genç Emre'yi sahaya sür!"},
    };
    for (const auto& c : cases) {
        MatchState m = match_against(db(), "zafer_idman");
        m.our_goals = c.ours;
        m.rival_goals = c.theirs;
        ScriptedRandom no_draws;  // a draw here would throw
        const Card card = db().build_matchday_card(1, m, no_draws);
        EXPECT_EQ(card.id, "match_phase_1");
        EXPECT_EQ(card.match_phase, 1);
        EXPECT_EQ(card.match_minute, c.minute);
        EXPECT_EQ(card.text, c.text);
        EXPECT_EQ(card.right.label, c.right);
        EXPECT_EQ(card.left.tactic_code(), "clutch_left");
        // As in the early phase, the effects and tactic codes stay the same whatever the score is.
        EXPECT_EQ(card.left.effects, PillarSet::of(6, 0, -4, 0));
        EXPECT_EQ(card.right.tactic_code(), "clutch_right");
        EXPECT_EQ(card.right.effects, PillarSet::of(0, 0, 3, 5));
    }
}

// Phases 2, 5 and -1 must all give the same card, so an out-of-range phase ends in the shoot-out
// instead of failing.
TEST_F(Builders, AnyOtherPhaseIsThePenaltyCard) {
    MatchState league = match_against(db(), "marmara_spor");
    league.our_goals = 1;
    league.rival_goals = 1;
    for (int phase : {2, 5, -1}) {
        ScriptedRandom no_draws;
        const Card card = db().build_matchday_card(phase, league, no_draws);
        EXPECT_EQ(card.id, "match_phase_penalty");
        // The match passed in is a league one, yet the card is marked as cup. With no stage label
        // set, its text falls back to the cup's general name.
        EXPECT_TRUE(card.is_cup);
        EXPECT_TRUE(card.is_penalty);
        // The card stores 2 whatever phase was asked for, so 5 and -1 do not leak into it.
        EXPECT_EQ(card.match_phase, 2);
        EXPECT_EQ(card.match_minute, 120);
        EXPECT_EQ(card.text, "PENALTILAR! (1 - 1) TÜRKİYE KUPASI • Son penaltı atışı! Stadyum buz kesti — topun başına kim geçsin?");
        EXPECT_EQ(card.left.tactic_code(), "pen_power");
        EXPECT_EQ(card.left.effects, PillarSet::of(6, 0, 4, 0));
        EXPECT_EQ(card.right.tactic_code(), "pen_finesse");
        EXPECT_EQ(card.right.effects, PillarSet::of(10, 0, 0, -4));
    }
    const MatchState final_tie = match_against(db(), "anadolu_kartali", true, "TÜRKİYE KUPASI • BÜYÜK FİNAL");
    ScriptedRandom no_draws;
    EXPECT_TRUE(db().build_matchday_card(2, final_tie, no_draws).text.starts_with("PENALTILAR! (0 - 0) TÜRKİYE KUPASI • BÜYÜK FİNAL • "));
}

// Covers the overload that fills an existing card: the result must equal a freshly built one,
// field by field.
TEST_F(Builders, RebuildingIntoAUsedCardLeavesNothingBehind) {
    MatchState m = match_against(db(), "baskent_demir", true, "TÜRKİYE KUPASI • ÇEYREK FİNAL");
    // Two values for two phase 0 builds, as the penalty build draws nothing. Both are 0.2, so the
    // reused and the fresh card get the same scenario and can be compared.
    ScriptedRandom random{0.2, 0.2};
    // Starting from the penalty card leaves is_penalty and its own texts and effects behind for
    // the next build to replace. The two "stale" strings add leftovers in fields that the penalty
    // build might not set.
    Card reused = db().build_matchday_card(2, m, random);
    reused.arc_id = "stale";
    reused.left.log = "stale";
    db().build_matchday_card(0, m, random, reused);
    EXPECT_EQ(reused, db().build_matchday_card(0, m, random));
}

TEST_F(Builders, EarlyScenariosComeUpAboutEquallyOften) {
    const MatchState m = match_against(db(), "trakya_gucu");
    // A fixed seed makes the counts the same on each run, so the tolerance below cannot fail by
    // chance now and then.
    Random random(20260101);
    std::map<int, int> minutes;
    const int matches = 30000;
    Card card;
    for (int i = 0; i < matches; ++i) {
        db().build_matchday_card(0, m, random, card);
        // The minute identifies the scenario, since the three minutes differ. A minute not seen
        // before starts at 0 in the map.
        ++minutes[*card.match_minute];
    }
    // Checked first because the loop below visits only the minutes that came up; a scenario that
    // was never drawn would otherwise go unnoticed there.
    ASSERT_EQ(minutes.size(), 3u);
    for (const auto& [minute, n] : minutes) {
        SCOPED_TRACE(minute);
        // The allowed 0.015 is 450 of 30000 builds, so each count may lie between about 9550 and
        // 10450. The standard deviation of such a share is near 0.0027, which leaves more than
        // five of them on either side.
        EXPECT_NEAR(static_cast<double>(n) / matches, 1.0 / 3.0, 0.015);
    }
}

}  // namespace
}  // namespace veldar::test
