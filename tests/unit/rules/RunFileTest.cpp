// The saved run: the state JSON's round trip, a continued career that plays
// on exactly as the uninterrupted one, the run file's life beside the
// profile, and the damaged files that are refused.

#include <fstream>
#include <functional>
#include <sstream>

#include "RulesFixture.h"
#include "profile/RunStore.h"
#include "rules/RulesConsole.h"
#include "rules/RunKeeper.h"
#include "rules/StateJson.h"

namespace veldar::test {
namespace {

// A console on in-memory services: every event and sound of the rules comes
// out as one JSON line, which makes two careers easy to compare line by line.
struct ConsoleRun {
    // The console is built last, on the save, random and stream declared before it, so the member
    // order below has to stay as it is. Two runs share nothing but the packaged content, which
    // they only read.
    explicit ConsoleRun(std::uint64_t seed) : random(seed), console(packaged_content(), save, random, out) {}

    // Sends one call and keeps only the last line printed, since the events a call raises come out
    // as lines too and the reply follows them. A call that prints nothing gives a null json. The
    // stream is emptied first, so the output of an earlier call is gone after this one.
    json call(const std::string& name, json args = json::array()) {
        out.str("");
        console.handle_line(json{{"call", name}, {"args", std::move(args)}}.dump());
        std::istringstream lines(out.str());
        std::string last;
        for (std::string line; std::getline(lines, line);) last = line;
        return last.empty() ? json() : json::parse(last);
    }
    json state() { return call("state")["return"]; }
    Phase phase() { return console.rules().phase(); }
    // Reads the rules directly instead of through the console, so the policy and the predicates
    // can look at the state without clearing the output stream.
    const GameState& s() { return console.rules().state(); }

    // One step of a fixed policy: open the splash, answer by the answer count,
    // renew after a report, sign again after a dismissal. Returns the lines.
    std::string step() {
        out.str("");
        // Read before the call, because an answer raises it. At counts 0, 3 and 6 the step answers
        // right, at 1, 2, 4 and 5 left. The choice depends on the state alone, so a loaded career
        // picks the same side as the one it was saved from.
        const int answers = s().career_cards_played;
        switch (phase()) {
        case Phase::chapter_splash: console.handle_line(R"({"call": "proceed_after_chapter_splash"})"); break;
        case Phase::card:
            console.handle_line(answers % 3 ? R"({"call": "commit_choice", "args": ["left"]})"
                                            : R"({"call": "commit_choice", "args": ["right"]})");
            break;
        case Phase::season_report: console.handle_line(R"({"call": "continue_at_current_club"})"); break;
        default: console.handle_line(R"({"call": "sign_club", "args": ["karadeniz_simsegi"]})"); break;
        }
        // The whole output goes back, events included, so comparing two steps also catches an
        // event that is missing, extra or out of order.
        return out.str();
    }

