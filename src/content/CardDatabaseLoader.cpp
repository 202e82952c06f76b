// Reading and checking all content at start-up. Sections: tables, decks,
// generated-card texts, cross-references, binding.

#include <algorithm>
#include <set>

#include "content/CardDatabase.h"
#include "content/ContentJson.h"

namespace veldar {

using nlohmann::json;

// Builds one CardDatabase in db_, writing its private members as a friend. Each load_ step reads
// one kind of content and appends faults to the shared list instead of stopping, so a single run
// can report problems from many files. Checks that span tables wait until the tables have loaded,
// and binding waits until the whole run is free of faults. Use an object for one run only, since a
// successful run moves db_ out.
class ContentLoader {
public:
    ContentLoader(const ResourceSource& source, std::vector<ContentError>& errors) : source_(source), errors_(errors) {}

    std::optional<CardDatabase> run();

private:
    static std::string path_of(std::string_view name) { return std::string(CardDatabase::DATA_DIR) + std::string(name); }
    static std::string deck_path(std::string_view chapter) {
        return std::string(CardDatabase::DECK_DIR) + std::string(chapter) + ".json";
    }
    void error(const std::string& file, const std::string& item, const std::string& rule) {
        errors_.push_back({file, item, rule});
    }

    // How many rows a table needs: at least `rows`, or exactly when `exact`
    // (then no row is read from a table of another length). `rule` says it.
    struct RowCount {
        // The defaults accept a table of any length, even an empty one, which is why tables passed
        // {} need no rule text.
        std::size_t rows = 0;
        bool exact = false;
        std::string rule;
    };
    // Walks a table file that holds an array of rows: read_row(row, n) reads
    // row n through its reader, after which the row's unread keys are faults.
    // False when the file is not an array of rows (and that is reported).
    template <typename ReadRow>
    bool each_row(const std::string& file, const RowCount& count, ReadRow read_row);
    // Names a row in messages by its id when that is a string, otherwise by its position counted
    // from one: n = 2 gives "row 3".
    static std::string row_label(const json& row, std::size_t n) {
        if (row.is_object() && row.contains("id") && row["id"].is_string()) return row["id"].get<std::string>();
        return "row " + std::to_string(n + 1);
    }
    template <typename Rows>
    void check_unique_ids(const std::string& file, const Rows& rows) {
        // Empty ids are passed over, so several rows without an id are not reported as duplicates
        // of each other. An id used three times is reported twice, once for each repeat.
        std::set<std::string> seen;
        for (const auto& r : rows)
            if (!r.id.empty() && !seen.insert(r.id).second) error(file, r.id, "id used twice in the table");
    }
    template <typename Rows>
    static bool has_id(const Rows& rows, std::string_view id) {
        return std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.id == id; });
    }

    void load_pillars();
    void load_tactics();
    void load_clubs();
    void load_chapters();
    void load_characters();
    void load_statuses();
    void load_rivals();
    void load_endings();
    void load_trophies();
    void load_names();
    void load_decks();
    void load_arcs();
    void load_special_cards();
    void load_match_templates();
    void check_content_cards();
    void check_card_refs(const std::string& file, const Card& card);
    void bind_all();

    const ResourceSource& source_;
    // Owned by the caller and possibly not empty at the start, so success is judged by growth of
    // the list, not by its being empty.
    std::vector<ContentError>& errors_;
    CardDatabase db_;
    // Runs parallel to db_.cards_: whatever appends a card there must append its file here, or
    // messages name the wrong file and the index runs past the end.
    std::vector<std::string> card_files_;  // file of each card of db_.cards_, for messages
};

