/*
 * Keeps a tree in which each parent owns its children, and lays out the controls in it. Entering
 * or leaving a SceneTree runs down the whole subtree through set_tree, which calls the hooks and
 * tells the tree who left. Controls store anchors and offsets; setters change these and queue a
 * layout, and layout_children later turns them into rectangles that place applies. Focus, hover
 * and deferred work belong to the SceneTree, so outside one those calls do nothing or answer
 * false.
 */
#include "platform/Node.h"

#include <algorithm>
#include <atomic>

#include "platform/SceneTree.h"

namespace veldar {

namespace {
// Raised when a node is built or destroyed and by note_content_changed; add_child and remove_child
// do not raise it themselves. Relaxed order is enough for a bare count, but it publishes no other
// data between threads.
std::atomic<std::uint64_t> g_scene_changes{0};
}

std::uint64_t Node::scene_changes() { return g_scene_changes.load(std::memory_order_relaxed); }
void Node::note_content_changed() { g_scene_changes.fetch_add(1, std::memory_order_relaxed); }

Node::Node(std::string name) : name_(std::move(name)), alive_(std::make_shared<char>(0)) {
    g_scene_changes.fetch_add(1, std::memory_order_relaxed);
}

Node::~Node() {
    g_scene_changes.fetch_add(1, std::memory_order_relaxed);
    if (tree_) tree_->node_leaving(*this);
    // Children first leave while the parent still exists.
    while (!children_.empty()) children_.pop_back();
}

Node& Node::add_child(std::unique_ptr<Node> child) {
    Node& ref = *child;
    // Parent and list are set before set_tree, so the enter hooks already find the node in its
    // place.
    ref.parent_ = this;
    children_.push_back(std::move(child));
    if (tree_) {
        ref.set_tree(tree_);
        tree_->queue_layout();
    }
    return ref;
}

std::unique_ptr<Node> Node::remove_child(Node& child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    // The parent is cleared before set_tree, so exit hooks run with no parent but with the old
    // tree still set.
    owned->parent_ = nullptr;
    if (owned->tree_) {
        owned->tree_->queue_layout();
        owned->set_tree(nullptr);
    }
    return owned;
}

void Node::queue_free() {
    if (tree_) {
        tree_->queue_free(*this);
    } else if (parent_) {
        // Outside a tree the node dies at once, so nothing may touch it after this call; with
        // neither tree nor parent, nothing happens.
        parent_->remove_child(*this);  // returned pointer destroys it
    }
}

void Node::move_child(Node& child, std::size_t index) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    // The index counts places after the removal: moving A to 1 in A, B, C gives B, A, C, and too
    // large an index means last. No enter or exit hooks run.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
    if (tree_) tree_->queue_layout();
}

Node* Node::find(std::string_view name) {
    if (name_ == name) return this;
    for (auto& c : children_)
        if (Node* n = c->find(name)) return n;
    return nullptr;
}

static Node* first_visible(Node& node, std::string_view name) {
    if (!node.visible) return nullptr;
    if (node.name() == name) return &node;
    for (auto& c : node.children())
        if (Node* n = first_visible(*c, name)) return n;
    return nullptr;
}

Node* Node::find_visible(std::string_view name) {
    // The search below checks visibility only from this node down, so hidden ancestors are ruled
    // out here.
    if (parent_ && !parent_->is_visible_in_tree()) return nullptr;
    return first_visible(*this, name);
}

bool Node::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible) return false;
    return true;
}

Color Node::effective_modulate() const {
    Color c = modulate;
    for (const Node* n = parent_; n; n = n->parent_) c = c * n->modulate;
    return c;
}

Transform2D Node::global_transform() const {
    Transform2D t = local_transform();
    // Each ancestor multiplies from the left, so a point goes through the node's own transform
    // first and the root's last.
    for (const Node* n = parent_; n; n = n->parent_) t = n->local_transform() * t;
    return t;
}

