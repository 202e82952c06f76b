// Sections: helpers, deck figures, arc figures, status and table figures,
// the printed report.

#include "content/ContentReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace veldar {

namespace {

// Length in Unicode code points, as a reader counts characters.
int text_length(std::string_view s) {
    // Counts each byte that does not start with the bits 10, since UTF-8 marks the continuation
    // bytes of a longer character that way. "ş" is the two bytes C5 9F and counts as 1.
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Trailing spaces and newlines are dropped from the view first, so "Ready? \n" counts as a
// question. A text that is empty or only blanks does not.
bool ends_in_question(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.remove_suffix(1);
    return !s.empty() && s.back() == '?';
}

// A value within 1e-9 of a whole number prints without decimals, others with two: 96 gives "96"
// and 5.8 gives "5.80".
std::string number_text(double v) {
    char buf[32];
    if (std::fabs(v - std::round(v)) < 1e-9) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Appends figures to the caller's vector in call order, each stamped with the section set last. It
// keeps only a reference, so the vector must outlive it, and section() has to come before the
// figures that belong to it.
class Figures {
public:
    explicit Figures(std::vector<ContentFigure>& out) : out_(out) {}
    void section(std::string name) { section_ = std::move(name); }

    // A structural figure: must be exactly the aim.
    void exact(const std::string& name, double value, double aim) {
        // Low and high are both the aim; the 1e-9 slack in in_range() is the only leeway.
        out_.push_back({section_, name, value, aim, aim, number_text(aim)});
    }
    // A balance figure: the aim, give or take `tolerance`.
    void around(const std::string& name, double value, double aim, double tolerance) {
        // The range is spelled out behind the aim: 6.6 give or take 1.5 reads "6.60 (5.10..8.10)".
        out_.push_back({section_, name, value, aim - tolerance, aim + tolerance,
                        number_text(aim) + " (" + number_text(aim - tolerance) + ".." + number_text(aim + tolerance) + ")"});
    }
    // A count the design gives: within 15 % of it, and never off by more than needed.
    void count(const std::string& name, double value, double aim) {
        // The floor of 2 keeps small aims from becoming exact. An aim of 4 gives round(0.6) = 1,
        // raised to 2, so 2..6 passes; an aim of 96 gives round(14.4) = 14, so 82..110 passes.
        around(name, value, aim, std::max(2.0, std::round(aim * 0.15)));
    }
    // The text in `aim` is only printed; low and high alone decide whether the figure is flagged.
    // Left empty, it becomes "low..high".
    void within(const std::string& name, double value, double low, double high, std::string aim = {}) {
        if (aim.empty()) aim = number_text(low) + ".." + number_text(high);
        out_.push_back({section_, name, value, low, high, std::move(aim)});
    }

private:
    std::vector<ContentFigure>& out_;
    std::string section_;
};

// Running tallies over a group of answers, fed one answer at a time through add(). The arrays are
// indexed by pillar, in the order of PILLARS.
struct AnswerStats {
    std::map<int, int> moved;                    // pillars moved -> answers
    std::array<int, PILLAR_COUNT> gains{}, losses{};
    std::array<int, PILLAR_COUNT> gain_min{}, gain_max{}, loss_min{}, loss_max{};  // loss_min is the deepest
    int mixed = 0, gains_only = 0, losses_only = 0, still = 0;
    std::vector<int> nets;

    // Start values beyond real deltas, so the first gain or loss replaces them. gain_max and
    // loss_min can start at 0, because gains lie above it and losses below. A pillar without gains
    // keeps gain_min at 1000, so check gains[i] before reporting it, and losses[i] before
    // loss_max.
    AnswerStats() {
        gain_min.fill(1000);
        loss_max.fill(-1000);
    }
    // A delta of 0 is neither gain nor loss. Deltas of +5, -3, 0, 0 add one gain for the first
    // pillar, one loss for the second, and one to `mixed`. Each answer lands in exactly one of
    // mixed, gains_only, losses_only and still, so those four add up to the number of answers.
    void add(const CardChoice& c) {
        const PillarSet& e = c.effects;
        ++moved[e.moved_count()];
        bool gain = false, loss = false;
        for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
            const int d = e[i];
            if (d > 0) {
                gain = true;
                ++gains[i];
                gain_min[i] = std::min(gain_min[i], d);
                gain_max[i] = std::max(gain_max[i], d);
            } else if (d < 0) {
                loss = true;
                ++losses[i];
                loss_min[i] = std::min(loss_min[i], d);
                loss_max[i] = std::max(loss_max[i], d);
            }
        }
        if (gain && loss) ++mixed;
        else if (gain) ++gains_only;
        else if (loss) ++losses_only;
        else ++still;
        nets.push_back(e.net());
    }
    // These four take the extreme across the pillars. In a group without a single gain the
    // smallest is the start value 1000, and without a loss the lightest is -1000, which then falls
    // outside the range and is flagged.
    int smallest_gain() const { return *std::min_element(gain_min.begin(), gain_min.end()); }
    int largest_gain() const { return *std::max_element(gain_max.begin(), gain_max.end()); }
    int deepest_loss() const { return *std::min_element(loss_min.begin(), loss_min.end()); }
    int lightest_loss() const { return *std::max_element(loss_max.begin(), loss_max.end()); }
};

// How many pillars each answer of a group moves, and the extremes of its
// single deltas, against the group's aims.
struct MagnitudeAims {
    // Filled by position, so the order of the fields matters. loss_low is the deepest loss allowed
    // and loss_high the lightest, such as -10 and -3.
    int moved_2, moved_3, moved_4;
    int gain_low, gain_high, loss_low, loss_high;
};

// Both extremes of a kind are checked against the whole range, while the text names just the edge
// expected. With gains of 3..12, a smallest gain of 5 shows the aim "+3" and still passes. `all`
// is not const because moved[n] inserts a 0 for a count that never occurred.
void report_magnitudes(Figures& f, AnswerStats& all, const MagnitudeAims& aim) {
    const auto signed_text = [](int v) { return (v > 0 ? "+" : "") + std::to_string(v); };
    f.count("answers moving 2 pillars", all.moved[2], aim.moved_2);
    f.count("answers moving 3 pillars", all.moved[3], aim.moved_3);
    f.count("answers moving 4 pillars", all.moved[4], aim.moved_4);
    f.exact("answers moving 0 or 1 pillar", all.moved[0] + all.moved[1], 0);
    f.within("smallest single gain", all.smallest_gain(), aim.gain_low, aim.gain_high, signed_text(aim.gain_low));
    f.within("largest single gain", all.largest_gain(), aim.gain_low, aim.gain_high, signed_text(aim.gain_high));
    f.within("deepest single loss", all.deepest_loss(), aim.loss_low, aim.loss_high, signed_text(aim.loss_low));
    f.within("lightest single loss", all.lightest_loss(), aim.loss_low, aim.loss_high, signed_text(aim.loss_high));
}

// An empty list gives 0 instead of a division by zero.
double mean(const std::vector<int>& v) {
    if (v.empty()) return 0.0;
    double s = 0;
    for (int x : v) s += x;
    return s / static_cast<double>(v.size());
}
// Takes a copy because it sorts. With an even number of values it averages the middle two, and
// dividing by 2.0 keeps the half: 3 and 6 give 4.5.
double median(std::vector<int> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}
// The 0 for an empty list avoids dereferencing end(). It is an ordinary value to the range checks,
// so it is flagged only where the range leaves out 0.
int min_of(const std::vector<int>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
int max_of(const std::vector<int>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// Some pillar gains on one side of the card and loses on the other.
bool trades(const Card& card) {
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        // Both sides must move the pillar in opposite directions: +5 against -3 is a trade, +5
        // against 0 is not.
        const int l = card.left.effects[i], r = card.right.effects[i];
        if ((l > 0 && r < 0) || (l < 0 && r > 0)) return true;
    }
    return false;
}

// Lengths of one kind of text in code points; `questions` is filled for card texts only.
struct LengthRange {
    std::vector<int> lengths;
    int questions = 0;
};

// Walks the chapters once, reporting the figures of each chapter inside the loop while collecting
// the tallies over all decks, which are reported after it.
void deck_figures(const CardDatabase& db, Figures& f) {
    // These tables and the columns of SPEAKERS are indexed by a chapter's position in CHAPTER_IDS
    // without a bounds check, so a change to the chapters must be made in all of them. The sizes
    // add up to the 62 deck cards expected below.
    static constexpr int DECK_SIZE[] = {14, 14, 13, 13, 8};
    static constexpr int OPENERS[] = {4, 3, 1, 0, 0};
    static constexpr int STORY_STEPS[] = {5, 5, 5, 5, 3};  // chapter IV: 5 once the cup is lost
    static constexpr double CHAPTER_MEAN_NET[] = {6.6, 3.4, 6.3, 5.1, 9.1};
    struct SpeakerRow {
        const char* id;
        int counts[5];
    };
    // Each column adds up to that chapter's DECK_SIZE, for example 2+2+0+4+1+2+1+1+0+1 = 14 in the
    // first. Moving a card to another speaker changes two entries of a column.
    static constexpr SpeakerRow SPEAKERS[] = {
        {"baskan_demir", {2, 1, 1, 1, 1}}, {"kaptan_arda", {2, 2, 1, 2, 0}}, {"merve_kaya", {0, 2, 1, 2, 1}},
        {"hoca_selim", {4, 2, 1, 2, 1}},   {"ultra_kerem", {1, 2, 0, 2, 1}}, {"dr_zeynep", {2, 2, 1, 2, 1}},
        {"menajer_volkan", {1, 0, 4, 0, 0}}, {"hakan_bey", {1, 1, 3, 0, 2}}, {"hakem_tff", {0, 2, 0, 1, 0}},
        {"genc_emre", {1, 0, 1, 1, 1}}};

    f.section("decks");
    AnswerStats all;
    LengthRange texts, labels;
    int total = 0, lead = 0, trading = 0, logs = 0;
    // bonus_min and bonus_max start out of reach and take real values with the first delta that is
    // not 0; they are reported only if there were bonus entries.
    int bonus_entries = 0, bonus_answers = 0, bonus_squad = 0, bonus_min = 1000, bonus_max = -1000;
    std::set<std::string> bonus_cards;
    std::map<std::string, int> bonus_per_tactic;
    int status_answers = 0, status_right = 0;
    std::map<std::string, int> statuses;

    for (std::size_t ch = 0; ch < CardDatabase::CHAPTER_IDS.size(); ++ch) {
        const auto chapter = CardDatabase::CHAPTER_IDS[ch];
        const auto deck = db.get_deck(chapter);
        total += static_cast<int>(deck.size());
        f.exact("deck cards in " + std::string(chapter), static_cast<double>(deck.size()), DECK_SIZE[ch]);
        int openers = 0;
        for (const auto& arc_card : db.get_arc_cards())
            if (!arc_card.story_only && arc_card.pool_chapter() == chapter) ++openers;
        f.exact("arc openers in the " + std::string(chapter) + " pool", openers, OPENERS[ch]);
        const int pool = static_cast<int>(deck.size()) + openers;
        // The pool must hold at least one card more than the story steps. In the first chapter 14
        // deck cards and 4 openers less 5 steps leave 13. The 1e9 stands for no upper limit.
        f.within("pool of " + std::string(chapter) + " beyond its story steps", pool - STORY_STEPS[ch], 1, 1e9,
                 "1 or more");

        std::map<std::string, int> speakers;
        std::vector<int> nets;
        for (const Card* card : deck) {
            ++speakers[card->character];
            lead += card->is_lead();
            trading += trades(*card);
            texts.lengths.push_back(text_length(card->text));
            texts.questions += ends_in_question(card->text);
            bool card_bonus = false;
            // Pointers to the two sides rather than copies, because the status tally below tells
            // the right side by its address.
            for (const CardChoice* side : {&card->left, &card->right}) {
                all.add(*side);
                nets.push_back(side->effects.net());
                labels.lengths.push_back(text_length(side->label));
                // An answer with both a diary line and a queued card counts once.
                logs += side->log.has_value() || side->queue_card.has_value();
                // Three tallies with different units: answers, entries and cards. A card whose
                // left answer has two entries and whose right has one adds 2 answers, 3 entries
                // and 1 card.
                if (!side->tactic_bonus.empty()) ++bonus_answers;
                for (const auto& b : side->tactic_bonus) {
                    card_bonus = true;
                    ++bonus_entries;
                    ++bonus_per_tactic[b.tactic];
                    bonus_squad += b.deltas[Pillar::squad] > 0;
                    for (std::size_t i = 0; i < PILLAR_COUNT; ++i)
                        if (b.deltas[i] != 0) {
                            bonus_min = std::min(bonus_min, b.deltas[i]);
                            bonus_max = std::max(bonus_max, b.deltas[i]);
                        }
                }
                if (side->add_status) {
                    ++status_answers;
                    status_right += side == &card->right;
                    ++statuses[side->add_status->id];
                }
            }
            if (card_bonus) bonus_cards.insert(card->id);
        }
        // A speaker without a card in this chapter reads as 0 from the map, which is what an aim
        // of 0 needs. content_report() recognises these figures by the prefix "speaker " and cuts
        // the id out before " in ", so the wording of the name must not change on its own.
        for (const auto& row : SPEAKERS) f.exact("speaker " + std::string(row.id) + " in " + std::string(chapter), speakers[row.id], row.counts[ch]);
        // This name does not start with "speaker ", so it stays out of the grid and appears in the
        // list.
        f.exact("\"matchday\" speaking in " + std::string(chapter), speakers["matchday"], 0);
        f.around("mean net of an answer in " + std::string(chapter), mean(nets), CHAPTER_MEAN_NET[ch], 1.5);
    }
    f.exact("deck cards", total, 62);
    f.exact("lead cards", lead, 1);
    f.exact("deck answers with a diary line or a queued card", logs, 0);

    // The three aims for moved pillars add up to 15+96+13 = 124, the two answers of 62 cards. The
    // mixed and gains-only aims below, 116+8, reach the same sum, so they have to be changed
    // together.
    report_magnitudes(f, all, {15, 96, 13, 3, 12, -10, -3});
    // One entry per pillar in the order of PILLARS. The LOW and HIGH tables are only printed as
    // the aim; the ranges checked are 3..12 for gains and -10..-3 for losses.
    static constexpr int GAIN_COUNT[] = {58, 40, 58, 66};
    static constexpr int LOSS_COUNT[] = {42, 37, 39, 30};
    static constexpr int GAIN_LOW[] = {4, 4, 3, 4}, GAIN_HIGH[] = {12, 12, 11, 10};
    static constexpr int LOSS_LOW[] = {-10, -10, -8, -9};
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        const std::string p(PILLARS[i]);
        f.count(p + " gains", all.gains[i], GAIN_COUNT[i]);
        f.count(p + " losses", all.losses[i], LOSS_COUNT[i]);
        // Without this check a pillar that never gains would report the start value 1000 as its
        // smallest gain.
        if (all.gains[i]) {
            f.within(p + " smallest gain", all.gain_min[i], 3, 12, "+" + std::to_string(GAIN_LOW[i]));
            f.within(p + " largest gain", all.gain_max[i], 3, 12, "+" + std::to_string(GAIN_HIGH[i]));
        }
        if (all.losses[i]) {
            f.within(p + " deepest loss", all.loss_min[i], -10, -3, std::to_string(LOSS_LOW[i]));
            f.within(p + " lightest loss", all.loss_max[i], -10, -3, "-3");
        }
    }
    f.count("answers mixing gains and losses", all.mixed, 116);
    f.count("answers with gains only", all.gains_only, 8);
    f.exact("answers with losses only", all.losses_only, 0);
    f.count("cards trading a gain on one side against a loss on the other", trading, 61);
    // Lowest and highest share one window, so the lowest may rise above -4 without a flag, but
    // neither may leave -4..20.
    f.within("lowest net of an answer", min_of(all.nets), -4, 20, "-4");
    f.within("highest net of an answer", max_of(all.nets), -4, 20, "+20");
    f.around("mean net of an answer", mean(all.nets), 5.8, 0.8);
    f.around("median net of an answer", median(all.nets), 6, 1);

    f.count("tactic bonus entries", bonus_entries, 24);
    f.count("answers with a tactic bonus", bonus_answers, 21);
    f.count("cards with a tactic bonus", static_cast<double>(bonus_cards.size()), 17);
    // Only tactics found both in the database and in this table get a figure. The aims 4+6+5+9
    // make up the 24 entries expected above.
    for (const auto& t : db.TACTICS()) {
        static const std::map<std::string, int> per_tactic = {{"high_press", 4}, {"possession", 6}, {"counter", 5}, {"youth", 9}};
        const auto it = per_tactic.find(t.id);
        if (it != per_tactic.end()) f.count("bonus entries for " + t.id, bonus_per_tactic[t.id], it->second);
    }
    if (bonus_entries) {
        f.within("smallest bonus value", bonus_min, 3, 7);
        f.within("largest bonus value", bonus_max, 3, 7);
    }
    f.count("bonus entries raising squad", bonus_squad, 21);
    f.exact("answers granting a status", status_answers, 7);
    f.exact("right answers granting a status", status_right, 0);
    // The aims add up to the 7 granting answers expected above; a status that no answer grants
    // reads as 0.
    for (const auto& [id, n] : std::map<std::string, int>{{"kamp_formu", 3}, {"medya_baskisi", 1}, {"sakatlik_krizi", 1}, {"derbi_atesi", 2}})
        f.exact("answers granting " + id, statuses[id], n);

    f.within("shortest card text", min_of(texts.lengths), 83, 129);
    f.within("longest card text", max_of(texts.lengths), 83, 129);
    f.within("shortest label", min_of(labels.lengths), 18, 37);
    f.within("longest label", max_of(labels.lengths), 18, 37);
    f.within("share of texts ending in a question", total ? static_cast<double>(texts.questions) / total : 0.0, 0.5, 0.65,
             "a little over half (0.5..0.65)");
}

// Measures the arc cards as one group and then splits their answers by stage into opener, middle
// and final, since each stage has its own aims for the net.
void arc_figures(const CardDatabase& db, Figures& f) {
    f.section("arcs");
    const auto& cards = db.get_arc_cards();
    f.exact("arcs", static_cast<double>(db.ARC_META().size()), 8);
    f.exact("arc cards", static_cast<double>(cards.size()), 32);
    int four_stage = 0, three_stage = 0;
    // Looks up the opener of each arc and reads the number of stages from its step text, which
    // must be exactly "1/4" or "1/3" to count.
    for (const auto& meta : db.ARC_META()) {
        for (const auto& c : cards)
            if (c.arc_id && *c.arc_id == meta.id && c.is_arc_opener()) {
                four_stage += c.arc_step == "1/4";
                three_stage += c.arc_step == "1/3";
            }
    }
    f.exact("arcs of four stages", four_stage, 3);
    f.exact("arcs of three stages", three_stage, 5);

    int openers = 0, follow_ups = 0, queued = 0, queued_target = 0, ends = 0, status = 0, bonus = 0, bonus_youth = 0;
    int finals_gains_only = 0;
    AnswerStats all;
    std::vector<int> net_openers, net_middle, net_final;
    LengthRange texts, labels, logs;
    for (const auto& c : cards) {
        c.is_arc_opener() ? ++openers : ++follow_ups;
        texts.lengths.push_back(text_length(c.text));
        texts.questions += ends_in_question(c.text);
        // A card is final when the parts around the slash are the same text: "3/3" is, "2/3" is
        // not, and a step without a slash never is.
        const auto slash = c.arc_step.find('/');
        const bool final_stage =
            slash != std::string::npos && c.arc_step.substr(0, slash) == c.arc_step.substr(slash + 1);
        for (const CardChoice* side : {&c.left, &c.right}) {
            all.add(*side);
            labels.lengths.push_back(text_length(side->label));
            if (side->log) logs.lengths.push_back(text_length(*side->log));
            // An answer either queues a card or ends the arc, so the aims 41 and 23 add up to the
            // 64 answers of 32 cards. The target chapter is counted only when it is not empty.
            if (side->queue_card) {
                ++queued;
                queued_target += !side->queue_card->target_chapter.empty();
            } else {
                ++ends;
            }
            status += side->add_status.has_value();
            if (!side->tactic_bonus.empty()) {
                ++bonus;
                // all_of is true for an empty list, so this must stay inside the check for a
                // bonus. An answer that also has an entry for another tactic does not count.
                bonus_youth += std::all_of(side->tactic_bonus.begin(), side->tactic_bonus.end(),
                                           [](const TacticBonus& b) { return b.tactic == "youth"; });
            }
            const int net = side->effects.net();
            // The opener is tested first, so each answer goes into just one of the three lists,
            // and "middle" is whatever is neither opener nor final.
            if (c.is_arc_opener()) net_openers.push_back(net);
            else if (final_stage) {
                net_final.push_back(net);
                // The test on moved_count() keeps out an answer that changes nothing, which would
                // otherwise pass as having no loss.
                finals_gains_only += side->effects.moved_count() > 0 &&
                                     std::all_of(side->effects.values.begin(), side->effects.values.end(), [](int d) { return d >= 0; });
            } else net_middle.push_back(net);
        }
    }
    f.exact("openers", openers, 8);
    f.exact("follow-ups", follow_ups, 24);
    f.exact("answers queueing a follow-up", queued, 41);
    f.exact("queued follow-ups with a target chapter", queued_target, 34);
    f.exact("answers ending their arc", ends, 23);
    f.exact("answers granting a status", status, 11);
    f.exact("answers with a tactic bonus", bonus, 4);
    f.exact("of them for \"youth\" only", bonus_youth, 4);
    report_magnitudes(f, all, {9, 52, 3, 4, 16, -10, -3});
    f.within("lowest net of an opener answer", min_of(net_openers), -3, 15, "-3");
    f.within("highest net of an opener answer", max_of(net_openers), -3, 15, "+15");
    f.around("mean net of an opener answer", mean(net_openers), 5.7, 1.5);
    f.within("lowest net of a middle answer", min_of(net_middle), -11, 24, "-11");
    f.within("highest net of a middle answer", max_of(net_middle), -11, 24, "+24");
    f.around("mean net of a middle answer", mean(net_middle), 8.8, 1.5);
    f.within("lowest net of a final answer", min_of(net_final), 11, 30, "+11");
    f.within("highest net of a final answer", max_of(net_final), 11, 30, "+30");
    f.around("mean net of a final answer", mean(net_final), 20.3, 1.5);
    f.exact("final answers", static_cast<double>(net_final.size()), 20);
    f.count("final answers with gains only", finals_gains_only, 14);
    f.within("shortest card text", min_of(texts.lengths), 95, 149);
    f.within("longest card text", max_of(texts.lengths), 95, 149);
    f.within("share of texts ending in a question", cards.empty() ? 0.0 : static_cast<double>(texts.questions) / cards.size(),
             0.65, 0.85, "three in four (0.65..0.85)");
    f.within("shortest label", min_of(labels.lengths), 22, 39);
    f.within("longest label", max_of(labels.lengths), 22, 39);
    // Each answer adds at most one diary line, so this unsigned subtraction cannot go below zero.
    f.exact("answers without a diary line", static_cast<double>(cards.size() * 2 - logs.lengths.size()), 0);
    f.within("shortest diary line", min_of(logs.lengths), 40, 86);
    f.within("longest diary line", max_of(logs.lengths), 40, 86);
}

// Counts who grants each status over all content cards and over the peak cards, then checks the
// sizes of the tables.
void status_and_table_figures(const CardDatabase& db, Figures& f) {
    f.section("statuses across all content");
    struct Grants {
        const char* id;
        int decks, arcs, peaks;
    };
    // Decks and arcs are checked as one sum. The deck column adds up to 7 and the arc column to
    // 11, the same aims as in the deck and arc sections, so a change here has to be carried over
    // there.
    static constexpr Grants GRANTS[] = {{"kamp_formu", 3, 1, 1},      {"medya_baskisi", 1, 1, 0}, {"sakatlik_krizi", 1, 0, 0},
                                        {"derbi_atesi", 2, 3, 1},     {"altin_nesil", 0, 4, 0},   {"galibiyet_serisi", 0, 1, 1},
                                        {"sponsor_krizi", 0, 1, 0}};
    std::map<std::string, int> content, peaks;
    for (const auto& c : db.get_cards())
        for (const CardChoice* s : {&c.left, &c.right})
            if (s->add_status) ++content[s->add_status->id];
    // Peak cards are built on request, one per pillar, and tallied in a map of their own so that
    // they do not mix with the content count.
    for (const auto& pillar : PILLARS) {
        const Card c = db.build_peak_opportunity_card(pillar);
        for (const CardChoice* s : {&c.left, &c.right})
            if (s->add_status) ++peaks[s->add_status->id];
    }
    for (const auto& g : GRANTS) {
        f.exact(std::string("decks and arcs granting ") + g.id, content[g.id], g.decks + g.arcs);
        f.exact(std::string("peak answers granting ") + g.id, peaks[g.id], g.peaks);
    }

    f.section("tables");
    f.exact("tactics", static_cast<double>(db.TACTICS().size()), 4);
    f.exact("clubs", static_cast<double>(db.CLUBS().size()), 4);
    // Subtracts "matchday" only when the table has it, so the figure counts the other characters
    // either way.
    f.exact("characters besides \"matchday\"", static_cast<double>(db.CHARACTERS().size() - (db.find_character("matchday") ? 1 : 0)), 10);
    f.exact("statuses", static_cast<double>(db.STATUS_DEFS().size()), 7);
    f.exact("opponents", static_cast<double>(db.RIVAL_CLUBS().size()), 10);
    f.exact("derby opponents", static_cast<double>(std::count_if(db.RIVAL_CLUBS().begin(), db.RIVAL_CLUBS().end(),
                                                                 [](const RivalClub& r) { return r.derby; })), 3);
    f.exact("endings", static_cast<double>(db.ENDINGS().size()), 8);
    f.exact("trophies", static_cast<double>(db.TROPHIES().size()), 8);
    f.exact("first names", static_cast<double>(db.RANDOM_FIRST_NAMES().size()), 12);
    f.exact("last names", static_cast<double>(db.RANDOM_LAST_NAMES().size()), 11);
    std::vector<int> bodies;
    for (const auto& e : db.ENDINGS()) bodies.push_back(text_length(e.body));
    // The printed aim is narrower than the check: a body of 135 characters passes although the
    // text says about 140..160.
    f.within("shortest ending body", min_of(bodies), 130, 170, "about 140..160");
    f.within("longest ending body", max_of(bodies), 130, 170, "about 140..160");
}

}  // namespace

// The order of these calls is the order of the report. Each call sets its own section before
// adding figures, which keeps the figures of a section together.
std::vector<ContentFigure> content_figures(const CardDatabase& db) {
    std::vector<ContentFigure> out;
    Figures f(out);
    deck_figures(db, f);
    arc_figures(db, f);
    status_and_table_figures(db, f);
    return out;
}

// Goes over the figures twice: first the speaker figures become a grid, then the rest are listed
// by section. The closing line counts both kinds.
std::string content_report(const CardDatabase& db) {
    const auto figures = content_figures(db);
    std::string out = "Content report: " + std::to_string(db.get_cards().size()) + " content cards\n";
    std::string section;
    int flagged = 0;

    // The speaker table reads better as a grid than as fifty lines.
    out += "\nSpeakers per chapter (deck cards), actual/aim, !! where they differ:\n";
    char line[256];
    std::snprintf(line, sizeof line, "  %-16s", "");
    out += line;
    for (auto ch : CardDatabase::CHAPTER_IDS) {
        std::snprintf(line, sizeof line, " %15s", std::string(ch).c_str());
        out += line;
    }
    out += "\n";
    // The map would sort speakers by id, so grid_order keeps the order of first appearance. The
    // figures arrive chapter by chapter, so each speaker's cells fall under the right column
    // heads. The pointers stay valid because `figures` is not changed after this.
    std::map<std::string, std::vector<const ContentFigure*>> grid;
    std::vector<std::string> grid_order;
    for (const auto& fig : figures)
        if (fig.name.starts_with("speaker ")) {
            // 8 is the length of "speaker ". In "speaker hoca_selim in ..." the " in " starts at
            // 18, and 18 - 8 takes the ten characters of the id.
            const auto id = fig.name.substr(8, fig.name.find(" in ") - 8);
            if (!grid.count(id)) grid_order.push_back(id);
            grid[id].push_back(&fig);
        }
    for (const auto& id : grid_order) {
        std::snprintf(line, sizeof line, "  %-16s", id.c_str());
        out += line;
        for (const auto* fig : grid[id]) {
            // A cell reads "2/2" when it fits and "!! 3/2" when it does not.
            const std::string cell = (fig->in_range() ? "" : "!! ") + number_text(fig->value) + "/" + fig->target;
            std::snprintf(line, sizeof line, " %15s", cell.c_str());
            out += line;
        }
        out += "\n";
    }

    for (const auto& fig : figures) {
        const bool ok = fig.in_range();
        // Counted before the speaker figures are skipped, so a flag in the grid is part of the
        // total at the end.
        flagged += !ok;
        if (fig.name.starts_with("speaker ")) continue;
        // A heading is printed whenever the section differs from that of the last listed figure,
        // which relies on the figures of a section standing together.
        if (fig.section != section) {
            section = fig.section;
            out += "\n[" + section + "]\n";
        }
        std::snprintf(line, sizeof line, "%s %-64s %8s   aim %s\n", ok ? "  " : "!!", fig.name.c_str(),
                      number_text(fig.value).c_str(), fig.target.c_str());
        out += line;
    }
    out += "\n" + std::to_string(figures.size()) + " figures, " + std::to_string(flagged) + " out of range\n";
    return out;
}

}  // namespace veldar