// Shared frame of the table loaders. True means that the rows were walked, not that they were free
// of faults; the callers use it only to decide whether checks over the whole table make sense.
template <typename ReadRow>
bool ContentLoader::each_row(const std::string& file, const RowCount& count, ReadRow read_row) {
    const auto rows = content::read_json(source_, file, errors_);
    if (!rows) return false;
    if (!rows->is_array()) {
        error(file, "", "the file must be a JSON array of rows");
        return false;
    }
    // An exact table of the wrong length stops here, because its readers index a fixed array by
    // row number. A table that is merely too short is reported and still read, so that faults in
    // its rows show up in the same run.
    if (count.exact ? rows->size() != count.rows : rows->size() < count.rows) {
        error(file, "", count.rule);
        if (count.exact) return false;
    }
    for (std::size_t n = 0; n < rows->size(); ++n) {
        content::RowReader row((*rows)[n], file, row_label((*rows)[n], n), errors_);
        read_row(row, n);
        // Has to follow read_row, since a key counts as unknown only if nothing has asked for it
        // by then.
        row.finish();
    }
    return true;
}

// Row order matters as much as content: get_pillar_info uses the Pillar value directly as the row
// number.
void ContentLoader::load_pillars() {
    const auto file = path_of("pillars.json");
    const RowCount four{PILLAR_COUNT, true, "the table must hold the four pillars fans, budget, squad, board in that order"};
    each_row(file, four, [&](content::RowReader& row, std::size_t n) {
        PillarInfo info;
        info.id = row.id();
        info.name = row.text("name");
        info.icon = row.text("icon");
        info.color = row.color("color");
        // n stays inside PILLARS because the exact row count was checked before the first row was
        // read.
        if (info.id != PILLARS[n])
            row.fail("row " + std::to_string(n + 1) + " must be the pillar \"" + std::string(PILLARS[n]) + "\"");
        db_.pillar_info_.push_back(std::move(info));
    });
}

void ContentLoader::load_tactics() {
    const auto file = path_of("tactics.json");
    // One row is the minimum because get_tactic falls back to the front of the table. The order
    // kept here is also what tactic_index numbers.
    const bool read = each_row(file, {1, false, "the table needs at least one tactic"}, [&](content::RowReader& row, std::size_t) {
        Tactic t;
        t.id = row.id();
        t.name = row.text("name");
        t.short_name = row.text("short");
        t.desc = row.text("desc");
        t.bonus_text = row.text("bonus_text");
        t.icon = row.text("icon");
        t.color = row.color("color");
        t.pillar_mods = row.pillars("pillar_mods");
        t.attack_bonus = row.real("attack_bonus");
        t.defense_bonus = row.real("defense_bonus");
        db_.tactics_.push_back(std::move(t));
    });
    // With no rows walked there is nothing to compare, and the reason is a fault of the file, not
    // of its ids.
    if (!read) return;
    check_unique_ids(file, db_.tactics_);
}

void ContentLoader::load_clubs() {
    const auto file = path_of("clubs.json");
    // An unknown club id falls back to the second row.
    const bool read = each_row(file, {2, false, "the table needs at least two clubs"}, [&](content::RowReader& row, std::size_t) {
        Club c;
        c.id = row.id();
        c.name = row.text("name");
        c.short_name = row.text("short");
        c.tier = row.text("tier");
        c.diff_label = row.text("diff_label");
        c.target_rank = row.whole("target_rank");
        c.target_text = row.text("target_text");
        c.pitch = row.text("pitch");
        c.primary = row.color("primary");
        c.secondary = row.color("secondary");
        c.icon = row.text("icon");
        c.base_strength = row.real("base_strength");
        c.start_pillars = row.pillars("start_pillars");
        if (c.target_rank < 1 || c.target_rank > 18) row.fail("\"target_rank\" must lie in 1..18");
        // Each value is tested on its own, so a row with two values out of range gets the message
        // twice. Zero is refused as a starting value.
        for (std::size_t i = 0; i < PILLAR_COUNT; ++i)
            if (c.start_pillars[i] < 1 || c.start_pillars[i] > 100)
                row.fail("\"start_pillars\" values must lie in 1..100");
        db_.clubs_.push_back(std::move(c));
    });
    if (!read) return;
    check_unique_ids(file, db_.clubs_);
}

