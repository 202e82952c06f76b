// Difficulty in the rules: where the factors act on an answer and on a match
// result, and that "normal" plays a seeded career exactly as the game always has.

#include "RulesFixture.h"

namespace veldar::test {
namespace {

json factors(double fans, double budget, double squad, double board) {
    return {{"fans", fans}, {"budget", budget}, {"squad", squad}, {"board", board}};
}

// The packaged levels plus "test": gains of fans x1.5, losses x2 for squad
// and x1.3 for board, match gains x0.5.
json difficulty_table() {
    json normal = {{"id", "normal"}, {"name", "NORMAL"}};
    for (const char* key : {"answer_gain", "answer_loss", "match_gain", "match_loss"}) normal[key] = factors(1, 1, 1, 1);
    json test = {{"id", "test"},
                 {"name", "TEST"},
                 {"answer_gain", factors(1.5, 1, 1, 1)},
                 {"answer_loss", factors(1, 1, 2, 1.3)},
                 {"match_gain", factors(0.5, 0.5, 0.5, 0.5)},
                 {"match_loss", factors(1, 1, 1, 1)}};
    return json::array({normal, test});
}

class DifficultyRules : public ::testing::Test {
protected:
    DifficultyRules() : content(json::object(), json::array(), {{"difficulty.json", difficulty_table()}}) {}

    // The applied changes of answering `effects` (left) at `pillars`.
    PillarSet answer(const char* difficulty, PillarSet effects, PillarSet pillars, const char* status = nullptr) {
        Random random(1);
        World w(content.db(), random);
        w.gm.create_manager("Kaan", "Yücel", "possession", difficulty);
        w.gm.sign_club("ege_firtinasi");
        Card card = answer_card(effects);
        card.left.tactic_bonus.push_back({"possession", PillarSet::of(1, 0, 0, 0)});
        in_play(w, card);
        w.state().pillars = pillars;
        if (status) w.state().active_statuses.set(status, 2);
        w.gm.commit_choice(Side::left);
        return *w.log.last_changes;
    }

