/*
 * Converts cards and their two answers between JSON and the C++ structs. Reading goes from
 * parse_card through parse_choice to parse_deltas, all appending to one list of problems and
 * carrying on after each, so a single pass reports as much as it can. A bad field is noted and
 * mostly left as it was, which means a struct can be partly filled when problems exist. The
 * from_json functions run the same parsers but drop the problems, and the to_json functions write
 * the same keys back, leaving out most fields that hold nothing.
 */
#include "content/Card.h"

#include <array>
#include <climits>

#include <nlohmann/json.hpp>

#include "content/ContentJson.h"

namespace veldar {

using nlohmann::json;

namespace {

// These lists decide which keys count as known; parse_card and parse_choice read the values by
// separate calls. A new field needs both, or cards that use it are reported for an unknown key.
constexpr std::array<std::string_view, 18> CARD_KEYS = {
    "id", "chapter", "order", "character", "text", "left", "right", "arc_id", "arc_step", "story_only",
    "is_crisis", "is_peak", "crisis_label", "is_matchday", "is_cup", "is_penalty", "match_phase", "match_minute"};
constexpr std::array<std::string_view, 7> CHOICE_KEYS = {"label", "effects", "tactic_bonus", "add_status",
                                                         "log", "queue_card", "tactic"};

template <std::size_t N>
bool known_key(const std::array<std::string_view, N>& keys, std::string_view key) {
    for (auto k : keys)
        if (k == key) return true;
    return false;
}

// Reads the fields of one object, noting every problem with a short prefix
// that says where in the card it sits ("left.effects").
class Fields {
public:
    // Keeps references to the object and the problem list, so an instance must not outlive either.
    // An empty place means the card itself, and its problems then carry no prefix.
    Fields(const json& object, std::string where, std::vector<std::string>& problems)
        : object_(object), where_(std::move(where)), problems_(problems) {}

    void problem(const std::string& what) {
        problems_.push_back(where_.empty() ? what : where_ + ": " + what);
    }

    // Null means the key is absent. A key present with a JSON null still returns a pointer, so the
    // readers below report it as the wrong type instead of treating it as left out.
    const json* find(std::string_view key) {
        const auto it = object_.find(std::string(key));
        return it == object_.end() ? nullptr : &*it;
    }