void ContentLoader::load_chapters() {
    const auto file = path_of("chapters.json");
    const RowCount five{CardDatabase::CHAPTER_IDS.size(), true,
                        "the table must hold the five chapters summer_camp, first_half, winter_transfer, "
                        "second_half, season_end in that order"};
    each_row(file, five, [&](content::RowReader& row, std::size_t n) {
        Chapter c;
        // Taken from the position, which agrees with the id because the check below ties row n to
        // CHAPTER_IDS[n].
        c.index = static_cast<int>(n);
        c.id = row.id();
        c.roman = row.text("roman");
        c.name = row.text("name");
        c.full_title = row.text("full_title");
        c.subtitle = row.text("subtitle");
        c.accent = row.color("accent");
        c.icon = row.text("icon");
        if (c.id != CardDatabase::CHAPTER_IDS[n])
            row.fail("row " + std::to_string(n + 1) + " must be the chapter \"" + std::string(CardDatabase::CHAPTER_IDS[n]) + "\"");
        db_.chapters_.push_back(std::move(c));
    });
}

void ContentLoader::load_characters() {
    const auto file = path_of("characters.json");
    const bool read = each_row(file, {}, [&](content::RowReader& row, std::size_t) {
        Character c;
        c.id = row.id();
        c.name = row.text("name");
        c.role = row.text("role");
        c.portrait = row.text("portrait");
        c.accent = row.color("accent");
        c.bg = row.color("bg");
        c.icon = row.text("icon");
        db_.characters_.push_back(std::move(c));
    });
    if (!read) return;
    check_unique_ids(file, db_.characters_);
    // The first is what get_character returns for an unknown id, through a pointer it does not
    // test. The second is the speaker build_matchday_card writes into its cards.
    for (std::string_view required : {Card::DEFAULT_CHARACTER, std::string_view("matchday")})
        if (!has_id(db_.characters_, required))
            error(file, "", "the table must hold \"" + std::string(required) + "\"");
}

void ContentLoader::load_statuses() {
    const auto file = path_of("statuses.json");
    // Rows keep their file order, and a status's position becomes the status_index of each grant
    // that names it.
    const bool read = each_row(file, {}, [&](content::RowReader& row, std::size_t) {
        StatusDef s;
        s.id = row.id();
        s.name = row.text("name");
        s.icon = row.text("icon");
        s.color = row.color("color");
        db_.statuses_.push_back(std::move(s));
    });
    if (!read) return;
    check_unique_ids(file, db_.statuses_);
}

void ContentLoader::load_rivals() {
    const auto file = path_of("rival_clubs.json");
    // Row 0 is the opponent of last resort, so the table cannot be empty.
    const bool read = each_row(file, {1, false, "the table needs at least one opponent"}, [&](content::RowReader& row, std::size_t) {
        RivalClub r;
        r.id = row.id();
        r.name = row.text("name");
        r.strength = row.whole("strength");
        r.derby = row.flag("derby");
        db_.rivals_.push_back(std::move(r));
    });
    if (!read) return;
    check_unique_ids(file, db_.rivals_);
}

void ContentLoader::load_endings() {
    const auto file = path_of("endings.json");
    const bool read = each_row(file, {}, [&](content::RowReader& row, std::size_t) {
        Ending e;
        e.id = row.id();
        e.pillar = row.text("pillar");
        e.newspaper = row.text("newspaper");
        e.subtitle = row.text("subtitle");
        e.body = row.text("body");
        e.character = row.id("character");
        e.accent = row.color("accent");
        // The id is compared only once the pillar is known to be real. For "fans" the accepted ids
        // are "fans_low" and "fans_high".
        if (!pillar_index(e.pillar)) row.fail("\"pillar\" must be a pillar id");
        else if (e.id != e.pillar + "_low" && e.id != e.pillar + "_high")
            row.fail("the id must be the pillar id followed by \"_low\" or \"_high\"");
        db_.endings_.push_back(std::move(e));
    });
    if (!read) return;
    check_unique_ids(file, db_.endings_);
    // The rules dismiss with these; "board_low" is also the fallback.
    for (auto pillar : PILLARS) {
        // Only the low endings are required, so a table without the high ones passes.
        const std::string id = std::string(pillar) + "_low";
        if (!has_id(db_.endings_, id)) error(file, "", "the table must hold the ending \"" + id + "\"");
    }
}

