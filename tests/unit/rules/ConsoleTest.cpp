// Drives the veldar-rules binary through a real process with scripts of lines.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

struct Transcript {
    int status = -1;
    std::vector<json> lines;
    std::string err;

    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.contains("event")) out.push_back(l["event"]);
        return out;
    }
    std::vector<json> with(const char* key) const {
        std::vector<json> out;
        for (const auto& l : lines)
            if (l.contains(key)) out.push_back(l);
        return out;
    }
};

class Console : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("veldar_console_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    Transcript run(const std::vector<std::string>& script, const std::string& options = "--seed 1") {
        {
            std::ofstream in(dir / "in.txt");
            for (const auto& line : script) in << line << "\n";
        }
        const std::string cmd = std::string(VELDAR_RULES_BIN) + " " + options + " --data-dir " + (dir / "profile").string() +
                                " < " + (dir / "in.txt").string() + " > " + (dir / "out.txt").string() + " 2> " +
                                (dir / "err.txt").string();
        Transcript r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream out(dir / "out.txt");
        for (std::string line; std::getline(out, line);) {
            const json j = json::parse(line, nullptr, false);
            EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
            r.lines.push_back(j);
        }
        std::ostringstream err;
        err << std::ifstream(dir / "err.txt").rdbuf();
        r.err = err.str();
        return r;
    }

    fs::path dir;
};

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
    EXPECT_EQ(state["used_cards_this_season"], json::array({"camp_press_intro"}));
}

TEST_F(Console, SoundCuesArePrintedAmongTheEvents) {
    const Transcript r = run({
        R"({"call": "sign_club", "args": ["ege_firtinasi"]})",
        R"({"call": "proceed_after_chapter_splash"})",
        R"({"call": "set", "args": [{"current_card": {"id": "t", "character": "hoca_selim", "text": "?", "left": {"label": "Evet", "effects": {"fans": 3}, "add_status": {"id": "kamp_formu", "turns": 3}}, "right": {"label": "Hayır"}}}]})",
        R"({"call": "commit_choice", "args": ["left"]})",
    });
    std::vector<std::string> tail;
    for (std::size_t i = r.lines.size() - 4; i < r.lines.size(); ++i)
        tail.push_back(r.lines[i].contains("sound") ? "sound:" + r.lines[i]["sound"].get<std::string>()
                                                    : r.lines[i]["event"].get<std::string>());
    EXPECT_EQ(tail, (std::vector<std::string>{"sound:play_sfx", "pillars_changed", "status_changed", "card_presented"}));
    const auto sounds = r.with("sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["args"], json::array({"badge", -5.0, 1.05, 0.04}));
    EXPECT_EQ(r.with("event")[r.with("event").size() - 2]["args"][0], json({{"kamp_formu", 2}}));
}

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
    ASSERT_EQ(returns.size(), 3u);
    EXPECT_EQ(returns[0]["return"]["id"], "crisis_rescue_board");
    EXPECT_EQ(returns[1]["return"]["id"], "match_phase_penalty");
    EXPECT_EQ(returns[1]["return"]["is_cup"], true);
    EXPECT_EQ(returns[2]["return"], 0.0);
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
    ASSERT_TRUE(signing != r.lines.end() && std::next(signing) != r.lines.end());
    EXPECT_EQ((*std::next(signing))["event"], "club_signed");
    EXPECT_EQ((*std::next(signing))["args"][0]["club_name"], "ANADOLU KARTALI");
    // A word that names no side is refused like an answer in the wrong state: silently.
    EXPECT_TRUE(r.with("error").empty());
    const auto returns = r.with("return");
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(returns[0]["return"]["career_cards_played"], 0);
}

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
    std::ofstream(dir / "assets" / "data" / "tactics.json") << "{ not json";
    const Transcript r = run({R"({"call": "state"})"}, "--assets " + (dir / "assets").string());
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_NE(r.err.find("tactics.json"), std::string::npos) << r.err;
}

TEST_F(Console, ARunSavedInOneSessionGoesOnInTheNext) {
    const std::vector<std::string> start = {
        R"({"call": "create_manager", "args": ["Kaan", "Yücel", "counter"]})",
        R"({"call": "sign_club", "args": ["toros_demir"]})",
        R"({"call": "proceed_after_chapter_splash"})",
        R"({"call": "commit_choice", "args": ["left"]})",
        R"({"call": "commit_choice", "args": ["right"]})",
        R"({"call": "save_run"})",
    };
    const Transcript saved = run(start);
    ASSERT_EQ(saved.with("return").size(), 1u);
    const json run_object = saved.with("return")[0]["return"];
    EXPECT_EQ(run_object["format"], 1);
    EXPECT_EQ(run_object["state"]["career_cards_played"], 2);
    EXPECT_FALSE(run_object["state"].contains("all_cards_by_id")) << "the card index is content, not the run";
    ASSERT_TRUE(fs::exists(dir / "profile" / "run.json"));

    // From the data folder's run.json, from a given object, and refused.
    const Transcript loaded = run({
        R"({"call": "load_run"})",
        R"({"call": "get_hud_snapshot"})",
        R"({"call": "load_run", "args": [)" + run_object.dump() + "]}",
        R"({"call": "load_run", "args": [{"format": 1, "state": {"pillars": 5}}]})",
        R"({"call": "load_run", "args": [{"format": 7, "state": {}}]})",
    });
    const auto returns = loaded.with("return");
    ASSERT_EQ(returns.size(), 3u);
    EXPECT_EQ(returns[0]["return"], "card");
    EXPECT_EQ(returns[1]["return"]["club_name"], "TOROS DEMİR");
    EXPECT_EQ(returns[2]["return"], "card");
    const auto errors = loaded.with("error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0]["error"].get<std::string>().find("load_run: "), std::string::npos);
    EXPECT_NE(errors[1]["error"].get<std::string>().find("newer"), std::string::npos);

    // --keep-run goes on with the run it finds and keeps it after every answer.
    const Transcript kept = run({R"({"call": "commit_choice", "args": ["left"]})", R"({"call": "state"})"},
                                "--seed 1 --keep-run");
    ASSERT_EQ(kept.with("return").size(), 1u);
    EXPECT_EQ(kept.with("return")[0]["return"]["career_cards_played"], 3);
    std::ifstream file(dir / "profile" / "run.json");
    EXPECT_EQ(json::parse(file)["state"]["career_cards_played"], 3);
}

}  // namespace
