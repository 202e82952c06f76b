/*
 * Nests a padded column in a full-size scroll area and turns requests for the top, a row or a key
 * into a new scroll offset. The page stores no offset itself: it reads the scroll area's and hands
 * back the new one. The entrance moves the page, not that offset.
 */
#include "ui/screens/ScrollPage.h"

#include <algorithm>

#include "platform/SceneTree.h"

namespace veldar {

namespace {
constexpr float ARROW_STEP = 72;
}

ScrollPage::ScrollPage(std::string name, float side_margin, float top_margin, float bottom_margin)
    : Control(std::move(name)) {
    set_anchors_preset(Preset::FullRect);
    mouse_filter = MouseFilter::Ignore;
    // The name parameter has already been moved from, so the children's names are built from
    // this->name().
    scroll_ = &add<ScrollArea>(this->name() + "Scroll");
    scroll_->set_anchors_preset(Preset::FullRect);
    auto& pad = scroll_->add<MarginBox>(this->name() + "Margins");
    pad.margin_left = pad.margin_right = side_margin;
    pad.margin_top = top_margin;
    pad.margin_bottom = bottom_margin;
    pad.mouse_filter = MouseFilter::Pass;
    column_ = &pad.add<VBox>(this->name() + "Column");
    column_->separation = 18;
    column_->mouse_filter = MouseFilter::Pass;
}

void ScrollPage::add_entrance(Tween& tw) {
    set_opacity(0);
    // Neither step has a from(), so the starting values are set first; x keeps its value.
    move_to({position.x, RISE});
    tw.property(*this, Prop::Opacity, 1.0f, FADE_TIME);
    tw.property(*this, Prop::PositionY, 0.0f, RISE_TIME).trans(Trans::Back).ease(EaseDir::Out);
}

void ScrollPage::scroll_to_top() { scroll_->set_scroll(0); }

void ScrollPage::ensure_visible(const Control& row) {
    // The row's place inside the scrolled content, from the global rectangles
    // (both are under the same transforms, which cancel out).
    const Control* content = column_->parent() ? column_->parent()->as_control() : nullptr;
    if (!content) return;
    const float top = row.global_rect().position.y - content->global_rect().position.y;
    const float bottom = top + row.global_rect().size.y;
    const float view = scroll_->size().y;
    float at = scroll_->scroll();
    const float margin = 12;
    // With a view of 400 at offset 0, a row from 500 to 560 gives 560 + 12 - 400 = 172. A row from
    // 500 to 1100 gives 712, then the next test lowers it to 488: it runs last so that the top
    // wins.
    if (bottom + margin > at + view) at = bottom + margin - view;
    if (top - margin < at) at = top - margin;
    scroll_->set_scroll(at);
}

bool ScrollPage::scroll_by_key(Key key, bool arrows) {
    // A view 600 high pages by 480, so a fifth of it stays in sight.
    const float page = std::max(120.0f, scroll_->size().y * 0.8f);
    float to = scroll_->scroll();
    switch (key) {
    case Key::PageDown: to += page; break;
    case Key::PageUp: to -= page; break;
    case Key::Home: to = 0; break;
    case Key::End: to = scroll_->max_scroll(); break;
    case Key::Down:
        if (!arrows) return false;
        to += ARROW_STEP;
        break;
    case Key::Up:
        if (!arrows) return false;
        to -= ARROW_STEP;
        break;
    default: return false;
    }
    scroll_->set_scroll(to);
    return true;
}

}  // namespace veldar
