#pragma once
// The kind tag in the lower-left corner of a card: match minute, cup,
// penalties, crisis, peak or story arc, by the first rule that applies.

#include <string>

#include "content/Card.h"
#include "content/StoryArcs.h"
#include "ui/kit/Palette.h"

namespace veldar {

struct CardTag {
    bool visible = false;
    float width = 0.0f;
    std::string text;
    Color fill;
    Color border;
};

CardTag card_tag_for(const Card& card, const StoryArcs& arcs);

}  // namespace veldar
