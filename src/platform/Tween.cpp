/*
 * Runs timed steps that carry node properties, values and plain setters to their ends, with pauses
 * and callbacks between them. The builder calls append steps through add(), which also notes in
 * group_first_ where a parallel group begins; modifiers then change the step added last, so they
 * must follow it. step() hands the current group's elapsed time to its steps and moves on once
 * they have finished, carrying leftover time into the next group or pass. Steps come from a pool
 * shared by the tweens and return to it through release_steps().
 */
#include "platform/Tween.h"

#include <algorithm>

#include "platform/Node.h"

namespace veldar {

// One step of any kind. Steps live by value in the tween's storage, which a
// reused tween keeps, so adding a step allocates nothing once it has grown
// (a callable too large for std::function's own room still does).
struct Tween::Step {
    enum class Kind { Interval, Property, Value, Method, Callback };
    Kind kind = Kind::Interval;
    double delay = 0;
    double duration = 0;
    Trans trans = Trans::Linear;
    EaseDir dir = EaseDir::InOut;
    // Set once begin() has been tried. step() clears both flags when a new pass starts, so the
    // start value is read again.
    bool started = false;
    bool finished = false;

    // Property: a node's property, read at the start unless `from` is given.
    Node* node = nullptr;
    Prop prop = Prop::Position;
    std::weak_ptr<void> life;  // the node's; the step stops when it expires
    // Set for property steps. Without it the empty `life` of the other kinds would count as
    // expired and alive() would stop them.
    bool bound = false;
    // Property, Value and Method: the ends; their type is the step's value type.
    TweenValue from = 0.0f, to = 0.0f;
    // Survives a loop restart, so a start given through from() serves the later passes too.
    bool has_from = false;
    // Value: a getter and setter of the value's type. Method: set_f.
    std::function<float()> get_f;
    std::function<void(float)> set_f;
    std::function<Vec2()> get_v;
    std::function<void(Vec2)> set_v;
    std::function<Color()> get_c;
    std::function<void(Color)> set_c;
    // Callback.
    std::function<void()> fn;

    double total() const { return delay + duration; }
    bool alive() const { return !bound || !life.expired(); }

    // Called with the group's elapsed time; returns false when the target died.
    bool advance(double elapsed) {
        // A nanosecond of slack: frame times summed in floating point must
        // not push a step's end into the next frame.
        constexpr double SLACK = 1e-9;
        // A short step waits here for the longer ones of its group, so its last value is not
        // written again and its callback does not fire twice.
        if (finished) return true;
        if (elapsed + SLACK < delay) return true;
        // Begun after the delay, so the start value takes in whatever moved the target in the
        // meantime.
        if (!started) {
            started = true;
            if (!begin()) return false;
        }
        const double local = elapsed - delay;
        const bool ends = local + SLACK >= duration;
        // With delay 0.5, duration 2 and elapsed 1.5, local is 1 and t is 0.5. A zero duration
        // goes straight to 1 without dividing, and the max absorbs a local time that the slack let
        // in just below zero.
        const float t = duration <= 0 || ends ? 1.0f : static_cast<float>(std::max(0.0, local / duration));
        if (!apply(veldar::ease(trans, dir, t))) return false;
        if (ends) {
            // Marked before fn runs, so a nested step() from the callback would not fire it again.
            finished = true;
            if (kind == Kind::Callback && fn) fn();
        }
        return true;
    }

