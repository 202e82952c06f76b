/*
 * Checks how cards, pillar changes and match states pass between C++ values and JSON. Cards are
 * read in two ways: get<Card>() yields a value without a report, while parse_card also fills a
 * list of problems. Printing is tested against the same forms, so a written value must read back
 * equal. Most tests need no files; the tactic bonus test loads the fixture database, because
 * bonuses are matched by an index that only a database can bind.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ContentFixture.h"

namespace veldar::test {
namespace {

using nlohmann::json;

TEST(CardJson, ContentFormRoundTrips) {
    // Several values here differ from what an absent key would give: a delay of 0 against the
    // default 1, and 2 turns against the default 3. A printer that dropped zeros would lose
    // "order" and the left "delay".
    const json written = json::parse(R"({
      "id": "arc_x_1", "arc_id": "x", "arc_step": "1/3", "chapter": "winter_transfer", "character": "hakan_bey",
      "text": "Metin", "order": 0,
      "left": {"label": "Sol", "effects": {"budget": 15, "board": -5},
               "tactic_bonus": {"youth": {"squad": 4}, "counter": {"board": 3, "fans": -3}},
               "add_status": {"id": "sponsor_krizi", "turns": 2}, "log": "Günlük.",
               "queue_card": {"id": "arc_x_2", "delay": 0, "target_chapter": "second_half"}},
      "right": {"label": "Sağ", "effects": {"fans": 6}, "queue_card": {"id": "arc_x_3", "delay": 2}}
    })");
    std::vector<std::string> problems;
    Card card;
    parse_card(written, card, problems);
    EXPECT_TRUE(problems.empty());
    // The comparison works in both directions: a lost key fails, and so does an extra one, such as
    // a "story_only" or a right-hand "target_chapter" that the text does not have. Key order does
    // not matter to it.
    EXPECT_EQ(json(card), written);
    EXPECT_EQ(json(card).get<Card>(), card);
}

TEST(CardJson, MatchCardPrintsItsPhaseAndCodes) {
    Card card;
    card.id = "match_phase_0";
    card.character = "matchday";
    card.is_matchday = true;
    card.match_minute = 24;
    card.left.tactic = "attack";
    const json j = card;
    // No phase is set directly. The card holds only its id and minute 24, and must still print
    // phase 0.
    EXPECT_EQ(j["match_phase"], 0);
    EXPECT_EQ(j["left"]["tactic"], "attack");
    // An untouched side is left out altogether rather than printed as an empty object.
    EXPECT_FALSE(j.contains("right"));
    EXPECT_FALSE(j.contains("is_cup"));
}

TEST(CardJson, AbsentKeysTakeTheirDefaults) {
    // The left side has a status and a queued card but no turns, delay, label or effects, so both
    // nested defaults show, and the side still counts as not empty.
    const Card card = json::parse(R"({"id": "c",
        "left": {"add_status": {"id": "kamp_formu"}, "queue_card": {"id": "f"}}})").get<Card>();
    EXPECT_EQ(card.pool_chapter(), "first_half");
    EXPECT_EQ(card.character, "");
    EXPECT_EQ(card.text, "");
    EXPECT_FALSE(card.is_lead());
    EXPECT_FALSE(card.is_arc());
    ASSERT_TRUE(card.left.add_status);
    EXPECT_EQ(card.left.add_status->turns, 3);
    ASSERT_TRUE(card.left.queue_card);
    EXPECT_EQ(card.left.queue_card->delay, 1);
    EXPECT_EQ(card.left.queue_card->target_chapter, "");
    EXPECT_EQ(card.left.tactic_code(), "control");
    EXPECT_FALSE(card.left.log);
    EXPECT_FALSE(card.left.empty());
    EXPECT_TRUE(card.right.empty());
    // side() hands back a pointer into the card itself, hence the comparison of addresses. A name
    // that is no side gives null, so callers have to check it.
    EXPECT_EQ(card.side("right"), &card.right);
    EXPECT_EQ(card.side("up"), nullptr);
    EXPECT_FALSE(card.match_minute);
}

TEST(CardJson, WrongTypesNeverThrowAndAreReported) {
    const json odd = json::parse(R"({"id": 7, "text": ["a"], "story_only": "yes",
        "left": {"effects": {"fans": "+5", "squad": 3}, "add_status": 4}, "right": [], "order": 1.5})");
    Card card;
    EXPECT_NO_THROW(card = odd.get<Card>());
    // PillarSet::of takes fans, budget, squad, board. The string "+5" is dropped while its
    // neighbour, squad 3, is kept, so one bad entry does not cost the whole set.
    EXPECT_EQ(card.left.effects, PillarSet::of(0, 0, 3, 0));
    EXPECT_FALSE(card.story_only);
    std::vector<std::string> problems;
    Card checked;
    parse_card(odd, checked, problems);
    // Seven values have the wrong type: id, text, story_only, fans, add_status, right and the
    // fractional order.
    EXPECT_GE(problems.size(), 7u);
    EXPECT_NO_THROW((void)json("not a card").get<Card>());
}

TEST(CardJson, DeltasPrintOnlyMovingPillars) {
    const PillarSet d = PillarSet::of(0, -4, 7, 0);
    // The short form leaves out fans and board, which are 0. The full form below prints all four
    // pillars, and it is the one that reads back.
    EXPECT_EQ(deltas_to_json(d), json::parse(R"({"budget": -4, "squad": 7})"));
    EXPECT_EQ(pillars_to_json(d), json::parse(R"({"fans": 0, "budget": -4, "squad": 7, "board": 0})"));
    PillarSet back;
    EXPECT_TRUE(pillars_from_json(pillars_to_json(d), back));
    EXPECT_EQ(back, d);
    EXPECT_FALSE(pillars_from_json(json::array(), back));
}

TEST(CardJson, TacticBonusAppliesByBoundIndex) {
    const CardDatabase db = load_fixture();
    Card card = json::parse(R"({"id": "c", "right": {"effects": {"board": 7, "budget": 5, "fans": -4},
        "tactic_bonus": {"youth": {"board": 3, "budget": 4}, "possession": {"squad": 4}}}})").get<Card>();
    // Parsing alone cannot know a tactic's index, so it stays -1 until bind() looks the name up in
    // the database.
    EXPECT_EQ(card.right.tactic_bonus[0].tactic_index, -1);
    db.bind(card);
    const int youth = db.tactic_index("youth");
    // The youth bonus is added to the base effects: budget 5 + 4 = 9, board 7 + 3 = 10, and fans
    // stay at -4. A tactic without a bonus, or index -1, gets the base alone.
    EXPECT_EQ(card.right.deltas_for(youth), PillarSet::of(-4, 9, 0, 10));
    EXPECT_EQ(card.right.deltas_for(db.tactic_index("counter")), PillarSet::of(-4, 5, 0, 7));
    EXPECT_EQ(card.right.deltas_for(-1), PillarSet::of(-4, 5, 0, 7));
    EXPECT_EQ(card.right.deltas_for("possession"), PillarSet::of(-4, 5, 4, 7));
}

TEST(MatchStateJson, RoundTripsAndToleratesJunk) {
    MatchState m;
    m.rival = {"zafer_idman", "Zafer İdman", 67, false};
    m.our_goals = 2;
    m.phase = 1;
    m.minute = 84;
    m.is_cup = true;
    m.cup_stage_label = "TÜRKİYE KUPASI • YARI FİNAL";
    m.cup_code = "cup_sf";
    EXPECT_EQ(json(m).get<MatchState>(), m);
    // Values of the wrong type leave their fields at the defaults, so this junk equals a fresh
    // MatchState.
    EXPECT_EQ(json::parse(R"({"our_goals": "two", "rival": 3})").get<MatchState>(), MatchState{});
}

}  // namespace
}  // namespace veldar::test