void ContentLoader::load_trophies() {
    const auto file = path_of("trophies.json");
    const bool read = each_row(file, {}, [&](content::RowReader& row, std::size_t) {
        Trophy t;
        t.id = row.id();
        t.name = row.text("name");
        t.desc = row.text("desc");
        t.icon = row.text("icon");
        db_.trophies_.push_back(std::move(t));
    });
    if (!read) return;
    check_unique_ids(file, db_.trophies_);
    // Compares by id alone, so the table may hold further trophies and list them in any order.
    for (std::string_view id : CardDatabase::RULE_TROPHY_IDS)
        if (!has_id(db_.trophies_, id))
            error(file, "", "the table must hold the trophy \"" + std::string(id) + "\", which the rules unlock");
}

void ContentLoader::load_names() {
    const auto file = path_of("manager_names.json");
    const auto root = content::read_json(source_, file, errors_);
    if (!root) return;
    if (!root->is_object()) {
        error(file, "", "the file must be an object with \"first_names\" and \"last_names\"");
        return;
    }
    // Good names are stored even when a neighbour is bad, but the list as a whole gets one message
    // however many entries fail. The partly filled list never reaches a caller, because that
    // message makes the run fail.
    auto read_list = [&](const char* key, std::vector<std::string>& out) {
        const auto it = root->find(key);
        bool ok = it != root->end() && it->is_array() && !it->empty();
        if (ok)
            for (const auto& name : *it) {
                if (!name.is_string() || name.get_ref<const std::string&>().empty()) ok = false;
                else out.push_back(name.get<std::string>());
            }
        if (!ok) error(file, key, "must be a non-empty array of non-empty names");
    };
    read_list("first_names", db_.first_names_);
    read_list("last_names", db_.last_names_);
    // Unlike the row tables, this object is read without a RowReader, so unknown keys have to be
    // looked for by hand.
    for (const auto& [key, value] : root->items())
        if (key != "first_names" && key != "last_names") error(file, "", "unknown key \"" + key + "\"");
}

void ContentLoader::load_decks() {
    // The order of CHAPTER_IDS fixes the order of the decks inside cards_. A deck that cannot be
    // read is skipped, so the faults of the others still get listed.
    for (auto chapter : CardDatabase::CHAPTER_IDS) {
        const std::string file = deck_path(chapter);
        const auto root = content::read_json(source_, file, errors_);
        if (!root) continue;
        if (!root->is_array()) {
            error(file, "", "a deck must be a JSON array of cards in deck order");
            continue;
        }
        for (std::size_t n = 0; n < root->size(); ++n) {
            Card card;
            std::vector<std::string> problems;
            parse_card((*root)[n], card, problems);
            // A card without an id is named by its place, counted from one, so that its messages
            // can still be traced.
            const std::string item = card.id.empty() ? "card #" + std::to_string(n + 1) : card.id;
            for (const auto& p : problems) error(file, item, p);
            // The key must be written out even in the first_half deck, where pool_chapter would
            // supply the same value: get_deck passes over a card whose chapter is absent.
            if (!card.chapter || *card.chapter != chapter)
                error(file, item, "a deck card must carry \"chapter\": \"" + std::string(chapter) + "\", the deck it sits in");
            if (card.arc_id || card.story_only || !card.arc_step.empty())
                error(file, item, "story-arc cards belong in the arcs file, not in a deck");
            // The card is kept even with faults, so the later checks can see it. The item text
            // above must be built first, because the move may empty card.id.
            db_.cards_.push_back(std::move(card));
            card_files_.push_back(file);
        }
    }
    // Must be taken before load_arcs appends its cards, as it marks where the decks end and the
    // arcs begin.
    db_.deck_card_count_ = db_.cards_.size();
}

