/*
 * Picks one tag for a card by testing its flags in a fixed order and returning at the first match,
 * with width, text and colours filled in together. A card that matches nothing gets the default,
 * invisible tag.
 */
#include "ui/widgets/CardTag.h"

namespace veldar {

namespace {
constexpr int DEFAULT_TAG_MINUTE = 30;
}

CardTag card_tag_for(const Card& card, const StoryArcs& arcs) {
    // Used by the cup and plain match tags; a card without a minute reads as minute 30.
    const int minute = card.match_minute.value_or(DEFAULT_TAG_MINUTE);
    // Order matters: a penalty card that is also a cup card shows the penalty tag, and a matchday
    // flag hides crisis, peak and arc.
    if (card.is_matchday && card.is_penalty)
        return {true, 200, "★ PENALTILAR!", {0.54f, 0.10f, 0.18f, 0.95f}, COL_GOLD_BRIGHT};
    if (card.is_matchday && card.is_cup)
        return {true, 210, "★ KUPA • " + std::to_string(minute) + ". DK", {0.38f, 0.09f, 0.16f, 0.95f},
                COL_GOLD_BRIGHT};
    if (card.is_matchday)
        return {true, 176, "● " + std::to_string(minute) + ". DAKİKA", {0.07f, 0.24f, 0.15f, 0.94f}, COL_GOLD};
    if (card.is_crisis)
        return {true, 340, card.crisis_label.value_or(std::string(Card::CRISIS_TAG)),
                {0.52f, 0.08f, 0.11f, 0.96f}, COL_CRISIS_TAG_TEXT};
    if (card.is_peak)
        return {true, 340, card.crisis_label.value_or(std::string(Card::PEAK_TAG)), {0.32f, 0.24f, 0.06f, 0.96f},
                COL_GOLD_BRIGHT};
    if (card.arc_id) {
        // An arc id that find_arc does not know still gets a tag, with the fallback title and
        // gold.
        const ArcMeta* meta = arcs.find_arc(*card.arc_id);
        const std::string title = meta ? meta->title : std::string(StoryArcs::TAG_FALLBACK_TITLE);
        const Color color = meta ? color_of(meta->color) : COL_GOLD;
        return {true, 340, "⚡ " + title + "  •  " + card.arc_step, color.scaled(0.26f, 0.95f),
                color.mixed(COL_GOLD_BRIGHT, 0.35f)};
    }
    return {};
}

}  // namespace veldar
