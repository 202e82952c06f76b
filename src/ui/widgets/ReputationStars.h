#pragma once
// A reputation as five star glyphs, each its own label, for the looks where
// one line of "★★☆☆☆" in one colour is not enough: the earned stars solid
// and bright, the missing ones hollow outlines in a dimmer ink, so they part
// by shape and by brightness as well as by count.
//
//   auto& stars = row.add<ReputationStars>("OffersReputationStars", ThemeHelper::sans_bold(), TEXT_TITLE);
//   stars.show(profile.reputation);   // clamped to 1..5 like the text line

#include <array>
#include <string>

#include "platform/Containers.h"
#include "platform/Text.h"
#include "platform/Widgets.h"

namespace veldar {

class ReputationStars : public HBox {
public:
    static constexpr int COUNT = 5;
    static constexpr const char* FILLED = "★";
    static constexpr const char* EMPTY = "☆";

    ReputationStars(std::string name, const FontRef& font, float size);
    void show(int reputation);
    int shown() const { return shown_; }
    const Label& star(int i) const { return *stars_[static_cast<std::size_t>(i)]; }

private:
    std::array<Label*, COUNT> stars_{};
    int shown_ = 0;
};

}  // namespace veldar
