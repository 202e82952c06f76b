#include "platform/SceneTree.h"

#include <algorithm>

#include "platform/Renderer.h"
#include "platform/Widgets.h"

namespace veldar {

SceneTree::SceneTree(Vec2 viewport_size) : viewport_(viewport_size), random_(&default_random_) {
    root_ = std::make_unique<Control>("Root");
    spare_tweens_.reserve(MAX_SPARE_TWEENS);
    // A busy screen's worth of tweens made up front, so its first animations
    // take from the pool rather than the heap.
    for (std::size_t i = 0; i < FIRST_SPARE_TWEENS; ++i) spare_tweens_.push_back(std::make_shared<Tween>());
    root_->mouse_filter = MouseFilter::Ignore;
    root_->set_tree(this);
    root_->place({{0, 0}, viewport_});
}

SceneTree::~SceneTree() {
    root_.reset();
}

void SceneTree::set_viewport_size(Vec2 size) {
    if (size == viewport_) return;
    viewport_ = size;
    root_->place({{0, 0}, viewport_});
    layout_dirty_ = true;
    layout();
    viewport_changed.emit(viewport_);
}

void SceneTree::set_paused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    paused_changed.emit(paused);
}

void SceneTree::set_window_minimised(bool minimised) {
    if (minimised == window_minimised_) return;
    window_minimised_ = minimised;
    window_minimised.emit(minimised);
}

void SceneTree::clear() {
    for (auto& t : tweens_) t->kill();
    for (auto& t : new_tweens_) t->kill();
    tweens_.clear();
    new_tweens_.clear();
    spare_tweens_.clear();
    timers_.cancel_all();
    while (root_->child_count() > 0) root_->remove_child(*root_->child(root_->child_count() - 1));
}

TweenRef SceneTree::create_tween() {
    // A finished tween that no one else holds any more is made new again.
    TweenRef t;
    for (std::size_t i = spare_tweens_.size(); i-- > 0;) {
        if (spare_tweens_[i].use_count() != 1) continue;
        t = std::move(spare_tweens_[i]);
        spare_tweens_[i] = std::move(spare_tweens_.back());
        spare_tweens_.pop_back();
        t->reset();
        break;
    }
    if (!t) t = std::make_shared<Tween>();
    new_tweens_.push_back(t);
    return t;
}

TweenRef SceneTree::create_tween(Node& owner) {
    TweenRef t = create_tween();
    t->bind_to(owner.lifetime());
    return t;
}

void SceneTree::settle_new_tweens(double seconds) {
    std::vector<TweenRef> settling;
    settling.swap(new_tweens_);
    for (const TweenRef& t : settling) t->step(seconds);
    // Finished ones are let go of at the next step, with the rest.
    for (TweenRef& t : settling) new_tweens_.push_back(std::move(t));
}

void SceneTree::step(double dt) {
    time_ += dt;
    ++frames_;
    for (auto& t : new_tweens_) tweens_.push_back(std::move(t));
    new_tweens_.clear();
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        // A held reference: a callback may clear the tree's tweens (a screen
        // change) while this one is still stepping. New tweens wait in new_tweens_.
        const TweenRef t = tweens_[i];
        if (paused_ && !t->runs_while_paused()) continue;
        t->step(dt);
    }
    // Finished tweens let go of their targets and callbacks and wait to be reused.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i]->is_running()) {
            if (kept != i) tweens_[kept] = std::move(tweens_[i]);
            ++kept;
            continue;
        }
        tweens_[i]->release_steps();
        if (spare_tweens_.size() < MAX_SPARE_TWEENS) spare_tweens_.push_back(std::move(tweens_[i]));
        tweens_[i].reset();
    }
    tweens_.resize(kept);
    timers_.step(dt, paused_);
    frame.emit(dt);
    update_nodes(*root_, dt, paused_);
    timers_.flush_deferred();
    while (!free_queue_.empty()) {
        Node* n = free_queue_.back();
        free_queue_.pop_back();
        if (Node* p = n->parent()) p->remove_child(*n);
    }
    layout();
}

void SceneTree::update_nodes(Node& node, double dt, bool held) {
    // A hidden node and everything under it rest: a screen built once and
    // kept hidden costs nothing per frame. Tweens and timers still run.
    if (!node.visible) return;
    // In a pause only the subtrees that run in it update.
    if (held && node.runs_while_paused) held = false;
    if (!held) node.update(dt);
    // Index loop: an update may add children (appended, updated next frame
    // here too) or queue frees, which wait for the end of the frame.
    const std::size_t count = node.children().size();
    for (std::size_t i = 0; i < count && i < node.children().size(); ++i)
        update_nodes(*node.children()[i], dt, held);
}