void ContentLoader::load_arcs() {
    auto arcs = StoryArcs::load(source_, errors_);
    if (!arcs) return;
    db_.arcs_ = std::move(*arcs);
    // The arc cards are copied, not moved, because StoryArcs keeps its own list. Two copies of
    // each exist from here on, and bind_all has to treat both.
    for (const auto& card : db_.arcs_.cards_) {
        db_.cards_.push_back(card);
        card_files_.emplace_back(StoryArcs::FILE);
    }
}

void ContentLoader::load_special_cards() {
    const auto file = path_of("special_cards.json");
    const auto root = content::read_json(source_, file, errors_);
    if (!root) return;
    if (!root->is_object()) {
        error(file, "", "the file must be an object with \"crisis\" and \"peak\"");
        return;
    }
    for (const auto& [key, value] : root->items())
        if (key != "crisis" && key != "peak") error(file, "", "unknown key \"" + key + "\"");
    for (const bool crisis : {true, false}) {
        const char* kind = crisis ? "crisis" : "peak";
        // Slots are filled by pillar position, matching the index with which the two builders read
        // them.
        auto& slots = crisis ? db_.crisis_cards_ : db_.peak_cards_;
        const auto group = root->find(kind);
        if (group == root->end() || !group->is_object()) {
            error(file, kind, "must be an object holding one card for each pillar");
            continue;
        }
        // Catches misspelt pillars, which the loop over PILLARS below would never look up.
        for (const auto& [key, value] : group->items())
            if (!pillar_index(key)) error(file, kind, "unknown pillar \"" + key + "\"");
        for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
            const std::string slot = std::string(kind) + "." + std::string(PILLARS[i]);
            const auto it = group->find(std::string(PILLARS[i]));
            if (it == group->end()) {
                error(file, slot, "the card is missing");
                // The slot keeps a default card with an empty id, which check_content_cards skips.
                continue;
            }
            Card card;
            std::vector<std::string> problems;
            parse_card(*it, card, problems);
            const std::string item = card.id.empty() ? slot : card.id;
            for (const auto& p : problems) error(file, item, p);
            // Both flags must fit the group. In "crisis", is_crisis has to be true and is_peak
            // false; in "peak" it is the reverse, so a card with both flags fails in either group.
            if (card.is_crisis != crisis || card.is_peak == crisis)
                error(file, item, crisis ? "a crisis card has \"is_crisis\": true and no \"is_peak\""
                                         : "a peak card has \"is_peak\": true and no \"is_crisis\"");
            if (card.chapter || card.order || card.arc_id || card.story_only || card.is_matchday)
                error(file, item, "a generated card carries no chapter, order, arc or match keys");
            // Each answer gets at most one message from each of the two tests, whichever of the
            // listed keys is at fault.
            for (const auto* side : {&card.left, &card.right}) {
                if (side->label.empty() || side->effects.is_zero() || !side->log)
                    error(file, item, "both answers need a \"label\", \"effects\" and a \"log\" line");
                // These cards stand outside the decks and arcs, so a queued card or bonus here would go unchecked.
                if (!side->tactic_bonus.empty() || side->queue_card || side->tactic)
                    error(file, item, "an answer of a crisis or peak card carries no \"tactic_bonus\", \"queue_card\" or \"tactic\"");
            }
            slots[i] = std::move(card);
        }
    }
}

namespace {
// The placeholder sequence of a text format: "%s ... %d" -> "sd".
std::string placeholders(std::string_view format) {
    std::string out;
    // Stops one short of the end, so a percent sign as the last character counts as plain text, as
    // it does in fill.
    for (std::size_t i = 0; i + 1 < format.size(); ++i)
        if (format[i] == '%') {
            const char c = format[i + 1];
            if (c == 's' || c == 'd') out += c;
            // Steps over the character after the percent sign, so "%%d" counts as an escaped sign
            // followed by a plain d. For "%s 5%% %d" the result is "sd".
            ++i;
        }
    return out;
}
}  // namespace

