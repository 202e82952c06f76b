#pragma once
// The records the rules hand out: the HUD view, the season report, the
// dismissal summary, the diary, the follow-up queue and the coach's profile,
// plus the small containers that hold the season's statuses, the queue and
// the diary without allocating once they have warmed up.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "content/Tables.h"

namespace veldar {

// The gold of the palette: the HUD's colour without a club, the diary's
// colour for decisions outside an arc. Named apart from the interface's
// palette (COL_GOLD and the rest are drawing colours), so a screen can
// include both.
inline constexpr Rgb RGB_GOLD{0xE6, 0xB8, 0x46};
inline constexpr Rgb RGB_GOLD_BRIGHT{0xFF, 0xE2, 0x85};
inline constexpr Rgb RGB_FAREWELL{0xDF, 0x4A, 0x4A};

enum class StepType : std::uint8_t { story, league_match, derby_match, cup_qf, cup_sf, cup_final };
std::string_view step_type_name(StepType step) noexcept;
std::optional<StepType> step_type_from_name(std::string_view name) noexcept;

// Where a career stands, the one value the screens follow:
//   no_career      the process has started, no coach has been created yet
//   choosing_club  a coach without a club (after create_manager)
//   chapter_splash a chapter has been entered; waiting for its title card
//   card           a card or a match phase card is up and takes an answer
//   season_report  the season is over; waiting for a renewal or a new club
//   dismissed      a pillar reached 0; waiting for a new club or a new coach
enum class Phase : std::uint8_t { no_career, choosing_club, chapter_splash, card, season_report, dismissed };
std::string_view phase_name(Phase phase) noexcept;

// The two answers of a card.
enum class Side : std::uint8_t { left, right };
std::string_view side_name(Side side) noexcept;
std::optional<Side> side_from_name(std::string_view name) noexcept;

// Who scored in a match phase.
enum class Scorer : std::uint8_t { none, us, rival };
std::string_view scorer_name(Scorer scorer) noexcept;

enum class MatchResult : std::uint8_t { win, draw, loss };
std::string_view match_result_name(MatchResult result) noexcept;

struct HudSnapshot {
    std::string manager_name;
    std::string tactic_name;
    std::string club_name = "KULÜBÜMÜZ";
    std::string club_full_name = "KULÜBÜMÜZ";
    Rgb club_primary = RGB_GOLD;
    int season = 1;
    int chapter_idx = 0;
    int chapter_step = 0;
    int chapter_total = 1;
    int points = 0;
    int league_pos = 9;
    int wins = 0;
    int draws = 0;
    int losses = 0;
};

struct SeasonReport {
    int season = 1;
    std::string club_name;
    std::string manager_name;
    std::string tactic_name;
    int league_pos = 9;
    std::string target_text;
    bool met_target = false;
    bool is_league_champ = false;
    std::string cup_result;
    bool cup_won = false;
    int points = 0;
    int wins = 0;
    int draws = 0;
    int losses = 0;
    int reputation = 2;
    bool board_offers_renewal = false;
};

struct RunSummary {
    std::string club_name = "KULÜBÜMÜZ";
    int season = 1;
    std::string chapter_name;
    int cards_played = 0;
    int wins = 0;
    int league_pos = 9;
    int endings_found = 0;
};

struct StoryLogEntry {
    int season = 1;
    std::string chapter;
    std::string tag;
    Rgb color = RGB_GOLD;
    std::string text;

    friend bool operator==(const StoryLogEntry&, const StoryLogEntry&) = default;
};

struct ArcQueueEntry {
    std::string id;
    int delay = 1;
    std::string target_chapter;  // "" means any chapter

    friend bool operator==(const ArcQueueEntry&, const ArcQueueEntry&) = default;
};

struct ManagerProfile {
    std::string full_name;
    Tactic tactic;
    int reputation = 2;
};

// One timed status in force.
struct StatusEntry {
    std::string id;
    int turns = 0;

    friend bool operator==(const StatusEntry&, const StatusEntry&) = default;
};
using StatusList = std::vector<StatusEntry>;

// Status id -> remaining turns, in the order the statuses were started; a
// restarted status keeps its place. Removed entries keep their storage for
// the next status, so a season of answers does not allocate.
class ActiveStatuses {
public:
    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    std::span<const StatusEntry> entries() const noexcept { return {entries_.data(), count_}; }
    bool contains(std::string_view id) const noexcept { return find(id) >= 0; }
    // Remaining turns, or nothing when the status is not in force.
    std::optional<int> turns(std::string_view id) const noexcept;

    void set(std::string_view id, int turns);
    void remove(std::string_view id);
    // Every status loses one turn; those at 0 or below are removed.
    void tick();
    void clear() noexcept { count_ = 0; }
    StatusList to_list() const { return {entries().begin(), entries().end()}; }

private:
    int find(std::string_view id) const noexcept;
    void erase_at(std::size_t i);

    std::vector<StatusEntry> entries_;
    std::size_t count_ = 0;
};

// The follow-up cards waiting to be dealt, in the order they were queued.
// Like ActiveStatuses it reuses the storage of removed entries.
class ArcQueue {
public:
    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    std::span<const ArcQueueEntry> entries() const noexcept { return {entries_.data(), count_}; }
    ArcQueueEntry& operator[](std::size_t i) noexcept { return entries_[i]; }

    void push(std::string_view id, int delay, std::string_view target_chapter);
    void erase_at(std::size_t i);
    void clear() noexcept { count_ = 0; }
    std::vector<ArcQueueEntry> to_vector() const { return {entries().begin(), entries().end()}; }

private:
    std::vector<ArcQueueEntry> entries_;
    std::size_t count_ = 0;
};

// The career diary: newest first, never more than CAPACITY entries; the
// oldest falls out when a new one comes in.
class StoryLog {
public:
    static constexpr std::size_t CAPACITY = 40;

    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    // 0 is the newest entry.
    const StoryLogEntry& operator[](std::size_t i) const noexcept { return ring_[(head_ + i) % CAPACITY]; }
    void push_front(int season, std::string_view chapter, std::string_view tag, Rgb color, std::string_view text);
    void clear() noexcept { count_ = 0; }
    std::vector<StoryLogEntry> to_vector() const;

private:
    std::array<StoryLogEntry, CAPACITY> ring_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

// JSON at the edges (the consoles), under the records' key names; colours as
// six hex digits.
void to_json(nlohmann::json& json, const HudSnapshot& hud);
void to_json(nlohmann::json& json, const SeasonReport& report);
void to_json(nlohmann::json& json, const RunSummary& summary);
void to_json(nlohmann::json& json, const StoryLogEntry& entry);
void to_json(nlohmann::json& json, const ArcQueueEntry& entry);
void to_json(nlohmann::json& json, const ManagerProfile& profile);
// A status map as an object of id -> turns, in order.
nlohmann::json statuses_to_json(std::span<const StatusEntry> statuses);

// Table rows under their content keys, for the events the consoles print.
nlohmann::json row_to_json(const Tactic& tactic);
nlohmann::json row_to_json(const Club& club);
nlohmann::json row_to_json(const Chapter& chapter);
nlohmann::json row_to_json(const Ending& ending);
nlohmann::json row_to_json(const Trophy& trophy);

}  // namespace veldar