    SaveManager save;
    Random random;
    std::ostringstream out;
    RulesConsole console;
};

// Fills a career with values unlike a fresh one, saves it, loads it into a second console and
// compares the whole state. A new field that neither play nor the `set` below moves from its
// starting value makes the EXPECT_NE loop fail until it is given a value here or named among the
// exceptions.
TEST(RunFile, EveryFieldOfTheStateRoundTrips) {
    ConsoleRun a(7);
    const json untouched = a.state();
    a.call("create_manager", {"Ayşe", "Demir", "counter", "zor"});
    a.call("sign_club", {"toros_demir"});
    // Play into the second season's first match so the season's own lists
    // fill, then set what play has not reached on its own.
    while (!(a.s().season == 2 && a.s().in_matchday)) a.step();
    a.step();  // the early decision: phase 1 card up
    json pending = json(packaged_content().build_crisis_rescue_card("squad"));
    // nlohmann reads a braced list as an object when each element is a pair starting with a
    // string, and as an array otherwise: active_statuses becomes an object with two numbers,
    // crisis_rescue_used an array of two names. The queued arc card reuses an id already in the
    // queue if there is one, otherwise that of the last arc card.
    json set = {{"active_statuses", {{"medya_baskisi", 2}, {"kamp_formu", 1}}},
                {"queued_arc_cards", json::array({{{"id", a.s().queued_arc_cards.empty()
                                                               ? packaged_content().get_arc_cards().back().id
                                                               : a.s().queued_arc_cards.entries()[0].id},
                                                   {"delay", 2},
                                                   {"target_chapter", "season_end"}}})},
                {"crisis_rescue_used", {"fans", "board"}},
                {"peak_card_used", {"budget"}},
                {"pending_special_card", pending},
                {"cup_stage_reached", "Yarı Final"},
                {"cup_alive", false},
                {"losses", 1},
                {"started_arcs_this_season", {packaged_content().story_arcs().ARC_META().back().id}},
                {"cup_won_this_season", true},
                {"win_streak", 2},
                {"career_reputation", 4},
                {"points", 3},
                {"wins", 1},
                {"draws", 1},
                {"league_matches_played", 2}};
    ASSERT_EQ(a.call("set", {set}), json()) << "set was refused";
    const json saved = a.call("save_run")["return"];
    // Nothing is played between the save and this snapshot, so both describe the same moment.
    const json before = a.state();

    // Every field of the state differs from a fresh one, so the comparison
    // below really covers each of them.
    for (const auto& [key, value] : untouched.items())
        if (key != "all_cards_by_id" && key != "cards_by_chapter" && key != "is_game_over" &&
            key != "is_awaiting_chapter_splash" && key != "is_awaiting_season_choice" && key != "match_event_scorer")
            EXPECT_NE(before[key], value) << key << " is still at its value before any career";

    // Another seed and an empty profile, so whatever matches afterwards came from the saved run.
    ConsoleRun b(99);
    ASSERT_EQ(b.call("load_run", {saved}), json({{"return", "card"}}));
    EXPECT_EQ(b.state(), before);
    EXPECT_EQ(b.console.rules().get_hud_snapshot().season, 2);
}

// Plays `a` until `reached` holds (at most a few seasons), then saves, loads
// into fresh services and plays both on: their every line must agree.
void expect_same_future(const std::function<bool(ConsoleRun&)>& reached, const std::string& what) {
    // Which seed leads to the wanted situation is not known beforehand, so seeds 1 to 39 are tried
    // in turn. The first one that gets there within 1500 steps is compared and ends the function;
    // those that do not are skipped.
    for (std::uint64_t seed = 1; seed < 40; ++seed) {
        ConsoleRun a(seed);
        a.call("create_manager", {"Kaan", "Yücel", "high_press"});
        a.call("sign_club", {"bogaz_gunesi"});
        int steps = 0;
        while (!reached(a) && steps < 1500) a.step(), ++steps;
        if (!reached(a)) continue;

        const json run = a.call("save_run")["return"];
        ConsoleRun b(seed + 1000);
        // load_run replies with the phase it restored, so a load that lands on another screen
        // fails before any step is compared. A failed ASSERT leaves only this helper, and the
        // calling test goes on with its next situation.
        ASSERT_EQ(b.call("load_run", {run}).value("return", ""), std::string(phase_name(a.phase()))) << what;
        for (int i = 0; i < 200; ++i) {
            const std::string left = a.step(), right = b.step();
            ASSERT_EQ(left, right) << what << ", seed " << seed << ", step " << i << " after the load";
        }
        EXPECT_EQ(a.state(), b.state()) << what;
        // Guards the length of the comparison: steps that open a splash or sign a club answer no
        // card, so a career saved at 3 cards must have reached at least 104 after the 200 steps.
        EXPECT_GT(a.s().career_cards_played, run["state"]["career_cards_played"].get<int>() + 100) << what;
        return;
    }
    // Without this, a situation that never comes up would pass with nothing compared.
    ADD_FAILURE() << "no seed reached " << what;
}

// Saves at different kinds of moments, because each needs other parts of the state back: a card
// between matches, a card in each of three match phases, a splash, a report, and a special card.
TEST(RunFile, AContinuedCareerPlaysOnAsTheUninterruptedOne) {
    expect_same_future([](ConsoleRun& r) { return r.phase() == Phase::card && !r.s().in_matchday && r.s().career_cards_played == 3; },
                       "a story card");
    for (int match_phase : {0, 1, 2})
        expect_same_future(
            [match_phase](ConsoleRun& r) {
                // current_match is tested before it is dereferenced. The season bound uses integer
                // division: match phases 0 and 1 give 1 and accept a match of the first season,
                // while phase 2 gives 2 and waits for the second season or later.
                return r.phase() == Phase::card && r.s().in_matchday && r.s().current_match &&
                       r.s().current_match->phase == match_phase && r.s().season >= 1 + match_phase / 2;
            },
            "match phase " + std::to_string(match_phase));
    expect_same_future([](ConsoleRun& r) { return r.phase() == Phase::chapter_splash && r.s().chapter_idx == 2; },
                       "a chapter splash");
    expect_same_future([](ConsoleRun& r) { return r.phase() == Phase::season_report; }, "the season report");
    expect_same_future(
        [](ConsoleRun& r) { return r.phase() == Phase::card && r.s().current_card && r.s().current_card->is_special(); },
        "a rescue or peak card");
}

// The game's keeper on a real folder: the run file beside the profile.
class RunKeeping : public ::testing::Test {
protected:
    // The process id and the test name keep parallel runs apart, and whatever a broken-off run
    // left behind is removed before the folder is made anew.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("veldar_run_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The services of one start of the game over the folder.
    struct Start {
        // Loads the profile first and then lets the keeper look for a run in the same folder, so
        // ending one Start and building another stands for a restart of the game. The fixed
        // default seed makes each start repeatable.
        explicit Start(const fs::path& dir, std::uint64_t seed = 3)
            : save(dir), random(seed), gm(packaged_content(), save, sound, random), store(dir),
              keeper(gm, save, store, "1.0.0") {
            save.load_save();
            keeper.look_for_run();
        }
        // Gives at most n answers. Opening a splash does not count, and any other phase ends the
        // loop early, so tests that need exactly n check the count afterwards. `i++` yields the
        // old value, so each call begins with right, then left, and so on.
        void answer(int n) {
            for (int i = 0; i < n;) {
                if (gm.phase() == Phase::chapter_splash) gm.proceed_after_chapter_splash();
                else if (gm.phase() == Phase::card) gm.commit_choice(i++ % 2 ? Side::left : Side::right);
                else break;
            }
        }
        // The keeper is built on gm, save and store, so it is declared after them and destroyed
        // before them.
        SaveManager save;
        RecordingSoundCues sound;
        Random random;
        GameManager gm;
        RunStore store;
        RunKeeper keeper;
    };

