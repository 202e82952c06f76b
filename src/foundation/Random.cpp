/*
 * Spreads one 64-bit seed over four state words, then steps them once per draw. Both real and
 * pick_index draw through next_u64, so the order of calls decides what each one gets; a pick from
 * an empty range draws nothing.
 */
#include "foundation/Random.h"

#include <random>

namespace veldar {

namespace {
std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must stay within 1 to 63, as a shift by 64 is undefined.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

Random::Random() {
    std::random_device device;
    const std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    reseed(seed);
}

void Random::reseed(std::uint64_t seed) {
    std::uint64_t x = seed;
    for (auto& s : state_) s = splitmix64(x);
}

bool Random::set_state(const State& state) noexcept {
    if (state == State{}) return false;
    for (std::size_t i = 0; i < state.size(); ++i) state_[i] = state[i];
    return true;
}

// xoshiro256**: small, fast and good enough for a card game.
std::uint64_t Random::next_u64() {
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

// Keeps the top 53 bits, which a double holds exactly, so the largest result is still below 1.
double Random::real() { return static_cast<double>(next_u64() >> 11) * 0x1.0p-53; }

std::size_t Random::pick_index(std::size_t count) {
    if (count == 0) return 0;
    const auto i = static_cast<std::size_t>(real() * static_cast<double>(count));
    // Guards the upper end should real() or rounding reach it: 0.5 of 5 gives 2, while 1.0 would
    // give 5 and becomes 4.
    return i < count ? i : count - 1;
}

}  // namespace veldar