// On leaving, a node's hooks run before its children's; on entering, after them, so a parent's
// enter hook finds its children already in the tree.
void Node::set_tree(SceneTree* tree) {
    if (tree_ == tree) return;
    if (tree_) {
        on_exit_tree();
        exiting_tree.emit();
        tree_->node_leaving(*this);
    }
    tree_ = tree;
    for (auto& c : children_) c->set_tree(tree);
    if (tree_) {
        on_enter_tree();
        entered_tree.emit();
    }
}

// Control -----------------------------------------------------------------

Control::Control(std::string name) : Node(std::move(name)) {}

void Control::set_anchors(float l, float t, float r, float b) {
    anchor_left = l, anchor_top = t, anchor_right = r, anchor_bottom = b;
    queue_layout();
}

void Control::set_offsets(float l, float t, float r, float b) {
    offset_left = l, offset_top = t, offset_right = r, offset_bottom = b;
    queue_layout();
}

void Control::set_anchors_preset(Preset p, float m) {
    float al = 0, at = 0, ar = 0, ab = 0;
    switch (p) {
    case Preset::TopLeft: break;
    case Preset::TopRight: al = ar = 1; break;
    case Preset::BottomLeft: at = ab = 1; break;
    case Preset::BottomRight: al = ar = at = ab = 1; break;
    case Preset::CenterTop: al = ar = 0.5f; break;
    case Preset::CenterBottom: al = ar = 0.5f; at = ab = 1; break;
    case Preset::Center: al = ar = at = ab = 0.5f; break;
    case Preset::TopWide: ar = 1; break;
    case Preset::BottomWide: ar = 1; at = ab = 1; break;
    case Preset::LeftWide: ab = 1; break;
    case Preset::RightWide: al = ar = 1; ab = 1; break;
    case Preset::VCenterWide: al = 0; ar = 1; at = ab = 0.5f; break;
    case Preset::HCenterWide: al = ar = 0.5f; ab = 1; break;
    case Preset::FullRect: ar = ab = 1; break;
    }
    // The offsets are worked out from the minimum size as it is now; if it grows later, place
    // extends the control right and down from its position.
    const Vec2 ms = minimum_size();
    // TopRight with margin 10 and minimum width 100 gives offsets -110 and -10, ending 10 inside
    // the parent's right edge. A centred axis ignores the margin.
    auto axis = [&](float a0, float a1, float size, float& o0, float& o1) {
        if (a0 == a1) {
            if (a0 == 0) { o0 = m; o1 = m + size; }
            else if (a0 == 1) { o0 = -m - size; o1 = -m; }
            else { o0 = -size / 2; o1 = size / 2; }
        } else {
            o0 = m;
            o1 = -m;
        }
    };
    axis(al, ar, ms.x, offset_left, offset_right);
    axis(at, ab, ms.y, offset_top, offset_bottom);
    set_anchors(al, at, ar, ab);
}

void Control::set_rect(Rect2 r) {
    anchor_left = anchor_top = anchor_right = anchor_bottom = 0;
    offset_left = r.position.x;
    offset_top = r.position.y;
    offset_right = r.position.x + r.size.x;
    offset_bottom = r.position.y + r.size.y;
    // Applied at once, so the new size can be read before the queued layout runs.
    place(r);
    queue_layout();
}

void Control::move_to(Vec2 pos) {
    const Vec2 d = pos - position;
    // Both edges shift equally, so the next layout arrives at the same position with the size
    // unchanged.
    offset_left += d.x, offset_right += d.x, offset_top += d.y, offset_bottom += d.y;
    position = pos;
    queue_layout();
}

