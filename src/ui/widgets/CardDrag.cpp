/*
 * Turns a drag offset into numbers for the card's parts and sound cues, without drawing.
 * clamp_drag limits the pointer's travel, pose_for derives the whole pose from the result, and
 * SoundGate compares successive poses to decide which cues fire. Only SoundGate keeps state
 * between calls.
 */
#include "ui/widgets/CardDrag.h"

#include <algorithm>
#include <cmath>

namespace veldar::card_drag {

Offset clamp_drag(float raw_dx, float raw_dy) {
    // Vertical travel is damped: 100 px of pointer movement gives 22 px, and the card stops at 32
    // px up or 42 px down.
    return {std::clamp(raw_dx, -MAX_DRAG_X, MAX_DRAG_X), std::clamp(raw_dy * 0.22f, -32.0f, 42.0f)};
}

Pose pose_for(float dx, float dy) {
    // At dx = 56 progress is 0.5, so the under card sits at scale 0.965 and offset 7.5, with
    // banner opacity 44/56, about 0.79.
    Pose p;
    p.lean = std::fabs(dx);
    p.progress = std::min(p.lean / COMMIT_THRESHOLD, 1.0f);
    p.side = dx < 0.0f ? -1 : 1;
    const float nx = std::clamp(dx / MAX_DRAG_X, -1.0f, 1.0f);
    const float ny = std::clamp(dy / 60.0f, -1.0f, 1.0f);

    p.wrapper = {dx, dy + 0.11f * p.lean};
    p.wrapper_turn = std::clamp(0.00088f * dx, -0.24f, 0.24f);
    p.shadow = {-0.06f * dx, 18.0f + 12.0f * p.progress};
    p.under_scale = 0.945f + (0.985f - 0.945f) * p.progress;
    p.under_offset = 11.0f + (4.0f - 11.0f) * p.progress;
    p.parallax = {nx, ny};
    p.tilt = {0.85f * nx, 0.45f * ny};
    p.banner_bright = p.progress >= BRIGHT_PROGRESS;
    p.rim = p.banner_bright ? RimTint::PaleYellow : (p.side < 0 ? RimTint::Amber : RimTint::Green);
    p.rim_strength = 0.95f * p.progress;
    p.sheen_pos = 0.5f + 0.95f * nx;

    p.leaning = p.lean > LEAN_DEAD_ZONE;
    if (p.leaning) {
        p.banner_opacity = std::clamp((p.lean - LEAN_DEAD_ZONE) / BANNER_FADE_SPAN, 0.0f, 1.0f);
        p.banner_offset = -12.0f + 24.0f * p.progress;
    }
    return p;
}

SoundGate::Cues SoundGate::step(const Pose& pose) {
    Cues cues;
    // Inside the dead zone nothing changes, so leaning back to the same side gives no second tilt
    // cue.
    if (!pose.leaning) return cues;
    if (pose.side != last_tilt_side) {
        last_tilt_side = pose.side;
        cues.tilt = true;
    }
    // The latch gives hysteresis: snap fires at 112 px and re-arms below 95.2 px, so jitter around
    // the threshold cannot repeat it.
    if (pose.progress >= 1.0f && !threshold_crossed) {
        threshold_crossed = true;
        cues.snap = true;
    } else if (pose.progress < SNAP_REARM_PROGRESS && threshold_crossed) {
        threshold_crossed = false;
    }
    return cues;
}

}  // namespace veldar::card_drag
