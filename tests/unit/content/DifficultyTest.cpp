// The difficulty table: its checks, and the scaling of a change.

#include <functional>

#include <gtest/gtest.h>

#include "ContentFixture.h"

namespace veldar::test {
namespace {

using nlohmann::json;

// Relative to the tree's root. The errors checked below give it with "assets/" in front.
const std::string FILE_NAME = "data/difficulty.json";

TEST(Difficulty, PackagedTableHoldsNormalAsTheIdentityAndZor) {
    const CardDatabase db = load_fixture();
    const Difficulty& normal = db.get_difficulty("normal");
    EXPECT_EQ(normal.name, "NORMAL");
    // All four sets have to be neutral, so that playing on normal leaves the changes written on
    // the cards as they are.
    for (const PillarFactors* f : {&normal.answer_gain, &normal.answer_loss, &normal.match_gain, &normal.match_loss})
        EXPECT_TRUE(f->is_identity());
    const Difficulty* zor = db.find_difficulty("zor");
    // find_difficulty returns a pointer that has to be checked, unlike get_difficulty, which falls
    // back to normal. The last line compares addresses to show that the fallback is the same entry
    // and not a copy.
    ASSERT_NE(zor, nullptr);
    EXPECT_EQ(zor->name, "ZOR");
    EXPECT_FALSE(zor->answer_loss.is_identity());
    // An unknown id plays normal.
    EXPECT_EQ(&db.get_difficulty("kabus"), &normal);
}

// The factor is a whole percentage, so a half is exact: 3 x 150 = 450 hundredths, or 4.5, which
// becomes 5. For 1 x 40 the result is 0.4, which would round to 0 and is raised to 1; -1 keeps its
// sign in the same way.
TEST(Difficulty, ScalingRoundsHalvesAwayFromZeroAndNeverErasesAChange) {
    struct Case {
        int change;
        int percent;
        int scaled;
    };
    const Case cases[] = {
        {5, 100, 5},    {-5, 100, -5},  {0, 250, 0},     // identity and nothing to scale
        {5, 130, 7},    {-5, 130, -7},                   // 6.5 rounds away from zero
        {5, 70, 4},     {-5, 70, -4},                    // 3.5 too, where a binary 0.7 would give 3
        {3, 150, 5},    {-3, 150, -5},   {4, 150, 6},
        {1, 40, 1},     {-1, 40, -1},    {2, 20, 1},     // a change that was not 0 stays at least 1
        {-12, 125, -15}, {7, 110, 8},    {-7, 110, -8},  // 7.7 rounds to 8
        {10, 400, 40},  {-10, 10, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(scale_change(c.change, c.percent), c.scaled) << c.change << " x " << c.percent;

    // Sets that are not assigned here have to start at 100 percent: match_gain is left alone, and
    // the last check expects 5 to stay 5.
    Difficulty d;
    // The four places follow the pillar order: fans, budget, squad, board. This halves gains of
    // fans, so 6 becomes 3.
    d.answer_gain.percent = {50, 100, 100, 100};
    d.answer_loss.percent = {200, 100, 100, 100};
    d.match_loss.percent = {100, 100, 100, 150};
    EXPECT_EQ(d.scale_answer(0, 6), 3);    // gains and losses apart
    // The sign of the change picks the set: -6 is a loss, so the 200 percent of answer_loss
    // applies and not the 50 of answer_gain.
    EXPECT_EQ(d.scale_answer(0, -6), -12);
    EXPECT_EQ(d.scale_answer(1, -6), -6);  // each pillar its own
    // Board losses in a match run at 150 percent: -5 gives -7.5, which rounds away from zero to
    // -8.
    EXPECT_EQ(d.scale_match(3, -5), -8);
    EXPECT_EQ(d.scale_match(3, 5), 5);
}

// The callback gets the whole document by reference, so a case can change one factor, erase a
// level or replace the table with something else.
void edit(const ContentDir& dir, const std::function<void(json&)>& change) {
    json j = dir.read(FILE_NAME);
    change(j);
    dir.write(FILE_NAME, j);
}

TEST(Difficulty, BrokenTablesNameTheLevelAndTheRule) {
    struct Case {
        const char* what;
        std::function<void(json&)> breakage;
        // The level the error must name. It is empty where no level can be blamed, as when normal
        // is absent or the document is not an array.
        const char* item;
        const char* rule;
    };
    // Index 0 is normal and index 1 is zor, so these cases depend on the packaged order. Most
    // change zor, because normal has a stricter rule: 1.1 lies within the allowed 0.1 to 4 but is
    // refused there. 1.255 is in range too and fails only for its third decimal.
    const Case cases[] = {
        {"factor too small", [](json& j) { j[1]["answer_loss"]["fans"] = 0.05; }, "zor", "between 0.1 and 4"},
        {"factor too large", [](json& j) { j[1]["match_gain"]["squad"] = 4.5; }, "zor", "between 0.1 and 4"},
        {"finer than hundredths", [](json& j) { j[1]["answer_gain"]["board"] = 1.255; }, "zor", "hundredths"},
        {"a pillar missing", [](json& j) { j[1]["answer_gain"].erase("budget"); }, "zor", "answer_gain.budget"},
        {"an unknown pillar", [](json& j) { j[1]["answer_gain"]["luck"] = 1; }, "zor", "unknown pillar"},
        {"not a number", [](json& j) { j[1]["match_loss"]["fans"] = "1.5"; }, "zor", "must be a number"},
        {"an unknown key", [](json& j) { j[1]["bonus"] = 1; }, "zor", "unknown key"},
        {"a set missing", [](json& j) { j[1].erase("match_loss"); }, "zor", "match_loss"},
        {"normal changed", [](json& j) { j[0]["answer_loss"]["fans"] = 1.1; }, "normal", "every factor must be 1"},
        {"normal missing", [](json& j) { j.erase(0); }, "", "must hold the level \"normal\""},
        {"a level twice", [](json& j) { j.push_back(j[1]); }, "zor", "used twice"},
        {"not a table", [](json& j) { j = json::object(); }, "", "JSON array"},
    };
    for (const Case& c : cases) {
        // A fresh tree for each case, so that one broken table does not carry over into the next.
        ContentDir dir;
        edit(dir, c.breakage);
        std::vector<ContentError> errors;
        EXPECT_FALSE(dir.load(errors).has_value()) << c.what;
        // Other errors are allowed beside the expected one, but file, level and rule must agree
        // within a single error.
        const bool named = std::any_of(errors.begin(), errors.end(), [&](const ContentError& e) {
            return e.file == "assets/data/difficulty.json" && e.item == c.item &&
                   e.rule.find(c.rule) != std::string::npos;
        });
        std::string all;
        for (const auto& e : errors) all += e.text() + "\n";
        EXPECT_TRUE(named) << c.what << ":\n" << all;
    }
}

}  // namespace
}  // namespace veldar::test
