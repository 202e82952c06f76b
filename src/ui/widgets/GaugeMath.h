#pragma once
// The numbers behind a pillar gauge: its danger, its ring, its preview dot.
// Pure functions, so the gauge's rules are testable without a window.

namespace veldar::gauge {

inline constexpr float DANGER_START = 18.0f;
inline constexpr float IN_DANGER_ABOVE = 0.05f;
inline constexpr float GOLD_FROM = 85.0f;
inline constexpr float STRONG_EFFECT_FROM = 11.0f;
inline constexpr float PREVIEW_MIN_PROGRESS = 0.04f;
inline constexpr float FILL_EASE_RATE = 9.0f;
inline constexpr float FLASH_DECAY = 2.4f;
inline constexpr float DOT_EASE_RATE = 16.0f;

// 0 above 18, rising to 1 at 0.
float danger_of(float value);
bool in_danger(float value);

enum class Ring { Accent, Gold, Crimson };
struct RingLook {
    Ring ring = Ring::Accent;
    int lip = 6;
};
RingLook ring_for(float value);

struct Preview {
    float strength = 0.0f;  // 0, 0.55 or 1.0
    float progress = 0.0f;  // 0 .. 1
};
Preview preview_for(int effect_delta, float drag_progress);

struct DotTarget {
    float opacity = 0.0f;
    float scale = 0.05f;
    float glow_share = 0.35f;  // glow opacity = dot opacity times this
};
// t is the gauge's pulse clock in seconds.
DotTarget dot_target(const Preview& preview, float t);

// Scale of the medallion's heartbeat at a danger d and clock t.
float heartbeat_scale(float danger, float t);

// The fraction of the remaining distance that an ease at `rate` covers in dt.
float ease_fraction(float rate, float dt);

}  // namespace veldar::gauge
