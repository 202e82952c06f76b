#pragma once
// The layer that shakes everything in the portrait column: trauma (0..1)
// rises with each jolt and decays; every step moves the layer by a random
// offset up to SHAKE_MAX_PX times the trauma squared. Under reduced motion
// the trauma comes and goes as ever but the layer never moves.
//
//   auto& shake = root.add<ScreenShake>();   // "ShakeRoot", fills its parent
//   shake.add_shake(0.42f);
//   shake.step(dt, tree.random());           // once a frame, from the owner's frame step

#include <algorithm>

#include "foundation/Random.h"
#include "platform/Node.h"
#include "ui/kit/Accessibility.h"

namespace veldar {

class ScreenShake final : public Control {
public:
    static constexpr float SHAKE_MAX_PX = 14;
    static constexpr float SHAKE_DECAY = 2.6f;  // trauma lost per second

    ScreenShake() : Control("ShakeRoot") {
        set_anchors_preset(Preset::FullRect);
        mouse_filter = MouseFilter::Ignore;
    }

    void add_shake(float amount) { trauma_ = std::clamp(trauma_ + amount, 0.0f, 1.0f); }
    float trauma() const { return trauma_; }
    Vec2 offset() const { return offset_; }

    // The owner steps it, so its draws from `random` keep their place among
    // the frame's other draws.
    void step(double dt, Random& random) {
        if (trauma_ > 0.001f) {
            const float magnitude = SHAKE_MAX_PX * trauma_ * trauma_;
            offset_ = {static_cast<float>((random.real() * 2 - 1) * magnitude),
                       static_cast<float>((random.real() * 2 - 1) * magnitude)};
            trauma_ = std::max(0.0f, trauma_ - SHAKE_DECAY * static_cast<float>(dt));
            if (kit::reduced_motion()) offset_ = {0, 0};
        } else {
            offset_ = {0, 0};
        }
        set_offsets(offset_.x, offset_.y, offset_.x, offset_.y);
    }

private:
    float trauma_ = 0;
    Vec2 offset_;
};

}  // namespace veldar
