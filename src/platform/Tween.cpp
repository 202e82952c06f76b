#include "platform/Tween.h"

#include <algorithm>

#include "platform/Node.h"

namespace veldar {

struct Tween::Step {
    virtual ~Step() = default;
    double delay = 0;
    double duration = 0;
    Trans trans = Trans::Linear;
    EaseDir dir = EaseDir::InOut;
    bool started = false;
    bool finished = false;

    double total() const { return delay + duration; }
    // Called with the group's elapsed time; returns false when the target died.
    bool advance(double elapsed) {
        // A nanosecond of slack: frame times summed in floating point must
        // not push a step's end into the next frame.
        constexpr double SLACK = 1e-9;
        if (finished) return true;
        if (elapsed + SLACK < delay) return true;
        if (!started) {
            started = true;
            if (!begin()) return false;
        }
        const double local = elapsed - delay;
        const bool ends = local + SLACK >= duration;
        const float t = duration <= 0 || ends ? 1.0f : static_cast<float>(std::max(0.0, local / duration));
        if (!apply(veldar::ease(trans, dir, t))) return false;
        if (ends) {
            finished = true;
            end();
        }
        return true;
    }
    virtual bool begin() { return true; }
    virtual bool apply(float /*eased*/) { return true; }
    virtual void end() {}
    virtual void set_from(const TweenValue&) {}
};

namespace {

template <typename T>
struct ValueStep final : Tween::Step {
    std::function<T()> get;
    std::function<void(T)> set;
    std::weak_ptr<void> life;
    bool bound = false;
    T from{}, to{};
    bool has_from = false;

    bool alive() const { return !bound || !life.expired(); }
    bool begin() override {
        if (!alive()) return false;
        if (!has_from) from = get();
        return true;
    }
    bool apply(float e) override {
        if (!alive()) return false;
        set(lerp(from, to, e));
        return true;
    }
    void set_from(const TweenValue& v) override {
        if (const T* p = std::get_if<T>(&v)) {
            from = *p;
            has_from = true;
        }
    }
};

struct MethodStep final : Tween::Step {
    std::function<void(float)> fn;
    float from = 0, to = 0;
    bool apply(float e) override {
        fn(lerp(from, to, e));
        return true;
    }
};

struct CallbackStep final : Tween::Step {
    std::function<void()> fn;
    void end() override {
        if (fn) fn();
    }
};

}  // namespace

Tween::Tween() = default;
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
    loops_ = std::max(0, count);
    return *this;
}

Tween& Tween::parallel() {
    join_next_ = true;
    return *this;
}
Tween& Tween::chain() {
    parallel_mode_ = false;
    join_next_ = false;
    groups_.emplace_back();
    return *this;
}

Tween::Group& Tween::group_for_new_step() {
    const bool join = (join_next_ || parallel_mode_) && !groups_.empty();
    join_next_ = false;
    if (!join) groups_.emplace_back();
    return groups_.back();
}

Tween::Step& Tween::add(std::unique_ptr<Step> step) {
    step->trans = default_trans_;
    step->dir = default_ease_;
    last_ = step.get();
    group_for_new_step().steps.push_back(std::move(step));
    return *last_;
}

Tween& Tween::property(Node& target, Prop prop, TweenValue to, double duration) {
    Node* node = &target;
    auto bind = [&](auto step) {
        step->life = target.lifetime();
        step->bound = true;
        step->duration = duration;
        add(std::move(step));
    };
    if (const float* f = std::get_if<float>(&to)) {
        auto s = std::make_unique<ValueStep<float>>();
        s->get = [node, prop] { auto v = get_property(*node, prop); return std::holds_alternative<float>(v) ? std::get<float>(v) : 0.0f; };
        s->set = [node, prop](float v) { set_property(*node, prop, v); };
        s->to = *f;
        bind(std::move(s));
    } else if (const Vec2* v2 = std::get_if<Vec2>(&to)) {
        auto s = std::make_unique<ValueStep<Vec2>>();
        s->get = [node, prop] { auto v = get_property(*node, prop); return std::holds_alternative<Vec2>(v) ? std::get<Vec2>(v) : Vec2{}; };
        s->set = [node, prop](Vec2 v) { set_property(*node, prop, v); };
        s->to = *v2;
        bind(std::move(s));
    } else {
        auto s = std::make_unique<ValueStep<Color>>();
        s->get = [node, prop] { auto v = get_property(*node, prop); return std::holds_alternative<Color>(v) ? std::get<Color>(v) : Color{}; };
        s->set = [node, prop](Color v) { set_property(*node, prop, v); };
        s->to = std::get<Color>(to);
        bind(std::move(s));
    }
    return *this;
}

