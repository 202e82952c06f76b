#pragma once
// The four club values as a fixed array in PILLARS order. Used for live values
// (0..100), signed deltas, start values and modifiers alike; a pillar missing
// from a set of changes is simply 0. Cheap to copy and never allocates, so the
// rules can apply answers on their hot path without map lookups.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace veldar {

inline constexpr std::size_t PILLAR_COUNT = 4;

// Every walk over the pillars goes in this order, so ties go to the earlier one.
inline constexpr std::array<std::string_view, PILLAR_COUNT> PILLARS = {"fans", "budget", "squad", "board"};

enum class Pillar : std::size_t { fans = 0, budget = 1, squad = 2, board = 3 };

// Index of a pillar id in PILLARS, or nothing for an unknown id.
constexpr std::optional<std::size_t> pillar_index(std::string_view id) noexcept {
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i)
        if (PILLARS[i] == id) return i;
    return std::nullopt;
}

struct PillarSet {
    std::array<int, PILLAR_COUNT> values{};

    constexpr int& operator[](std::size_t i) noexcept { return values[i]; }
    constexpr int operator[](std::size_t i) const noexcept { return values[i]; }
    constexpr int& operator[](Pillar p) noexcept { return values[static_cast<std::size_t>(p)]; }
    constexpr int operator[](Pillar p) const noexcept { return values[static_cast<std::size_t>(p)]; }

    // 0 for an unknown id, as a missing pillar counts as no change.
    constexpr int get(std::string_view id) const noexcept {
        const auto i = pillar_index(id);
        return i ? values[*i] : 0;
    }
    // Returns false (and changes nothing) for an unknown id.
    constexpr bool set(std::string_view id, int value) noexcept {
        const auto i = pillar_index(id);
        if (!i) return false;
        values[*i] = value;
        return true;
    }

    constexpr bool is_zero() const noexcept {
        for (int v : values)
            if (v != 0) return false;
        return true;
    }
    // How many pillars a delta set moves.
    constexpr int moved_count() const noexcept {
        int n = 0;
        for (int v : values) n += v != 0;
        return n;
    }
    constexpr int net() const noexcept {
        int sum = 0;
        for (int v : values) sum += v;
        return sum;
    }

    constexpr PillarSet& operator+=(const PillarSet& other) noexcept {
        for (std::size_t i = 0; i < PILLAR_COUNT; ++i) values[i] += other.values[i];
        return *this;
    }
    friend constexpr PillarSet operator+(PillarSet a, const PillarSet& b) noexcept { return a += b; }
    friend constexpr bool operator==(const PillarSet&, const PillarSet&) = default;

    static constexpr PillarSet of(int fans, int budget, int squad, int board) noexcept {
        return PillarSet{{fans, budget, squad, board}};
    }
};

// JSON object of the four ids, in PILLARS order.
nlohmann::json pillars_to_json(const PillarSet& set);
// JSON object of only the pillars that move, as content writes deltas.
nlohmann::json deltas_to_json(const PillarSet& set);
// Reads an object of pillar id -> whole number; unknown keys and non-integers are
// ignored (content validation reports them). Returns false when `json` is not an object.
bool pillars_from_json(const nlohmann::json& json, PillarSet& out);

}  // namespace veldar
