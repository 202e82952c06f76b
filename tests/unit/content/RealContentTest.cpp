// The packaged content under assets/: it loads, keeps its balance, and has the
// shapes the rules rely on (lead card, bonuses, statuses, arc queue links).

#include <map>

#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "content/ContentReport.h"

namespace veldar::test {
namespace {

// One database is loaded for the whole suite and shared through statics, so the packaged files are
// read once. Tests reach it by a const reference only, which keeps one test from changing what the
// next one sees.
class PackagedContent : public ::testing::Test {
protected:
    // A failed load does not stop here: db_ stays null and the texts stay in load_errors_, so
    // SetUp can fail each test with the reason.
    static void SetUpTestSuite() {
        std::vector<ContentError> errors;
        auto db = CardDatabase::load(DirectorySource(packaged_assets()), errors);
        // Kept whether or not a database came back, because SetUp prints the texts on failure and
        // LoadsWithoutFaults demands that there are none.
        for (const auto& e : errors) load_errors_ += e.text() + "\n";
        // The loaded value is moved to the heap so that a null pointer can stand for "nothing
        // loaded"; TearDownTestSuite owns the delete.
        if (db) db_ = new CardDatabase(std::move(*db));
    }
    static void TearDownTestSuite() {
        delete db_;
        db_ = nullptr;
    }
    // A fatal failure in SetUp makes googletest skip the test body, so db() is not dereferenced
    // while db_ is null.
    void SetUp() override { ASSERT_NE(db_, nullptr) << load_errors_; }
    static const CardDatabase& db() { return *db_; }

