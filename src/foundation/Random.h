#pragma once
// The game's one source of chance. The game leaves it unseeded; tests and tools
// seed it. Draws are defined here rather than through <random> distributions so
// that a seed gives the same run on every standard library.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <stdexcept>

namespace veldar {

class Random {
public:
    // Seeds from the operating system's entropy.
    Random();
    explicit Random(std::uint64_t seed) { reseed(seed); }
    virtual ~Random() = default;

    void reseed(std::uint64_t seed);

    // The generator's whole state, so a saved run goes on with the very draws
    // it would have had. An all-zero state never comes out of a seed and would
    // only ever draw 0: set_state refuses it and returns false.
    using State = std::array<std::uint64_t, 4>;
    State state() const noexcept { return {state_[0], state_[1], state_[2], state_[3]}; }
    bool set_state(const State& state) noexcept;

    // A real in [0, 1).
    virtual double real();
    // A uniform index in [0, count); 0 when count is 0.
    virtual std::size_t pick_index(std::size_t count);

    template <typename Container>
    const auto& pick(const Container& items) {
        return items[pick_index(items.size())];
    }

protected:
    std::uint64_t next_u64();

private:
    std::uint64_t state_[4] = {};
};

// A source that replays a script of draws, for tests of code whose outcome
// depends on chance. Reals are taken in order; a pick is taken from the same
// script as a real, turned into an index the way Random does it. Running out of
// script is a test error.
class ScriptedRandom final : public Random {
public:
    ScriptedRandom() : Random(0) {}
    explicit ScriptedRandom(std::initializer_list<double> draws) : Random(0), draws_(draws) {}

    void push(double value) { draws_.push_back(value); }
    std::size_t remaining() const { return draws_.size(); }
    std::size_t taken() const { return taken_; }

    double real() override {
        if (draws_.empty()) throw std::logic_error("ScriptedRandom: script exhausted");
        const double v = draws_.front();
        draws_.pop_front();
        ++taken_;
        return v;
    }
    std::size_t pick_index(std::size_t count) override {
        if (count == 0) return 0;
        const auto i = static_cast<std::size_t>(real() * static_cast<double>(count));
        return i < count ? i : count - 1;
    }

private:
    std::deque<double> draws_;
    std::size_t taken_ = 0;
};

}  // namespace veldar
