#pragma once
// Shared set-up of the rules tests: the packaged content (loaded once), small
// hand-made content in a temporary folder, a recorder of every event, and a
// world that wires a GameManager to an in-memory profile and recorded sounds.

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "content/CardDatabase.h"
#include "foundation/Random.h"
#include "foundation/ResourceSource.h"
#include "rules/GameManager.h"
#include "dev/GameManagerAccess.h"
#include "rules/RecordingSoundCues.h"
#include "profile/SaveManager.h"

namespace veldar::test {

namespace fs = std::filesystem;
using nlohmann::json;

inline const CardDatabase& packaged_content() {
    static const std::optional<CardDatabase> db = [] {
        std::vector<ContentError> errors;
        auto loaded = CardDatabase::load(DirectorySource(VELDAR_TEST_ASSETS), errors);
        for (const auto& e : errors) ADD_FAILURE() << e.text();
        return loaded;
    }();
    if (!db) std::abort();
    return *db;
}

// A copy of the packaged tables with hand-written decks and arcs, so a test
// controls exactly which cards a chapter can deal.
class FixtureContent {
public:
    // decks: chapter id -> array of cards; missing chapters get an empty deck.
    // arcs: the "arcs" array of the arcs file. overrides: data file -> content.
    FixtureContent(const json& decks, const json& arcs, const json& overrides = json::object()) {
        static int serial = 0;
        root_ = fs::temp_directory_path() /
                ("veldar_rules_content_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        fs::remove_all(root_);
        fs::create_directories(root_ / "data" / "decks");
        for (const auto& entry : fs::directory_iterator(fs::path(VELDAR_TEST_ASSETS) / "data"))
            if (entry.is_regular_file()) fs::copy_file(entry.path(), root_ / "data" / entry.path().filename());
        for (const auto chapter : CardDatabase::CHAPTER_IDS) {
            const std::string id(chapter);
            write("data/decks/" + id + ".json", decks.contains(id) ? decks[id] : json::array());
        }
        write("data/story_arcs.json", json{{"arcs", arcs}});
        for (const auto& [file, content] : overrides.items()) write("data/" + file, content);

        std::vector<ContentError> errors;
        db_ = CardDatabase::load(DirectorySource(root_), errors);
        for (const auto& e : errors) ADD_FAILURE() << e.text();
    }
    ~FixtureContent() { fs::remove_all(root_); }
    FixtureContent(const FixtureContent&) = delete;

    const CardDatabase& db() const { return *db_; }
    bool loaded() const { return db_.has_value(); }

private:
    void write(const std::string& rel, const json& content) { std::ofstream(root_ / rel) << content.dump(2); }
    fs::path root_;
    std::optional<CardDatabase> db_;
};

// A deck card with one pillar change on each side.
inline json plain_card(const std::string& id, const std::string& chapter, const std::string& character = "hoca_selim") {
    return {{"id", id},
            {"chapter", chapter},
            {"character", character},
            {"text", "Hocam, ne yapalım?"},
            {"left", {{"label", "Evet"}, {"effects", {{"fans", 3}, {"budget", -3}}}}},
            {"right", {{"label", "Hayır"}, {"effects", {{"board", 3}, {"squad", -3}}}}}};
}

// An arc of one opener whose answers end it.
inline json one_card_arc(const std::string& arc, const std::string& chapter) {
    json card = plain_card("arc_" + arc + "_1", chapter);
    card["arc_id"] = arc;
    card["arc_step"] = "1/1";
    card["left"]["log"] = "Kararını verdin ve sonuç aldın.";
    card["right"]["log"] = "Geri adım attın, herkes rahatladı.";
    return {{"id", arc}, {"title", "ARC " + arc}, {"color", "112233"}, {"cards", json::array({card})}};
}

// Every event in order, by name, with the cards dealt and the last payloads.
struct EventLog {
    std::vector<std::string> names;
    std::vector<std::string> cards;  // ids of card_presented, in order
    std::vector<std::string> match_lines;
    std::vector<std::string> trophies;
    std::optional<HudSnapshot> hud;
    std::optional<PillarSet> last_changes;
    std::optional<StatusList> last_statuses;
    std::optional<SeasonReport> report;
    std::optional<RunSummary> run;
    std::optional<Ending> ending;
    std::optional<bool> ending_is_new;
    std::optional<std::string> match_outcome, match_summary;
    std::vector<Connection> connections;

    void attach(GameManager& gm) {
        auto on = [this](const char* name) { names.emplace_back(name); };
        connections.push_back(gm.club_signed.connect([=, this](HudSnapshot h) { on("club_signed"), hud = h; }));
        connections.push_back(gm.chapter_started.connect([=](int, Chapter, int) { on("chapter_started"); }));
        connections.push_back(gm.card_presented.connect([=, this](const Card& c) { on("card_presented"), cards.push_back(c.id); }));
        connections.push_back(gm.pillars_changed.connect([=, this](PillarSet, PillarSet d) { on("pillars_changed"), last_changes = d; }));
        connections.push_back(gm.matchday_started.connect([=](MatchState) { on("matchday_started"); }));
        connections.push_back(gm.matchday_updated.connect([=, this](MatchState, std::string line, Scorer) {
            on("matchday_updated"), match_lines.push_back(line);
        }));
        connections.push_back(gm.matchday_finished.connect([=, this](MatchState, MatchResult o, std::string s) {
            on("matchday_finished"), match_outcome = std::string(match_result_name(o)), match_summary = s;
        }));
        connections.push_back(gm.status_changed.connect([=, this](StatusList s) { on("status_changed"), last_statuses = s; }));
        connections.push_back(gm.season_summary_ready.connect([=, this](SeasonReport r) { on("season_summary_ready"), report = r; }));
        connections.push_back(gm.trophy_unlocked.connect([=, this](Trophy t) { on("trophy_unlocked"), trophies.push_back(t.id); }));
        connections.push_back(gm.game_over.connect([=, this](Ending e, RunSummary s, bool is_new) {
            on("game_over"), ending = e, run = s, ending_is_new = is_new;
        }));
    }
    void clear() {
        names.clear();
        cards.clear();
        match_lines.clear();
        trophies.clear();
    }
};

// A GameManager on an in-memory profile, with every event and sound recorded.
struct World {
    explicit World(const CardDatabase& content, Random& chance) : db(content), random(chance), gm(db, save, sound, random) {
        log.attach(gm);
    }
    GameState& state() { return GameManagerAccess::state(gm); }
    // A card built in the test becomes the current card.
    void deal(Card card) { GameManagerAccess::set_current_card(gm, std::move(card)); }
    void set_pillars(int fans, int budget, int squad, int board) { state().pillars = PillarSet::of(fans, budget, squad, board); }
    void set_phase(Phase phase) { GameManagerAccess::set_phase(gm, phase); }

    const CardDatabase& db;
    Random& random;
    SaveManager save;
    RecordingSoundCues sound;
    GameManager gm;
    EventLog log;
};

// A running season with nothing on screen but `card`, outside any match.
inline void in_play(World& w, Card card) {
    w.set_phase(Phase::card);
    w.deal(std::move(card));
}

inline Card answer_card(PillarSet left_effects, std::string id = "test_card") {
    Card c;
    c.id = std::move(id);
    c.character = "hoca_selim";
    c.left.label = "Sol";
    c.left.effects = left_effects;
    c.right.label = "Sağ";
    return c;
}

}  // namespace veldar::test
