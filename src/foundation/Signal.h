#pragma once
// A synchronous event: subscribers run in subscription order, inside the call
// that emits, and each receives copies of the payload.
//
// Lifetime: a Connection disconnects its handler when it is destroyed or reset,
// so a subscriber that dies before the signal holds one as a member. A handler
// may disconnect itself or others while the signal is emitting, and may emit
// it again from inside (the disconnected are dropped from the list only when
// the outermost emission ends); handlers added during an emission first run
// on the next one.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace veldar {

class Connection {
public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, {})) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            reset();
            disconnect_ = std::exchange(other.disconnect_, {});
        }
        return *this;
    }
    ~Connection() { reset(); }

    void reset() {
        if (disconnect_) std::exchange(disconnect_, {})();
    }
    // Keeps the handler connected for the life of the signal.
    void release() { disconnect_ = {}; }

private:
    std::function<void()> disconnect_;
};

template <typename... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    Signal() : state_(std::make_shared<State>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // The returned connection must be kept (or released) or the handler is
    // disconnected at once.
    [[nodiscard]] Connection connect(Handler handler) {
        const std::uint64_t id = next_id_++;
        state_->slots.push_back({id, std::move(handler), true});
        std::weak_ptr<State> weak = state_;
        return Connection([weak, id] {
            if (auto state = weak.lock()) {
                for (auto& slot : state->slots)
                    if (slot.id == id) slot.alive = false;
            }
        });
    }

    // Payloads are taken by value so that every subscriber gets its own copy.
    void emit(Args... args) const {
        auto state = state_;  // keeps the list alive if a handler destroys us
        const Emitting emitting(*state);
        const std::size_t count = state->slots.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!state->slots[i].alive) continue;
            Handler handler = state->slots[i].handler;
            handler(args...);
        }
    }

    // Drops every handler (their connections become no-ops).
    void disconnect_all() {
        for (auto& slot : state_->slots) slot.alive = false;
        if (state_->emitting == 0) state_->slots.clear();
    }

    bool empty() const {
        for (const auto& slot : state_->slots)
            if (slot.alive) return false;
        return true;
    }

private:
    struct Slot {
        std::uint64_t id;
        Handler handler;
        bool alive;
    };
    struct State {
        std::vector<Slot> slots;
        int emitting = 0;  // emissions under way, nested ones included
    };
    // While any emission runs, slots keep their places: an outer emission
    // still walks the list by index. The last one out drops the disconnected.
    struct Emitting {
        explicit Emitting(State& s) : state(s) { ++state.emitting; }
        ~Emitting() {
            if (--state.emitting == 0) std::erase_if(state.slots, [](const Slot& s) { return !s.alive; });
        }
        Emitting(const Emitting&) = delete;
        Emitting& operator=(const Emitting&) = delete;
        State& state;
    };

    std::shared_ptr<State> state_;
    std::uint64_t next_id_ = 1;
};

}  // namespace veldar