void ContentLoader::load_match_templates() {
    const auto file = path_of("matchday_cards.json");
    const auto root = content::read_json(source_, file, errors_);
    if (!root) return;
    // The file is one object rather than an array of rows, so the whole of it is handled as a
    // single row with no item name.
    content::RowReader row(*root, file, "", errors_);
    auto& t = db_.match_templates_;
    t.league_tag = row.text("league_tag");
    t.derby_tag = row.text("derby_tag");
    t.cup_tag = row.text("cup_tag");
    t.score_format = row.text("score_format");
    // fill treats %s and %d alike, so a wrong letter would still print; the fixed sequence makes
    // the content state which value goes where. An empty format is left out of this test.
    if (!t.score_format.empty() && placeholders(t.score_format) != "dd")
        error(file, "score_format", "needs two %d: our goals, then the rival's");

    // Reads one phase into `out`. `expected` must follow the order in which build_matchday_card
    // passes its values, and the two codes are the tactics that the left and right answers must
    // carry. A null `v` leaves `out` at its defaults.
    auto read_phase = [&](const json* v, const std::string& name, std::string_view expected, std::string_view left_code,
                          std::string_view right_code, CardDatabase::MatchPhaseTemplate& out) {
        if (!v) return;
        content::RowReader phase(*v, file, name, errors_);
        out.match_minute = phase.whole("match_minute");
        out.text = phase.text("text");
        if (!out.text.empty() && placeholders(out.text) != expected)
            phase.fail("\"text\" must hold the placeholders " + std::string(expected) + " in this order (as %s / %d)");
        for (const bool left : {true, false}) {
            const char* side_name = left ? "left" : "right";
            const json* side = phase.field(side_name);
            if (!side) continue;
            std::vector<std::string> problems;
            Card probe;
            // parse_card takes whole cards, so the answer is wrapped in a small one that has an id
            // and this side only. A form fault in the answer is then found by the same rules as in
            // decks, and the other side of the probe stays empty.
            parse_card(json{{"id", "x"}, {side_name, *side}}, probe, problems);
            for (const auto& p : problems) error(file, name, p);
            CardChoice& choice = left ? out.left : out.right;
            choice = left ? probe.left : probe.right;
            const std::string_view code = left ? left_code : right_code;
            // The tactic must be written out, although tactic_code would fall back to "control"
            // when the key is absent.
            if (!choice.tactic || *choice.tactic != code)
                error(file, name, std::string(side_name) + " answer must carry \"tactic\": \"" + std::string(code) + "\"");
            if (choice.label.empty()) error(file, name, std::string(side_name) + " answer needs a \"label\"");
            // A match answer feeds the match model; a status, diary line or queued card has no place there.
            if (!choice.tactic_bonus.empty() || choice.add_status || choice.log || choice.queue_card)
                error(file, name, std::string(side_name) + " answer carries only \"label\", \"tactic\" and \"effects\"");
        }
        phase.finish();
    };

    if (const json* early = row.field("early")) {
        if (!early->is_array() || early->empty()) {
            row.fail("\"early\" must be a non-empty array of scenarios");
        } else {
            for (std::size_t n = 0; n < early->size(); ++n) {
                // The slot is added first and filled through a reference, which holds because the
                // vector does not grow again until the next pass.
                t.early.emplace_back();
                read_phase(&(*early)[n], "early #" + std::to_string(n + 1), "ss", "attack", "control", t.early.back());
            }
        }
    }
    // The three late phases share one sequence: tag, score, opponent. The score is a single %s
    // because it has already been formatted through score_format.
    read_phase(row.field("late_lead"), "late_lead", "sss", "clutch_left", "clutch_right", t.late_lead);
    read_phase(row.field("late_trail"), "late_trail", "sss", "clutch_left", "clutch_right", t.late_trail);
    read_phase(row.field("late_level"), "late_level", "sss", "clutch_left", "clutch_right", t.late_level);
    // Here the order is our goals, the rival's goals and the cup label, hence "dds".
    read_phase(row.field("penalty"), "penalty", "dds", "pen_power", "pen_finesse", t.penalty);
    // Comes after the last field call, so the phases read above do not count as unknown keys.
    row.finish();
}

