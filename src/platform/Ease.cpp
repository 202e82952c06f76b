/*
 * Defines each curve once, as its slow-start form in ease_in(), and has ease() clamp t and build
 * the other directions by mirroring and halving that form.
 */
#include "platform/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veldar {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

float ease_in(Trans trans, float t) {
    switch (trans) {
    case Trans::Linear: return t;
    case Trans::Sine: return 1.0f - std::cos(t * PI / 2.0f);
    case Trans::Quad: return t * t;
    case Trans::Cubic: return t * t * t;
    case Trans::Back: {
        constexpr float s = 1.70158f;
        return t * t * ((s + 1.0f) * t - s);
    }
    case Trans::Elastic: {
        // At t = 0 the formula would give about -0.0005, so the ends are returned exactly.
        if (t <= 0.0f) return 0.0f;
        if (t >= 1.0f) return 1.0f;
        constexpr float period = 0.3f;
        return -std::pow(2.0f, 10.0f * (t - 1.0f)) * std::sin((t - 1.0f - period / 4.0f) * (2.0f * PI) / period);
    }
    }
    return t;
}

}  // namespace

float ease(Trans trans, EaseDir dir, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (dir) {
    case EaseDir::In: return ease_in(trans, t);
    case EaseDir::Out: return 1.0f - ease_in(trans, 1.0f - t);
    case EaseDir::InOut:
        // Each half runs the curve at double speed and half height: Quad gives 0.125 at 0.25 and
        // 0.875 at 0.75.
        return t < 0.5f ? ease_in(trans, 2.0f * t) * 0.5f : 1.0f - ease_in(trans, 2.0f - 2.0f * t) * 0.5f;
    }
    return t;
}

}  // namespace veldar