    // A start value of the wrong type reads as that type's zero.
    TweenValue typed(const TweenValue& v) const {
        // `from` has to hold the same alternative as `to`, or std::get in apply() would throw.
        if (v.index() == to.index()) return v;
        if (std::holds_alternative<float>(to)) return 0.0f;
        if (std::holds_alternative<Vec2>(to)) return Vec2{};
        return Color{};
    }
    TweenValue read() const {
        if (kind == Kind::Property) return typed(get_property(*node, prop));
        if (std::holds_alternative<float>(to)) return get_f();
        if (std::holds_alternative<Vec2>(to)) return get_v();
        return get_c();
    }
    bool begin() {
        // Intervals and callbacks have no value to read, and method() has already stored its
        // start.
        if (kind != Kind::Property && kind != Kind::Value) return true;
        if (!alive()) return false;
        if (!has_from) from = read();
        return true;
    }
    bool apply(float e) {
        switch (kind) {
        case Kind::Interval:
        case Kind::Callback: return true;
        case Kind::Method:
            set_f(lerp(std::get<float>(from), std::get<float>(to), e));
            return true;
        case Kind::Property:
        case Kind::Value: break;
        }
        // The target may have died since begin(), so this is asked again on each frame before the
        // node pointer is used.
        if (!alive()) return false;
        if (const float* f = std::get_if<float>(&to)) {
            const float v = lerp(std::get<float>(from), *f, e);
            if (kind == Kind::Property) set_property(*node, prop, v);
            else set_f(v);
        } else if (const Vec2* v2 = std::get_if<Vec2>(&to)) {
            const Vec2 v = lerp(std::get<Vec2>(from), *v2, e);
            if (kind == Kind::Property) set_property(*node, prop, v);
            else set_v(v);
        } else {
            const Color v = lerp(std::get<Color>(from), std::get<Color>(to), e);
            if (kind == Kind::Property) set_property(*node, prop, v);
            else set_c(v);
        }
        return true;
    }
    void set_from(const TweenValue& v) {
        // A value of another type is ignored, which keeps `from` and `to` on the same alternative.
        if ((kind == Kind::Property || kind == Kind::Value) && v.index() == to.index()) {
            from = v;
            has_from = true;
        }
    }
};

// Steps that finished tweens gave back, for any tween to take, so that the
// steps in use draw on one pool however the animations of a screen change.
// Main thread only, as tweens are.
static std::vector<std::unique_ptr<Tween::Step>>& spare_steps() {
    static std::vector<std::unique_ptr<Tween::Step>> spare = [] {
        std::vector<std::unique_ptr<Tween::Step>> v;
        // Giving steps back does not reallocate this list until more than 1024 are spare.
        v.reserve(1024);
        return v;
    }();
    return spare;
}

// Room for the usual few steps.
Tween::Tween() {
    steps_.reserve(8);
    group_first_.reserve(8);
}
Tween::~Tween() = default;

Tween& Tween::set_parallel(bool parallel) {
    parallel_mode_ = parallel;
    return *this;
}
Tween& Tween::set_trans(Trans t) {
    default_trans_ = t;
    return *this;
}
Tween& Tween::set_ease(EaseDir d) {
    default_ease_ = d;
    return *this;
}
Tween& Tween::set_loops(int count) {
    // A negative count becomes 0, which step() takes as endless.
    loops_ = std::max(0, count);
    return *this;
}

Tween& Tween::parallel() {
    // Holds for one step: add() clears it.
    join_next_ = true;
    return *this;
}

Tween& Tween::chain() {
    parallel_mode_ = false;
    join_next_ = false;
    // The new group starts empty. A parallel() step joins it; a plain one opens another group at
    // the same index, and step() passes the empty one without using time.
    group_first_.push_back(steps_.size());
    return *this;
}

Tween::Step& Tween::add() {
    // The very first step has no group to join, so it opens one even in parallel mode.
    const bool join = (join_next_ || parallel_mode_) && !group_first_.empty();
    join_next_ = false;
    if (!join) group_first_.push_back(steps_.size());
    auto& spare = spare_steps();
    if (spare.empty()) {
        steps_.push_back(std::make_unique<Step>());
    } else {
        steps_.push_back(std::move(spare.back()));
        spare.pop_back();
    }
    // Spare steps come back cleared (release_steps).
    Step& s = *steps_.back();
    s.trans = default_trans_;
    s.dir = default_ease_;
    return s;
}

Tween& Tween::property(Node& target, Prop prop, TweenValue to, double duration) {
    Step& s = add();
    s.kind = Step::Kind::Property;
    s.node = &target;
    s.prop = prop;
    // A weak reference: the step notices the node's end without keeping it alive.
    s.life = target.lifetime();
    s.bound = true;
    s.to = to;
    s.duration = duration;
    return *this;
}

Tween& Tween::value(std::function<float()> get, std::function<void(float)> set, float to, double duration) {
    Step& s = add();
    s.kind = Step::Kind::Value;
    s.get_f = std::move(get);
    s.set_f = std::move(set);
    // The alternative held by `to` later tells read() and apply() which getter and setter to call,
    // so the other pairs can stay empty.
    s.to = to;
    s.duration = duration;
    return *this;
}
Tween& Tween::value(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, double duration) {
    Step& s = add();
    s.kind = Step::Kind::Value;
    s.get_v = std::move(get);
    s.set_v = std::move(set);
    s.to = to;
    s.duration = duration;
    return *this;
}
Tween& Tween::value(std::function<Color()> get, std::function<void(Color)> set, Color to, double duration) {
    Step& s = add();
    s.kind = Step::Kind::Value;
    s.get_c = std::move(get);
    s.set_c = std::move(set);
    s.to = to;
    s.duration = duration;
    return *this;
}

Tween& Tween::method(std::function<void(float)> fn, float from, float to, double duration) {
    Step& s = add();
    s.kind = Step::Kind::Method;
    s.set_f = std::move(fn);
    s.from = from;
    s.to = to;
    s.duration = duration;
    return *this;
}

Tween& Tween::interval(double duration) {
    // In a parallel group this sets the least time the group lasts.
    add().duration = duration;
    return *this;
}

Tween& Tween::callback(std::function<void()> fn) {
    Step& s = add();
    s.kind = Step::Kind::Callback;
    s.fn = std::move(fn);
    return *this;
}

Tween& Tween::trans(Trans t) {
    if (Step* last = last_step()) last->trans = t;
    return *this;
}
Tween& Tween::ease(EaseDir d) {
    if (Step* last = last_step()) last->dir = d;
    return *this;
}
Tween& Tween::delay(double seconds) {
    // Counted from the start of the group and part of its length: delay 0.2 with duration 0.5
    // fills 0.7 seconds.
    if (Step* last = last_step()) last->delay = std::max(0.0, seconds);
    return *this;
}
Tween& Tween::from(TweenValue v) {
    if (Step* last = last_step()) last->set_from(v);
    return *this;
}

// Just a flag, so a callback may call it while its own step runs; step() looks at it once the
// callback returns.
void Tween::kill() { done_ = true; }

Tween& Tween::bind_to(std::weak_ptr<void> owner) {
    bound_ = true;
    owner_ = std::move(owner);
    return *this;
}

Tween& Tween::run_while_paused(bool keep) {
    runs_in_pause_ = keep;
    return *this;
}

bool Tween::runs_while_paused() const {
    if (runs_in_pause_) return true;
    // The first property step with a live node decides, and later ones are not asked. alive()
    // comes before the pointer is followed.
    for (const auto& s : steps_)
        if (s->kind == Step::Kind::Property && s->alive() && s->node) return s->node->runs_in_pause();
    return false;
}

void Tween::release_steps() {
    auto& spare = spare_steps();
    for (auto& s : steps_) {
        *s = Step{};  // lets go of callbacks and targets; keeps no storage
        // The move leaves null pointers in steps_, hence the clear() below.
        spare.push_back(std::move(s));
    }
    // Cleared vectors keep their room for the next animation.
    steps_.clear();
    group_first_.clear();
    owner_.reset();
}

void Tween::reset() {
    release_steps();
    current_ = 0;
    group_time_ = 0;
    parallel_mode_ = join_next_ = false;
    done_ = false;
    bound_ = false;
    runs_in_pause_ = false;
    loops_ = 1;
    loops_done_ = 0;
    default_trans_ = Trans::Linear;
    default_ease_ = EaseDir::InOut;
    finished.disconnect_all();
}

// Steps of a group overlap and groups add up: a group of 0.3 and 0.5 followed by one of 0.2 gives
// 0.7. This is the length of one pass, whatever the loop count.
double Tween::total_duration() const {
    double total = 0;
    for (std::size_t g = 0; g < group_first_.size(); ++g) {
        double longest = 0;
        for (std::size_t i = group_first_[g]; i < group_end(g); ++i) longest = std::max(longest, steps_[i]->total());
        total += longest;
    }
    return total;
}

bool Tween::step(double dt) {
    if (done_) return false;
    // Checked before any step advances, so no callback runs once the owner is gone.
    if (bound_ && owner_.expired()) {
        done_ = true;
        return false;
    }
    group_time_ += dt;
    // One call may cross several groups: with intervals of 0.1 and 0.2 and a dt of 0.15, the first
    // ends and the second starts with 0.05 already used.
    while (current_ < group_first_.size()) {
        double longest = 0;
        bool all_done = true;
        // An index loop: a callback may add steps.
        for (std::size_t i = group_first_[current_]; i < group_end(current_); ++i) {
            if (!steps_[i]->advance(group_time_)) {
                done_ = true;  // a target died: stop quietly
                return false;
            }
            if (done_) return false;  // a callback killed us
            longest = std::max(longest, steps_[i]->total());
            all_done = all_done && steps_[i]->finished;
        }
        if (!all_done) return true;
        group_time_ -= longest;
        ++current_;
        // For loops_ 3 the counter reaches 1 and 2, which restart, then 3, which ends. For 0 the
        // counter is not touched.
        if (current_ == group_first_.size() && (loops_ == 0 || ++loops_done_ < loops_)) {
            if (total_duration() <= 0) break;  // an empty pass would spin forever
            for (auto& st : steps_) st->started = st->finished = false;
            current_ = 0;
        }
    }
    // Set before the signal, so handlers already see is_running() return false.
    done_ = true;
    finished.emit();
    return false;
}

TweenValue get_property(const Node& node, Prop prop) {
    switch (prop) {
    case Prop::Position: return node.position;
    case Prop::PositionX: return node.position.x;
    case Prop::PositionY: return node.position.y;
    case Prop::Scale: return node.scale;
    case Prop::Rotation: return node.rotation;
    case Prop::Opacity: return node.modulate.a;
    case Prop::Modulate: return node.modulate;
    case Prop::SelfModulate: return node.self_modulate;
    case Prop::Size: {
        // as_control() needs a non-const node; the cast is used for reading. A node that is no
        // control reports a zero size.
        auto* c = const_cast<Node&>(node).as_control();
        return c ? c->size() : Vec2{};
    }
    }
    return 0.0f;
}

void set_property(Node& node, Prop prop, const TweenValue& v) {
    // A value of another type is written as zero, so std::get cannot throw.
    auto f = [&] { return std::holds_alternative<float>(v) ? std::get<float>(v) : 0.0f; };
    auto v2 = [&] { return std::holds_alternative<Vec2>(v) ? std::get<Vec2>(v) : Vec2{}; };
    auto col = [&] { return std::holds_alternative<Color>(v) ? std::get<Color>(v) : Color{}; };
    switch (prop) {
    case Prop::Position: {
        // A control's place is worked out from anchors and offsets at layout, so it moves through
        // move_to() and not by a bare write.
        if (auto* c = node.as_control()) c->move_to(v2());
        else node.position = v2();
        break;
    }
    case Prop::PositionX:
        // The other axis is passed back as it stands, so PositionX and PositionY tweens can run
        // side by side on one control.
        if (auto* c = node.as_control()) c->move_to({f(), c->position.y});
        else node.position.x = f();
        break;
    case Prop::PositionY:
        if (auto* c = node.as_control()) c->move_to({c->position.x, f()});
        else node.position.y = f();
        break;
    case Prop::Scale: node.scale = v2(); break;
    case Prop::Rotation: node.rotation = f(); break;
    case Prop::Opacity: node.modulate.a = f(); break;
    case Prop::Modulate: node.modulate = col(); break;
    case Prop::SelfModulate: node.self_modulate = col(); break;
    case Prop::Size:
        // A node that is no control has no size, and the write is dropped.
        if (auto* c = node.as_control()) c->resize_to(v2());
        break;
    }
}

}  // namespace veldar