// Checks what decks, arcs and special cards have in common. Queue targets are left to
// check_content_cards, which knows all the cards.
void ContentLoader::check_card_refs(const std::string& file, const Card& card) {
    const std::string& item = card.id;
    // One message at most about the speaker: the tests go from missing to unknown to not allowed
    // here.
    if (card.character.empty()) error(file, item, "the card has no speaker (\"character\")");
    else if (!db_.find_character(card.character)) error(file, item, "unknown speaker \"" + card.character + "\"");
    else if (card.character == "matchday" && !card.is_matchday)
        error(file, item, "\"matchday\" speaks only match cards");
    if (card.chapter && db_.chapter_index(*card.chapter) < 0)
        error(file, item, "unknown chapter \"" + *card.chapter + "\"");
    for (const auto* side : {&card.left, &card.right}) {
        const char* name = side == &card.left ? "left" : "right";
        // Started afresh for each side, so both answers may hold a bonus for the same tactic.
        // Within one side bonus_for would return the first entry and a second would never count.
        std::set<std::string> bonus_tactics;
        for (const auto& b : side->tactic_bonus) {
            if (!db_.find_tactic(b.tactic))
                error(file, item, std::string(name) + ".tactic_bonus: unknown tactic \"" + b.tactic + "\"");
            if (!bonus_tactics.insert(b.tactic).second)
                error(file, item, std::string(name) + ".tactic_bonus: tactic \"" + b.tactic + "\" given twice");
        }
        if (side->add_status && !db_.find_status(side->add_status->id))
            error(file, item, std::string(name) + ".add_status: unknown status \"" + side->add_status->id + "\"");
    }
}

void ContentLoader::check_content_cards() {
    // Seeded with the ids of the generated match cards, so a content card that takes one of them
    // is reported as a duplicate.
    std::set<std::string> ids;
    for (auto generated : {CardDatabase::MATCH_EARLY_ID, CardDatabase::MATCH_LATE_ID, CardDatabase::MATCH_PENALTY_ID})
        ids.emplace(generated);
    std::set<std::string> story_only;
    std::set<std::string> queued;
    // A pass of its own, because a card may queue one that stands later in cards_.
    for (const auto& card : db_.cards_)
        if (card.story_only) story_only.insert(card.id);

    for (std::size_t n = 0; n < db_.cards_.size(); ++n) {
        const Card& card = db_.cards_[n];
        const std::string& file = card_files_[n];
        // Also keeps nameless cards from being reported as duplicates of each other.
        if (card.id.empty()) continue;  // reported by the form check
        if (!ids.insert(card.id).second)
            error(file, card.id, "card id used twice across the content (match card ids included)");
        if (card.is_matchday || card.is_crisis || card.is_peak || card.is_cup || card.is_penalty)
            error(file, card.id, "match, crisis and peak cards are generated, not written in decks or arcs");
        check_card_refs(file, card);
        for (const auto* side : {&card.left, &card.right}) {
            if (!side->queue_card) continue;
            const auto& q = *side->queue_card;
            const char* name = side == &card.left ? "left" : "right";
            // Recorded before the target is checked, so each name that is queued at all counts in
            // the last pass.
            queued.insert(q.id);
            if (q.id == card.id)
                error(file, card.id, std::string(name) + ".queue_card: a card cannot queue itself");
            else if (!story_only.count(q.id))
                error(file, card.id, std::string(name) + ".queue_card: \"" + q.id + "\" is not a story_only card");
            if (!q.target_chapter.empty() && db_.chapter_index(q.target_chapter) < 0)
                error(file, card.id, std::string(name) + ".queue_card: unknown target_chapter \"" + q.target_chapter + "\"");
        }
    }
    // Needs the complete set of queued ids, so it cannot be merged into the loop above. It closes
    // the circle: a queued card must be story_only, and a story_only card must be queued.
    for (std::size_t n = 0; n < db_.cards_.size(); ++n) {
        const Card& card = db_.cards_[n];
        if (card.story_only && !queued.count(card.id))
            error(card_files_[n], card.id, "a story_only card that no queue_card names can never be dealt");
    }
    const std::string special_file = path_of("special_cards.json");
    for (const auto* group : {&db_.crisis_cards_, &db_.peak_cards_})
        for (const auto& card : *group) {
            // An empty id here means a slot that was never filled or a card without an id, so
            // there is nothing to compare.
            if (card.id.empty()) continue;
            // Uses the same set as the content cards, so ids are unique across decks, arcs,
            // special cards and match cards together.
            if (!ids.insert(card.id).second) error(special_file, card.id, "card id used twice");
            check_card_refs(special_file, card);
        }
}

