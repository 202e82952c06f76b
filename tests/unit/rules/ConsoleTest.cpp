// Drives the veldar-rules binary through a real process with scripts of lines.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What one run of the binary left behind: its exit status, its standard output read as one JSON
// value per line in printed order, and its standard error as plain text. Tests pick lines out by
// key, since a line is told apart by whether it holds "event", "return", "error", "warning" or
// "sound".
struct Transcript {
    int status = -1;
    std::vector<json> lines;
    std::string err;

    // Keeps the printed order, so comparing the result with a list checks the order of the events
    // as well as their names. Lines of other kinds are skipped and do not show up as gaps.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.contains("event")) out.push_back(l["event"]);
        return out;
    }
    // Returns copies in printed order. A caller that wants a reference into a line must first keep
    // the returned vector in a variable, as it is a temporary otherwise.
    std::vector<json> with(const char* key) const {
        std::vector<json> out;
        for (const auto& l : lines)
            if (l.contains(key)) out.push_back(l);
        return out;
    }
};

class Console : public ::testing::Test {
protected:
    // The process id and the test name make the folder unique, so tests run in parallel processes
    // do not share a profile. A folder left by an earlier process with the same id is removed
    // first, because a leftover save or lock would change what the console does.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("veldar_console_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Runs after a failed ASSERT as well, so a test may return early without cleaning up.
    void TearDown() override { fs::remove_all(dir); }

    // Feeds the script to a new process and waits for it to end, so nothing in memory carries over
    // from one run to the next. The profile folder does carry over: runs within one test share it,
    // while the in, out and err files are overwritten. Passing options replaces the default, seed
    // included.
    Transcript run(const std::vector<std::string>& script, const std::string& options = "--seed 1") {
        {
            // The inner scope closes the stream, which flushes it. Without that the process could
            // start on a script still partly in the buffer.
            std::ofstream in(dir / "in.txt");
            for (const auto& line : script) in << line << "\n";
        }
        const std::string cmd = std::string(VELDAR_RULES_BIN) + " " + options + " --data-dir " + (dir / "profile").string() +
                                " < " + (dir / "in.txt").string() + " > " + (dir / "out.txt").string() + " 2> " +
                                (dir / "err.txt").string();
        Transcript r;
        const int raw = std::system(cmd.c_str());
        // std::system gives a wait status, not an exit code, so it has to be unpacked. Anything
        // but a normal exit becomes -1, which no exit code can equal.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream out(dir / "out.txt");
        for (std::string line; std::getline(out, line);) {
            // The false turns off exceptions: a line that does not parse comes back as a discarded
            // value. It fails the expectation but is still stored, so the indexes in lines keep
            // matching the lines of output.
            const json j = json::parse(line, nullptr, false);
            EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
            r.lines.push_back(j);
        }
        std::ostringstream err;
        // When err.txt is empty, inserting its buffer sets the fail bit on the string stream, but
        // str() still gives the empty text.
        err << std::ifstream(dir / "err.txt").rdbuf();
        r.err = err.str();
        return r;
    }

    fs::path dir;
};

