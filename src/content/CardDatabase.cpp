/*
 * Serves queries on the loaded content and assembles the generated cards, with no state beyond the
 * tables the loader filled. Id lookups scan a table row by row. The getters that return references
 * put a fallback row behind that scan and dereference it without a test, so they depend on the
 * loader having refused any content that lacks those rows. Crisis and peak cards are copied out of
 * prepared slots, while a match card is put together from a template, the match state and, for
 * phase 0, one random draw.
 */
#include "content/CardDatabase.h"

#include <algorithm>

namespace veldar {

namespace {

// The first match wins. The result points into the table itself, so it holds only while the rows
// stay in place.
template <typename Rows>
auto find_row(const Rows& rows, std::string_view id) noexcept -> const typename Rows::value_type* {
    for (const auto& r : rows)
        if (r.id == id) return &r;
    return nullptr;
}

// The position found here is the number bind stores in cards, so it has meaning only against the
// same table in the same row order. A missing id gives -1, which bonus_for rejects.
template <typename Rows>
int row_index(const Rows& rows, std::string_view id) noexcept {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id) return static_cast<int>(i);
    return -1;
}

// Fills %s and %d in order from `args`; "%%" is a percent sign and anything
// else after a percent sign is kept as written. Content provides the format,
// so it is never handed to printf.
void fill(std::string& out, std::string_view format, std::initializer_list<std::string_view> args) {
    out.clear();
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '%' && i + 1 < format.size()) {
            const char kind = format[i + 1];
            if (kind == 's' || kind == 'd') {
                // Both kinds take the next argument as text, so "%d - %d" with "2" and "1" gives
                // "2 - 1". A placeholder with no argument left writes nothing, and surplus
                // arguments are ignored.
                if (next != args.end()) out += *next++;
                ++i;
                continue;
            }
            if (kind == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        // A percent sign at the end or before another letter also lands here: "%x" writes the sign
        // now and the x on the next pass.
        out += c;
    }
}

// A small buffer for whole numbers, so filling a score line does not allocate.
struct NumberText {
    char buf[16];
    std::size_t len = 0;
    explicit NumberText(int value) {
        char tmp[16];
        std::size_t n = 0;
        const bool negative = value < 0;
        // Widened before the sign is turned, because the smallest int has no positive counterpart
        // of its own type.
        long long v = value;
        if (negative) v = -v;
        // The body runs at least once, so 0 gives "0". Digits come out lowest first: -42 leaves
        // "24" in tmp, and copying it backwards after the sign gives "-42".
        do {
            tmp[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0 && n < sizeof(tmp) - 1);
        if (negative) buf[len++] = '-';
        while (n > 0) buf[len++] = tmp[--n];
    }
    // The view points into this object, so the object must outlive each use of it.
    std::string_view view() const { return {buf, len}; }
};

}  // namespace

const Tactic& CardDatabase::get_tactic(std::string_view tactic_id) const noexcept {
    const Tactic* t = find_tactic(tactic_id);
    return t ? *t : tactics_.front();
}

const Club& CardDatabase::get_club(std::string_view club_id) const noexcept {
    const Club* c = find_club(club_id);
    return c ? *c : clubs_[1];
}

const Chapter& CardDatabase::get_chapter(int idx) const noexcept {
    // Relies on a non-empty table; with the five rows the loader demands, -3 gives row 0 and 9
    // gives row 4.
    const int last = static_cast<int>(chapters_.size()) - 1;
    return chapters_[static_cast<std::size_t>(std::clamp(idx, 0, last))];
}

const Character& CardDatabase::get_character(std::string_view character_id) const noexcept {
    const Character* c = find_character(character_id);
    return c ? *c : *find_character(Card::DEFAULT_CHARACTER);
}

const Ending& CardDatabase::get_ending(std::string_view ending_id) const noexcept {
    const Ending* e = find_ending(ending_id);
    return e ? *e : *find_ending("board_low");
}

// The loader makes sure "normal" is in the table.
const Difficulty& CardDatabase::get_difficulty(std::string_view difficulty_id) const noexcept {
    const Difficulty* d = find_difficulty(difficulty_id);
    return d ? *d : *find_difficulty(NORMAL_DIFFICULTY);
}

const Tactic* CardDatabase::find_tactic(std::string_view id) const noexcept { return find_row(tactics_, id); }
const Difficulty* CardDatabase::find_difficulty(std::string_view id) const noexcept { return find_row(difficulties_, id); }
const Club* CardDatabase::find_club(std::string_view id) const noexcept { return find_row(clubs_, id); }
const Character* CardDatabase::find_character(std::string_view id) const noexcept { return find_row(characters_, id); }
const StatusDef* CardDatabase::find_status(std::string_view id) const noexcept { return find_row(statuses_, id); }
const RivalClub* CardDatabase::find_rival(std::string_view id) const noexcept { return find_row(rivals_, id); }
const Ending* CardDatabase::find_ending(std::string_view id) const noexcept { return find_row(endings_, id); }
const Trophy* CardDatabase::find_trophy(std::string_view id) const noexcept { return find_row(trophies_, id); }
int CardDatabase::tactic_index(std::string_view id) const noexcept { return row_index(tactics_, id); }
int CardDatabase::status_index(std::string_view id) const noexcept { return row_index(statuses_, id); }
int CardDatabase::chapter_index(std::string_view id) const noexcept { return row_index(chapters_, id); }

std::vector<const Card*> CardDatabase::get_deck(std::string_view chapter_id) const {
    std::vector<const Card*> deck;
    // Deck cards come first in cards_, so stopping at deck_card_count_ keeps out arc cards that
    // name the same chapter.
    for (std::size_t i = 0; i < deck_card_count_; ++i)
        if (cards_[i].chapter && *cards_[i].chapter == chapter_id) deck.push_back(&cards_[i]);
    return deck;
}

const Card* CardDatabase::find_card(std::string_view card_id) const noexcept { return find_row(cards_, card_id); }

void CardDatabase::bind(Card& card) const noexcept {
    for (CardChoice* side : {&card.left, &card.right}) {
        for (auto& b : side->tactic_bonus) b.tactic_index = tactic_index(b.tactic);
        if (side->add_status) side->add_status->status_index = status_index(side->add_status->id);
    }
}

Card CardDatabase::build_crisis_rescue_card(std::string_view pillar_id) const {
    return crisis_cards_[pillar_index(pillar_id).value_or(static_cast<std::size_t>(Pillar::board))];
}

Card CardDatabase::build_peak_opportunity_card(std::string_view pillar_id) const {
    return peak_cards_[pillar_index(pillar_id).value_or(static_cast<std::size_t>(Pillar::board))];
}

Card CardDatabase::build_matchday_card(int phase, const MatchState& match_info, Random& random) const {
    Card card;
    build_matchday_card(phase, match_info, random, card);
    return card;
}

void CardDatabase::build_matchday_card(int phase, const MatchState& m, Random& random, Card& out) const {
    const auto& t = match_templates_;
    // Chosen apart from the tag because the penalty text uses it even when is_cup is false.
    const std::string_view cup_label = m.cup_stage_label.empty() ? std::string_view(t.cup_tag) : m.cup_stage_label;
    const std::string_view tag =
        m.is_cup ? cup_label : (m.rival.derby ? std::string_view(t.derby_tag) : std::string_view(t.league_tag));
    // Named locals, because the views passed to fill point into their buffers.
    const NumberText ours(m.our_goals);
    const NumberText theirs(m.rival_goals);

    const MatchPhaseTemplate* chosen = nullptr;
    if (phase == 0) {
        // The loader refuses an empty scenario list, so there is always one to draw from.
        chosen = &t.early[random.pick_index(t.early.size())];
        out.id = MATCH_EARLY_ID;
        fill(out.text, chosen->text, {tag, m.rival.name});
    } else if (phase == 1) {
        chosen = m.our_goals > m.rival_goals ? &t.late_lead : m.our_goals < m.rival_goals ? &t.late_trail : &t.late_level;
        out.id = MATCH_LATE_ID;
        std::string score;
        fill(score, t.score_format, {ours.view(), theirs.view()});
        fill(out.text, chosen->text, {tag, score, m.rival.name});
    } else {
        chosen = &t.penalty;
        out.id = MATCH_PENALTY_ID;
        fill(out.text, chosen->text, {ours.view(), theirs.view(), cup_label});
    }
    const bool penalty = chosen == &t.penalty;

    // From here the remaining fields are overwritten too, since a reused card may still hold
    // values of its last role. A field added to Card needs a line here as well.
    out.chapter.reset();
    out.order.reset();
    out.character = "matchday";
    // The loader allows no bonus or status in these answers, so the copies have no index to bind.
    out.left = chosen->left;
    out.right = chosen->right;
    out.arc_id.reset();
    out.arc_step.clear();
    out.story_only = false;
    out.is_crisis = false;
    out.is_peak = false;
    out.crisis_label.reset();
    out.is_matchday = true;
    out.is_cup = penalty || m.is_cup;
    out.is_penalty = penalty;
    // Any phase other than 0 and 1 is stored as 2, so a call with 7 still yields match phase 2.
    out.match_phase = penalty ? 2 : phase;
    out.match_minute = chosen->match_minute;
}

}  // namespace veldar
