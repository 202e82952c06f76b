/*
 * Loads content trees with one deliberate fault each and checks that the loader refuses them with
 * a useful error. A table of broken cases drives one parameterised test: it builds a fresh
 * ContentDir, applies the breakage, loads, and looks for an error with the right file, item and
 * rule. Separate tests cover the sound tree, line numbers of parse failures, the cap on listed
 * errors, the size bounds and an empty source. Each fault is made in its own folder, so cases do
 * not affect one another.
 */
#include <functional>

#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "content/ContentJson.h"

namespace veldar::test {
namespace {

using nlohmann::json;

// Puts one error on each line for failure messages, so a failed case shows what the loader did
// say.
std::string joined(const std::vector<ContentError>& errors) {
    std::string all;
    for (const auto& e : errors) all += e.text() + "\n";
    return all;
}

TEST(ContentLoading, FixtureLoadsCleanly) {
    const CardDatabase db = load_fixture();
    // Seven is one card for each of the five decks plus the two arc cards. The positions below
    // rest on that: indexes 0 to 4 are decks, 5 and 6 the arc.
    ASSERT_EQ(db.get_cards().size(), 7u);
    // Deck cards first, in chapter order, then the arc cards.
    EXPECT_EQ(db.get_cards().front().id, "fx_summer_camp");
    EXPECT_EQ(db.get_cards()[4].id, "fx_season_end");
    EXPECT_EQ(db.get_cards()[5].id, "arc_fx_1");
    EXPECT_EQ(db.get_arc_cards().size(), 2u);
}

struct BrokenContent {
    // Used as the ending of the generated test's name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* name;
    std::function<void(const ContentDir&)> breakage;
    const char* file;   // the file the error must name
    // Compared for equality, so an empty string matches only an error that names no item, as for a
    // fault of the whole file.
    const char* item;   // the card or row it must name
    // Searched for within the error's rule, so a short phrase is enough, but rewording a message
    // in the loader can break a case here.
    const char* rule;   // a phrase of the rule
};

// Reads, changes and writes back one file. The result is still well-formed JSON, so a case made
// this way tests the content rules and not the parser; syntax faults go through write_text.
void edit(const ContentDir& dir, const std::string& file, const std::function<void(json&)>& change) {
    json j = dir.read(file);
    change(j);
    dir.write(file, j);
}

// Paths are relative to the tree's root, while the loader's errors put "assets/" in front. That is
// why the table spells out the longer form.
const std::string FIRST_HALF = "data/decks/first_half.json";
const std::string ARCS = "data/story_arcs.json";

// Each row should break one rule and leave the rest of the tree valid. The row indexes used in the
// edits depend on the order of the packaged tables and of the fixture's own cards, so reordering
// either means updating the rows.
const BrokenContent CASES[] = {
    {"DuplicateIdAcrossDecks",
     [](const ContentDir& d) { edit(d, FIRST_HALF, [](json& j) { j[0]["id"] = "fx_summer_camp"; }); },
     "assets/data/decks/first_half.json", "fx_summer_camp", "used twice"},
    {"IdOfAGeneratedCard",
     [](const ContentDir& d) { edit(d, FIRST_HALF, [](json& j) { j[0]["id"] = "match_phase_1"; }); },
     "assets/data/decks/first_half.json", "match_phase_1", "used twice"},
    {"UnknownSpeaker",
     [](const ContentDir& d) { edit(d, FIRST_HALF, [](json& j) { j[0]["character"] = "hoca_ali"; }); },
     "assets/data/decks/first_half.json", "fx_first_half", "unknown speaker"},
    {"MissingSpeaker",
     [](const ContentDir& d) { edit(d, FIRST_HALF, [](json& j) { j[0].erase("character"); }); },
     "assets/data/decks/first_half.json", "fx_first_half", "no speaker"},
    {"MatchdaySpeaksADeckCard",
     [](const ContentDir& d) { edit(d, FIRST_HALF, [](json& j) { j[0]["character"] = "matchday"; }); },
     "assets/data/decks/first_half.json", "fx_first_half", "speaks only match cards"},
    {"UnknownPillar",
     [](const ContentDir& d) { edit(d, FIRST_HALF, [](json& j) { j[0]["left"]["effects"]["money"] = 4; }); },
     "assets/data/decks/first_half.json", "fx_first_half", "unknown pillar \"money\""},
    {"ZeroDelta",
     [](const ContentDir& d) { edit(d, FIRST_HALF, [](json& j) { j[0]["right"]["effects"]["budget"] = 0; }); },
     "assets/data/decks/first_half.json", "fx_first_half", "change of 0"},
    {"FractionalDelta",
     [](const ContentDir& d) { edit(d, FIRST_HALF, [](json& j) { j[0]["right"]["effects"]["budget"] = 2.5; }); },
     "assets/data/decks/first_half.json", "fx_first_half", "whole number"},
    {"MisspelledKey",
     [](const ContentDir& d) { edit(d, FIRST_HALF, [](json& j) { j[0]["left"]["efects"] = j[0]["left"]["effects"]; }); },
     "assets/data/decks/first_half.json", "fx_first_half", "unknown key \"efects\""},
    {"UnknownBonusTactic",
     [](const ContentDir& d) {
         // The bonus itself is well formed, squad 4, so the tactic's name is the only thing to
         // object to.
         edit(d, FIRST_HALF, [](json& j) { j[0]["left"]["tactic_bonus"] = {{"tiki_taka", {{"squad", 4}}}}; });
     },
     "assets/data/decks/first_half.json", "fx_first_half", "unknown tactic \"tiki_taka\""},
    {"UnknownStatus",
     [](const ContentDir& d) {
         edit(d, FIRST_HALF, [](json& j) { j[0]["left"]["add_status"] = {{"id", "moral_bozuk"}, {"turns", 2}}; });
     },
     "assets/data/decks/first_half.json", "fx_first_half", "unknown status \"moral_bozuk\""},
    {"DeckCardInTheWrongDeck",
     [](const ContentDir& d) { edit(d, FIRST_HALF, [](json& j) { j[0]["chapter"] = "season_end"; }); },
     "assets/data/decks/first_half.json", "fx_first_half", "the deck it sits in"},
    {"QueueNamesAPoolCard",
     [](const ContentDir& d) {
         // fx_first_half does exist, so the complaint is not about an unknown id but about
         // queueing a card that the pool already deals. The left answer still queues arc_fx_2,
         // which keeps that card reachable.
         edit(d, ARCS, [](json& j) { j["arcs"][0]["cards"][0]["right"]["queue_card"] = {{"id", "fx_first_half"}}; });
     },
     "assets/data/story_arcs.json", "arc_fx_1", "not a story_only card"},
    {"StoryOnlyCardNeverQueued",
     [](const ContentDir& d) { edit(d, ARCS, [](json& j) { j["arcs"][0]["cards"][0]["left"].erase("queue_card"); }); },
     "assets/data/story_arcs.json", "arc_fx_2", "can never be dealt"},
    {"QueueForAnUnknownChapter",
     [](const ContentDir& d) {
         // Only the chapter of the link is changed. The error names arc_fx_1, the card holding the
         // queue, and not the card being queued.
         edit(d, ARCS, [](json& j) { j["arcs"][0]["cards"][0]["left"]["queue_card"]["target_chapter"] = "playoffs"; });
     },
     "assets/data/story_arcs.json", "arc_fx_1", "unknown target_chapter \"playoffs\""},
    {"FollowUpNotStoryOnly",
     [](const ContentDir& d) { edit(d, ARCS, [](json& j) { j["arcs"][0]["cards"][1].erase("story_only"); }); },
     "assets/data/story_arcs.json", "arc_fx_2", "must be \"story_only\""},
    {"ArcCardOfAnotherArc",
     [](const ContentDir& d) { edit(d, ARCS, [](json& j) { j["arcs"][0]["cards"][1]["arc_id"] = "milyarder"; }); },
     "assets/data/story_arcs.json", "arc_fx_2", "the arc that holds the card"},
    {"QueueNamesItsOwnCard",
     [](const ContentDir& d) {
         // arc_fx_2 is story_only and so may be queued by another card; the fault is solely that
         // it names itself.
         edit(d, ARCS, [](json& j) { j["arcs"][0]["cards"][1]["left"]["queue_card"] = {{"id", "arc_fx_2"}}; });
     },
     "assets/data/story_arcs.json", "arc_fx_2", "cannot queue itself"},
    {"DelayNoSeasonReaches",
     [](const ContentDir& d) {
         // The value fits a 32-bit integer, so the range rule has to catch it rather than a failed
         // conversion.
         edit(d, ARCS, [](json& j) { j["arcs"][0]["cards"][0]["left"]["queue_card"]["delay"] = 1000000000; });
     },
     "assets/data/story_arcs.json", "arc_fx_1", "\"delay\" must lie in 0..23"},
    {"StringHoldingNul",
     [](const ContentDir& d) {
         // The explicit length of 11 is 5 letters, the NUL and 5 more letters. Without it the
         // string would end at the NUL and become a harmless "Tamam". The error points to the
         // place inside the file and names no card.
         edit(d, FIRST_HALF, [](json& j) { j[0]["left"]["label"] = std::string("Tamam\0gizli", 11); });
     },
     "assets/data/decks/first_half.json", "", "NUL character (at /0/left/label)"},
    {"NotJson",
     [](const ContentDir& d) { d.write_text("data/decks/winter_transfer.json", "[{\"id\": \"wt_x\",]"); },
     "assets/data/decks/winter_transfer.json", "", "not valid JSON"},
    {"MissingDeck",
     [](const ContentDir& d) { d.remove("data/decks/season_end.json"); },
     "assets/data/decks/season_end.json", "", "missing"},
    {"BadColour",
     [](const ContentDir& d) { edit(d, "data/clubs.json", [](json& j) { j[2]["primary"] = "33B2B"; }); },
     "assets/data/clubs.json", "ege_firtinasi", "six hex digits"},
    {"ChaptersOutOfOrder",
     [](const ContentDir& d) { edit(d, "data/chapters.json", [](json& j) { std::swap(j[0], j[1]); }); },
     "assets/data/chapters.json", "first_half", "must be the chapter \"summer_camp\""},
    {"PillarsOutOfOrder",
     [](const ContentDir& d) { edit(d, "data/pillars.json", [](json& j) { std::swap(j[2], j[3]); }); },
     "assets/data/pillars.json", "board", "must be the pillar \"squad\""},
    {"FallbackCharacterMissing",
     [](const ContentDir& d) { edit(d, "data/characters.json", [](json& j) { j.erase(0); }); },
     "assets/data/characters.json", "", "must hold \"baskan_demir\""},
    {"DismissalEndingMissing",
     [](const ContentDir& d) { edit(d, "data/endings.json", [](json& j) { j.erase(6); }); },
     "assets/data/endings.json", "", "\"board_low\""},
    {"TacticWithoutPillarMod",
     [](const ContentDir& d) { edit(d, "data/tactics.json", [](json& j) { j[1]["pillar_mods"].erase("board"); }); },
     "assets/data/tactics.json", "possession", "\"board\""},
    {"CrisisCardMissing",
     [](const ContentDir& d) { edit(d, "data/special_cards.json", [](json& j) { j["crisis"].erase("squad"); }); },
     "assets/data/special_cards.json", "crisis.squad", "missing"},
    {"CrisisAnswerQueuesACard",
     [](const ContentDir& d) {
         // The queued card exists and is story_only, so the link would be fine on an arc card. It
         // is refused because a crisis answer may not queue at all.
         edit(d, "data/special_cards.json",
              [](json& j) { j["crisis"]["budget"]["left"]["queue_card"] = {{"id", "arc_fx_2"}, {"delay", 1}}; });
     },
     "assets/data/special_cards.json", "crisis_rescue_budget", "no \"tactic_bonus\", \"queue_card\""},
    {"PeakAnswerWithATacticBonus",
     [](const ContentDir& d) {
         // The same bonus shape is accepted on ordinary cards; peak answers are barred from having
         // one. The error uses the card's id, peak_squad, and not its path in the table.
         edit(d, "data/special_cards.json",
              [](json& j) { j["peak"]["squad"]["right"]["tactic_bonus"] = {{"youth", {{"squad", 4}}}}; });
     },
     "assets/data/special_cards.json", "peak_squad", "no \"tactic_bonus\""},
    {"MatchAnswerStartsAStatus",
     [](const ContentDir& d) {
         // Rows of this list are named by position counted from 1, so index 1 is reported as
         // "early #2".
         edit(d, "data/matchday_cards.json",
              [](json& j) { j["early"][1]["left"]["add_status"] = {{"id", "derbi_atesi"}, {"turns", 2}}; });
     },
     "assets/data/matchday_cards.json", "early #2", "carries only"},
    {"MatchTextLosesAPlaceholder",
     [](const ContentDir& d) {
         // The new text still has one %s, so the rule has to look at which placeholders are there
         // and not merely at whether there are some.
         edit(d, "data/matchday_cards.json", [](json& j) { j["late_lead"]["text"] = "%s • 82. Dakika! Son hamlen?"; });
     },
     "assets/data/matchday_cards.json", "late_lead", "placeholders"},
    {"MatchAnswerWithTheWrongCode",
     [](const ContentDir& d) {
         // The code an answer carries is fixed by its side: the right answer of the penalty card
         // must be pen_finesse, and the error quotes the expected code.
         edit(d, "data/matchday_cards.json", [](json& j) { j["penalty"]["right"]["tactic"] = "pen_power"; });
     },
     "assets/data/matchday_cards.json", "penalty", "\"pen_finesse\""},
};

class BrokenContentTest : public ::testing::TestWithParam<BrokenContent> {};

TEST_P(BrokenContentTest, IsRefusedWithFileItemAndRule) {
    const BrokenContent& c = GetParam();
    ContentDir dir;
    c.breakage(dir);
    std::vector<ContentError> errors;
    const auto db = dir.load(errors);
    EXPECT_FALSE(db.has_value());
    // Other errors may stand beside the expected one, since one fault can upset several rules. All
    // three parts must match in the same error, though, so a right file in one and a right rule in
    // another do not pass.
    const bool found = std::any_of(errors.begin(), errors.end(), [&](const ContentError& e) {
        return e.file == c.file && e.item == c.item && e.rule.find(c.rule) != std::string::npos;
    });
    EXPECT_TRUE(found) << "expected " << c.file << ": " << c.item << ": ..." << c.rule << "...\ngot:\n" << joined(errors);
}

// ValuesIn copies the table while the program's static objects are set up, so CASES has to be
// defined above this in the same file.
INSTANTIATE_TEST_SUITE_P(Content, BrokenContentTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContentLoading, AFileThatDoesNotParseIsNamedWithItsLine) {
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* rule;
    };
    // 1e400 is valid JSON grammar but beyond the largest double, about 1.8e308, so it needs a rule
    // of its own apart from the syntax errors.
    const Case cases[] = {
        {"number beyond a double", "[\n  {\"id\": \"x\",\n   \"order\": 1e400}\n]", 3, "a number too large to hold: 1e400"},
        {"negative one", "[\n\n\n  -1e999\n]", 4, "too large to hold"},
        {"syntax", "[\n  {\"id\": \"x\",,}\n]", 2, "not valid JSON: parse error"},
        {"cut short", "[\n  {\"id\": \"x\"", 2, "not valid JSON"},
    };
    for (const auto& c : cases) {
        ContentDir dir;
        dir.write_text("data/decks/winter_transfer.json", c.text);
        std::vector<ContentError> errors;
        EXPECT_FALSE(dir.load(errors).has_value()) << c.name;
        // Exactly one error: a deck that does not parse must not set off further complaints about
        // the cards it would have held.
        ASSERT_EQ(errors.size(), 1u) << c.name << "\n" << joined(errors);
        EXPECT_EQ(errors[0].file, "assets/data/decks/winter_transfer.json") << c.name;
        EXPECT_EQ(errors[0].line, c.line) << c.name;
        EXPECT_NE(errors[0].rule.find(c.rule), std::string::npos) << c.name << ": " << errors[0].rule;
        // rfind with position 0 can only match at the start, so this checks that the text begins
        // with file, line and colon.
        EXPECT_EQ(errors[0].text().rfind("assets/data/decks/winter_transfer.json:" + std::to_string(c.line) + ": ", 0), 0u)
            << errors[0].text();
    }
}

TEST(ContentLoading, AFloodOfFaultsIsCutAfterTheFirstFifty) {
    ContentDir dir;
    json deck = json::array();
    // Each card has an id with capitals and spaces and a key that is not known, and it lacks the
    // other fields, so the faults far outnumber the cards.
    for (int i = 0; i < 900; ++i) deck.push_back({{"id", "Bad Id " + std::to_string(i)}, {"surprise", true}});
    dir.write("data/decks/first_half.json", deck);
    std::vector<ContentError> errors;
    EXPECT_FALSE(dir.load(errors).has_value());
    // The extra entry is the closing summary, which takes the place of the errors past the cap.
    ASSERT_EQ(errors.size(), CardDatabase::MAX_LISTED_ERRORS + 1);
    EXPECT_EQ(errors[0].file, "assets/data/decks/first_half.json");
    const std::string last = errors.back().text();
    EXPECT_EQ(last.rfind("... and ", 0), 0u) << last;
    EXPECT_NE(last.find(" more errors"), std::string::npos) << last;
    // The count is of everything that was not listed.
    const long rest = std::stol(last.substr(8));
    // The number starts after the 8 characters of "... and ", and stol stops at the space behind
    // it. One fault a card could not get past 900, since the listed ones are left out.
    EXPECT_GT(rest, 900);
}

// Each case goes over one bound and is otherwise sound, so a single error is expected. A flood of
// follow-on errors would mean the oversized content was examined further.
TEST(ContentLoading, ContentPastItsBoundsIsRefusedBeforeItIsIndexed) {
    struct Case {
        const char* name;
        std::function<std::string(const json&)> make;  // the deck's new text, from the fixture's deck
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a deck of more cards than a deck holds",
         [](const json& deck) {
             json many = json::array();
             // The <= makes one card more than the limit.
             for (std::size_t i = 0; i <= content::MAX_CONTENT_LIST_ITEMS; ++i) {
                 json card = deck[0];
                 // Distinct ids keep the copies from being reported as duplicates, which would
                 // hide the fault under test.
                 card["id"] = "fx_copy_" + std::to_string(i);
                 many.push_back(card);
             }
             return many.dump();
         },
         "a list of more than"},
        {"a card text longer than any card's",
         [](const json& deck) {
             json d = deck;
             d[0]["text"] = std::string(content::MAX_CONTENT_TEXT_BYTES + 1, 'a');
             return d.dump();
         },
         "a text longer than"},
        {"a file past the size of content", [](const json& deck) { return deck.dump() + std::string(content::MAX_CONTENT_FILE_BYTES, ' '); },
         "longer than"},
        {"a file nested past any table",
         [](const json&) { return std::string(100000, '[') + std::string(100000, ']'); }, "nested deeper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentDir dir;
        dir.write_text(FIRST_HALF, c.make(dir.read(FIRST_HALF)));
        std::vector<ContentError> errors;
        EXPECT_FALSE(dir.load(errors).has_value());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].file, "assets/" + FIRST_HALF);
        EXPECT_NE(errors[0].text().find(c.says), std::string::npos) << errors[0].text();
    }
    // At the bounds, the same content loads.
    ContentDir dir;
    // Exactly the limit must pass, which together with the limit + 1 case above pins the bound to
    // the byte.
    json deck = dir.read(FIRST_HALF);
    deck[0]["text"] = std::string(content::MAX_CONTENT_TEXT_BYTES, 'a');
    dir.write(FIRST_HALF, deck);
    std::vector<ContentError> errors;
    EXPECT_TRUE(dir.load(errors).has_value()) << (errors.empty() ? "" : errors[0].text());
}

// An unreadable source has to come back as errors and an empty result, not as an exception.
TEST(ContentLoading, EmptySourceReportsEveryFileWithoutThrowing) {
    const DirectorySource nowhere("/nonexistent/veldar");
    std::vector<ContentError> errors;
    EXPECT_FALSE(CardDatabase::load(nowhere, errors).has_value());
    // Each table, deck and generated-card file is named once.
    EXPECT_EQ(errors.size(), 11u + 5u + 1u + 2u) << joined(errors);
}

}  // namespace
}  // namespace veldar::test
