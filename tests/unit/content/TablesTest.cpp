/*
 * Holds the content tables to the numbers, orders and texts the rest of the game counts on. The
 * table tests share the database of the fixture suite and only read it, so they can run in any
 * order. Some compare rows with constants written here, by position, which means an edit of the
 * data needs the same edit in this code; others check rules between tables or print the rows back
 * to JSON. The color test needs no database.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ContentFixture.h"

namespace veldar::test {
namespace {

class Tables : public FixtureSuite {};

// Each id is asked of four tables at once, so a hit in one shows the fallback in the others.
// "counter" finds its tactic, while the club lookup returns anadolu_kartali, the character lookup
// baskan_demir and the ending lookup board_low. Empty and unknown ids behave alike.
TEST_F(Tables, LookupsFallBack) {
    struct Case {
        const char* asked;
        const char* tactic;
        const char* club;
        const char* character;
        const char* ending;
    };
    const Case cases[] = {
        {"", "high_press", "anadolu_kartali", "baskan_demir", "board_low"},
        {"nobody", "high_press", "anadolu_kartali", "baskan_demir", "board_low"},
        {"counter", "counter", "anadolu_kartali", "baskan_demir", "board_low"},
        {"toros_demir", "high_press", "toros_demir", "baskan_demir", "board_low"},
        {"genc_emre", "high_press", "anadolu_kartali", "genc_emre", "board_low"},
        {"fans_high", "high_press", "anadolu_kartali", "baskan_demir", "fans_high"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(db().get_tactic(c.asked).id, c.tactic);
        EXPECT_EQ(db().get_club(c.asked).id, c.club);
        EXPECT_EQ(db().get_character(c.asked).id, c.character);
        EXPECT_EQ(db().get_ending(c.asked).id, c.ending);
    }
    // The fallback hands back the default's whole row, portrait included, and not a blank row with
    // a borrowed id.
    EXPECT_EQ(db().get_character("").portrait, "baskan_demir.jpg");
}

// Indexes outside 0 to 4 are pulled to the nearer end: -100 gives chapter 0 and 1000 gives chapter
// 4.
TEST_F(Tables, ChapterIndexIsClamped) {
    const std::pair<int, const char*> cases[] = {{-100, "summer_camp"}, {-1, "summer_camp"}, {0, "summer_camp"},
                                                 {2, "winter_transfer"}, {4, "season_end"}, {5, "season_end"},
                                                 {1000, "season_end"}};
    for (const auto& [idx, id] : cases) EXPECT_EQ(db().get_chapter(idx).id, id) << idx;
    // A chapter's own index field has to equal its position.
    EXPECT_EQ(db().get_chapter(3).index, 3);
}

TEST_F(Tables, RulesNumbersAreThoseTheModelExpects) {
    struct TacticRow {
        const char* id;
        PillarSet mods;
        double attack, defense;
    };
    const TacticRow tactics[] = {{"high_press", PillarSet::of(5, 0, -3, 0), 0.07, -0.02},
                                 {"possession", PillarSet::of(-2, 0, 3, 5), 0.03, 0.04},
                                 {"counter", PillarSet::of(-3, 5, 0, 3), 0.01, 0.07},
                                 {"youth", PillarSet::of(3, 5, 2, -2), 0.03, 0.02}};
    // Fatal, because the loop indexes both the table and the four expected rows.
    ASSERT_EQ(db().TACTICS().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const Tactic& t = db().TACTICS()[i];
        EXPECT_EQ(t.id, tactics[i].id);
        EXPECT_EQ(t.pillar_mods, tactics[i].mods) << t.id;
        // Compares to within a few units in the last place, so a decimal such as 0.07 need not
        // match bit for bit.
        EXPECT_DOUBLE_EQ(t.attack_bonus, tactics[i].attack) << t.id;
        EXPECT_DOUBLE_EQ(t.defense_bonus, tactics[i].defense) << t.id;
    }
    struct ClubRow {
        const char* id;
        int target_rank;
        double strength;
        PillarSet start;
    };
    const ClubRow clubs[] = {{"bogaz_gunesi", 2, 70.0, PillarSet::of(60, 62, 58, 42)},
                             {"anadolu_kartali", 5, 64.0, PillarSet::of(54, 52, 52, 52)},
                             {"ege_firtinasi", 9, 59.0, PillarSet::of(48, 46, 54, 58)},
                             {"toros_demir", 13, 54.0, PillarSet::of(44, 36, 42, 56)}};
    ASSERT_EQ(db().CLUBS().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const Club& c = db().CLUBS()[i];
        EXPECT_EQ(c.id, clubs[i].id);
        EXPECT_EQ(c.target_rank, clubs[i].target_rank) << c.id;
        EXPECT_DOUBLE_EQ(c.base_strength, clubs[i].strength) << c.id;
        EXPECT_EQ(c.start_pillars, clubs[i].start) << c.id;
        // Every playable club is also an opponent, so the draw can leave it out.
        EXPECT_NE(db().find_rival(c.id), nullptr) << c.id;
    }
    // Collected in table order, so the comparison fixes which rivals are derbies and also their
    // sequence.
    std::vector<std::string> derbies;
    for (const auto& r : db().RIVAL_CLUBS())
        if (r.derby) derbies.push_back(r.id);
    EXPECT_EQ(derbies, (std::vector<std::string>{"bogaz_gunesi", "anadolu_kartali", "karadeniz_simsegi"}));
    EXPECT_EQ(db().RIVAL_CLUBS().front().id, "bogaz_gunesi");
}

TEST_F(Tables, PillarInfoFollowsPillarOrder) {
    ASSERT_EQ(db().PILLAR_INFO().size(), PILLAR_COUNT);
    // Row i must describe PILLARS[i]; a swapped pair of rows would show one pillar's name and
    // color for another.
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) EXPECT_EQ(db().PILLAR_INFO()[i].id, PILLARS[i]);
    EXPECT_EQ(db().get_pillar_info(Pillar::board).name, "YÖNETİM");
    EXPECT_EQ(db().get_pillar_info(Pillar::fans).color.hex(), "E06D44");
}

TEST_F(Tables, CodexCountsAndEndingsPointAtKnownFaces) {
    EXPECT_EQ(db().ENDINGS().size(), 8u);
    EXPECT_EQ(db().TROPHIES().size(), 8u);
    EXPECT_EQ(db().CHARACTERS().size(), 11u);
    EXPECT_EQ(db().CHARACTERS().back().id, "matchday");
    for (const auto& e : db().ENDINGS()) {
        // Uses find_character, which can return null. get_character would hide a misspelt id
        // behind its default face.
        EXPECT_NE(db().find_character(e.character), nullptr) << e.id;
        // An ending's id starts with its pillar and an underscore, so board_low has to carry the
        // pillar "board".
        EXPECT_TRUE(e.id.starts_with(e.pillar + "_")) << e.id;
    }
    EXPECT_EQ(db().RANDOM_FIRST_NAMES().size(), 12u);
    EXPECT_EQ(db().RANDOM_LAST_NAMES().size(), 11u);
    // Checks a position in the list and also that a letter outside ASCII comes through loading
    // unchanged.
    EXPECT_EQ(db().RANDOM_LAST_NAMES()[5], "Özdemir");
}

// The offer card, the title card and the special-card tag set these apart with
// doubled spaces, which an edit of the texts easily collapses.
TEST_F(Tables, FixedLabelsKeepTheirDoubleSpaces) {
    // word, two spaces, three stars
    for (const Club& c : db().CLUBS()) {
        const auto gap = c.diff_label.find("  ");
        // Fatal for a reason: npos + 2 wraps round to 1, and substr would then quietly cut the
        // label after its first byte.
        ASSERT_NE(gap, std::string::npos) << c.id;
        // Takes everything after the gap, so a third space or trailing text fails the comparison
        // as well.
        const std::string stars = c.diff_label.substr(gap + 2);
        EXPECT_TRUE(stars == "★★★" || stars == "★★☆" || stars == "★☆☆") << c.diff_label;
    }
    EXPECT_EQ(db().get_club("toros_demir").diff_label, "ÇOK ZOR  ★★★");
    for (const Chapter& c : db().CHAPTERS())
        EXPECT_TRUE(c.full_title.starts_with("BÖLÜM " + c.roman + "  •  ")) << c.full_title;
    for (auto pillar : PILLARS) {
        // The built card is a temporary that ends with this statement, so its tag is copied into a
        // string before use.
        const std::string crisis(db().build_crisis_rescue_card(pillar).special_tag());
        const std::string peak(db().build_peak_opportunity_card(pillar).special_tag());
        EXPECT_TRUE(crisis.starts_with("⚠ SON ŞANS  •  ")) << crisis;
        EXPECT_TRUE(peak.starts_with("★ ZİRVE FIRSATI  •  ")) << peak;
    }
}

// Turns a table into a JSON array in row order, using the conversion defined for the row type.
template <typename Rows>
nlohmann::json rows_json(const Rows& rows) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : rows) out.push_back(r);
    return out;
}

// Every field of every row is read: printing the tables gives back the files.
TEST_F(Tables, RowsPrintAsTheirFiles) {
    ContentDir dir;
    // A field that is dropped or altered between reading and printing makes the two sides differ.
    // Rows compare by position, while the order of keys inside a row does not matter.
    EXPECT_EQ(rows_json(db().PILLAR_INFO()), dir.read("data/pillars.json"));
    EXPECT_EQ(rows_json(db().TACTICS()), dir.read("data/tactics.json"));
    EXPECT_EQ(rows_json(db().CLUBS()), dir.read("data/clubs.json"));
    EXPECT_EQ(rows_json(db().CHAPTERS()), dir.read("data/chapters.json"));
    EXPECT_EQ(rows_json(db().CHARACTERS()), dir.read("data/characters.json"));
    EXPECT_EQ(rows_json(db().STATUS_DEFS()), dir.read("data/statuses.json"));
    EXPECT_EQ(rows_json(db().RIVAL_CLUBS()), dir.read("data/rival_clubs.json"));
    EXPECT_EQ(rows_json(db().ENDINGS()), dir.read("data/endings.json"));
    EXPECT_EQ(rows_json(db().TROPHIES()), dir.read("data/trophies.json"));
}

// Parsing takes either letter case, while hex() prints capitals.
TEST(Colors, ParseSixHexDigitsOnly) {
    EXPECT_EQ(Rgb::parse("E5B94C"), (Rgb{0xE5, 0xB9, 0x4C}));
    EXPECT_EQ(Rgb::parse("e5b94c"), (Rgb{0xE5, 0xB9, 0x4C}));
    EXPECT_EQ(Rgb::parse("E5B94C")->hex(), "E5B94C");
    // "#E5B94", "GGGGGG" and "E5 94C" are six characters long, so a length check alone would let
    // them through; each character must be a hex digit.
    for (const char* bad : {"", "E5B94", "E5B94C0", "#E5B94", "GGGGGG", "E5 94C"}) EXPECT_FALSE(Rgb::parse(bad)) << bad;
}

}  // namespace
}  // namespace veldar::test