    // Binary mode keeps the bytes unchanged for the comparisons below. A file that cannot be
    // opened reads as an empty string.
    std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    // Returns bare names, to be joined to `dir`, in whatever order the folder lists them.
    std::vector<std::string> backups() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("run.damaged-")) out.push_back(e.path().filename().string());
        return out;
    }
    fs::path run_file() { return dir / RunStore::RUN_FILE_NAME; }
    fs::path profile_file() { return dir / SaveManager::SAVE_FILE_NAME; }

    fs::path dir;
};

TEST_F(RunKeeping, TheRunIsKeptWhileASeasonRunsAndOfferedAtTheNextStart) {
    {
        // The inner scope ends the first game before the second one opens the same folder.
        Start first(dir);
        EXPECT_EQ(first.keeper.offer(), nullptr);
        first.gm.create_manager("Kaan", "Yücel", "counter");
        EXPECT_FALSE(fs::exists(run_file())) << "no run before a club is signed";
        first.gm.sign_club("toros_demir");
        ASSERT_TRUE(fs::exists(run_file()));
        const auto writes = first.store.write_count();
        first.answer(10);
        // A minimum, so a write for another reason than an answer does not fail the test.
        EXPECT_GE(first.store.write_count(), writes + 10) << "a write after every answer";
        for (const auto& e : fs::directory_iterator(dir)) EXPECT_FALSE(e.path().string().ends_with(".tmp"));
    }
    Start second(dir);
    ASSERT_NE(second.keeper.offer(), nullptr);
    EXPECT_EQ(second.keeper.offer()->line(), "T.D. Kaan Yücel • TOROS DEMİRSPOR • SEZON 1");
    EXPECT_EQ(second.gm.phase(), Phase::no_career) << "the game starts at the title all the same";
    ASSERT_TRUE(second.keeper.continue_run());
    EXPECT_EQ(second.gm.phase(), Phase::card);
    EXPECT_EQ(second.gm.state().career_cards_played, 10);
    // The profile still agrees with the run, so continuing has not counted the ten cards a second
    // time.
    EXPECT_EQ(second.save.data().total_cards_played, 10);
}

