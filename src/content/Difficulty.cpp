/*
 * Reads the difficulty table into levels and applies a level's factors to single pillar changes.
 * Loading goes row by row: a RowReader takes the plain fields, read_factors() the four factor
 * sets, and every fault is added to one shared list instead of stopping the load. Rows with faults
 * are returned as well, so a caller has to look at `errors` before using the levels.
 */
#include "content/Difficulty.h"

#include <cmath>
#include <set>

#include "content/ContentJson.h"

namespace veldar {

using nlohmann::json;

// A change of 0 takes the loss factor, which does no harm because scale_change() returns 0 for it.
// `pillar` is not checked and must be below PILLAR_COUNT. A loss of 2 at 125 percent is -2.5 and
// becomes -3.
int Difficulty::scale_answer(std::size_t pillar, int change) const noexcept {
    return scale_change(change, (change > 0 ? answer_gain : answer_loss).percent[pillar]);
}

int Difficulty::scale_match(std::size_t pillar, int change) const noexcept {
    return scale_change(change, (change > 0 ? match_gain : match_loss).percent[pillar]);
}

namespace {

constexpr std::string_view FILE_PATH = "assets/data/difficulty.json";
// In hundredths; the fault text below states the same limits as 0.1 and 4.
constexpr int MIN_PERCENT = 10;
constexpr int MAX_PERCENT = 400;

// A pillar with a fault keeps its default of 100, and the loop goes on so that one load reports
// the faults of all four.
PillarFactors read_factors(content::RowReader& row, std::string_view key) {
    PillarFactors out;
    const json* value = row.field(key);  // a missing key is noted by the reader
    if (!value) return out;
    if (!value->is_object()) {
        row.fail("\"" + std::string(key) + "\" must be an object of the four pillars");
        return out;
    }
    for (const auto& [pillar, factor] : value->items())
        if (!pillar_index(pillar)) row.fail("\"" + std::string(key) + "\" names an unknown pillar \"" + pillar + "\"");
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        const std::string where = std::string(key) + "." + std::string(PILLARS[i]);
        const auto it = value->find(std::string(PILLARS[i]));
        if (it == value->end()) {
            row.fail("\"" + where + "\" is missing");
            continue;
        }
        if (!it->is_number()) {
            row.fail("\"" + where + "\" must be a number");
            continue;
        }
        const double factor = it->get<double>();
        const double hundredths = factor * 100.0;
        if (!std::isfinite(factor) || hundredths < MIN_PERCENT - 1e-9 || hundredths > MAX_PERCENT + 1e-9) {
            row.fail("\"" + where + "\" must be between 0.1 and 4");
            continue;
        }
        // Rounds because a decimal times 100 may land just beside the whole number: 1.15 gives
        // 114.999..., which must become 115. A factor of 1.255 gives 125.5, half a step off, and
        // is refused.
        const double whole = std::round(hundredths);
        if (std::abs(hundredths - whole) > 1e-6) {
            row.fail("\"" + where + "\" must be given in hundredths (such as 1.25)");
            continue;
        }
        out.percent[i] = static_cast<int>(whole);
    }
    return out;
}

}  // namespace

std::vector<Difficulty> load_difficulties(const ResourceSource& source, std::vector<ContentError>& errors) {
    const std::string file(FILE_PATH);
    std::vector<Difficulty> levels;
    const auto root = content::read_json(source, file, errors);
    if (!root) return levels;
    if (!root->is_array() || root->empty()) {
        errors.push_back({file, "", "the file must be a JSON array of difficulty levels"});
        return levels;
    }
    std::set<std::string> seen;
    for (std::size_t n = 0; n < root->size(); ++n) {
        const json& item = (*root)[n];
        // Names the row in fault messages by its id, or by its position counted from 1 if it has
        // no usable one.
        const std::string label = item.is_object() && item.contains("id") && item["id"].is_string()
                                      ? item["id"].get<std::string>()
                                      : "row " + std::to_string(n + 1);
        content::RowReader row(item, file, label, errors);
        Difficulty d;
        d.id = row.id();
        d.name = row.text("name");
        d.answer_gain = read_factors(row, "answer_gain");
        d.answer_loss = read_factors(row, "answer_loss");
        d.match_gain = read_factors(row, "match_gain");
        d.match_loss = read_factors(row, "match_loss");
        if (d.id == NORMAL_DIFFICULTY && !(d.answer_gain.is_identity() && d.answer_loss.is_identity() &&
                                           d.match_gain.is_identity() && d.match_loss.is_identity()))
            row.fail("\"normal\" is the game as designed: every factor must be 1");
        row.finish();
        // An empty id is left out, so two rows without one are not also reported as duplicates.
        if (!d.id.empty() && !seen.insert(d.id).second) errors.push_back({file, d.id, "id used twice in the table"});
        levels.push_back(std::move(d));
    }
    if (!seen.count(std::string(NORMAL_DIFFICULTY)))
        errors.push_back({file, "", "the table must hold the level \"normal\""});
    return levels;
}

}  // namespace veldar