void Control::resize_to(Vec2 s) {
    // Keeps the anchors: a stretching axis takes the size less the anchored span.
    const Control* p = parent() ? parent()->as_control() : nullptr;
    const Vec2 ps = p ? p->size() : Vec2{};
    // In a parent 400 wide with anchors 0 and 1 and left offset 10, a width of 300 gives a right
    // offset of -90; layout then spans 10 to 310.
    offset_right = offset_left + s.x - ps.x * (anchor_right - anchor_left);
    offset_bottom = offset_top + s.y - ps.y * (anchor_bottom - anchor_top);
    place({position, s});
    queue_layout();
}

Vec2 Control::minimum_size() const {
    const Vec2 c = content_minimum_size();
    return {std::max(custom_minimum_size.x, c.x), std::max(custom_minimum_size.y, c.y)};
}

Rect2 Control::global_rect() const {
    const Transform2D t = global_transform();
    // All four corners are needed because a rotated control's bounds may be set by any of them.
    const Vec2 p[4] = {t.apply({0, 0}), t.apply({size_.x, 0}), t.apply({0, size_.y}), t.apply(size_)};
    float x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void Control::place(Rect2 r) {
    const Vec2 ms = minimum_size();
    r.size.x = std::max(r.size.x, ms.x);
    r.size.y = std::max(r.size.y, ms.y);
    // Position and size are both stored before resized is emitted, so its listeners see the final
    // rectangle; a move alone emits nothing.
    position = r.position;
    if (r.size != size_) {
        size_ = r.size;
        if (pivot_at_center) pivot = size_ * 0.5f;
        resized.emit();
    }
}

void Control::fit_child(Control& child, Rect2 cell) {
    const Vec2 ms = child.minimum_size();
    Rect2 r = cell;
    auto axis = [](const SizeFlags& f, float cell_pos, float cell_size, float min, float& pos, float& size) {
        if (f.fill) {
            pos = cell_pos;
            size = cell_size;
            return;
        }
        // Alignment uses the size cut to the cell, but place restores the minimum: a minimum of 80
        // in a cell of 50 starts at the cell's edge and runs 30 past its end.
        size = std::min(min, cell_size);
        switch (f.align) {
        case Anchor::Begin: pos = cell_pos; break;
        case Anchor::Center: pos = cell_pos + std::floor((cell_size - size) / 2); break;
        case Anchor::End: pos = cell_pos + cell_size - size; break;
        }
    };
    axis(child.h_flags, cell.position.x, cell.size.x, ms.x, r.position.x, r.size.x);
    axis(child.v_flags, cell.position.y, cell.size.y, ms.y, r.position.y, r.size.y);
    child.place(r);
}

void Control::layout_children() {
    for (auto& c : children()) {
        Control* k = c->as_control();
        if (!k) continue;
        // In a parent 400 wide, anchors of 0.5 with offsets -50 and 50 span 150 to 250.
        const float x0 = size_.x * k->anchor_left + k->offset_left;
        const float y0 = size_.y * k->anchor_top + k->offset_top;
        const float x1 = size_.x * k->anchor_right + k->offset_right;
        const float y1 = size_.y * k->anchor_bottom + k->offset_bottom;
        k->place({x0, y0, x1 - x0, y1 - y0});
    }
}

bool Node::runs_in_pause() const {
    for (const Node* n = this; n; n = n->parent())
        if (n->runs_while_paused) return true;
    return false;
}

bool Control::is_holding_input() const {
    for (const Node* n = this; n; n = n->parent())
        if (const auto* c = dynamic_cast<const Control*>(n); c && c->holds_input) return true;
    return false;
}

bool Control::has_focus() const { return tree() && tree()->focus_owner() == this; }
void Control::grab_focus() {
    if (tree()) tree()->set_focus(this);
}
void Control::release_focus() {
    // The check keeps a control from clearing another's focus and ensures there is a tree to call.
    if (has_focus()) tree()->set_focus(nullptr);
}
bool Control::is_hovered() const { return tree() && tree()->hovered() == this; }

void Control::queue_layout() {
    if (tree()) tree()->queue_layout();
}

}  // namespace veldar