    FixtureContent content;
};

TEST_F(DifficultyRules, FactorsActAfterTheTacticBonusAndBeforeTheStatusesAndTheDamping) {
    struct Case {
        const char* what;
        const char* difficulty;
        PillarSet effects;
        PillarSet pillars;
        const char* status;
        PillarSet applied;
    };
    const PillarSet mid = PillarSet::of(50, 50, 50, 50);
    const Case cases[] = {
        // fans +3 and the tactic's +1: 4 x 1.5 = 6; the streak's +2 after it.
        {"gain", "test", PillarSet::of(3, 0, 0, 0), mid, nullptr, PillarSet::of(6, 0, 0, 0)},
        {"gain on a streak", "test", PillarSet::of(3, 0, 0, 0), mid, "galibiyet_serisi", PillarSet::of(8, 0, 0, 0)},
        {"the same on normal", "normal", PillarSet::of(3, 0, 0, 0), mid, "galibiyet_serisi", PillarSet::of(6, 0, 0, 0)},
        // A loss of fans plus the bonus: -2 stays -2, fans losses are x1.
        {"loss where the factor is 1", "test", PillarSet::of(-3, 0, 0, 0), mid, nullptr, PillarSet::of(-2, 0, 0, 0)},
        // squad -3 x 2 = -6, then the injury's -1.
        {"loss with an injury", "test", PillarSet::of(-1, 0, -3, 0), mid, "sakatlik_krizi", PillarSet::of(0, 0, -7, 0)},
        // board -5 x 1.3 = -6.5 -> -7, damped on a weak pillar: -4.9 -> -5.
        {"loss on a weak pillar", "test", PillarSet::of(-1, 0, 0, -5), PillarSet::of(50, 50, 50, 20), nullptr,
         PillarSet::of(0, 0, 0, -5)},
        // A loss that the factor takes past the floor is held there as any other.
        {"to the floor", "test", PillarSet::of(-1, 0, -20, 0), PillarSet::of(50, 50, 40, 50), nullptr,
         PillarSet::of(0, 0, -34, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answer(c.difficulty, c.effects, c.pillars, c.status), c.applied) << c.what;
}

TEST_F(DifficultyRules, MatchResultsAreScaledToo) {
    for (const char* difficulty : {"normal", "test"}) {
        ScriptedRandom chance{0.0, 0.0, 0.0};
        World w(content.db(), chance);
        w.gm.create_manager("Kaan", "Yücel", "possession", difficulty);
        w.gm.sign_club("ege_firtinasi");
        auto& s = w.state();
        w.set_phase(Phase::card);
        MatchState m;
        m.rival = {"test_rival", "Test Spor", 40, false};
        m.phase = 1;
        m.cup_code = "league_match";
        s.current_match = m;
        s.in_matchday = true;
        s.chapter_idx = 1;
        s.chapter_schedule = GameManagerAccess::schedule_of(w.gm, 1);
        s.chapter_step = 1;
        Card late;
        late.id = "match_phase_test";
        late.character = "matchday";
        late.is_matchday = true;
        late.match_phase = 1;
        late.left.label = "Sol";
        late.left.tactic = "clutch_left";
        late.right.label = "Sağ";
        late.right.tactic = "clutch_right";
        w.deal(late);
        w.gm.commit_choice(Side::right);  // a roll of 0: our goal, a league win
        ASSERT_EQ(w.log.match_outcome, "win") << difficulty;
        // A league win books 5, 4, 4, 4; halved, 2.5 rounds to 3.
        EXPECT_EQ(*w.log.last_changes, std::string(difficulty) == "normal" ? PillarSet::of(5, 4, 4, 4)
                                                                          : PillarSet::of(3, 2, 2, 2))
            << difficulty;
    }
}

TEST(Difficulty, TheCoachKeepsItAndTheProfileRemembersIt) {
    Random random(1);
    World w(packaged_content(), random);
    EXPECT_EQ(w.save.data().last_difficulty, "normal");
    w.gm.create_manager("Kaan", "Yücel", "youth", "zor");
    EXPECT_EQ(w.gm.difficulty().id, "zor");
    EXPECT_EQ(w.state().difficulty_id, "zor");
    EXPECT_EQ(w.save.data().last_difficulty, "zor");
    w.gm.sign_club("toros_demir");
    EXPECT_EQ(w.gm.difficulty().id, "zor");
    // An unknown level plays, and is stored as, normal; so does a profile without the key.
    w.gm.create_manager("Kaan", "Yücel", "youth", "kabus");
    EXPECT_EQ(w.gm.difficulty().id, "normal");
    EXPECT_EQ(w.save.data().last_difficulty, "normal");
    EXPECT_EQ(profile_from_json(nlohmann::ordered_json::object()).last_difficulty, "normal");
    EXPECT_EQ(profile_from_json(nlohmann::ordered_json{{"last_difficulty", "zor"}}).last_difficulty, "zor");
}

// What a career looked like to the screens, without its texts (those are
// content and may be polished): every event with its figures, the diary's
// tags and the profile's counts.
std::string career_trace(const char* difficulty, std::uint64_t seed) {
    Random random(seed);
    World w(packaged_content(), random);
    std::string trace;
    const auto put = [&](const std::string& s) { trace += s + ";"; };
    std::vector<Connection> links;
    links.push_back(w.gm.card_presented.connect([&](const Card& c) { put("card " + c.id); }));
    links.push_back(w.gm.pillars_changed.connect([&](PillarSet p, PillarSet d) {
        put("pillars " + json(pillars_to_json(p)).dump() + json(pillars_to_json(d)).dump());
    }));
    links.push_back(w.gm.matchday_updated.connect([&](MatchState m, std::string, Scorer who) {
        put("phase " + std::to_string(m.our_goals) + "-" + std::to_string(m.rival_goals) + " " +
            std::string(scorer_name(who)));
    }));
    links.push_back(w.gm.matchday_finished.connect(
        [&](MatchState, MatchResult r, std::string) { put(std::string(match_result_name(r))); }));
    links.push_back(w.gm.season_summary_ready.connect([&](SeasonReport r) {
        put("report " + std::to_string(r.league_pos) + " " + std::to_string(r.points) + " " + r.cup_result);
    }));
    links.push_back(w.gm.trophy_unlocked.connect([&](Trophy t) { put("trophy " + t.id); }));
    links.push_back(w.gm.game_over.connect([&](Ending e, RunSummary, bool) { put("over " + e.id); }));
    w.gm.create_manager("Kaan", "Yücel", "counter", difficulty);
    w.gm.sign_club("toros_demir");
    for (int answers = 0, seasons = 0; answers < 600;) {
        const Phase phase = w.gm.phase();
        if (phase == Phase::dismissed) {
            if (++seasons == 3) break;
            w.gm.sign_club("toros_demir");
        } else if (phase == Phase::season_report) {
            if (++seasons == 3) break;
            w.gm.continue_at_current_club();
        } else if (phase == Phase::chapter_splash) {
            w.gm.proceed_after_chapter_splash();
        } else {
            w.gm.commit_choice(random.real() < 0.5 ? Side::left : Side::right);
            ++answers;
        }
    }
    const StoryLog& diary = w.state().career_story_log;
    for (std::size_t i = 0; i < diary.size(); ++i) put("diary " + std::to_string(diary[i].season) + " " + diary[i].tag);
    json profile = profile_to_json(w.save.data());
    profile.erase("last_difficulty");
    put(profile.dump());
    return trace;
}

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

TEST(Difficulty, NormalPlaysASeededCareerAsTheGameAlwaysHas) {
    // Digests of these careers as the rules played them before difficulty
    // existed; "normal" must keep every answer, event, diary line and count.
    const std::pair<std::uint64_t, std::uint64_t> careers[] = {
        {1, 10400704395135954944ull}, {2, 4779126433114628657ull}, {3, 17950331898185547746ull}};
    for (const auto& [seed, digest] : careers) {
        const std::string trace = career_trace("normal", seed);
        EXPECT_EQ(fnv1a(trace), digest) << "seed " << seed << ": " << trace.size() << " bytes";
    }
    // A harder career with the same seed goes otherwise.
    EXPECT_NE(career_trace("zor", 1), career_trace("normal", 1));
}

}  // namespace
}  // namespace veldar::test
