/*
 * Counts one-shot timers down and runs deferred calls. A new timer goes into timers_, or into
 * adding_ while step() is walking timers_; step() marks finished timers, then erases them and
 * merges adding_. Deferred calls use their own pair of queues.
 */
#include "platform/Timers.h"

#include <algorithm>

namespace veldar {

TimerRef Timers::after(double seconds, std::function<void()> fn) {
    auto t = std::make_shared<Timer>();
    t->remaining_ = std::max(0.0, seconds);
    t->fn_ = std::move(fn);
    (stepping_ ? adding_ : timers_).push_back(t);
    return t;
}

TimerRef Timers::after(double seconds, std::function<void()> fn, std::weak_ptr<void> owner) {
    TimerRef t = after(seconds, std::move(fn));
    t->bound_ = true;
    t->owner_ = std::move(owner);
    return t;
}

void Timers::defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }

void Timers::cancel_all() {
    for (auto& t : timers_) t->cancel();
    for (auto& t : adding_) t->cancel();
    deferred_.clear();
}

void Timers::step(double dt, bool paused) {
    stepping_ = true;
    // Index loop: a callback may add timers (they go to adding_) or cancel any.
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        Timer& t = *timers_[i];
        if (t.cancelled_ || t.fired_) continue;
        // Tested before the pause check, so a dead owner's callback is released even while paused.
        if (t.bound_ && t.owner_.expired()) {
            t.cancelled_ = true;
            t.fn_ = nullptr;
            continue;
        }
        if (paused && !t.runs_in_pause_) continue;
        t.remaining_ -= dt;
        // Ten steps of 0.1 from 1.0 leave about 1.4e-16, not 0; the tolerance avoids firing a
        // frame late.
        if (t.remaining_ <= 1e-9) {
            t.remaining_ = 0;
            t.fired_ = true;
            auto fn = std::move(t.fn_);
            if (fn) fn();
        }
    }
    stepping_ = false;
    std::erase_if(timers_, [](const TimerRef& t) { return t->cancelled_ || t->fired_; });
    // Merged after the loop, so even a zero-delay timer added by a callback waits for the next
    // step.
    for (auto& t : adding_) timers_.push_back(std::move(t));
    adding_.clear();
}

void Timers::flush_deferred() {
    // Swapping first keeps running_ from growing mid-loop when a call defers another.
    running_.swap(deferred_);
    for (auto& fn : running_)
        if (fn) fn();
    running_.clear();
}

std::size_t Timers::pending() const {
    std::size_t n = adding_.size();
    for (const auto& t : timers_) n += t->is_pending() ? 1 : 0;
    return n;
}

}  // namespace veldar