template <typename T>
static std::unique_ptr<Tween::Step> make_value_step(std::function<T()> get, std::function<void(T)> set, T to, double duration) {
    auto s = std::make_unique<ValueStep<T>>();
    s->get = std::move(get);
    s->set = std::move(set);
    s->to = to;
    s->duration = duration;
    return s;
}

Tween& Tween::value(std::function<float()> get, std::function<void(float)> set, float to, double duration) {
    add(make_value_step<float>(std::move(get), std::move(set), to, duration));
    return *this;
}
Tween& Tween::value(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, double duration) {
    add(make_value_step<Vec2>(std::move(get), std::move(set), to, duration));
    return *this;
}
Tween& Tween::value(std::function<Color()> get, std::function<void(Color)> set, Color to, double duration) {
    add(make_value_step<Color>(std::move(get), std::move(set), to, duration));
    return *this;
}

Tween& Tween::method(std::function<void(float)> fn, float from, float to, double duration) {
    auto s = std::make_unique<MethodStep>();
    s->fn = std::move(fn);
    s->from = from;
    s->to = to;
    s->duration = duration;
    add(std::move(s));
    return *this;
}

Tween& Tween::interval(double duration) {
    auto s = std::make_unique<Step>();
    s->duration = duration;
    add(std::move(s));
    return *this;
}

Tween& Tween::callback(std::function<void()> fn) {
    auto s = std::make_unique<CallbackStep>();
    s->fn = std::move(fn);
    add(std::move(s));
    return *this;
}

Tween& Tween::trans(Trans t) {
    if (last_) last_->trans = t;
    return *this;
}
Tween& Tween::ease(EaseDir d) {
    if (last_) last_->dir = d;
    return *this;
}
Tween& Tween::delay(double seconds) {
    if (last_) last_->delay = std::max(0.0, seconds);
    return *this;
}
Tween& Tween::from(TweenValue v) {
    if (last_) last_->set_from(v);
    return *this;
}

void Tween::kill() { done_ = true; }

Tween& Tween::bind_to(std::weak_ptr<void> owner) {
    bound_ = true;
    owner_ = std::move(owner);
    return *this;
}

double Tween::total_duration() const {
    double total = 0;
    for (const auto& g : groups_) {
        double longest = 0;
        for (const auto& s : g.steps) longest = std::max(longest, s->total());
        total += longest;
    }
    return total;
}

bool Tween::step(double dt) {
    if (done_) return false;
    if (bound_ && owner_.expired()) {
        done_ = true;
        return false;
    }
    group_time_ += dt;
    while (current_ < groups_.size()) {
        Group& g = groups_[current_];
        double longest = 0;
        bool all_done = true;
        for (std::size_t i = 0; i < g.steps.size(); ++i) {
            Step& s = *g.steps[i];
            if (!s.advance(group_time_)) {
                done_ = true;  // a target died: stop quietly
                return false;
            }
            if (done_) return false;  // a callback killed us
            longest = std::max(longest, s.total());
            all_done = all_done && s.finished;
        }
        if (!all_done) return true;
        group_time_ -= longest;
        ++current_;
        if (current_ == groups_.size() && (loops_ == 0 || ++loops_done_ < loops_)) {
            if (total_duration() <= 0) break;  // an empty pass would spin forever
            for (auto& grp : groups_)
                for (auto& st : grp.steps) st->started = st->finished = false;
            current_ = 0;
        }
    }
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
        auto* c = const_cast<Node&>(node).as_control();
        return c ? c->size() : Vec2{};
    }
    }
    return 0.0f;
}

void set_property(Node& node, Prop prop, const TweenValue& v) {
    auto f = [&] { return std::holds_alternative<float>(v) ? std::get<float>(v) : 0.0f; };
    auto v2 = [&] { return std::holds_alternative<Vec2>(v) ? std::get<Vec2>(v) : Vec2{}; };
    auto col = [&] { return std::holds_alternative<Color>(v) ? std::get<Color>(v) : Color{}; };
    switch (prop) {
    case Prop::Position: {
        if (auto* c = node.as_control()) c->move_to(v2());
        else node.position = v2();
        break;
    }
    case Prop::PositionX:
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
        if (auto* c = node.as_control()) c->resize_to(v2());
        break;
    }
}

}  // namespace veldar
