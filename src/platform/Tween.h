#pragma once
// Tweens: values interpolated over game time.
//
//   auto tw = tree.create_tween();             // starts on the next frame step
//   tw->property(crest, Prop::Scale, Vec2{1, 1}, 0.68).trans(Trans::Elastic).ease(EaseDir::Out);
//   tw->parallel().property(layer, Prop::Opacity, 1.0f, 0.45);
//   tw->interval(0.2);                          // steps run in sequence by default
//   tw->callback([] { ... });
//   tw->kill();                                 // stops where it stands
//
// A property step reads its start value when it starts (after its delay), so
// a new tween continues from wherever an older, killed one left the node.
// Keep the returned TweenRef to stop a running animation of a kind before
// starting the next (`TweenSlot` does exactly that). A tween whose target
// node has been destroyed stops by itself. Steps in one parallel group start
// together; the next group starts when the longest of them ends; time left
// over in a frame carries into the next group, so sequences keep exact timing.

#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "foundation/Signal.h"
#include "platform/Ease.h"
#include "platform/Geometry.h"

namespace veldar {

class Node;

enum class Prop {
    Position,      // Vec2
    PositionX,     // float
    PositionY,     // float
    Scale,         // Vec2
    Rotation,      // float, radians
    Opacity,       // float: modulate's alpha, inherited by children
    Modulate,      // Color, inherited by children
    SelfModulate,  // Color, this node only
    Size,          // Vec2
};
// A control's Position and Size move its offsets and keep its anchors, so
// they hold for controls placed by anchors; a container places its children
// anew on every layout, so animate those with Scale or a wrapper instead.

using TweenValue = std::variant<float, Vec2, Color>;

class Tween {
public:
    // All steps added after this join one parallel group until chain().
    Tween& set_parallel(bool parallel = true);
    // Defaults for the steps added afterwards.
    Tween& set_trans(Trans trans);
    Tween& set_ease(EaseDir dir);

    // Runs the whole tween `count` times (0: until killed); each pass re-reads
    // its start values, so a there-and-back pair ping-pongs without allocating.
    Tween& set_loops(int count = 0);

    // The next step runs together with the previous one.
    Tween& parallel();
    // The next step starts a new group, after everything before it.
    Tween& chain();

    Tween& property(Node& target, Prop prop, TweenValue to, double duration);
    // Any value reached through a setter; `from` is read by `get` when the step starts.
    Tween& value(std::function<float()> get, std::function<void(float)> set, float to, double duration);
    Tween& value(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, double duration);
    Tween& value(std::function<Color()> get, std::function<void(Color)> set, Color to, double duration);
    // Calls fn with values from `from` to `to`.
    Tween& method(std::function<void(float)> fn, float from, float to, double duration);
    Tween& interval(double duration);
    Tween& callback(std::function<void()> fn);

    // Modifiers of the step added last.
    Tween& trans(Trans trans);
    Tween& ease(EaseDir dir);
    Tween& delay(double seconds);
    // Overrides the start value that the last property step would read.
    Tween& from(TweenValue value);

    // Ties the whole tween to an owner: once it expires the tween stops, its
    // callbacks included (SceneTree::create_tween(node) does this).
    Tween& bind_to(std::weak_ptr<void> owner);

    // Keeps the tween running while the tree is paused (a fade of the sound,
    // the pause sheet's own entrance). A tween whose first property step moves
    // a node that runs in the pause keeps running too.
    Tween& run_while_paused(bool keep = true);
    bool runs_while_paused() const;

    // Stops at once, leaving every value where it stands; `finished` does not fire.
    void kill();
    bool is_running() const { return !done_; }
    // Total length of the steps added so far.
    double total_duration() const;

    // Fires once when the last step has finished.
    Signal<> finished;

    // Advances by dt seconds; returns false once the tween is over. Called by
    // the scene tree; tests of pure timing may call it directly.
    bool step(double dt);

    // For the scene tree, which reuses tweens so that starting an animation
    // allocates nothing once the pools have grown: a finished tween gives its
    // steps back to a pool that every tween draws on, letting go of what they
    // held (callbacks, targets), and is left with none; `reset` makes it new
    // (no `finished` handlers, default settings).
    void release_steps();
    void reset();

    struct Step;  // one timed piece of the tween (Tween.cpp)

private:
    Step& add();

    // Steps in the order added, and where each parallel group begins. Steps
    // are held by pointer so that one running a callback stays where it is
    // when the callback adds steps.
    std::vector<std::unique_ptr<Step>> steps_;
    std::vector<std::size_t> group_first_;
    std::size_t group_end(std::size_t g) const { return g + 1 < group_first_.size() ? group_first_[g + 1] : steps_.size(); }
    std::size_t current_ = 0;
    double group_time_ = 0;
    bool parallel_mode_ = false;
    bool join_next_ = false;
    bool done_ = false;
    bool bound_ = false;
    bool runs_in_pause_ = false;
    std::weak_ptr<void> owner_;
    int loops_ = 1;
    int loops_done_ = 0;
    Trans default_trans_ = Trans::Linear;
    EaseDir default_ease_ = EaseDir::InOut;
    Step* last_step() { return steps_.empty() ? nullptr : steps_.back().get(); }

public:
    Tween();
    ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
};

using TweenRef = std::shared_ptr<Tween>;

// Holds the running animation of one kind: assigning a new tween kills the old one.
class TweenSlot {
public:
    TweenSlot() = default;
    TweenSlot(const TweenSlot&) = delete;
    TweenSlot& operator=(const TweenSlot&) = delete;
    ~TweenSlot() { stop(); }
    TweenSlot& operator=(TweenRef next) {
        stop();
        tween_ = std::move(next);
        return *this;
    }
    void stop() {
        if (tween_) tween_->kill();
        tween_.reset();
    }
    bool is_running() const { return tween_ && tween_->is_running(); }
    Tween* operator->() const { return tween_.get(); }
    const TweenRef& get() const { return tween_; }

private:
    TweenRef tween_;
};

// Reads and writes a node's animatable property; shared by tweens and tests.
TweenValue get_property(const Node& node, Prop prop);
void set_property(Node& node, Prop prop, const TweenValue& value);

}  // namespace veldar
