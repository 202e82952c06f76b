/*
 * Checks where nodes end up after layout and which of them update as the tree is stepped. Most
 * tests build a small tree, call layout() and compare rects, which are relative to the parent,
 * with sizes worked out by hand from minimum sizes, separations and margins. Others cover
 * inherited visibility and opacity, freeing nodes during an update, and the placement of an image
 * in its rect.
 */
#include <gtest/gtest.h>

#include "platform/Containers.h"
#include "platform/SceneTree.h"
#include "platform/Widgets.h"

namespace veldar {
namespace {

// Adds a control whose size is known from its minimum alone, so that expected rects can be
// computed. The expand flag is set on both axes, and a box uses the one along its direction.
Control& fixed(Node& parent, const std::string& name, Vec2 min, bool expand = false) {
    auto& c = parent.add<Control>(name);
    c.custom_minimum_size = min;
    c.h_flags.expand = c.v_flags.expand = expand;
    return c;
}

TEST(Tree, FindByNameVisibilityAndOpacityAreInherited) {
    SceneTree tree({720, 1280});
    auto& a = tree.root().add<Control>("A");
    auto& b = a.add<Control>("B");
    auto& c = b.add<Label>("C", "metin");
    EXPECT_EQ(tree.root().find("C"), &c);
    // B exists but is a plain Control, so the typed search gives null instead of a wrong cast.
    EXPECT_EQ(tree.root().find_as<Label>("B"), nullptr);
    EXPECT_EQ(tree.root().find("nothing"), nullptr);

    a.modulate.a = 0.5f;
    b.modulate.a = 0.5f;
    // Opacity multiplies down the tree: 0.5 * 0.5 * 1 = 0.25.
    EXPECT_FLOAT_EQ(c.effective_modulate().a, 0.25f);
    a.visible = false;
    EXPECT_FALSE(c.is_visible_in_tree());
    EXPECT_TRUE(c.visible);
}

TEST(Tree, AnchorsAndOffsetsFollowTheParent) {
    SceneTree tree({600, 1280});
    auto& full = tree.root().add<Control>("Full");
    full.set_anchors_preset(Preset::FullRect, 10);
    auto& column = tree.root().add<Control>("Column");
    column.set_anchors(0.5f, 0, 0.5f, 1);
    column.set_offsets(-100, 0, 100, 0);
    tree.layout();
    EXPECT_EQ(full.rect(), Rect2(10, 10, 580, 1260));
    // Both side anchors sit at the middle, 300, and the offsets reach 100 to each side: x runs
    // from 200 to 400. Anchors 0 and 1 span the height.
    EXPECT_EQ(column.rect(), Rect2(200, 0, 200, 1280));

    tree.set_viewport_size({1000, 1280});
    // There is no layout() call here: changing the viewport size is enough. The middle is now 500,
    // so the left edge is 400.
    EXPECT_EQ(column.rect(), Rect2(400, 0, 200, 1280));
}

TEST(Tree, ScaleAndRotationDoNotMoveNeighbours) {
    SceneTree tree;
    auto& row = tree.root().add<HBox>("Row");
    row.set_rect(0, 0, 300, 50);
    row.separation = 0;
    auto& first = fixed(row, "First", {100, 50});
    auto& second = fixed(row, "Second", {100, 50});
    first.pivot_at_center = true;
    tree.layout();
    first.scale = {1.5f, 1.5f};
    first.rotation = 0.3f;
    tree.layout();
    EXPECT_EQ(second.rect().position.x, 100);
    // The layout rect ignores scale and rotation. They show in global_rect, which grows around the
    // centre pivot and so keeps its middle at x 50.
    EXPECT_EQ(first.rect(), Rect2(0, 0, 100, 50));
    // The drawing grows about the centre.
    EXPECT_GT(first.global_rect().size.x, 100);
    EXPECT_NEAR(first.global_rect().center().x, 50, 0.01);
}

TEST(Containers, BoxSeparationExpandAndAlignment) {
    SceneTree tree;
    auto& row = tree.root().add<HBox>("Row");
    row.separation = 10;
    row.set_rect(0, 0, 400, 40);
    auto& a = fixed(row, "A", {50, 20});
    auto& b = fixed(row, "B", {50, 20}, true);
    auto& c = fixed(row, "C", {50, 20});
    tree.layout();
    EXPECT_EQ(a.rect(), Rect2(0, 0, 50, 40));   // fills the cross axis
    EXPECT_EQ(b.rect(), Rect2(60, 0, 280, 40)); // takes the spare width
    EXPECT_EQ(c.rect(), Rect2(350, 0, 50, 40));
    // Three widths of 50 and two gaps of 10 make 170. The spare 400 - 170 = 230 goes to B, the
    // expanding child, which becomes 50 + 230 = 280 wide and pushes C to 350.
    EXPECT_EQ(row.minimum_size(), Vec2(170, 20));

    b.h_flags.expand = false;
    row.alignment = Anchor::Center;
    c.visible = false;  // hidden children take no room
    c.v_flags.fill = false;
    tree.layout();
    // A and B with one gap take 110, leaving 290. Half of that, 145, goes before A, and B follows
    // at 145 + 50 + 10 = 205.
    EXPECT_EQ(a.rect().position.x, 145);
    EXPECT_EQ(b.rect().position.x, 205);

    b.v_flags.fill = false;
    b.v_flags.align = Anchor::End;
    tree.layout();
    // Without fill B keeps its minimum height of 20, and the end alignment puts it at 40 - 20 =
    // 20.
    EXPECT_EQ(b.rect(), Rect2(205, 20, 50, 20));
}

TEST(Containers, VBoxMarginCenterAndGrid) {
    SceneTree tree;
    auto& margin = tree.root().add<MarginBox>("Margin");
    margin.set_rect(0, 0, 300, 300);
    margin.set_margins(20);
    auto& col = margin.add<VBox>("Col");
    col.separation = 5;
    auto& top = fixed(col, "Top", {10, 30});
    auto& grid = col.add<Grid>("Grid");
    grid.columns = 2;
    grid.h_separation = grid.v_separation = 4;
    fixed(grid, "G0", {40, 10});
    auto& g1 = fixed(grid, "G1", {60, 10});
    auto& g2 = fixed(grid, "G2", {20, 25});
    tree.layout();
    EXPECT_EQ(col.rect(), Rect2(20, 20, 260, 260));
    EXPECT_EQ(top.rect(), Rect2(0, 0, 260, 30));
    // Each column is as wide as its widest cell and each row as high as its highest: 40 + 4 + 60 =
    // 104 by 10 + 4 + 25 = 39. G2 is stretched from 20 to its column's 40.
    EXPECT_EQ(grid.minimum_size(), Vec2(104, 39));
    EXPECT_EQ(g1.rect(), Rect2(44, 0, 60, 10));
    EXPECT_EQ(g2.rect(), Rect2(0, 14, 40, 25));

    auto& center = tree.root().add<CenterBox>("Center");
    center.set_rect(0, 0, 200, 100);
    auto& inner = fixed(center, "Inner", {50, 30});
    tree.layout();
    // The spare room is halved on each axis: (200 - 50) / 2 = 75 and (100 - 30) / 2 = 35.
    EXPECT_EQ(inner.rect(), Rect2(75, 35, 50, 30));
}

TEST(Containers, ScrollAreaClampsAndPlacesItsContent) {
    SceneTree tree;
    auto& scroll = tree.root().add<ScrollArea>("Scroll");
    scroll.set_rect(0, 0, 200, 100);
    auto& content = scroll.add<VBox>("Content");
    for (int i = 0; i < 5; ++i) fixed(content, "Row" + std::to_string(i), {10, 40});
    tree.layout();
    // Five rows of 40 and four gaps of 4 make 216, and 100 of that is in view, so 116 is left to
    // scroll. The content moves up by the scroll amount, hence the negative y below.
    EXPECT_FLOAT_EQ(scroll.max_scroll(), 5 * 40 + 4 * 4 - 100);
    scroll.set_scroll(1000);
    tree.layout();
    EXPECT_FLOAT_EQ(scroll.scroll(), scroll.max_scroll());
    EXPECT_FLOAT_EQ(content.rect().position.y, -scroll.max_scroll());
    scroll.set_scroll(-5);
    EXPECT_FLOAT_EQ(scroll.scroll(), 0);
}

TEST(Tree, QueueFreeDuringAnUpdateIsSafe) {
    struct SelfRemover : Node {
        using Node::Node;
        void update(double) override { queue_free(); }
    };
    SceneTree tree;
    auto& doomed = tree.root().add<SelfRemover>("Doomed");
    // Parent and child both ask to be freed in the same step, so the child's request must not
    // touch a node that already went with its parent.
    doomed.add<SelfRemover>("Child");
    tree.root().add<Node>("Stays");
    tree.step(0.016);
    EXPECT_EQ(tree.root().find("Doomed"), nullptr);
    EXPECT_EQ(tree.root().find("Child"), nullptr);
    EXPECT_NE(tree.root().find("Stays"), nullptr);
}

TEST(Tree, AHiddenSubtreeRunsNoUpdateButItsTweensAndTimersGoOn) {
    struct Counter : Node {
        using Node::Node;
        int updates = 0;
        void update(double) override { ++updates; }
    };
    SceneTree tree;
    auto& screen = tree.root().add<Counter>("Screen");
    auto& inner = screen.add<Counter>("Inner");
    screen.visible = false;
    auto tw = tree.create_tween();
    tw->property(inner, Prop::Opacity, 0.0f, 0.05);
    bool fired = false;
    tree.after(0.05, [&] { fired = true; });
    // Ten steps of 0.01 pass the 0.05 at which the tween and the timer end, while both counters
    // stay at zero.
    for (int i = 0; i < 10; ++i) tree.step(0.01);
    EXPECT_EQ(screen.updates, 0);
    EXPECT_EQ(inner.updates, 0);
    EXPECT_FLOAT_EQ(inner.opacity(), 0.0f);
    EXPECT_TRUE(fired);

    screen.visible = true;
    inner.visible = false;
    tree.step(0.01);
    EXPECT_EQ(screen.updates, 1);
    EXPECT_EQ(inner.updates, 0);
}

TEST(Widgets, APanelLaysItsChildrenInsideItsContentMargins) {
    SceneTree tree;
    auto box = make_box(Color::black(), 12);
    box->content_margin = {10, 20, 30, 40};  // top, left, right, bottom
    auto& panel = tree.root().add<Panel>("Panel", box);
    auto& inner = panel.add<Control>("Inner");
    inner.set_anchors_preset(Preset::FullRect);
    inner.custom_minimum_size = {50, 20};
    panel.set_rect(0, 0, 300, 200);
    tree.layout();
    // Left 20 and right 30 leave 250 of 300, and top 10 and bottom 40 leave 150 of 200. The
    // minimum size adds the same margins to the child's 50 by 20.
    EXPECT_EQ(inner.rect(), Rect2(20, 10, 250, 150));
    EXPECT_EQ(panel.minimum_size(), Vec2(50 + 20 + 30, 20 + 10 + 40));
}

TEST(Widgets, ImageCoverCropsAndKeepCenteredLetterboxes) {
    auto img = Image::from_pixels(200, 100, std::vector<std::uint8_t>(200 * 100 * 4, 255));
    SceneTree tree;
    auto& rect = tree.root().add<ImageRect>("Pic", img);
    rect.set_rect(0, 0, 100, 100);
    Rect2 dest, uv;
    rect.stretch = StretchMode::Cover;
    rect.image_placement(dest, uv);
    EXPECT_EQ(dest, Rect2(0, 0, 100, 100));
    // The 200 by 100 image must keep its full height to cover the square, so only 100 of its 200
    // columns show: half the width, starting at a quarter.
    EXPECT_FLOAT_EQ(uv.size.x, 0.5f);
    EXPECT_FLOAT_EQ(uv.position.x, 0.25f);
    rect.stretch = StretchMode::KeepCentered;
    rect.image_placement(dest, uv);
    // To fit whole, the image is halved to 100 by 50, which leaves 25 above and below.
    EXPECT_EQ(dest, Rect2(0, 25, 100, 50));
    EXPECT_EQ(uv, Rect2(0, 0, 1, 1));
}

}  // namespace
}  // namespace veldar
