#pragma once
// The eight story arcs: their titles and colours (ARC_META) and their cards in
// stage order, read from "assets/data/story_arcs.json". Held by CardDatabase,
// which checks the arc cards against the other tables and the decks.

#include <optional>
#include <string_view>
#include <vector>

#include "content/Card.h"
#include "content/ContentError.h"
#include "foundation/ResourceSource.h"
#include "content/Tables.h"

namespace veldar {

class StoryArcs {
public:
    static constexpr std::string_view FILE = "assets/data/story_arcs.json";
    // Fallbacks for an arc id that ARC_META lacks: the diary line's tag, the
    // card's arc tag, and the colour of both.
    static constexpr std::string_view DIARY_FALLBACK_TITLE = "KARAR";
    static constexpr std::string_view TAG_FALLBACK_TITLE = "HİKAYE ZİNCİRİ";
    static constexpr Rgb FALLBACK_COLOR{0xE6, 0xB8, 0x46};

    StoryArcs() = default;

    // Reads the arcs file and checks its form (arc records, card keys and
    // types, each card's arc_id matching its arc). Appends every fault to
    // `errors`; returns nothing when there was any.
    static std::optional<StoryArcs> load(const ResourceSource& source, std::vector<ContentError>& errors);

    const std::vector<ArcMeta>& ARC_META() const noexcept { return meta_; }
    const ArcMeta* find_arc(std::string_view arc_id) const noexcept;

    // Title and colour of the diary line written by an answer on `card`.
    std::string_view diary_tag(const Card& card) const noexcept;
    Rgb diary_color(const Card& card) const noexcept;
    // Title shown on the card's arc tag (its stage is the card's arc_step).
    std::string_view card_tag_title(const Card& card) const noexcept;

    // Every arc's cards, arc by arc in ARC_META order, each in stage order.
    const std::vector<Card>& get_arc_cards() const noexcept { return cards_; }

private:
    friend class CardDatabase;
    friend class ContentLoader;
    std::vector<ArcMeta> meta_;
    std::vector<Card> cards_;
};

}  // namespace veldar