void SceneTree::layout() {
    // Wrapped labels learn their height from their width, so a change can
    // ripple once more; a few passes settle any tree.
    layout_node(*root_);
    for (int pass = 0; pass < 3 && layout_dirty_; ++pass) {
        layout_dirty_ = false;
        layout_node(*root_);
    }
    layout_dirty_ = false;
}

void SceneTree::layout_node(Control& c) {
    c.layout_children();
    for (auto& child : c.children()) {
        if (Control* k = child->as_control()) layout_node(*k);
        else layout_plain(*child);
    }
}

// Controls under a plain node (an effect layer, a sprite group) keep the
// rectangle they were given and lay out their own children.
void SceneTree::layout_plain(Node& n) {
    for (auto& child : n.children()) {
        if (Control* k = child->as_control()) layout_node(*k);
        else layout_plain(*child);
    }
}

void SceneTree::draw(Renderer& r) {
    capture_effects(*root_, r, Transform2D{}, Color::white());
    draw_node(*root_, r, Transform2D{}, Color::white());
}

// The elements with shader effects draw their own content into their
// capture first, so the main pass never waits for a capture in the middle.
void SceneTree::capture_effects(Node& node, Renderer& r, const Transform2D& parent_xf, Color parent_mod) {
    if (!node.visible) return;
    const Transform2D xf = parent_xf * node.local_transform();
    const Color mod = parent_mod * node.modulate;
    if (mod.a <= 0.0f) return;
    Control* ctl = node.as_control();
    if (node.effect && node.effect->is_loaded() && ctl) {
        r.set_transform(xf);
        r.set_modulate(mod * node.self_modulate);
        r.set_blend(node.blend == BlendMode::Additive ? 1 : 0);
        r.begin_effect(*node.effect, {{0, 0}, ctl->size()});
        node.draw(r);
        r.end_effect();
    }
    for (auto& c : node.children()) capture_effects(*c, r, xf, mod);
}

void SceneTree::draw_node(Node& node, Renderer& r, const Transform2D& parent_xf, Color parent_mod) {
    if (!node.visible) return;
    const Transform2D xf = parent_xf * node.local_transform();
    const Color mod = parent_mod * node.modulate;
    if (mod.a <= 0.0f) return;
    r.set_transform(xf);
    r.set_modulate(mod * node.self_modulate);
    r.set_blend(node.blend == BlendMode::Additive ? 1 : 0);
    Control* ctl = node.as_control();
    if (node.effect && node.effect->is_loaded() && ctl) {
        r.draw_effect(*node.effect, {{0, 0}, ctl->size()}, hidden_by_cover(*ctl));
    } else {
        node.draw(r);
    }
    const bool clip = node.clip_children && ctl;
    if (clip) {
        r.set_transform(xf);
        r.push_clip({{0, 0}, ctl->size()});
    }
    for (auto& c : node.children()) draw_node(*c, r, xf, mod);
    if (clip) r.pop_clip();
    r.set_transform(xf);
    r.set_modulate(mod * node.self_modulate);
    r.set_blend(node.blend == BlendMode::Additive ? 1 : 0);
    node.draw_over(r);
}

// Input -----------------------------------------------------------------------

Control* SceneTree::hit_test(Vec2 pos) { return hit_test_in(*root_, pos, Transform2D{}); }

Control* SceneTree::hit_test_in(Node& node, Vec2 pos, const Transform2D& parent_xf) {
    if (!node.visible) return nullptr;
    const Transform2D xf = parent_xf * node.local_transform();
    Control* ctl = node.as_control();
    const Vec2 local = xf.inverse().apply(pos);
    const bool inside = ctl && ctl->has_point(local);
    if (!(node.clip_children && ctl && !inside)) {
        const auto& kids = node.children();
        for (std::size_t i = kids.size(); i-- > 0;)
            if (Control* hit = hit_test_in(*kids[i], pos, xf)) return hit;
    }
    if (ctl && inside && ctl->mouse_filter != MouseFilter::Ignore) return ctl;
    return nullptr;
}

static Control* control_parent(Control* c) {
    for (Node* n = c->parent(); n; n = n->parent())
        if (Control* k = n->as_control()) return k;
    return nullptr;
}

bool SceneTree::deliver_pointer(Control* target, PointerEvent e, bool bubble) {
    for (Control* c = target; c; c = bubble ? control_parent(c) : nullptr) {
        if (c->mouse_filter == MouseFilter::Ignore) continue;
        e.local = c->to_local(e.position);
        const std::weak_ptr<void> alive = c->lifetime();
        const bool used = !c->disabled && c->on_pointer(e);
        // A handler may have changed the screen: a control gone from the tree takes nothing more.
        if (alive.expired() || c->tree() != this) return used;
        if (used || c->mouse_filter == MouseFilter::Stop) {
            if (e.phase == PointerPhase::Down) capture_ = c;
            return used;
        }
    }
    return false;
}

