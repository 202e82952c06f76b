#pragma once
// Rows of the reference tables. The tables themselves are content
// (assets/data/*.json) and are held by CardDatabase; these are their records.
// Icons are file names under "assets/icons/", portraits under "assets/portraits/".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "content/PillarSet.h"

namespace veldar {

// An opaque colour, written in content as six hex digits ("E5B94C").
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;

    static std::optional<Rgb> parse(std::string_view hex) noexcept;
    std::string hex() const;  // upper case, six digits
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr std::string_view ICON_DIR = "assets/icons/";
inline constexpr std::string_view PORTRAIT_DIR = "assets/portraits/";
std::string icon_path(std::string_view icon_file);
std::string portrait_path(std::string_view portrait_file);

struct PillarInfo {
    std::string id;
    std::string name;
    std::string icon;
    Rgb color;
};

struct Tactic {
    std::string id;
    std::string name;
    std::string short_name;   // content key "short"
    std::string desc;
    std::string bonus_text;
    std::string icon;
    Rgb color;
    PillarSet pillar_mods;
    double attack_bonus = 0.0;
    double defense_bonus = 0.0;
};

struct Club {
    std::string id;
    std::string name;
    std::string short_name;   // content key "short"
    std::string tier;
    std::string diff_label;
    int target_rank = 8;
    std::string target_text;
    std::string pitch;
    Rgb primary;
    Rgb secondary;
    std::string icon;
    double base_strength = 62.0;
    PillarSet start_pillars;
};

struct Chapter {
    int index = 0;            // 0..4, the chapter number of the rules
    std::string id;
    std::string roman;
    std::string name;
    std::string full_title;
    std::string subtitle;
    Rgb accent;
    std::string icon;
};

struct Character {
    std::string id;
    std::string name;
    std::string role;
    std::string portrait;
    Rgb accent;
    Rgb bg;
    std::string icon;
};

struct StatusDef {
    std::string id;
    std::string name;
    std::string icon;
    Rgb color;
};

struct RivalClub {
    std::string id;
    std::string name;
    int strength = 62;
    bool derby = false;

    friend bool operator==(const RivalClub&, const RivalClub&) = default;
};

struct Ending {
    std::string id;           // pillar id + "_low" or "_high"
    std::string pillar;
    std::string newspaper;
    std::string subtitle;
    std::string body;
    std::string character;
    Rgb accent;
};

struct Trophy {
    std::string id;
    std::string name;
    std::string desc;
    std::string icon;
};

struct ArcMeta {
    std::string id;
    std::string title;
    Rgb color;
};

// Rows as the content files write them (colours as hex, "short" for
// short_name), for the consoles.
void to_json(nlohmann::json& json, const Rgb& color);
void to_json(nlohmann::json& json, const PillarInfo& row);
void to_json(nlohmann::json& json, const Tactic& row);
void to_json(nlohmann::json& json, const Club& row);
void to_json(nlohmann::json& json, const Chapter& row);
void to_json(nlohmann::json& json, const Character& row);
void to_json(nlohmann::json& json, const StatusDef& row);
void to_json(nlohmann::json& json, const RivalClub& row);
void to_json(nlohmann::json& json, const Ending& row);
void to_json(nlohmann::json& json, const Trophy& row);
void to_json(nlohmann::json& json, const ArcMeta& row);

}  // namespace veldar
