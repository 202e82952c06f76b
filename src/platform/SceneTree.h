#pragma once
// The scene tree: the root control, the frame step, layout, input routing,
// tweens and timers. It needs no window and no GPU, so the whole UI runs
// headless in tests:
//
//   SceneTree tree({720, 1280});
//   auto& b = tree.root().add<Button>("Ok", "TAMAM");
//   b.set_rect(10, 10, 200, 60);
//   tree.step(1.0 / 60);                 // tweens → timers → frame → update → deferred → layout
//   tree.pointer_down({100, 40}); tree.pointer_up({100, 40});
//   Connection c = tree.unhandled_key.connect([](KeyAction a, Key key) { ... });
//
// Pointer routing: the topmost visible control under the pointer whose filter
// is not Ignore receives the press; if it does not use it and its filter is
// Pass, its ancestors are offered it in turn until one with Stop. The control
// that received the press captures the pointer: moves and the release go to it
// until release, wherever the pointer is. Hover follows the topmost control
// under the pointer (enter and leave notices). Keys go to the focused control;
// a key press it does not take is raised as `unhandled_key` with its action
// (auto-repeats of a held key are not raised).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Random.h"
#include "foundation/Signal.h"
#include "platform/Input.h"
#include "platform/Node.h"
#include "platform/Timers.h"
#include "platform/Tween.h"

namespace veldar {

class Renderer;

class SceneTree {
public:
    explicit SceneTree(Vec2 viewport_size = {720, 1280});
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    // The root fills the viewport.
    Control& root() { return *root_; }
    Vec2 viewport_size() const { return viewport_; }
    void set_viewport_size(Vec2 size);
    // Fires after the viewport's logical size changed (and the root resized).
    Signal<Vec2> viewport_changed;
    // The window was minimised (true) or came back (false); the app reports
    // it, the sound service holds its music meanwhile. Fires on a change only.
    void set_window_minimised(bool minimised);
    bool is_window_minimised() const { return window_minimised_; }
    Signal<bool> window_minimised;

    // One frame of dt seconds (the caller clamps). Order: tweens, timers, the
    // `frame` signal, the update of every visible node (a hidden node's
    // subtree is skipped), deferred calls, freed nodes, layout.
    void step(double dt);
    Signal<double> frame;
    double time() const { return time_; }
    std::uint64_t frame_count() const { return frames_; }

    // Destroys every node under the root (the app does this before its GL
    // context goes) and, with them, every tween, timer and deferred call: none
    // of them may reach a freed node.
    void clear();

    // Lays out the whole tree now (step does it too).
    void layout();
    void draw(Renderer& r);

    TweenRef create_tween();
    // A tween that stops, callbacks and all, once `owner` is destroyed.
    TweenRef create_tween(Node& owner);
    Timers& timers() { return timers_; }
    // Shortcuts for timers().after / timers().defer.
    TimerRef after(double seconds, std::function<void()> fn) { return timers_.after(seconds, std::move(fn)); }
    // A timer that never fires once `owner` is destroyed.
    TimerRef after(Node& owner, double seconds, std::function<void()> fn) {
        TimerRef t = timers_.after(seconds, std::move(fn), owner.lifetime());
        if (owner.runs_in_pause()) t->run_while_paused();
        return t;
    }
    void defer(std::function<void()> fn) { timers_.defer(std::move(fn)); }
    // The timer's owner decides whether it counts down in a pause.
    std::size_t running_tweens() const { return tweens_.size(); }
    // Plays the tweens started since the last frame `seconds` ahead at once,
    // held by a pause or not: a scene built anew shows as its entrances would
    // leave it. Tweens their callbacks start wait for the next frame.
    void settle_new_tweens(double seconds);

    // A paused tree still draws, takes input and raises `frame`, but only the
    // nodes that run in the pause (Node::runs_while_paused) update, and only
    // their tweens and timers advance; everything else holds where it is.
    void set_paused(bool paused);
    bool is_paused() const { return paused_; }
    Signal<bool> paused_changed;

    // The tree's source of chance (particles and anything visual).
    Random& random() { return *random_; }
    void set_random(Random& random) { random_ = &random; }

    // Synthetic and real input, in viewport coordinates.
    void pointer_down(Vec2 pos, int button = 1);
    void pointer_move(Vec2 pos);
    void pointer_up(Vec2 pos, int button = 1);
    void wheel(Vec2 pos, float dy);
    void key(Key key, bool pressed = true, bool repeat = false);
    void text_input(std::string_view utf8);
    void text_editing(std::string_view utf8, int cursor = 0);
    Vec2 pointer_position() const { return pointer_; }

    Signal<KeyAction, Key> unhandled_key;
    // Counts the key events delivered so far: a screen that one key opens
    // can tell that key from the next.
    std::uint64_t key_serial() const { return key_serial_; }
    // Asks the window for IME text input (true while a text input has focus).
    std::function<void(bool wanted, Rect2 where)> on_text_input_wanted;

    Control* hit_test(Vec2 pos);
    Control* focus_owner() const { return focus_; }
    // Whether the focus should show: from the first key until the next
    // pointer press (a mouse or touch player sees no focus box or ring).
    bool focus_visible() const { return focus_visible_; }
    Control* hovered() const { return hover_; }
    Control* pointer_capture() const { return capture_; }
    void set_focus(Control* control);

    // Bookkeeping for nodes (called by Node).
    void node_leaving(Node& node);
    void queue_free(Node& node);
    void queue_layout() { layout_dirty_ = true; }

private:
    Control* hit_test_in(Node& node, Vec2 pos, const Transform2D& parent_xf);
    bool deliver_pointer(Control* target, PointerEvent e, bool bubble);
    void update_hover(Vec2 pos);
    void update_nodes(Node& node, double dt, bool held);
    void draw_node(Node& node, Renderer& r, const Transform2D& parent_xf, Color parent_mod);
    void capture_effects(Node& node, Renderer& r, const Transform2D& parent_xf, Color parent_mod);
    void layout_node(Control& c);
    void layout_plain(Node& n);

    std::unique_ptr<Control> root_;
    Vec2 viewport_;
    bool window_minimised_ = false;
    double time_ = 0;
    std::uint64_t frames_ = 0;
    std::vector<TweenRef> tweens_;
    std::vector<TweenRef> new_tweens_;
    // Finished tweens, reused by create_tween once no one else holds them.
    static constexpr std::size_t MAX_SPARE_TWEENS = 256;
    static constexpr std::size_t FIRST_SPARE_TWEENS = 64;
    std::vector<TweenRef> spare_tweens_;
    Timers timers_;
    Random default_random_;
    Random* random_;
    Control* focus_ = nullptr;
    Control* hover_ = nullptr;
    Control* capture_ = nullptr;
    int capture_button_ = 0;
    Vec2 pointer_;
    std::vector<Node*> free_queue_;
    bool layout_dirty_ = true;
    bool paused_ = false;
    bool focus_visible_ = true;
    std::uint64_t key_serial_ = 0;
};

}  // namespace veldar