    static CardDatabase* db_;
    static std::string load_errors_;
};
CardDatabase* PackagedContent::db_ = nullptr;
std::string PackagedContent::load_errors_;

TEST_F(PackagedContent, LoadsWithoutFaults) {
    // SetUp asks only that a database exists; this also demands that the load reported nothing at
    // all.
    EXPECT_EQ(load_errors_, "");
    // 62 deck cards plus the 32 arc cards of ARC_ROWS; ArcMetaAndCardOrder relies on the same
    // split, so adding a card means changing both tests.
    EXPECT_EQ(db().get_cards().size(), 94u);
}

TEST_F(PackagedContent, BalanceFiguresStayInRange) {
    std::string out_of_range;
    // Misses are gathered into one string, so a single failure names each figure that is off
    // together with its aim, followed by the full report.
    for (const auto& f : content_figures(db()))
        if (!f.in_range()) out_of_range += f.section + ": " + f.name + " = " + std::to_string(f.value) + " (aim " + f.target + ")\n";
    EXPECT_EQ(out_of_range, "") << content_report(db());
}

TEST_F(PackagedContent, LeadCardOpensTheSummerCampDeck) {
    const auto deck = db().get_deck("summer_camp");
    // Must be fatal: front() on an empty deck is undefined.
    ASSERT_FALSE(deck.empty());
    const Card& lead = *deck.front();
    EXPECT_EQ(lead.id, "camp_press_intro");
    EXPECT_EQ(lead.order, 0);
    EXPECT_EQ(lead.character, "baskan_demir");
    // The lead flag has to be unique over decks and arcs alike, so the walk covers get_cards() and
    // not just this deck.
    for (const auto& card : db().get_cards()) {
        if (card.id != lead.id) {
            EXPECT_FALSE(card.is_lead()) << card.id;
        }
    }
    // These totals already include the tactic bonus. Right with youth is (-4, 9, 0, 10); taking
    // off the youth bonus (0, 4, 0, 3) gives (-4, 5, 0, 7), which is what counter gets, having no
    // bonus on that side.
    EXPECT_EQ(lead.right.deltas_for(db().tactic_index("youth")), PillarSet::of(-4, 9, 0, 10));
    EXPECT_EQ(lead.right.deltas_for(db().tactic_index("counter")), PillarSet::of(-4, 5, 0, 7));
    EXPECT_EQ(lead.left.deltas_for(db().tactic_index("high_press")), PillarSet::of(12, 0, 0, 5));
}

// Paths from all the tables are collected first and then checked with a non-fatal EXPECT, so one
// run lists every missing picture. Characters need two files each, an icon and a portrait.
TEST_F(PackagedContent, EveryIconAndPortraitIsPackaged) {
    const DirectorySource assets(packaged_assets());
    std::vector<std::string> paths;
    for (const auto& r : db().PILLAR_INFO()) paths.push_back(icon_path(r.icon));
    for (const auto& r : db().TACTICS()) paths.push_back(icon_path(r.icon));
    for (const auto& r : db().CLUBS()) paths.push_back(icon_path(r.icon));
    for (const auto& r : db().CHAPTERS()) paths.push_back(icon_path(r.icon));
    for (const auto& r : db().STATUS_DEFS()) paths.push_back(icon_path(r.icon));
    for (const auto& r : db().TROPHIES()) paths.push_back(icon_path(r.icon));
    for (const auto& r : db().CHARACTERS()) {
        paths.push_back(icon_path(r.icon));
        paths.push_back(portrait_path(r.portrait));
    }
    for (const auto& p : paths) EXPECT_TRUE(assets.exists(p)) << p;
}

// One expected bonus of a card side: the tactic's id and the deltas that tactic adds.
struct Bonus {
    const char* tactic;
    PillarSet deltas;
};
using SideKey = std::pair<std::string, std::string>;

// The table lists only the sides that carry a bonus, and the walk over the decks checks it both
// ways: a side without a row must have no bonus, and a row without a card shows up in the final
// count. Giving a deck card a new bonus therefore needs a row here.
TEST_F(PackagedContent, DeckTacticBonusesAsDesigned) {
    const std::map<SideKey, std::vector<Bonus>> expected = {
        {{"camp_press_intro", "left"}, {{"high_press", PillarSet::of(3, 0, 4, 0)}}},
        {{"camp_press_intro", "right"}, {{"youth", PillarSet::of(0, 4, 0, 3)}, {"possession", PillarSet::of(0, 0, 4, 0)}}},
        {{"camp_location", "right"}, {{"counter", PillarSet::of(0, 0, 6, 0)}}},
        {{"camp_tactical_drill", "left"}, {{"high_press", PillarSet::of(0, 0, 6, 0)}}},
        {{"camp_tactical_drill", "right"}, {{"possession", PillarSet::of(0, 0, 4, 3)}}},
        {{"camp_pitch_prep", "left"}, {{"possession", PillarSet::of(0, 0, 4, 0)}}},
        {{"camp_scout_africa", "left"}, {{"youth", PillarSet::of(0, 0, 5, 4)}}},
        {{"camp_ai_camera", "left"}, {{"possession", PillarSet::of(0, 0, 4, 0)}}},
        {{"fh_keeper_crisis", "left"}, {{"youth", PillarSet::of(4, 0, 7, 0)}}},
        {{"fh_wifi_curfew", "left"}, {{"counter", PillarSet::of(0, 0, 5, 0)}}},
        {{"fh_rain_drainage", "left"}, {{"counter", PillarSet::of(0, 0, 5, 0)}}},
        {{"fh_rain_drainage", "right"}, {{"possession", PillarSet::of(4, 0, 7, 0)}}},
        {{"wt_brazil_winger", "left"}, {{"high_press", PillarSet::of(0, 0, 4, 0)}}},
        {{"wt_veteran_10", "right"}, {{"high_press", PillarSet::of(0, 0, 4, 0)}, {"youth", PillarSet::of(0, 0, 0, 4)}}},
        {{"wt_swap_deal", "left"}, {{"counter", PillarSet::of(0, 0, 5, 0)}}},
        {{"wt_swap_deal", "right"}, {{"youth", PillarSet::of(0, 0, 6, 0)}}},
        {{"wt_academy_gem", "left"}, {{"youth", PillarSet::of(0, 0, 5, 4)}}},
        {{"sh_rival_drone", "left"}, {{"counter", PillarSet::of(0, 0, 5, 0)}, {"possession", PillarSet::of(0, 0, 0, 4)}}},
        {{"sh_cup_rotation", "right"}, {{"youth", PillarSet::of(6, 0, 6, 0)}}},
        {{"se_board_review", "left"}, {{"youth", PillarSet::of(6, 0, 5, 0)}}},
        {{"se_youth_graduation", "left"}, {{"youth", PillarSet::of(6, 0, 6, 0)}}},
    };
    // Counts the table rows met during the walk, for the comparison after the loops.
    std::size_t seen = 0;
    for (auto chapter : CardDatabase::CHAPTER_IDS)
        for (const Card* card : db().get_deck(chapter))
            for (const char* side : {"left", "right"}) {
                const CardChoice& choice = *card->side(side);
                const auto it = expected.find({card->id, side});
                // An unlisted side wants zero bonuses, so a bonus added to the content by accident
                // fails here too.
                const std::size_t want = it == expected.end() ? 0 : it->second.size();
                // Equal counts, together with finding each listed tactic below, mean the side has
                // just these bonuses, in whatever order the content gives them.
                EXPECT_EQ(choice.tactic_bonus.size(), want) << card->id << " " << side;
                if (it == expected.end()) continue;
                ++seen;
                for (const auto& b : it->second) {
                    const TacticBonus* got = choice.bonus_for(b.tactic);
                    // Fatal because got is dereferenced next; it ends the whole test, not only
                    // this side.
                    ASSERT_NE(got, nullptr) << card->id << " " << side << " " << b.tactic;
                    EXPECT_EQ(got->deltas, b.deltas) << card->id << " " << side << " " << b.tactic;
                    // The bonus carries its tactic's position as well as its id; the two must
                    // agree, since deltas_for is asked by index.
                    EXPECT_EQ(got->tactic_index, db().tactic_index(b.tactic));
                }
            }
    // A row whose card was renamed or dropped is never looked up. With 21 rows, one such row
    // leaves seen at 20.
    EXPECT_EQ(seen, expected.size());
}

// Only a left answer may grant a status in the decks, and only on the seven cards listed; each
// other deck card must grant none. Arc cards are not walked here.
TEST_F(PackagedContent, DeckStatusesAsDesigned) {
    struct Grant {
        const char* status;
        int turns;
    };
    const std::map<std::string, Grant> expected = {
        {"camp_location", {"kamp_formu", 4}},     {"camp_tactical_drill", {"kamp_formu", 3}},
        {"fh_var_scandal", {"medya_baskisi", 2}}, {"fh_captain_injury", {"sakatlik_krizi", 2}},
        {"wt_winter_camp", {"kamp_formu", 3}},    {"sh_derby_choreo", {"derbi_atesi", 4}},
        {"sh_bus_welcome", {"derbi_atesi", 2}},
    };
    for (auto chapter : CardDatabase::CHAPTER_IDS)
        for (const Card* card : db().get_deck(chapter)) {
            EXPECT_FALSE(card->right.add_status) << card->id;
            const auto it = expected.find(card->id);
            // Presence is compared in both directions, and fatally, because the lines below read
            // the optional's value.
            ASSERT_EQ(card->left.add_status.has_value(), it != expected.end()) << card->id;
            if (it == expected.end()) continue;
            EXPECT_EQ(card->left.add_status->id, it->second.status);
            EXPECT_EQ(card->left.add_status->turns, it->second.turns);
            // The position stored with the grant must match the one the database gives for the
            // same status id.
            EXPECT_EQ(card->left.add_status->status_index, db().status_index(it->second.status));
        }
}

// What one answer of an arc card is expected to queue: the next card's id, the chapter it is aimed
// at and its delay. An empty target is compared as an empty string, as in the step from arc_sike_1
// to arc_sike_2a.
struct Link {
    const char* next;  // "" ends the arc
    const char* target;
    int delay;
};
// Expected shape of one arc card. A filled pool marks an opener and names its chapter; an empty
// one marks a card that has no chapter of its own.
struct ArcRow {
    const char* id;
    const char* step;
    const char* speaker;
    const char* pool;  // "" for a follow-up
    Link left, right;
};

// Only the empty next counts: expect_link returns on it before the target and delay are read.
constexpr Link END{"", "", 0};

// Arc by arc in ARC_META order, each in stage order (the milyarder a-line first).
const ArcRow ARC_ROWS[] = {
    {"arc_milyarder_1", "1/4", "menajer_volkan", "summer_camp", {"arc_milyarder_2a", "first_half", 1}, {"arc_milyarder_2b", "first_half", 1}},
    {"arc_milyarder_2a", "2/4", "merve_kaya", "", {"arc_milyarder_3a", "winter_transfer", 1}, {"arc_milyarder_3a", "winter_transfer", 1}},
    {"arc_milyarder_3a", "3/4", "baskan_demir", "", {"arc_milyarder_4a", "second_half", 2}, {"arc_milyarder_4a", "second_half", 2}},
    {"arc_milyarder_4a", "4/4", "ultra_kerem", "", END, END},
    {"arc_milyarder_2b", "2/4", "hakan_bey", "", {"arc_milyarder_3b", "winter_transfer", 1}, {"arc_milyarder_3b", "winter_transfer", 1}},
    {"arc_milyarder_3b", "3/4", "ultra_kerem", "", {"arc_milyarder_4b", "second_half", 2}, {"arc_milyarder_4b", "second_half", 2}},
    {"arc_milyarder_4b", "4/4", "baskan_demir", "", END, END},
    {"arc_sike_1", "1/4", "hoca_selim", "first_half", {"arc_sike_2a", "", 2}, {"arc_sike_2b", "", 2}},
    {"arc_sike_2a", "2/4", "merve_kaya", "", {"arc_sike_3", "winter_transfer", 1}, {"arc_sike_3", "winter_transfer", 1}},
    {"arc_sike_2b", "2/4", "menajer_volkan", "", {"arc_sike_3", "winter_transfer", 1}, {"arc_sike_3", "winter_transfer", 1}},
    {"arc_sike_3", "3/4", "hakem_tff", "", {"arc_sike_4", "second_half", 1}, {"arc_sike_4", "second_half", 1}},
    {"arc_sike_4", "4/4", "baskan_demir", "", END, END},
    {"arc_emre_1", "1/4", "genc_emre", "summer_camp", {"arc_emre_2", "first_half", 1}, {"arc_emre_2", "first_half", 2}},
    {"arc_emre_2", "2/4", "merve_kaya", "", {"arc_emre_3", "winter_transfer", 0}, {"arc_emre_3", "winter_transfer", 0}},
    {"arc_emre_3", "3/4", "menajer_volkan", "", {"arc_emre_4a", "second_half", 2}, {"arc_emre_4b", "second_half", 2}},
    {"arc_emre_4a", "4/4", "hakan_bey", "", END, END},
    {"arc_emre_4b", "4/4", "genc_emre", "", END, END},
    {"arc_basin_1", "1/3", "merve_kaya", "first_half", {"arc_basin_2", "second_half", 0}, {"arc_basin_2", "second_half", 1}},
    {"arc_basin_2", "2/3", "hakem_tff", "", {"arc_basin_3", "", 2}, {"arc_basin_3", "", 2}},
    {"arc_basin_3", "3/3", "ultra_kerem", "", END, END},
    {"arc_kaptan_1", "1/3", "kaptan_arda", "summer_camp", {"arc_kaptan_2", "winter_transfer", 2}, {"arc_kaptan_2", "winter_transfer", 2}},
    {"arc_kaptan_2", "2/3", "dr_zeynep", "", {"arc_kaptan_3", "season_end", 0}, {"arc_kaptan_3", "season_end", 0}},
    {"arc_kaptan_3", "3/3", "kaptan_arda", "", END, END},
    {"arc_kripto_1", "1/3", "hakan_bey", "winter_transfer", {"arc_kripto_2", "second_half", 1}, END},
    {"arc_kripto_2", "2/3", "merve_kaya", "", {"arc_kripto_3", "", 2}, {"arc_kripto_3", "", 2}},
    {"arc_kripto_3", "3/3", "baskan_demir", "", END, END},
    {"arc_arena_1", "1/3", "baskan_demir", "summer_camp", {"arc_arena_2", "first_half", 2}, END},
    {"arc_arena_2", "2/3", "ultra_kerem", "", {"arc_arena_3", "second_half", 1}, {"arc_arena_3", "second_half", 2}},
    {"arc_arena_3", "3/3", "hakan_bey", "", END, END},
    {"arc_kostebek_1", "1/3", "hoca_selim", "first_half", {"arc_kostebek_2", "", 2}, END},
    {"arc_kostebek_2", "2/3", "hoca_selim", "", {"arc_kostebek_3", "winter_transfer", 1}, {"arc_kostebek_3", "winter_transfer", 1}},
    {"arc_kostebek_3", "3/3", "kaptan_arda", "", END, END},
};

// Checks one answer's queue link. The fatal assert leaves only this helper, so the calling test
// still goes on to the other side and the remaining rows; the caller's trace adds the card id to
// the message.
void expect_link(const CardChoice& choice, const Link& link, const std::string& where) {
    // Tests the first character, which is the terminator for an empty string.
    if (!*link.next) {
        EXPECT_FALSE(choice.queue_card) << where << " should end its arc";
        return;
    }
    // The lines below dereference queue_card, so a missing link has to stop here.
    ASSERT_TRUE(choice.queue_card) << where;
    EXPECT_EQ(choice.queue_card->id, link.next) << where;
    EXPECT_EQ(choice.queue_card->target_chapter, link.target) << where;
    EXPECT_EQ(choice.queue_card->delay, link.delay) << where;
}

// Cards and rows are paired by position, so this pins the order of the arc cards as well as their
// content. Following the first row: the left answer queues arc_milyarder_2a and the right one
// arc_milyarder_2b, and the two lines stay apart up to their own endings, 4a and 4b.
TEST_F(PackagedContent, ArcsHaveTheirShapesAndLandWhereDesigned) {
    const auto& cards = db().get_arc_cards();
    // Fatal, since the loop uses a card's position as the index into ARC_ROWS.
    ASSERT_EQ(cards.size(), std::size(ARC_ROWS));
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const Card& card = cards[i];
        const ArcRow& row = ARC_ROWS[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(card.id, row.id);
        EXPECT_EQ(card.arc_step, row.step);
        EXPECT_EQ(card.character, row.speaker);
        EXPECT_TRUE(card.is_arc());
        // A card is one of two kinds with no mixture: an opener with a chapter and story_only off,
        // or a follow-up with story_only on and no chapter.
        if (*row.pool) {
            EXPECT_TRUE(card.is_arc_opener());
            EXPECT_EQ(card.chapter, row.pool);
            EXPECT_FALSE(card.story_only);
        } else {
            EXPECT_TRUE(card.story_only);
            EXPECT_FALSE(card.chapter);
        }
        expect_link(card.left, row.left, "left");
        expect_link(card.right, row.right, "right");
        // Both answers of an arc card need a log text that is present and not blank, even where
        // the answer ends the arc.
        for (const CardChoice* side : {&card.left, &card.right}) EXPECT_TRUE(side->log && !side->log->empty());
    }
}

TEST_F(PackagedContent, ArcMetaAndCardOrder) {
    const std::vector<std::pair<std::string, std::string>> meta = {
        {"milyarder", "E5B94C"}, {"sike_krizi", "E04F4F"}, {"emre_destani", "2EC49E"}, {"basin_savasi", "E3793B"},
        {"kaptan_jubile", "38B87C"}, {"kripto_ffp", "A965D6"}, {"yeni_arena", "4C88C9"}, {"kostebek", "D94A64"}};
    ASSERT_EQ(db().ARC_META().size(), meta.size());
    // Compared by position, so reordering the arcs fails as surely as renaming one.
    for (std::size_t i = 0; i < meta.size(); ++i) {
        EXPECT_EQ(db().ARC_META()[i].id, meta[i].first);
        EXPECT_EQ(db().ARC_META()[i].color.hex(), meta[i].second);
    }
    const Card& opener = db().get_arc_cards().front();
    EXPECT_EQ(db().story_arcs().diary_tag(opener), "MİLYARDER SATIN ALMA");
    // A copy, so the shared database stays as it was loaded while the arc id is changed below.
    Card stray = opener;
    stray.arc_id = "yok_boyle_arc";
    // An arc id that matches no entry falls back to general labels and a general color instead of
    // failing.
    EXPECT_EQ(db().story_arcs().diary_tag(stray), "KARAR");
    EXPECT_EQ(db().story_arcs().card_tag_title(stray), "HİKAYE ZİNCİRİ");
    EXPECT_EQ(db().story_arcs().diary_color(stray).hex(), "E6B846");
    // A card with no arc id at all gets the same diary tag as one with an unknown id.
    stray.arc_id.reset();
    EXPECT_EQ(db().story_arcs().diary_tag(stray), "KARAR");

    // get_cards: the five decks in chapter order, then the arcs.
    const auto& all = db().get_cards();
    // Highest chapter index met so far. Cards of one chapter may repeat it, but an index below it
    // means a deck is out of place.
    int chapter = 0;
    for (std::size_t i = 0; i < 62; ++i) {
        const int c = db().chapter_index(all[i].pool_chapter());
        EXPECT_GE(c, chapter) << all[i].id;
        chapter = c;
        EXPECT_FALSE(all[i].is_arc());
    }
    // The arcs begin right after the 62 deck cards, so all[62] is the first arc card and all[93]
    // the last, in the order get_arc_cards() gives.
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(all[62 + i].id, db().get_arc_cards()[i].id);
}

}  // namespace
}  // namespace veldar::test