// Indices are row numbers, so the tables must not be reordered after this. The match templates are
// absent because their answers carry neither bonus nor status.
void ContentLoader::bind_all() {
    for (auto& card : db_.cards_) db_.bind(card);
    for (auto& card : db_.arcs_.cards_) db_.bind(card);
    for (auto& card : db_.crisis_cards_) db_.bind(card);
    for (auto& card : db_.peak_cards_) db_.bind(card);
}

// The tables come first because the checks on cards look things up in them. The decks must come
// before the arcs, since deck_card_count_ is taken between the two.
std::optional<CardDatabase> ContentLoader::run() {
    const std::size_t before = errors_.size();
    load_pillars();
    load_tactics();
    load_clubs();
    load_chapters();
    load_characters();
    load_statuses();
    load_rivals();
    load_endings();
    load_trophies();
    load_names();
    db_.difficulties_ = load_difficulties(source_, errors_);
    // Fixed at this point, so faults found later in endings, decks or arcs do not switch off the
    // cross-reference checks.
    const bool tables_ok = errors_.size() == before;
    if (tables_ok)
        for (const auto& e : db_.endings_)
            if (!db_.find_character(e.character))
                error(path_of("endings.json"), e.id, "unknown character \"" + e.character + "\"");

    // Run even when a table failed, since the form of a card can be judged without the tables.
    load_decks();
    load_arcs();
    load_special_cards();
    load_match_templates();
    // Cross-references mean nothing against tables that did not load.
    if (tables_ok) check_content_cards();
    // A single fault anywhere refuses the whole database. Comparing with the count at the start
    // leaves entries that the caller already had out of the verdict.
    if (errors_.size() != before) return std::nullopt;
    // The ids have passed their checks by now, so each bonus and status grant gets a real row
    // number. Being plain numbers, these survive the move below.
    bind_all();
    return std::move(db_);
}

std::optional<CardDatabase> CardDatabase::load(const ResourceSource& source, std::vector<ContentError>& errors) {
    const std::size_t before = errors.size();
    std::optional<CardDatabase> db;
    try {
        // The assignment happens only if run returns, so after an exception db is still empty and
        // the faults gathered so far stay in the list.
        db = ContentLoader(source, errors).run();
    } catch (const std::exception& e) {
        // A fault in the JSON library or out of memory: report, do not throw.
        errors.push_back({"assets/data", "", std::string("content could not be read: ") + e.what()});
    }
    // One broken table can fault every row: the first ones say what is wrong.
    if (const std::size_t found = errors.size() - before; found > MAX_LISTED_ERRORS) {
        // Cuts only this load's own faults. With 3 earlier entries and 73 found, the list shrinks
        // to 53 and the added line says "... and 23 more errors".
        errors.resize(before + MAX_LISTED_ERRORS);
        errors.push_back({"", "", "... and " + std::to_string(found - MAX_LISTED_ERRORS) + " more errors"});
    }
    return db;
}

}  // namespace veldar
