#pragma once
// A plain-text balance sheet of the content: counts, delta ranges, net sums and
// text lengths beside the figures the design aims for, with every figure that
// falls outside its range flagged, so whoever edits cards sees the balance at a
// glance. Printed by the rules console's --content-report.

#include <string>
#include <vector>

#include "content/CardDatabase.h"

namespace veldar {

// One measured figure and the range the design allows for it.
struct ContentFigure {
    std::string section;   // "decks", "arcs", "statuses across all content", "tables"
    std::string name;      // "answers moving 3 pillars"
    double value = 0.0;
    double low = 0.0;      // inclusive range the figure should stay in
    double high = 0.0;
    std::string target;    // the aim as text, "96" or "83..129"
    bool in_range() const { return value >= low - 1e-9 && value <= high + 1e-9; }
};

// Every figure the report prints, in report order.
std::vector<ContentFigure> content_figures(const CardDatabase& db);
// The whole report; figures out of range are marked with "!!".
std::string content_report(const CardDatabase& db);

}  // namespace veldar