TEST_F(RunKeeping, EndsOfACareerRemoveTheRunAfterTheProfileHasThem) {
    Start game(dir);
    game.gm.create_manager("Kaan", "Yücel", "counter");
    game.gm.sign_club("toros_demir");
    game.answer(1);
    ASSERT_TRUE(fs::exists(run_file()));
    // A dismissal: fans at 1, and an answer that takes them to 0.
    GameManagerAccess::state(game.gm).pillars[Pillar::fans] = 1;
    // With the rescue of each pillar already spent, the fall cannot bring up a rescue card and
    // leads to the dismissal.
    GameManagerAccess::state(game.gm).crisis_rescue_used.fill(true);
    Card fall = answer_card(PillarSet::of(-30, 0, 0, 0));
    GameManagerAccess::set_current_card(game.gm, fall);
    game.gm.commit_choice(Side::left);
    ASSERT_EQ(game.gm.phase(), Phase::dismissed);
    EXPECT_FALSE(fs::exists(run_file()));
    EXPECT_EQ(game.save.data().unlocked_endings, std::vector<std::string>{"fans_low"});

    // A new tenure keeps a run again; leaving the club after a report ends it.
    game.gm.sign_club("bogaz_gunesi");
    EXPECT_TRUE(fs::exists(run_file()));
    game.keeper.end_career();
    EXPECT_FALSE(fs::exists(run_file()));
    // A new coach: no run until a club is signed.
    game.gm.sign_club("bogaz_gunesi");
    game.gm.create_manager("Ali", "Veli", "youth");
    EXPECT_FALSE(fs::exists(run_file()));
}

// The profile and the run are separate files, so a stop between the two writes leaves them one
// answer apart. Continuing follows the run: the profile says 6, the run says 5, and both stand at
// 5 afterwards.
TEST_F(RunKeeping, AnAnswerThatReachedTheProfileButNotTheRunIsUndoneInBoth) {
    std::string run_before_last_answer;
    {
        Start game(dir);
        game.gm.create_manager("Kaan", "Yücel", "counter");
        game.gm.sign_club("toros_demir");
        game.answer(5);
        run_before_last_answer = read(run_file());
        game.answer(1);  // the profile and the run both count it...
        EXPECT_EQ(game.save.data().total_cards_played, 6);
    }
    write(run_file(), run_before_last_answer);  // ...but a kill took the run's write
    Start again(dir);
    ASSERT_TRUE(again.keeper.continue_run());
    EXPECT_EQ(again.gm.state().career_cards_played, 5);
    EXPECT_EQ(again.save.data().total_cards_played, 5);
    // A separate SaveManager reads the folder afresh, which shows that the corrected total was
    // written and not just changed in memory.
    SaveManager on_disk(dir);
    on_disk.load_save();
    EXPECT_EQ(on_disk.data().total_cards_played, 5);
}

