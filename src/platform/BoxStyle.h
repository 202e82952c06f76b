#pragma once
// A box style: a filled rectangle with one corner radius, per-side borders,
// content margins and a soft drop shadow, drawn by one signed-distance shader
// in a single quad. Elements own their style (shared_ptr so a style made by a
// factory can be handed over and later changed in place by its owner).

#include <memory>

#include "platform/Geometry.h"

namespace veldar {

struct Sides {
    float top = 0, left = 0, right = 0, bottom = 0;
    constexpr bool operator==(const Sides&) const = default;
};

struct BoxStyle {
    Color bg = Color::transparent();
    Color border_color = Color::transparent();
    Sides border;            // widths per side
    float corner_radius = 0;
    Sides content_margin;    // where children of a panel or a button's label sit
    Color shadow_color = Color::transparent();
    float shadow_size = 0;   // blur reach in logical pixels
    Vec2 shadow_offset;

    // Extent of the drawing beyond the rectangle (shadow), per side.
    Sides overhang() const;
};

using BoxStyleRef = std::shared_ptr<BoxStyle>;

inline BoxStyleRef make_box(Color bg, float radius = 0) {
    auto box = std::make_shared<BoxStyle>();
    box->bg = bg;
    box->corner_radius = radius;
    return box;
}

}  // namespace veldar
