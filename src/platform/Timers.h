#pragma once
// One-shot timers and end-of-frame deferral, both on game time.
//
//   TimerRef t = tree.timers().after(0.45, [this] { show_game_over(); });
//   t->cancel();                      // safe after it fired, too
//   tree.timers().defer([this] { pivot_to_centre(); });   // after this frame's update
//
// A timer fires in the frame in which its time has run out, after tweens and
// before the nodes' own update. Deferred calls run once, at the end of the
// current frame's update; calls deferred while those run wait for the next frame.
// A timer given an owner (a node's lifetime(), see SceneTree::after) never
// fires once its owner is gone, so a screen that is rebuilt or cleared leaves
// no callback behind that would reach its freed nodes.

#include <functional>
#include <memory>
#include <vector>

namespace veldar {

class Timer {
public:
    void cancel() { cancelled_ = true; }
    bool is_pending() const { return !cancelled_ && !fired_ && !(bound_ && owner_.expired()); }
    double time_left() const { return remaining_; }
    // Keeps counting down while the tree is paused.
    void run_while_paused(bool keep = true) { runs_in_pause_ = keep; }

private:
    friend class Timers;
    double remaining_ = 0;
    std::function<void()> fn_;
    bool cancelled_ = false;
    bool fired_ = false;
    bool bound_ = false;
    bool runs_in_pause_ = false;
    std::weak_ptr<void> owner_;
};

using TimerRef = std::shared_ptr<Timer>;

class Timers {
public:
    // Runs fn once `seconds` of game time from now (0: in the next step).
    TimerRef after(double seconds, std::function<void()> fn);
    // The same, dropped unfired if `owner` has expired by then.
    TimerRef after(double seconds, std::function<void()> fn, std::weak_ptr<void> owner);
    void defer(std::function<void()> fn);
    // Cancels every timer and drops every deferred call.
    void cancel_all();

    // Advances every timer (while paused, only those that run in the pause);
    // called by the scene tree once per frame.
    void step(double dt, bool paused = false);
    // Runs the deferred calls queued so far.
    void flush_deferred();

    std::size_t pending() const;

private:
    std::vector<TimerRef> timers_;
    std::vector<TimerRef> adding_;
    std::vector<std::function<void()>> deferred_;
    std::vector<std::function<void()>> running_;
    bool stepping_ = false;
};

}  // namespace veldar
