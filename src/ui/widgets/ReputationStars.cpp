#include "ui/widgets/ReputationStars.h"

#include <algorithm>

#include "ui/kit/Builders.h"
#include "ui/kit/Palette.h"

namespace veldar {

ReputationStars::ReputationStars(std::string name, const FontRef& font, float size) : HBox(std::move(name)) {
    separation = 2;
    mouse_filter = MouseFilter::Ignore;
    v_flags.fill = false;
    v_flags.align = Anchor::Center;
    for (int i = 0; i < COUNT; ++i)
        stars_[static_cast<std::size_t>(i)] =
            &add_label(*this, this->name() + std::to_string(i), EMPTY, font, size, COL_LOCKED_TITLE);
    show(1);
}

void ReputationStars::show(int reputation) {
    shown_ = std::clamp(reputation, 1, COUNT);
    for (int i = 0; i < COUNT; ++i) {
        Label& star = *stars_[static_cast<std::size_t>(i)];
        const bool earned = i < shown_;
        star.set_text(earned ? FILLED : EMPTY);
        // The missing ones are outlines in the locked ink: greyer and dimmer
        // than the gold, still well clear of the dark slab behind them.
        star.color = earned ? COL_GOLD_BRIGHT : COL_LOCKED_TITLE;
        star.outline_color = earned ? COL_GOLD_DEEP : Color::transparent();
        star.outline_size = earned ? 1 : 0;
    }
}

}  // namespace veldar