    // An absent key or a wrong type leaves the target untouched, so the default set by the struct
    // survives. The other readers keep the same rule.
    void string(std::string_view key, std::string& out) {
        if (const json* v = find(key)) {
            if (v->is_string()) out = v->get<std::string>();
            else problem(content::quoted(key) + " must be a string");
        }
    }
    void optional_string(std::string_view key, std::optional<std::string>& out) {
        if (const json* v = find(key)) {
            if (v->is_string()) out = v->get<std::string>();
            else problem(content::quoted(key) + " must be a string");
        }
    }
    void boolean(std::string_view key, bool& out) {
        if (const json* v = find(key)) {
            if (v->is_boolean()) out = v->get<bool>();
            else problem(content::quoted(key) + " must be true or false");
        }
    }
    // Reads through long long so that the range can be checked before narrowing: 3000000000 is
    // refused instead of being cut to some other int. A value written as 3.0 is a float to the
    // JSON library and is refused too. The target changes only when the result is true.
    bool whole(const json& v, std::string_view key, int& out) {
        if (v.is_number_integer() && v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX) {
            out = v.get<int>();
            return true;
        }
        problem(content::quoted(key) + " must be a whole number");
        return false;
    }
    void integer(std::string_view key, int& out) {
        if (const json* v = find(key)) whole(*v, key, out);
    }
    void optional_integer(std::string_view key, std::optional<int>& out) {
        if (const json* v = find(key)) {
            int value = 0;
            // The local value keeps a failed read from setting the optional, so "not given" stays
            // distinct from 0.
            if (whole(*v, key, value)) out = value;
        }
    }

private:
    const json& object_;
    std::string where_;
    std::vector<std::string>& problems_;
};

// Builds the dotted place used in messages: "left" and "effects" give "left.effects", while an
// empty first part gives just "effects".
std::string join(const std::string& a, std::string_view b) { return a.empty() ? std::string(b) : a + "." + std::string(b); }

// Each entry is judged alone: an unknown pillar, a fraction or a change beyond 100 either way is
// noted and skipped, while the remaining entries are still stored. Pillars that are not named keep
// the value already in the set.
void parse_deltas(const json& v, PillarSet& out, const std::string& where, std::vector<std::string>& problems) {
    if (!v.is_object()) {
        problems.push_back(where + ": must be an object of pillar id to change");
        return;
    }
    for (const auto& [key, value] : v.items()) {
        const auto i = pillar_index(key);
        if (!i) {
            problems.push_back(where + ": unknown pillar \"" + key + "\"");
            continue;
        }
        if (!value.is_number_integer()) {
            problems.push_back(where + "." + key + ": must be a whole number");
            continue;
        }
        const long long d = value.get<long long>();
        // There is no skip here, unlike the other checks: a 0 is reported and then stored.
        if (d == 0) problems.push_back(where + "." + key + ": a change of 0 must be left out");
        if (d < -100 || d > 100) {
            problems.push_back(where + "." + key + ": change out of range -100..100");
            continue;
        }
        out[*i] = static_cast<int>(d);
    }
}

void parse_choice(const json& v, CardChoice& choice, const std::string& where, std::vector<std::string>& problems) {
    if (!v.is_object()) {
        problems.push_back(where + ": an answer must be an object");
        return;
    }
    Fields f(v, where, problems);
    for (const auto& [key, value] : v.items())
        if (!known_key(CHOICE_KEYS, key)) f.problem("unknown key \"" + key + "\"");

    f.string("label", choice.label);
    if (const json* e = f.find("effects")) parse_deltas(*e, choice.effects, join(where, "effects"), problems);
    if (const json* tb = f.find("tactic_bonus")) {
        if (!tb->is_object()) {
            f.problem("\"tactic_bonus\" must be an object of tactic id to changes");
        } else {
            // The library's default object keeps its keys sorted, so the bonuses are stored in
            // order of tactic id, not in the order of the file. The ids themselves are not checked
            // here.
            for (const auto& [tactic, deltas] : tb->items()) {
                TacticBonus bonus;
                bonus.tactic = tactic;
                parse_deltas(deltas, bonus.deltas, join(where, "tactic_bonus." + tactic), problems);
                choice.tactic_bonus.push_back(std::move(bonus));
            }
        }
    }
    if (const json* s = f.find("add_status")) {
        if (!s->is_object()) {
            f.problem("\"add_status\" must be an object with \"id\" and \"turns\"");
        } else {
            StatusGrant grant;
            Fields sf(*s, join(where, "add_status"), problems);
            for (const auto& [key, value] : s->items())
                if (key != "id" && key != "turns") sf.problem("unknown key \"" + key + "\"");
            if (!s->contains("id")) sf.problem("\"id\" is missing");
            sf.string("id", grant.id);
            sf.integer("turns", grant.turns);
            // Checked after the read, so a missing or mistyped count is judged by the default in
            // StatusGrant. The grant is stored even when something was wrong with it.
            if (grant.turns < 1) sf.problem("\"turns\" must be 1 or more");
            choice.add_status = std::move(grant);
        }
    }
    f.optional_string("log", choice.log);
    if (const json* q = f.find("queue_card")) {
        if (!q->is_object()) {
            f.problem("\"queue_card\" must be an object with \"id\", \"delay\" and \"target_chapter\"");
        } else {
            QueuedCard queued;
            Fields qf(*q, join(where, "queue_card"), problems);
            for (const auto& [key, value] : q->items())
                if (key != "id" && key != "delay" && key != "target_chapter") qf.problem("unknown key \"" + key + "\"");
            if (!q->contains("id")) qf.problem("\"id\" is missing");
            qf.string("id", queued.id);
            qf.integer("delay", queued.delay);
            // Both ends are allowed. As with the turns above, the test sees the struct's default
            // when "delay" is absent or mistyped.
            if (queued.delay < 0 || queued.delay > QueuedCard::MAX_DELAY)
                qf.problem("\"delay\" must lie in 0.." + std::to_string(QueuedCard::MAX_DELAY) +
                           ", the story steps of one season");
            qf.string("target_chapter", queued.target_chapter);
            choice.queue_card = std::move(queued);
        }
    }
    f.optional_string("tactic", choice.tactic);
}

}  // namespace

// Neither the card nor the problem list is cleared first: absent keys keep what the card held, and
// new problems follow the old ones. Pass a fresh card, and compare the list's size before and
// after if it is shared between cards. Of the keys, only "id" is required here.
void parse_card(const json& v, Card& card, std::vector<std::string>& problems) {
    if (!v.is_object()) {
        problems.push_back("a card must be an object");
        return;
    }
    Fields f(v, "", problems);
    // Reporting unknown keys brings a misspelt optional key to light; otherwise it would look the
    // same as one left out.
    for (const auto& [key, value] : v.items())
        if (!known_key(CARD_KEYS, key)) f.problem("unknown key \"" + key + "\"");

    if (!v.contains("id")) f.problem("\"id\" is missing");
    f.string("id", card.id);
    f.optional_string("chapter", card.chapter);
    f.optional_integer("order", card.order);
    f.string("character", card.character);
    f.string("text", card.text);
    if (const json* l = f.find("left")) parse_choice(*l, card.left, "left", problems);
    if (const json* r = f.find("right")) parse_choice(*r, card.right, "right", problems);
    f.optional_string("arc_id", card.arc_id);
    f.string("arc_step", card.arc_step);
    f.boolean("story_only", card.story_only);
    f.boolean("is_crisis", card.is_crisis);
    f.boolean("is_peak", card.is_peak);
    f.optional_string("crisis_label", card.crisis_label);
    f.boolean("is_matchday", card.is_matchday);
    f.boolean("is_cup", card.is_cup);
    f.boolean("is_penalty", card.is_penalty);
    f.integer("match_phase", card.match_phase);
    f.optional_integer("match_minute", card.match_minute);
}

void to_json(json& out, const CardChoice& choice) {
    out = json::object();
    if (!choice.label.empty()) out["label"] = choice.label;
    if (!choice.effects.is_zero()) out["effects"] = deltas_to_json(choice.effects);
    if (!choice.tactic_bonus.empty()) {
        json bonus = json::object();
        for (const auto& b : choice.tactic_bonus) bonus[b.tactic] = deltas_to_json(b.deltas);
        out["tactic_bonus"] = std::move(bonus);
    }
    if (choice.add_status) out["add_status"] = {{"id", choice.add_status->id}, {"turns", choice.add_status->turns}};
    if (choice.log) out["log"] = *choice.log;
    if (choice.queue_card) {
        // The library turns a braced list of pairs that start with strings into an object, not an
        // array.
        json q = {{"id", choice.queue_card->id}, {"delay", choice.queue_card->delay}};
        if (!choice.queue_card->target_chapter.empty()) q["target_chapter"] = choice.queue_card->target_chapter;
        out["queue_card"] = std::move(q);
    }
    if (choice.tactic) out["tactic"] = *choice.tactic;
}

// Lenient reading: the choice is reset first so that no old value survives, and whatever fails to
// parse is dropped silently. Code that needs to know about errors must go through parse_card.
void from_json(const json& in, CardChoice& choice) {
    std::vector<std::string> ignored;
    choice = CardChoice{};
    parse_choice(in, choice, "", ignored);
}

void to_json(json& out, const Card& card) {
    out = json::object();
    out["id"] = card.id;
    if (card.chapter) out["chapter"] = *card.chapter;
    if (card.order) out["order"] = *card.order;
    if (!card.character.empty()) out["character"] = card.character;
    if (!card.text.empty()) out["text"] = card.text;
    // The assignment goes through the to_json for CardChoice above.
    if (!card.left.empty()) out["left"] = card.left;
    if (!card.right.empty()) out["right"] = card.right;
    // A set optional is written even when its string is empty, whereas the plain strings are
    // dropped when empty.
    if (card.arc_id) out["arc_id"] = *card.arc_id;
    if (!card.arc_step.empty()) out["arc_step"] = card.arc_step;
    if (card.story_only) out["story_only"] = true;
    if (card.is_crisis) out["is_crisis"] = true;
    if (card.is_peak) out["is_peak"] = true;
    if (card.crisis_label) out["crisis_label"] = *card.crisis_label;
    if (card.is_matchday) out["is_matchday"] = true;
    if (card.is_cup) out["is_cup"] = true;
    if (card.is_penalty) out["is_penalty"] = true;
    // A matchday card writes its phase even when it is 0, while another card writes it only when
    // it differs from 0.
    if (card.is_matchday || card.match_phase != 0) out["match_phase"] = card.match_phase;
    if (card.match_minute) out["match_minute"] = *card.match_minute;
}

// Resets and reads like the CardChoice version, so input that is not an object yields a default
// card without an error.
void from_json(const json& in, Card& card) {
    std::vector<std::string> ignored;
    card = Card{};
    parse_card(in, card, ignored);
}

}  // namespace veldar
