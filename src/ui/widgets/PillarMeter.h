#pragma once
// The gauge of one pillar in the top bar: the icon filled like a liquid up to
// the value, a bounce, flash and floating number on every change, a heartbeat
// when low, and a dot that tells, while a card leans, whether this pillar
// would move by much or by little (never which way).
//
//   auto& g = bar.add<PillarMeter>("Meter_fans", db);
//   g.setup("fans");
//   g.set_value_animated(42, -8);

#include <string>

#include "content/CardDatabase.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "ui/widgets/GaugeMath.h"

namespace veldar {

class PillarMeter : public Control {
public:
    static constexpr Vec2 MIN_SIZE{140, 128};
    static constexpr float MEDALLION = 82;
    static constexpr const char* GLOW_IMAGE = "assets/particles/light_02.png";

    PillarMeter(std::string name, const CardDatabase& db);
    const char* kind() const override { return "pillar_meter"; }
    // The value the gauge stands for, so a tree dump shows the pillars.
    std::string text_for_dump() const override { return std::to_string(static_cast<int>(current_value_ + 0.5f)); }

    // Builds the parts for the pillar; once, before any other call.
    void setup(const std::string& id);
    void set_value_animated(int new_val, int delta);
    void set_preview(int effect_delta, float drag_progress);
    Vec2 get_medallion_global_center() const;
    void play_orb_impact(bool is_pos);

    const std::string& pillar_id() const { return pillar_id_; }
    float current_value() const { return current_value_; }
    float displayed_value() const { return displayed_value_; }
    Color accent_color() const { return accent_color_; }
    const gauge::Preview& preview() const { return preview_; }
    float flash_value() const { return flash_; }
    bool is_bouncing() const { return bounce_.is_running(); }

    Control* medallion() const { return medallion_; }
    Panel* ring() const { return ring_; }
    ImageRect* icon() const { return icon_; }
    Label* number() const { return number_; }
    Panel* dot() const { return dot_; }
    ImageRect* dot_glow() const { return glow_; }
    Label* name_label() const { return name_; }
    // The "!" that marks danger beyond colour in the high-contrast look (null otherwise).
    Label* danger_badge() const { return danger_badge_; }

    void update(double dt) override;
    void layout_children() override;

private:
    void bounce_from(float scale, double duration);
    void restyle_ring();

    const CardDatabase& db_;
    std::string pillar_id_;
    float current_value_ = 50;
    float displayed_value_ = 50;
    Color accent_color_;
    gauge::Preview preview_;
    float flash_ = 0;
    double pulse_ = 0;
    TweenSlot bounce_;
    TweenSlot number_anim_;

    ImageRect* glow_ = nullptr;
    Panel* dot_ = nullptr;
    Control* medallion_ = nullptr;
    Panel* ring_ = nullptr;
    ImageRect* icon_ = nullptr;
    Label* number_ = nullptr;
    Label* name_ = nullptr;
    Label* danger_badge_ = nullptr;
};

}  // namespace veldar
