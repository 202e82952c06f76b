/*
 * Loads the story arcs and answers title and colour lookups for their cards. Loading walks the
 * arcs in file order, reads each record through a RowReader and each card through parse_card, then
 * checks the card against the arc that holds it. Faults are gathered rather than stopping at the
 * first, and the result is handed out only if none were added. The lookups all go through find_arc
 * and use a fixed fallback when a card has no arc or an unknown one.
 */
#include "content/StoryArcs.h"

#include <charconv>

#include "content/ContentJson.h"

namespace veldar {

using nlohmann::json;

namespace {

// "2/4" -> {2, 4}; nothing for any other form.
std::optional<std::pair<int, int>> parse_step(std::string_view step) {
    const auto slash = step.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    int stage = 0, stages = 0;
    const auto a = std::from_chars(step.data(), step.data() + slash, stage);
    const auto b = std::from_chars(step.data() + slash + 1, step.data() + step.size(), stages);
    // Each number must use up its whole side of the slash, so "2/4x", "/4" and "2/3/4" are
    // refused.
    if (a.ec != std::errc() || a.ptr != step.data() + slash) return std::nullopt;
    if (b.ec != std::errc() || b.ptr != step.data() + step.size()) return std::nullopt;
    // Stages count from 1 and cannot pass the total: "0/4" and "5/4" are refused.
    if (stage < 1 || stages < 1 || stage > stages) return std::nullopt;
    return std::pair{stage, stages};
}

}  // namespace

std::optional<StoryArcs> StoryArcs::load(const ResourceSource& source, std::vector<ContentError>& errors) {
    const std::string file(FILE);
    // The caller's list may already hold errors, so success is judged by whether it grew, not by
    // whether it is empty.
    const std::size_t errors_before = errors.size();
    const auto root = content::read_json(source, FILE, errors);
    if (!root) return std::nullopt;
    if (!root->is_object() || !root->contains("arcs") || !(*root)["arcs"].is_array()) {
        errors.push_back({file, "", "the file must be an object with an \"arcs\" array"});
        return std::nullopt;
    }
    for (const auto& [key, value] : root->items())
        if (key != "arcs") errors.push_back({file, "", "unknown key \"" + key + "\""});

    StoryArcs arcs;
    const auto& list = (*root)["arcs"];
    for (std::size_t n = 0; n < list.size(); ++n) {
        const json& entry = list[n];
        // Names the arc in messages even when its id is unusable: the third entry then appears as
        // "arc #3".
        const std::string label =
            entry.is_object() && entry.contains("id") && entry["id"].is_string() ? entry["id"].get<std::string>()
                                                                                 : "arc #" + std::to_string(n + 1);
        content::RowReader row(entry, file, label, errors);
        ArcMeta meta;
        meta.id = row.id();
        meta.title = row.text("title");
        meta.color = row.color("color");
        const json* cards = row.field("cards");
        if (cards && (!cards->is_array() || cards->empty())) {
            row.fail("\"cards\" must be a non-empty array of the arc's cards in stage order");
            // Treated as absent from here on, so the card loop is not run on a value that is no
            // usable array.
            cards = nullptr;
        }
        // Empty ids are exempt, so two arcs without an id are not also reported as duplicates.
        for (const auto& existing : arcs.meta_)
            if (existing.id == meta.id && !meta.id.empty()) row.fail("arc id used twice");
        // Stored even when faulty, so a later arc with the same id is still caught.
        arcs.meta_.push_back(meta);

        if (!cards) continue;
        int stages = 0;
        int openers = 0;
        for (std::size_t c = 0; c < cards->size(); ++c) {
            Card card;
            std::vector<std::string> problems;
            parse_card((*cards)[c], card, problems);
            // Falls back to the card's position within the arc, counted from 1, when it has no id
            // to be named by.
            const std::string item = card.id.empty() ? label + " card #" + std::to_string(c + 1) : card.id;
            for (const auto& p : problems) errors.push_back({file, item, p});

            if (!card.arc_id || *card.arc_id != meta.id)
                errors.push_back({file, item, "\"arc_id\" must be \"" + meta.id + "\", the arc that holds the card"});
            const auto step = parse_step(card.arc_step);
            if (!step) {
                errors.push_back({file, item, "\"arc_step\" must be stage/stages, as \"2/4\""});
            } else {
                // The first card with a readable step sets the count for the arc: after "1/4", a
                // card marked "2/3" is reported.
                if (stages == 0) stages = step->second;
                if (step->second != stages)
                    errors.push_back({file, item, "\"arc_step\" counts a different number of stages than the arc's other cards"});
                if (step->first == 1) {
                    // Only readable steps are counted, so an arc whose opener has a malformed step
                    // gets the error below as well.
                    ++openers;
                    if (c != 0) errors.push_back({file, item, "the opener (stage 1) must be the arc's first card"});
                    if (!card.chapter) errors.push_back({file, item, "an opener must carry the \"chapter\" of its pool"});
                    if (card.story_only) errors.push_back({file, item, "an opener cannot be \"story_only\""});
                } else {
                    if (!card.story_only) errors.push_back({file, item, "a follow-up must be \"story_only\": true"});
                    if (card.chapter) errors.push_back({file, item, "a follow-up carries no \"chapter\""});
                }
            }
            if (card.order) errors.push_back({file, item, "an arc card cannot be a lead card (\"order\")"});
            // Cards with faults are kept too; the check after the loop discards the whole result.
            arcs.cards_.push_back(std::move(card));
        }
        if (openers != 1) row.fail("an arc needs exactly one opener (a card whose \"arc_step\" begins with \"1/\")");
        row.finish();
    }
    if (errors.size() != errors_before) return std::nullopt;
    return arcs;
}

// The pointer leads into meta_, so it is valid only while this object lives and its arcs are not
// changed.
const ArcMeta* StoryArcs::find_arc(std::string_view arc_id) const noexcept {
    for (const auto& m : meta_)
        if (m.id == arc_id) return &m;
    return nullptr;
}

// The view refers to the title stored in the arc, or to the constant fallback, so it must not
// outlive this object.
std::string_view StoryArcs::diary_tag(const Card& card) const noexcept {
    const ArcMeta* m = card.arc_id ? find_arc(*card.arc_id) : nullptr;
    return m ? std::string_view(m->title) : DIARY_FALLBACK_TITLE;
}

Rgb StoryArcs::diary_color(const Card& card) const noexcept {
    const ArcMeta* m = card.arc_id ? find_arc(*card.arc_id) : nullptr;
    return m ? m->color : FALLBACK_COLOR;
}

std::string_view StoryArcs::card_tag_title(const Card& card) const noexcept {
    const ArcMeta* m = card.arc_id ? find_arc(*card.arc_id) : nullptr;
    return m ? std::string_view(m->title) : TAG_FALLBACK_TITLE;
}

}  // namespace veldar
