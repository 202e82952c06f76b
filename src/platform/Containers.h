#pragma once
// Layout containers. A container places its visible Control children and
// ignores their anchors; a child's size flags decide how it fills its cell.
//
//   auto& row = parent.add<HBox>("Buttons");
//   row.separation = 12;
//   row.alignment = Anchor::Center;                  // where the children sit when none expands
//   auto& name_box = row.add<VBox>("NameBox");
//   name_box.h_flags.expand = true;                  // takes the spare width
//   auto& scroll = parent.add<ScrollArea>("List");   // vertical only: wheel and drag
//   auto& grid = scroll.add<Grid>("Items");          // the scroll area's one child
//   grid.columns = 3;

#include "platform/Node.h"

namespace veldar {

// Children in a row (HBox) or a column (VBox), `separation` apart.
class BoxContainer : public Control {
public:
    BoxContainer(std::string name, bool vertical);
    const char* kind() const override { return vertical_ ? "vbox" : "hbox"; }
    float separation = 4;
    Anchor alignment = Anchor::Begin;
    Vec2 content_minimum_size() const override;
    void layout_children() override;
    bool is_vertical() const { return vertical_; }

private:
    bool vertical_;
};

class VBox : public BoxContainer {
public:
    explicit VBox(std::string name = {}) : BoxContainer(std::move(name), true) {}
};

class HBox : public BoxContainer {
public:
    explicit HBox(std::string name = {}) : BoxContainer(std::move(name), false) {}
};

// Every child fills the rectangle less the margins.
class MarginBox : public Control {
public:
    explicit MarginBox(std::string name = {});
    const char* kind() const override { return "margin"; }
    float margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
    void set_margins(float all) { margin_left = margin_top = margin_right = margin_bottom = all; }
    Vec2 content_minimum_size() const override;
    void layout_children() override;
};

// Every child at its minimum size, centred.
class CenterBox : public Control {
public:
    explicit CenterBox(std::string name = {});
    const char* kind() const override { return "center"; }
    Vec2 content_minimum_size() const override;
    void layout_children() override;
};

// Children in rows of `columns` cells; column widths and row heights are
// the largest minimum in them; expanding columns share the spare width.
class Grid : public Control {
public:
    explicit Grid(std::string name = {});
    const char* kind() const override { return "grid"; }
    int columns = 2;
    float h_separation = 4, v_separation = 4;
    Vec2 content_minimum_size() const override;
    void layout_children() override;
};

// A vertical scroll area: its first Control child spans the width and is as
// tall as its minimum height; the wheel and a drag (which it takes over from
// buttons inside once the pointer has moved 8 px) scroll it.
class ScrollArea : public Control {
public:
    explicit ScrollArea(std::string name = {});
    const char* kind() const override { return "scroll"; }
    float scroll() const { return scroll_; }
    void set_scroll(float y);
    float max_scroll() const;
    float wheel_step = 48;

    Vec2 content_minimum_size() const override;
    void layout_children() override;
    bool on_pointer(const PointerEvent& e) override;
    bool on_wheel(const WheelEvent& e) override;
    bool intercepts_pointer(const PointerEvent& e) override;
    void draw_over(Renderer& r) override;

private:
    float scroll_ = 0;
    float content_height_ = 0;
    bool pressing_ = false;
    bool dragging_ = false;
    Vec2 press_at_;
    float press_scroll_ = 0;
};

}  // namespace veldar
