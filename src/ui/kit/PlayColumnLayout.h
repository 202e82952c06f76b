#pragma once
// The bands of the play screen's portrait column, in one place. Every number
// is a logical pixel of the 720 × 1280 canvas, measured from the column's
// top-left corner. PlayScreen places its elements from here (the gallery
// shows that same screen; the development scenes size their column by
// column_width); the layout's own test pins every band to its numbers, and
// the gallery's render test finds here the pixels it samples. The other
// tests read where an element landed from the tree, not from this table.
//
//   using L = PlayColumnLayout;
//   const float w = L::column_width(tree.viewport_size().x);   // at most 720
//   top_bar.set_rect(L::top_bar(w));
//   card.set_rect(L::card_stage(w, SwipeCard::CARD_SIZE));
//   L::anchor_footer(footer, w);     // the last 122 px, whatever the height
//   dialogue.set_rect(L::dialogue(w, h));   // h: the column's height, 1280 unless a tall phone
//
//   band          vertical extent        width
//   top bar       0 to 152               full column
//   sub bar       158 to 206             22 px in from each side
//   chapter row   212 to 244             22 px in from each side
//   middle slot   250 to 308             22 px in from each side
//   event line    306 to 326             4 % to 96 % of the column
//   dialogue      326 to 468             26 px in from each side
//   card stage    from 482, card high    card wide, centred
//   lower row     1020 to 1126           4 % to 96 % of the column
//   footer        the last 122 px        full column
//
// A column taller than 1280 (a tall phone: the canvas keeps 720 of width)
// shares the spare height out below the event line, so the screen does not
// open a gap above its footer: the dialogue grows by a quarter of it, and
// the gaps above the card, under the card and above the footer take a
// fifth, a quarter and the rest (three tenths). At 1280 every band is as
// above.

#include <algorithm>

#include "platform/Geometry.h"
#include "platform/Node.h"

namespace veldar {

struct PlayColumnLayout {
    PlayColumnLayout() = delete;

    // A top and bottom edge, from the column's top.
    struct Band {
        float top, bottom;
        constexpr float height() const { return bottom - top; }
    };

    static constexpr float CANVAS_WIDTH = 720;
    static constexpr float CANVAS_HEIGHT = 1280;
    static constexpr float COLUMN_MAX_WIDTH = 720;
    // The side rails show only on a viewport wider than this.
    static constexpr float RAILS_MIN_VIEWPORT_WIDTH = 740;

    static constexpr Band TOP_BAR{0, 152};
    static constexpr Band SUB_BAR{158, 206};
    static constexpr Band CHAPTER_ROW{212, 244};
    static constexpr Band MIDDLE_SLOT{250, 308};
    static constexpr Band EVENT_LINE{306, 326};
    static constexpr Band DIALOGUE{326, 468};
    static constexpr float CARD_STAGE_TOP = 482;
    static constexpr Band LOWER_ROW{1020, 1126};
    static constexpr float FOOTER_HEIGHT = 122;

    // Shares of a tall column's spare height (see above).
    static constexpr float DIALOGUE_GROWTH_SHARE = 0.25f;
    static constexpr float CARD_DROP_SHARE = 0.45f;       // the dialogue's growth and the gap above the card
    static constexpr float LOWER_ROW_DROP_SHARE = 0.70f;  // and the gap under the card

    // Side insets of the bands that do not span the whole column.
    static constexpr float BAR_INSET = 22;       // sub bar, chapter row, middle slot
    static constexpr float DIALOGUE_INSET = 26;
    static constexpr float ROW_INSET_SHARE = 0.04f;  // event line and lower row: 4 % to 96 %
    static constexpr float ROW_WIDTH_SHARE = 0.92f;

    static constexpr float column_width(float viewport_width) {
        return std::max(0.0f, std::min(viewport_width, COLUMN_MAX_WIDTH));
    }
    static constexpr bool shows_side_rails(float viewport_width) { return viewport_width > RAILS_MIN_VIEWPORT_WIDTH; }

    static constexpr Rect2 top_bar(float column_w) { return full(TOP_BAR, column_w); }
    static constexpr Rect2 sub_bar(float column_w) { return inset(SUB_BAR, column_w, BAR_INSET); }
    static constexpr Rect2 chapter_row(float column_w) { return inset(CHAPTER_ROW, column_w, BAR_INSET); }
    static constexpr Rect2 middle_slot(float column_w) { return inset(MIDDLE_SLOT, column_w, BAR_INSET); }
    static constexpr Rect2 event_line(float column_w) { return shared(EVENT_LINE, column_w); }
    // The height a column has beyond the canvas's 1280.
    static constexpr float spare_height(float column_h) { return std::max(0.0f, column_h - CANVAS_HEIGHT); }

    static constexpr Rect2 dialogue(float column_w, float column_h = CANVAS_HEIGHT) {
        const Band grown{DIALOGUE.top, DIALOGUE.bottom + DIALOGUE_GROWTH_SHARE * spare_height(column_h)};
        return inset(grown, column_w, DIALOGUE_INSET);
    }
    static constexpr Rect2 card_stage(float column_w, Vec2 card_size, float column_h = CANVAS_HEIGHT) {
        return {(column_w - card_size.x) / 2, CARD_STAGE_TOP + CARD_DROP_SHARE * spare_height(column_h), card_size.x,
                card_size.y};
    }
    static constexpr Rect2 lower_row(float column_w, float column_h = CANVAS_HEIGHT) {
        const float drop = LOWER_ROW_DROP_SHARE * spare_height(column_h);
        return shared(Band{LOWER_ROW.top + drop, LOWER_ROW.bottom + drop}, column_w);
    }
    // The footer of a column of the given height.
    static constexpr Rect2 footer(float column_w, float column_h = CANVAS_HEIGHT) {
        return {0, column_h - FOOTER_HEIGHT, column_w, FOOTER_HEIGHT};
    }
    // Pins the footer to the column's bottom edge, so it stays the last
    // 122 px when the column's height changes.
    static void anchor_footer(Control& footer, float column_w) {
        footer.set_anchors(0, 1, 0, 1);
        footer.set_offsets(0, -FOOTER_HEIGHT, column_w, 0);
    }

private:
    static constexpr Rect2 full(Band b, float w) { return {0, b.top, w, b.height()}; }
    static constexpr Rect2 inset(Band b, float w, float side) { return {side, b.top, w - 2 * side, b.height()}; }
    static constexpr Rect2 shared(Band b, float w) {
        return {w * ROW_INSET_SHARE, b.top, w * ROW_WIDTH_SHARE, b.height()};
    }
};

}  // namespace veldar