TEST_F(RunKeeping, DamagedRunsAreSetAsideAndTheProfileIsUntouched) {
    std::string good;
    {
        Start game(dir);
        game.gm.create_manager("Kaan", "Yücel", "counter");
        game.gm.sign_club("toros_demir");
        game.answer(3);
        good = read(run_file());
    }
    const json run = json::parse(good);
    // Works on a copy, so the damage of one case does not reach the next, and touches only
    // `state`, so a refusal comes from the edited field and not from the rest of the file.
    auto edited = [&](const std::function<void(json&)>& edit) {
        json copy = run;
        edit(copy["state"]);
        return copy.dump();
    };
    struct Case {
        const char* name;
        std::string text;
    };
    // The first three texts fail as a file: JSON cut in half, nothing at all, and valid JSON of
    // the wrong shape. The others parse and each spoil one thing inside the state: ids the content
    // does not have, wrong types, a pillar of 140, a missing key, or fields that contradict each
    // other, such as a card phase with a null current_card.
    const std::vector<Case> cases = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"not an object", "[1, 2, 3]"},
        {"unknown card", edited([](json& s) { s["current_card"]["id"] = "no_such_card"; })},
        {"unknown used card", edited([](json& s) { s["used_cards_this_season"].push_back("no_such_card"); })},
        {"unknown club", edited([](json& s) { s["current_club"]["id"] = "no_such_club"; })},
        {"unknown arc", edited([](json& s) { s["started_arcs_this_season"] = {"no_such_arc"}; })},
        {"pillar of the wrong type", edited([](json& s) { s["pillars"]["fans"] = "elli"; })},
        {"pillar out of range", edited([](json& s) { s["pillars"]["board"] = 140; })},
        {"diary of the wrong type", edited([](json& s) { s["career_story_log"] = "yok"; })},
        {"missing key", edited([](json& s) { s.erase("chapter_schedule"); })},
        {"card up but none on the table", edited([](json& s) { s["current_card"] = nullptr; })},
        {"dismissed and running", edited([](json& s) { s["is_game_over"] = true; })},
        {"no chance", edited([](json& s) { s["random"] = {"0000000000000000", "0000000000000000", "0000000000000000", "0000000000000000"}; })},
    };
    // Read once the game has closed, as the bytes that each refused run has to leave in place.
    const std::string profile = read(profile_file());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Backups of the previous case go first, so the single one counted below belongs to this
        // case.
        for (const auto& b : backups()) fs::remove(dir / b);
        write(run_file(), c.text);
        // The constructor already looks for a run, so the refusal and the backup have happened by
        // the next line.
        Start game(dir);
        EXPECT_EQ(game.keeper.offer(), nullptr);
        EXPECT_FALSE(fs::exists(run_file()));
        ASSERT_EQ(backups().size(), 1u);
        EXPECT_EQ(read(dir / backups()[0]), c.text) << "the backup holds the file as it was";
        EXPECT_EQ(read(profile_file()), profile);
        EXPECT_EQ(game.save.data().total_cards_played, 3);
    }
}

// Unlike a damaged run, one with a higher format number is neither offered nor moved aside; the
// keeper stops keeping instead. A new career is then signed and played, because those are the
// steps that would otherwise write over the file.
TEST_F(RunKeeping, ARunOfANewerFormatIsLeftAloneAndNeverOverwritten) {
    const std::string newer = R"({"format": 2, "content_version": "9.0.0", "state": {"whatever": true}})";
    write(run_file(), newer);
    Start game(dir);
    EXPECT_EQ(game.keeper.offer(), nullptr);
    EXPECT_FALSE(game.keeper.is_keeping());
    game.gm.create_manager("Kaan", "Yücel", "counter");
    game.gm.sign_club("toros_demir");
    game.answer(2);
    EXPECT_EQ(read(run_file()), newer);
    EXPECT_TRUE(backups().empty());
}

}  // namespace
}  // namespace veldar::test
