#pragma once
// A synchronous event: subscribers run in subscription order, inside the call
// that emits, and each receives copies of the payload.
//
// Lifetime: a Connection disconnects its handler when it is destroyed or reset,
// so a subscriber that dies before the signal holds one as a member. A handler
// may disconnect itself or others while the signal is emitting; handlers added
// during an emission first run on the next one.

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

    Signal() : slots_(std::make_shared<std::vector<Slot>>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // The returned connection must be kept (or released) or the handler is
    // disconnected at once.
    [[nodiscard]] Connection connect(Handler handler) {
        const std::uint64_t id = next_id_++;
        slots_->push_back({id, std::move(handler), true});
        std::weak_ptr<std::vector<Slot>> weak = slots_;
        return Connection([weak, id] {
            if (auto slots = weak.lock()) {
                for (auto& slot : *slots)
                    if (slot.id == id) slot.alive = false;
            }
        });
    }

    // Payloads are taken by value so that every subscriber gets its own copy.
    void emit(Args... args) const {
        auto slots = slots_;  // keeps the list alive if a handler destroys us
        const std::size_t count = slots->size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!(*slots)[i].alive) continue;
            Handler handler = (*slots)[i].handler;
            handler(args...);
        }
        compact(*slots);
    }

    // Drops every handler, keeping the storage (their connections become
    // no-ops). Not from inside an emission of this signal.
    void disconnect_all() { slots_->clear(); }

    bool empty() const {
        for (const auto& slot : *slots_)
            if (slot.alive) return false;
        return true;
    }

private:
    struct Slot {
        std::uint64_t id;
        Handler handler;
        bool alive;
    };

    static void compact(std::vector<Slot>& slots) {
        std::erase_if(slots, [](const Slot& s) { return !s.alive; });
    }

    std::shared_ptr<std::vector<Slot>> slots_;
    std::uint64_t next_id_ = 1;
};

}  // namespace veldar
