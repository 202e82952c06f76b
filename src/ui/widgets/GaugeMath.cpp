/*
 * Holds the gauge's rules as stateless functions: danger and ring from the pillar's value, the
 * dot's target from a preview and a clock, and the step for easing towards a target. preview_for
 * feeds dot_target, and danger_of underlies both in_danger and ring_for.
 */
#include "ui/widgets/GaugeMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace veldar::gauge {

float danger_of(float value) {
    if (value > DANGER_START) return 0.0f;
    // A value of 9 gives 0.5. With the 0.05 limit of in_danger, 17 already counts as danger
    // (0.056) while 18 does not.
    return std::clamp((DANGER_START - value) / DANGER_START, 0.0f, 1.0f);
}

bool in_danger(float value) { return danger_of(value) > IN_DANGER_ABOVE; }

RingLook ring_for(float value) {
    if (in_danger(value)) return {Ring::Crimson, 6};
    if (value >= GOLD_FROM) return {Ring::Gold, 7};
    return {Ring::Accent, 6};
}

Preview preview_for(int effect_delta, float drag_progress) {
    // The sign of the effect is dropped: -12 and +12 both give strength 1, and 10 gives 0.55.
    if (effect_delta == 0 || drag_progress <= PREVIEW_MIN_PROGRESS) return {};
    return {std::abs(effect_delta) >= STRONG_EFFECT_FROM ? 1.0f : 0.55f,
            std::clamp(drag_progress, 0.0f, 1.0f)};
}

DotTarget dot_target(const Preview& preview, float t) {
    DotTarget d;
    d.opacity = preview.strength > 0.0f ? preview.progress : 0.0f;
    float scale = (preview.strength < 0.8f ? 0.68f : 1.25f) * (0.35f + 0.65f * preview.progress);
    // Only a strong preview pulses, by 12 percent either way.
    if (preview.strength >= 0.9f) scale *= 1.0f + 0.12f * std::sin(10.0f * t);
    d.scale = std::max(scale, 0.05f);
    d.glow_share = preview.strength >= 0.9f ? 0.75f : 0.35f;
    return d;
}

float heartbeat_scale(float danger, float t) { return 1.0f + 0.055f * danger * std::sin(8.0f * t); }

// The cap stops a long frame from overshooting: rate 9 over 0.2 s would be 1.8 and lands exactly
// on the target instead.
float ease_fraction(float rate, float dt) { return std::min(1.0f, rate * dt); }

}  // namespace veldar::gauge