void SceneTree::pointer_down(Vec2 pos, int button) {
    pointer_ = pos;
    update_hover(pos);
    if (capture_) return;  // one gesture at a time
    focus_visible_ = false;
    Control* target = hit_test(pos);
    if (target && target->is_holding_input()) return;
    if (!target) {
        set_focus(nullptr);
        return;
    }
    if (target->focus_mode == FocusMode::Click && !target->disabled) set_focus(target);
    else if (focus_ && focus_ != target) set_focus(nullptr);
    PointerEvent e{PointerPhase::Down, pos, {}, button};
    // Ancestors that take over gestures see the press first.
    for (Control* a = control_parent(target); a; a = control_parent(a)) {
        PointerEvent pe = e;
        pe.local = a->to_local(pos);
        a->intercepts_pointer(pe);
    }
    capture_ = nullptr;
    const std::weak_ptr<void> target_alive = target->lifetime();
    deliver_pointer(target, e, true);
    if (!capture_ && !target_alive.expired() && target->tree() == this) capture_ = target;
    capture_button_ = button;
}

void SceneTree::pointer_move(Vec2 pos) {
    pointer_ = pos;
    update_hover(pos);
    if (!capture_) return;
    PointerEvent e{PointerPhase::Move, pos, {}, capture_button_};
    for (Control* a = control_parent(capture_); a; a = control_parent(a)) {
        PointerEvent pe = e;
        pe.local = a->to_local(pos);
        if (a->intercepts_pointer(pe)) {
            PointerEvent cancel{PointerPhase::Cancel, pos, capture_->to_local(pos), capture_button_};
            capture_->on_pointer(cancel);
            capture_ = a;
            break;
        }
    }
    e.local = capture_->to_local(pos);
    if (!capture_->disabled) capture_->on_pointer(e);
}

void SceneTree::pointer_up(Vec2 pos, int button) {
    pointer_ = pos;
    if (capture_) {
        Control* c = capture_;
        capture_ = nullptr;
        PointerEvent e{PointerPhase::Up, pos, c->to_local(pos), button};
        if (!c->disabled) c->on_pointer(e);
    }
    update_hover(pos);
}

void SceneTree::wheel(Vec2 pos, float dy) {
    WheelEvent e{pos, dy};
    for (Control* c = hit_test(pos); c; c = control_parent(c))
        if (c->on_wheel(e)) return;
}

void SceneTree::key(Key key, bool pressed, bool repeat) {
    KeyEvent e;
    e.key = key;
    e.pressed = pressed;
    e.repeat = repeat;
    e.action = key_action_for(key);
    ++key_serial_;
    if (pressed) focus_visible_ = true;
    if (focus_ && focus_->is_visible_in_tree() && focus_->is_holding_input()) return;
    if (focus_ && focus_->is_visible_in_tree() && !focus_->disabled && focus_->on_key(e)) return;
    // A held key's repeats are not new actions (a held arrow must not deal card after card).
    if (pressed && !repeat) unhandled_key.emit(e.action, key);
}

void SceneTree::text_input(std::string_view utf8) {
    if (focus_ && focus_->is_visible_in_tree() && !focus_->disabled) focus_->on_text(utf8);
}

void SceneTree::text_editing(std::string_view utf8, int cursor) {
    if (focus_ && focus_->is_visible_in_tree() && !focus_->disabled) focus_->on_text_editing(utf8, cursor);
}

void SceneTree::update_hover(Vec2 pos) {
    Control* h = hit_test(pos);
    if (h == hover_) return;
    Control* old = hover_;
    hover_ = h;
    if (old) {
        old->on_hover_changed(false);
        old->mouse_exited.emit();
    }
    if (h && h == hover_) {
        h->on_hover_changed(true);
        h->mouse_entered.emit();
    }
}

void SceneTree::set_focus(Control* c) {
    if (c == focus_) return;
    Control* old = focus_;
    focus_ = c;
    if (old) {
        old->on_focus_changed(false);
        old->focus_exited.emit();
    }
    if (c && c == focus_) {
        c->on_focus_changed(true);
        c->focus_entered.emit();
    }
}

void SceneTree::node_leaving(Node& node) {
    Node* n = &node;
    if (hover_ && static_cast<Node*>(hover_) == n) hover_ = nullptr;
    if (capture_ && static_cast<Node*>(capture_) == n) capture_ = nullptr;
    if (focus_ && static_cast<Node*>(focus_) == n) {
        focus_ = nullptr;
        if (on_text_input_wanted) on_text_input_wanted(false, {});
    }
    std::erase(free_queue_, n);
}

void SceneTree::queue_free(Node& node) {
    if (std::find(free_queue_.begin(), free_queue_.end(), &node) == free_queue_.end()) free_queue_.push_back(&node);
}

}  // namespace veldar
