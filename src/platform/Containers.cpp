/*
 * Sizes and places child controls in two passes that must agree: content_minimum_size() adds up
 * what the visible children need, and layout_children() divides the size actually given among the
 * same children in the same order. Both go through for_visible_controls(), so a hidden child takes
 * no room in either. The scroll area adds an offset to this, which wheel and pointer events change
 * and each layout clamps again.
 */
#include "platform/Containers.h"

#include <algorithm>

#include "platform/Renderer.h"

namespace veldar {
namespace {

// Only the child's own visible flag is tested, and children that are not Controls are passed over.
template <typename Fn>
void for_visible_controls(const Control& parent, Fn fn) {
    for (const auto& c : parent.children())
        if (Control* k = c->as_control(); k && k->visible) fn(*k);
}

}  // namespace

BoxContainer::BoxContainer(std::string name, bool vertical) : Control(std::move(name)), vertical_(vertical) {
    mouse_filter = MouseFilter::Pass;
}

// Lengths add up along the axis while the widest child decides the other one. A column of 100 by
// 20 and 80 by 30 with separation 4 needs 100 by 54.
Vec2 BoxContainer::content_minimum_size() const {
    float along = 0, across = 0;
    int n = 0;
    for_visible_controls(*this, [&](Control& k) {
        const Vec2 m = k.minimum_size();
        along += vertical_ ? m.y : m.x;
        across = std::max(across, vertical_ ? m.x : m.y);
        ++n;
    });
    if (n > 1) along += separation * static_cast<float>(n - 1);
    return vertical_ ? Vec2{across, along} : Vec2{along, across};
}

// The first pass gathers minimums and stretch ratios, the second hands out cells. In a row 200
// wide with separation 4, minimums 50 and 30 leave 116 spare; expanding at ratios 1 and 3 they get
// 29 and 87 more, so the second starts at 83 and ends at 200.
void BoxContainer::layout_children() {
    const Vec2 s = size();
    const float total = vertical_ ? s.y : s.x;
    const float cross = vertical_ ? s.x : s.y;
    float mins = 0, ratios = 0;
    int n = 0;
    for_visible_controls(*this, [&](Control& k) {
        const Vec2 m = k.minimum_size();
        mins += vertical_ ? m.y : m.x;
        const SizeFlags& f = vertical_ ? k.v_flags : k.h_flags;
        if (f.expand) ratios += f.stretch_ratio;
        ++n;
    });
    if (n == 0) return;
    // When the box is too small the spare is 0, not negative: children keep their minimum lengths
    // and run past the end. The return above keeps n - 1 from going below zero.
    const float spare = std::max(0.0f, total - mins - separation * static_cast<float>(n - 1));
    float pos = 0;
    // Alignment matters only if no child takes the spare length. Rounding down keeps centred
    // children on whole pixels.
    if (ratios <= 0) {
        if (alignment == Anchor::Center) pos = std::floor(spare / 2);
        else if (alignment == Anchor::End) pos = spare;
    }
    for_visible_controls(*this, [&](Control& k) {
        const Vec2 m = k.minimum_size();
        const SizeFlags& f = vertical_ ? k.v_flags : k.h_flags;
        float len = vertical_ ? m.y : m.x;
        if (f.expand && ratios > 0) len += spare * f.stretch_ratio / ratios;
        const Rect2 cell = vertical_ ? Rect2{0, pos, cross, len} : Rect2{pos, 0, len, cross};
        fit_child(k, cell);
        pos += len + separation;
    });
}

MarginBox::MarginBox(std::string name) : Control(std::move(name)) { mouse_filter = MouseFilter::Pass; }

// Children share one cell and overlap, so the largest in each direction counts, not the sum.
// Without children the margins alone remain.
Vec2 MarginBox::content_minimum_size() const {
    Vec2 m;
    for_visible_controls(*this, [&](Control& k) {
        const Vec2 km = k.minimum_size();
        m = {std::max(m.x, km.x), std::max(m.y, km.y)};
    });
    return m + Vec2{margin_left + margin_right, margin_top + margin_bottom};
}

void MarginBox::layout_children() {
    const Rect2 cell{margin_left, margin_top, size().x - margin_left - margin_right, size().y - margin_top - margin_bottom};
    for_visible_controls(*this, [&](Control& k) { fit_child(k, cell); });
}

CenterBox::CenterBox(std::string name) : Control(std::move(name)) { mouse_filter = MouseFilter::Pass; }

Vec2 CenterBox::content_minimum_size() const {
    Vec2 m;
    for_visible_controls(*this, [&](Control& k) {
        const Vec2 km = k.minimum_size();
        m = {std::max(m.x, km.x), std::max(m.y, km.y)};
    });
    return m;
}

void CenterBox::layout_children() {
    for_visible_controls(*this, [&](Control& k) {
        const Vec2 m = k.minimum_size();
        // Placed directly and not through fit_child(), so size flags have no effect here. A child
        // larger than the box gets a negative offset and sticks out on both sides.
        k.place({std::floor((size().x - m.x) / 2), std::floor((size().y - m.y) / 2), m.x, m.y});
    });
}

Grid::Grid(std::string name) : Control(std::move(name)) { mouse_filter = MouseFilter::Pass; }

namespace {

// Column widths and row heights of a grid, in fixed storage (grids are small).
struct GridMetrics {
    static constexpr int MAX = 64;
    float col[MAX] = {}, row[MAX] = {};
    bool col_expand[MAX] = {}, row_expand[MAX] = {};
    int cols = 0, rows = 0;
};

GridMetrics measure(const Grid& g) {
    GridMetrics m;
    // At least one column, or the division and remainder below would be by zero; at most MAX, the
    // length of the arrays.
    m.cols = std::clamp(g.columns, 1, GridMetrics::MAX);
    int i = 0;
    for_visible_controls(g, [&](Control& k) {
        const int c = i % m.cols, r = std::min(i / m.cols, GridMetrics::MAX - 1);
        const Vec2 km = k.minimum_size();
        m.col[c] = std::max(m.col[c], km.x);
        m.row[r] = std::max(m.row[r], km.y);
        // One expanding child is enough to make its whole column or row expand.
        m.col_expand[c] = m.col_expand[c] || k.h_flags.expand;
        m.row_expand[r] = m.row_expand[r] || k.v_flags.expand;
        m.rows = std::max(m.rows, r + 1);
        ++i;
    });
    // Columns that no child reaches are dropped so that they add no separation: two children in a
    // grid of three columns measure as two. Cell positions stay the same, since i is still below
    // the new count.
    if (i < m.cols) m.cols = std::max(1, i);
    return m;
}

}  // namespace

Vec2 Grid::content_minimum_size() const {
    const GridMetrics m = measure(*this);
    if (m.rows == 0) return {};
    float w = h_separation * static_cast<float>(m.cols - 1), h = v_separation * static_cast<float>(m.rows - 1);
    for (int c = 0; c < m.cols; ++c) w += m.col[c];
    for (int r = 0; r < m.rows; ++r) h += m.row[r];
    return {w, h};
}

void Grid::layout_children() {
    GridMetrics m = measure(*this);
    if (m.rows == 0) return;
    const Vec2 need = content_minimum_size();
    // Spare length is split evenly among the expanding lines, whatever their stretch ratios: 30
    // spare over two columns gives 15 each. With nothing to spare the measured minimums stand.
    auto share = [](float* lens, const bool* expand, int n, float spare) {
        int e = 0;
        for (int i = 0; i < n; ++i) e += expand[i] ? 1 : 0;
        if (e == 0 || spare <= 0) return;
        for (int i = 0; i < n; ++i)
            if (expand[i]) lens[i] += spare / static_cast<float>(e);
    };
    share(m.col, m.col_expand, m.cols, size().x - need.x);
    share(m.row, m.row_expand, m.rows, size().y - need.y);
    int i = 0;
    float y = 0;
    float x = 0;
    for_visible_controls(*this, [&](Control& k) {
        const int c = i % m.cols, r = std::min(i / m.cols, GridMetrics::MAX - 1);
        // Column 0 begins a new row: x returns to the left and y moves down by the height of the
        // row just finished.
        if (c == 0) {
            x = 0;
            if (r > 0) y += m.row[r - 1] + v_separation;
        }
        fit_child(k, {x, y, m.col[c], m.row[r]});
        x += m.col[c] + h_separation;
        ++i;
    });
}

// The content is placed at a negative offset once scrolled, so without clipping it would be drawn
// outside the area.
ScrollArea::ScrollArea(std::string name) : Control(std::move(name)) { clip_children = true; }

// The first visible control is the content; any further children are not placed by this class.
static Control* first_control(const Control& c) {
    for (const auto& k : c.children())
        if (Control* ctl = k->as_control(); ctl && ctl->visible) return ctl;
    return nullptr;
}

// Width is passed on because there is no sideways scrolling, while a height of 0 lets a parent
// make the area shorter than its content.
Vec2 ScrollArea::content_minimum_size() const {
    const Control* content = first_control(*this);
    return content ? Vec2{content->minimum_size().x, 0} : Vec2{};
}

// Depends on the height found by the last layout. Before the first one it is 0, so set_scroll()
// can then only store 0. Afterwards, content of 500 in an area of 200 gives 300.
float ScrollArea::max_scroll() const { return std::max(0.0f, content_height_ - size().y); }

void ScrollArea::set_scroll(float y) {
    scroll_ = std::clamp(y, 0.0f, max_scroll());
    queue_layout();
}

void ScrollArea::layout_children() {
    Control* content = first_control(*this);
    if (!content) return;
    // Content shorter than the area is stretched to fill it. This must be set before the next
    // line, because max_scroll() reads it; the clamp there pulls the offset back when the content
    // has shrunk.
    content_height_ = std::max(content->minimum_size().y, size().y);
    scroll_ = std::clamp(scroll_, 0.0f, max_scroll());
    content->place({0, -scroll_, size().x, content_height_});
}

bool ScrollArea::on_wheel(const WheelEvent& e) {
    // With nothing to scroll the event is reported as not handled.
    if (max_scroll() <= 0) return false;
    set_scroll(scroll_ + e.dy * wheel_step);
    // set_scroll() only queues a layout; doing it now puts the content in its new place before
    // this call returns.
    layout_children();
    return true;
}

// Watches presses without claiming them, so a button inside still gets its click. Only the move
// that passes 8 px vertically returns true and starts the drag; on_pointer() then carries on from
// the same fields.
bool ScrollArea::intercepts_pointer(const PointerEvent& e) {
    if (e.phase == PointerPhase::Down) {
        pressing_ = true;
        dragging_ = false;
        press_at_ = e.position;
        press_scroll_ = scroll_;
        return false;
    }
    if (e.phase == PointerPhase::Move && pressing_ && !dragging_ && std::abs(e.position.y - press_at_.y) > 8) {
        dragging_ = true;
        return true;
    }
    // Without this, a pointer moving after the release could still start a drag.
    if (e.phase == PointerPhase::Up) pressing_ = false;
    return false;
}

bool ScrollArea::on_pointer(const PointerEvent& e) {
    switch (e.phase) {
    case PointerPhase::Down:
        pressing_ = true;
        dragging_ = false;
        press_at_ = e.position;
        press_scroll_ = scroll_;
        return true;
    case PointerPhase::Move:
        if (!pressing_) return false;
        if (!dragging_ && std::abs(e.position.y - press_at_.y) > 8) dragging_ = true;
        if (dragging_) {
            // Measured from the press and not from the last event, so clamping at the ends adds up
            // no error. Pressed at scroll 100 and moved up by 30, the offset is 130.
            set_scroll(press_scroll_ - (e.position.y - press_at_.y));
            layout_children();
        }
        return true;
    case PointerPhase::Up:
    case PointerPhase::Cancel:
        pressing_ = dragging_ = false;
        return true;
    }
    return false;
}

void ScrollArea::draw_over(Renderer& r) {
    if (max_scroll() <= 0) return;
    // A thin thumb tells that there is more to see.
    const float h = size().y * size().y / content_height_;
    // The thumb travels over the height it does not fill. An area of 200 with content of 500 has a
    // thumb of 80 and a travel of 120, so scroll 150 of 300 puts it at 60. The return above rules
    // out a division by zero here.
    const float y = (size().y - h) * (scroll_ / max_scroll());
    r.draw_rect({size().x - 4, y, 3, h}, Color{1, 1, 1, 0.28f});
}

}  // namespace veldar