// Only the last two calls print a "return" line, so returns[0] is the state and returns[1] the
// manager's name. The first two calls show themselves through events alone.
TEST_F(Console, SigningRaisesItsEventsInOrderAndTheStateShowsTheNewSeason) {
    const Transcript r = run({
        R"({"call": "create_manager", "args": ["Kaan", "Yücel", "high_press"]})",
        R"({"call": "sign_club", "args": ["toros_demir"]})",
        R"({"call": "state"})",
        R"({"call": "get_manager_full_name"})",
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.events(), (std::vector<std::string>{"club_signed", "pillars_changed", "status_changed", "chapter_started"}));
    const auto returns = r.with("return");
    ASSERT_EQ(returns.size(), 2u);
    const json& state = returns[0]["return"];
    // Compares whole objects, so a missing or an additional pillar fails here just as a wrong
    // figure does.
    EXPECT_EQ(state["pillars"], json({{"fans", 49}, {"budget", 36}, {"squad", 39}, {"board", 56}}));
    EXPECT_EQ(state["league_pos"], 14);
    EXPECT_EQ(state["season"], 1);
    EXPECT_EQ(state["current_club"]["id"], "toros_demir");
    EXPECT_EQ(state["is_awaiting_chapter_splash"], true);
    EXPECT_EQ(state["chapter_schedule"].size(), 5u);
    EXPECT_EQ(state["profile"]["reign_count"], 1);
    EXPECT_EQ(state["profile"]["last_tactic_id"], "high_press");
    EXPECT_EQ(returns[1]["return"], "T.D. Kaan Yücel");
    EXPECT_EQ(r.lines[0]["args"][0]["club_name"], "TOROS DEMİR");
    EXPECT_EQ(r.lines[3]["args"][1]["id"], "summer_camp");
    // The profile went to the data directory.
    EXPECT_TRUE(fs::exists(dir / "profile" / "veldar_ve_zimral_save.json"));
}

// Uses "set" to jump to the end of a season instead of playing one: the last chapter, index 4,
// with the season choice open. The pillars start far apart to show that renewal moves each one
// differently: fans fall from 100 to 82, budget rises from 44 to 48, squad from 6 to 26, and board
// stays at 54.
TEST_F(Console, RenewalAfterSettingThePillars) {
    const Transcript r = run({
        R"({"call": "sign_club", "args": ["toros_demir"]})",
        R"({"call": "set", "args": [{"pillars": {"fans": 100, "budget": 44, "squad": 6, "board": 54}, "is_awaiting_season_choice": true, "chapter_idx": 4}]})",
        R"({"call": "continue_at_current_club"})",
        R"({"call": "state"})",
    });
    const auto returns = r.with("return");
    ASSERT_EQ(returns.size(), 1u);
    const json& state = returns[0]["return"];
    EXPECT_EQ(state["pillars"], json({{"fans", 82}, {"budget", 48}, {"squad", 26}, {"board", 54}}));
    EXPECT_EQ(state["season"], 2);
    EXPECT_EQ(state["career_story_log"][0]["tag"], "YENİ SEZON");
    EXPECT_EQ(state["career_story_log"][0]["chapter"], "SEZON SONU");
    // The whole list is compared, so no other card may be marked as used when the new season
    // opens.
    EXPECT_EQ(state["used_cards_this_season"], json::array({"camp_press_intro"}));
}

// The splash has to be passed before a card can be answered; "set" then swaps the dealt card for
// one with known effects, so the answer's outcome does not depend on the deck.
TEST_F(Console, SoundCuesArePrintedAmongTheEvents) {
    const Transcript r = run({
        R"({"call": "sign_club", "args": ["ege_firtinasi"]})",
        R"({"call": "proceed_after_chapter_splash"})",
        R"({"call": "set", "args": [{"current_card": {"id": "t", "character": "hoca_selim", "text": "?", "left": {"label": "Evet", "effects": {"fans": 3}, "add_status": {"id": "kamp_formu", "turns": 3}}, "right": {"label": "Hayır"}}}]})",
        R"({"call": "commit_choice", "args": ["left"]})",
    });
    std::vector<std::string> tail;
    // Looks at the last four lines only, which belong to the answer; the signing and the splash
    // printed theirs before. A sound gets a prefix so that it cannot be mistaken for an event of
    // the same name.
    for (std::size_t i = r.lines.size() - 4; i < r.lines.size(); ++i)
        tail.push_back(r.lines[i].contains("sound") ? "sound:" + r.lines[i]["sound"].get<std::string>()
                                                    : r.lines[i]["event"].get<std::string>());
    EXPECT_EQ(tail, (std::vector<std::string>{"sound:play_sfx", "pillars_changed", "status_changed", "card_presented"}));
    const auto sounds = r.with("sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["args"], json::array({"badge", -5.0, 1.05, 0.04}));
    // The second to last event is status_changed. The card grants three turns and the event
    // already shows two, because the countdown of the same answer runs after the grant.
    EXPECT_EQ(r.with("event")[r.with("event").size() - 2]["args"][0], json({{"kamp_formu", 2}}));
}

// The first six lines each fail for a different reason: no JSON, an unknown call, a number where a
// club id belongs, an unknown pillar, a text for a number, and an array instead of an object. The
// last three are valid and must still be answered, by the same process.
TEST_F(Console, BadLinesGetAnErrorAndTheConsoleGoesOn) {
    const Transcript r = run({
        "this is not json",
        R"({"call": "no_such_call"})",
        R"({"call": "sign_club", "args": [42]})",
        R"({"call": "set", "args": [{"pillars": {"luck": 3}}]})",
        R"({"call": "set", "args": [{"season": "two"}]})",
        R"(["call"])",
        R"({"call": "build_crisis_rescue_card", "args": [""]})",
        R"({"call": "build_matchday_card", "args": [5, {"rival": {"id": "trakya_gucu", "name": "Trakya Gücü", "strength": 53, "derby": false}}]})",
        R"({"call": "get_danger_level"})",
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.with("error").size(), 6u);
    const auto returns = r.with("return");
    // One return for each of the three valid lines, in script order, which shows that none of the
    // bad lines ended the loop or swallowed its successor.
    ASSERT_EQ(returns.size(), 3u);
    EXPECT_EQ(returns[0]["return"]["id"], "crisis_rescue_board");
    EXPECT_EQ(returns[1]["return"]["id"], "match_phase_penalty");
    EXPECT_EQ(returns[1]["return"]["is_cup"], true);
    EXPECT_EQ(returns[2]["return"], 0.0);
}

// Two limits are tested apart. The line called deep has 40,000 brackets and is refused for its
// depth, so it fits the size limit; long_line has 70,000 letters and hardly any nesting, so only
// its size can be at fault.
TEST_F(Console, LinesPastTheirSizeOrDepthAreRefusedAndTheConsoleGoesOn) {
    const std::string deep = R"({"call": "set", "args": [)" + std::string(20'000, '[') + std::string(20'000, ']') + "]}";
    // Five brackets open before the 26 of the value, which makes 31 levels. The line must pass the
    // depth check and then fail because an array is no delay.
    const std::string just_deep_enough = R"({"call": "set", "args": [{"queued_arc_cards": [{"id": "x", "delay": )" +
                                         std::string(26, '[') + std::string(26, ']') + "}]}]}";
    const std::string long_line = R"({"call": "sign_club", "args": [")" + std::string(70'000, 'x') + R"("]})";
    // A hundred thousand deep: this crashed the console.
    const std::string deepest = R"({"call": "set", "args": [{"x": )" + std::string(100'000, '[') + std::string(100'000, ']') + "}]}";
    const Transcript r = run({deepest, deep, just_deep_enough, long_line, R"({"call": "get_danger_level"})"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto errors = r.with("error");
    ASSERT_EQ(errors.size(), 4u);
    // This line breaks both limits. The answer names its length, so size is checked before depth.
    EXPECT_NE(errors[0]["error"].get<std::string>().find("longer than"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1]["error"].get<std::string>().find("nested deeper"), std::string::npos) << errors[1];
    // Within the depth, the line is read and judged on what it says.
    EXPECT_EQ(errors[2]["error"].get<std::string>().find("nested deeper"), std::string::npos) << errors[2];
    EXPECT_NE(errors[3]["error"].get<std::string>().find("longer than"), std::string::npos) << errors[3];
    EXPECT_EQ(r.with("return").size(), 1u);
}

// Each refused line holds one value outside its field's range. Some are one step past the edge,
// such as 101 for fans or 5 for chapter_idx; others are the largest 32-bit integer, where adding
// one more would overflow.
TEST_F(Console, SetRefusesValuesTheRulesCannotTake) {
    const std::string sign = R"({"call": "create_manager", "args": ["Kaan", "Yücel", "counter"]})";
    // fields is the JSON object handed to "set"; names is the word the error must contain, so that
    // the message points at the field to blame. For nested values that is the inner key, such as
    // "fans" and not "pillars".
    struct Case {
        std::string fields;
        const char* names;
    };
    const std::vector<Case> refused = {
        {R"({"points": 2147483647})", "points"},
        {R"({"wins": -1})", "wins"},
        {R"({"season": 0})", "season"},
        {R"({"career_cards_played": 9223372036854775807})", "career_cards_played"},
        {R"({"chapter_idx": 5})", "chapter_idx"},
        {R"({"league_pos": 19})", "league_pos"},
        {R"({"win_streak": 2147483647})", "win_streak"},
        {R"({"pillars": {"fans": 101}})", "fans"},
        {R"({"pillars": {"board": -2147483648}})", "board"},
        {R"({"active_statuses": {"kriz": 2147483647}})", "kriz"},
        {R"({"queued_arc_cards": [{"id": "a", "delay": 2147483647}]})", "delay"},
        {R"({"current_match": {"our_goals": 2147483647}})", "our_goals"},
        {R"({"current_match": {"rival": {"strength": 2147483647}}})", "strength"},
    };
    std::vector<std::string> script{sign, R"({"call": "sign_club", "args": ["toros_demir"]})"};
    for (const auto& c : refused) script.push_back(R"({"call": "set", "args": [)" + c.fields + "]}");
    // Values on the edges, 100 and 0, must be accepted, and naming two of the four pillars is
    // enough.
    script.push_back(R"({"call": "set", "args": [{"points": 30, "pillars": {"fans": 100, "budget": 0}, "season": 3}]})");
    script.push_back(R"({"call": "state"})");
    const Transcript r = run(script);
    EXPECT_EQ(r.status, 0) << r.err;
    const auto errors = r.with("error");
    ASSERT_EQ(errors.size(), refused.size());
    // Pairs errors with cases by index. This works because each refused line prints exactly one
    // error and the other script lines print none.
    for (std::size_t i = 0; i < refused.size(); ++i)
        EXPECT_NE(errors[i]["error"].get<std::string>().find(refused[i].names), std::string::npos) << errors[i];
    // This must be a copy: with() returns a temporary vector, and a reference into it would dangle
    // after this statement.
    const auto state = r.with("return").back()["return"];
    EXPECT_EQ(state["points"], 30);
    EXPECT_EQ(state["season"], 3);
    EXPECT_EQ(state["pillars"]["fans"], 100);
    EXPECT_EQ(state["pillars"]["budget"], 0);
}

// Runs in three stages: a first console holds the folder, a second is turned away, and a third
// gets in once the first has gone. The lock is watched from outside with flock, as the first
// console's output is thrown away.
TEST_F(Console, ASecondConsoleOnTheSameFolderSaysSoAndWritesNothing) {
    const fs::path folder = dir / "profile";
    // The first console waits on its input (a FIFO this test writes), holding the folder.
    const fs::path fifo = dir / "first.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The trailing & lets std::system return at once. Without it the call would wait for a console
    // that is itself waiting for this test to open the FIFO.
    const std::string first = std::string(VELDAR_RULES_BIN) + " --data-dir " + folder.string() + " < " + fifo.string() +
                              " > /dev/null 2>&1 &";
    ASSERT_EQ(std::system(first.c_str()), 0);
    // Opening the writing end blocks until the reader has opened its own. Close-on-exec keeps the
    // descriptor out of processes started later; a copy there would hold the FIFO open, and the
    // first console would not see the end of its input.
    const int feed = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool held = false;
    while (!held && std::chrono::steady_clock::now() < deadline) {
        // Opened without O_CREAT, so the probe does not make the lock file itself; until the
        // console has made it, the open fails and the loop tries again.
        const int fd = ::open((folder / "veldar.lock").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            // A refused non-blocking lock means somebody else has it. If the probe does get the
            // lock, closing the descriptor gives it up again.
            held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
        }
        if (!held) ::usleep(20'000);
    }
    ASSERT_TRUE(held) << "the first console never took the folder";

    const Transcript second = run({R"({"call": "create_manager", "args": ["Kaan", "Yücel", "counter"]})",
                                   R"({"call": "sign_club", "args": ["toros_demir"]})"});
    ::close(feed);  // the first console reads the end of its input and exits
    EXPECT_EQ(second.status, 4);
    // A single line for two calls: the console stops before it reads the script.
    ASSERT_EQ(second.lines.size(), 1u);
    EXPECT_NE(second.lines[0]["error"].get<std::string>().find("in use"), std::string::npos) << second.lines[0];
    // The first console was given no calls, so a save file here could only come from the second.
    EXPECT_FALSE(fs::exists(folder / "veldar_ve_zimral_save.json")) << "nothing written";

    // With the folder free again, a console takes it.
    for (int i = 0; i < 500; ++i) {
        const int fd = ::open((folder / "veldar.lock").c_str(), O_RDONLY | O_CLOEXEC);
        // The first console runs in the background and cannot be waited for, so its exit is
        // noticed by the lock coming free. The probe's own lock ends with the close, before the
        // third console starts. The loop gives up after about ten seconds, and the third run's
        // status then tells the result.
        const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
        if (free) break;
        ::usleep(20'000);
    }
    const Transcript third = run({R"({"call": "create_manager", "args": ["Kaan", "Yücel", "counter"]})"});
    EXPECT_EQ(third.status, 0) << third.err;
    EXPECT_TRUE(fs::exists(folder / "veldar_ve_zimral_save.json"));
}

TEST_F(Console, UnknownClubAndTacticAreWarnedAndPlayedAsTheRulesDo) {
    const Transcript r = run({
        R"({"call": "create_manager", "args": ["Ali", "Veli", "catenaccio"]})",
        R"({"call": "create_manager", "args": ["Ali", "Veli", "youth"]})",
        R"({"call": "sign_club", "args": ["galatasaray"]})",
        R"({"call": "sign_club", "args": ["toros_demir"]})",
        R"({"call": "proceed_after_chapter_splash"})",
        R"({"call": "commit_choice", "args": ["up"]})",
        R"({"call": "state"})",
    });
    EXPECT_EQ(r.status, 0);
    const auto warnings = r.with("warning");
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0]["warning"], "create_manager: no tactic \"catenaccio\", playing high_press");
    EXPECT_EQ(warnings[1]["warning"], "sign_club: no club \"galatasaray\", signing anadolu_kartali");
    // The warning comes before the events of the call it is about.
    const auto signing = std::find(r.lines.begin(), r.lines.end(), warnings[1]);
    // Guards the dereference of the following line below; without a line after the warning there
    // would be nothing to read.
    ASSERT_TRUE(signing != r.lines.end() && std::next(signing) != r.lines.end());
    EXPECT_EQ((*std::next(signing))["event"], "club_signed");
    EXPECT_EQ((*std::next(signing))["args"][0]["club_name"], "ANADOLU KARTALI");
    // A word that names no side is refused like an answer in the wrong state: silently.
    EXPECT_TRUE(r.with("error").empty());
    const auto returns = r.with("return");
    ASSERT_EQ(returns.size(), 1u);
    // The refused answer did not count as a card played, which is the only trace it could leave,
    // since it prints no error.
    EXPECT_EQ(returns[0]["return"]["career_cards_played"], 0);
}

// The fourth argument is the difficulty. An unknown one falls back to normal and not to the "zor"
// chosen just before. A fifth argument is an error instead of a warning, and the call is refused.
TEST_F(Console, ADifficultyIsChosenWithTheCoachAndShownInTheState) {
    const Transcript r = run({
        R"({"call": "create_manager", "args": ["Ali", "Veli", "youth", "zor"]})",
        R"({"call": "state"})",
        R"({"call": "create_manager", "args": ["Ali", "Veli", "youth", "kabus"]})",
        R"({"call": "state"})",
        R"({"call": "create_manager", "args": ["Ali", "Veli", "youth", "zor", "x"]})",
    });
    const auto returns = r.with("return");
    ASSERT_EQ(returns.size(), 2u);
    EXPECT_EQ(returns[0]["return"]["difficulty"], "zor");
    EXPECT_EQ(returns[0]["return"]["profile"]["last_difficulty"], "zor");
    EXPECT_EQ(returns[1]["return"]["difficulty"], "normal");
    const auto warnings = r.with("warning");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0]["warning"], "create_manager: no difficulty \"kabus\", playing normal");
    EXPECT_EQ(r.with("error").size(), 1u);  // five arguments
}

TEST_F(Console, BrokenContentStopsWithTheFileAndTheFault) {
    fs::create_directories(dir / "assets" / "data");
    // The temporary stream closes at the end of this statement, so the broken file is complete on
    // disk before the console starts.
    std::ofstream(dir / "assets" / "data" / "tactics.json") << "{ not json";
    const Transcript r = run({R"({"call": "state"})"}, "--assets " + (dir / "assets").string());
    EXPECT_NE(r.status, 0);
    // The fault is reported on standard error only; "state" is not answered, as loading fails
    // before any line is handled.
    EXPECT_TRUE(r.lines.empty());
    EXPECT_NE(r.err.find("tactics.json"), std::string::npos) << r.err;
}

}  // namespace
