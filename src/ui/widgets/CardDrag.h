#pragma once
// The arithmetic of a leaned card: where its parts go for a drag offset, and
// which sounds a change of the lean earns. No drawing here, so the feel of the
// drag can be tested without a window.

namespace veldar::card_drag {

inline constexpr float CARD_WIDTH = 468.0f;
inline constexpr float CARD_HEIGHT = 524.0f;
inline constexpr float COMMIT_THRESHOLD = 112.0f;
inline constexpr float MAX_DRAG_X = 240.0f;
// A lean of this much or less shows no banner and previews nothing.
inline constexpr float LEAN_DEAD_ZONE = 12.0f;
// The banner reaches full opacity this far past the dead zone (at 68 px).
inline constexpr float BANNER_FADE_SPAN = 56.0f;
// Progress from which the rim and the banner's edge turn bright.
inline constexpr float BRIGHT_PROGRESS = 0.98f;
// The snap re-arms only once the lean falls under this share of the threshold.
inline constexpr float SNAP_REARM_PROGRESS = 0.85f;
inline constexpr float KEYBOARD_RUNUP = 1.15f;
inline constexpr float HOVER_LEAN_X = 68.0f;
inline constexpr float HOVER_LEAN_Y = 6.0f;
inline constexpr float EXIT_SHIFT_X = 180.0f;
inline constexpr float EXIT_SHIFT_Y = -20.0f;

struct Offset {
    float x = 0.0f;
    float y = 0.0f;
};

// The pointer's raw offset from the press point, clamped as the card allows.
Offset clamp_drag(float raw_dx, float raw_dy);

enum class RimTint { Amber, Green, PaleYellow };

// Everything the drag visuals set, for a stored offset (dx, dy).
struct Pose {
    float lean = 0.0f;      // |dx|
    float progress = 0.0f;  // min(|dx| / threshold, 1)
    int side = 1;           // -1 left, +1 right (0 counts as right)
    Offset wrapper;         // position of the card wrapper
    float wrapper_turn = 0.0f;
    Offset shadow;
    float under_scale = 0.945f;
    float under_offset = 11.0f;
    Offset parallax;
    Offset tilt;
    RimTint rim = RimTint::Green;
    float rim_strength = 0.0f;
    float sheen_pos = 0.5f;
    bool leaning = false;   // more than the dead zone
    float banner_opacity = 0.0f;
    float banner_offset = -12.0f;  // from the card's top edge
    bool banner_bright = false;
};

Pose pose_for(float dx, float dy);

// The tilt and snap sound rules across successive poses of one drag.
struct SoundGate {
    int last_tilt_side = 0;
    bool threshold_crossed = false;

    struct Cues {
        bool tilt = false;
        bool snap = false;
    };
    Cues step(const Pose& pose);
};

// The moments of the reveal, the commit and the idle motions.
inline constexpr float REVEAL_PHASE_A = 0.24f;
inline constexpr float REVEAL_TOTAL = 0.44f;
inline constexpr float FLY_OFF_TIME = 0.28f;
inline constexpr float KEYBOARD_RUNUP_TIME = 0.16f;

}  // namespace veldar::card_drag
