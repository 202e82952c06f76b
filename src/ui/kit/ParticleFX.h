#pragma once
// The particle layer of the stadium: three ambient emitters (dust, snow,
// embers) and fire-and-forget bursts, pulses and orbs in viewport
// coordinates. Everything blends additively; every burst removes itself.
//
//   auto& fx = root.add<ParticleFX>("ParticleFX", tree.viewport_size());
//   fx.set_weather("winter");
//   fx.spawn_pillar_orb(exit, gauge.get_medallion_global_center(), true, 0.045, [&] { gauge.play_orb_impact(true); });

#include <functional>
#include <string>
#include <vector>

#include "platform/Particles.h"
#include "platform/Widgets.h"
#include "ui/kit/Palette.h"

namespace veldar {

class ParticleFX : public Node {
public:
    static constexpr const char* STAR = "assets/particles/star_08.png";
    static constexpr const char* SPARK = "assets/particles/star_07.png";
    static constexpr const char* LIGHT = "assets/particles/circle_05.png";
    static constexpr const char* RING = "assets/particles/magic_05.png";
    static constexpr const char* STREAK = "assets/particles/spark_04.png";

    ParticleFX(std::string name, Vec2 window_size);
    const char* kind() const override { return "particle_fx"; }

    void set_weather(const std::string& mode);
    void sync_viewport_center(Vec2 vp_size);

    void spawn_ring_pulse(Vec2 pos, Color col, float max_scale = 0.58f);
    void spawn_pillar_orb(Vec2 from_pos, Vec2 to_pos, bool is_positive, double delay,
                          std::function<void()> on_hit);
    void spawn_swipe_burst(Vec2 pos, Color accent, bool is_big = false);
    void spawn_confetti_cannon(float center_x, float vp_h = 1280);
    void spawn_goal_celebration(Vec2 pos = {360, 320});
    void spawn_danger_sparks(Vec2 pos = {360, 640});

    ParticleEmitter& dust() { return *dust_; }
    ParticleEmitter& snow() { return *snow_; }
    ParticleEmitter& embers() { return *embers_; }
    // Bursts, pulses and orbs alive now (the three ambient layers excluded).
    std::size_t transient_count() const;
    // Source of chance for the orbs' curves (the tree's by default).
    Random* random = nullptr;

private:
    struct Burst {
        ImageRef image;
        int amount;
        double lifetime;
        float explosiveness;
        Vec2 half_extents;
        Vec2 direction;
        float spread;
        Vec2 gravity;
        float speed_min, speed_max;
        float spin_min, spin_max;
        float size_min, size_max;
        std::vector<ColorStop> ramp;
        double remove_after;
    };
    ParticleEmitter& spawn_burst(Vec2 pos, Burst burst);
    void place_ambient();
    void switch_layer(ParticleEmitter& layer, bool on);
    void remove_later(Node& node, double seconds);
    Random& rng();

    ImageRef star_, spark_, light_, ring_, streak_;
    ParticleEmitter* dust_ = nullptr;
    ParticleEmitter* snow_ = nullptr;
    ParticleEmitter* embers_ = nullptr;
    Vec2 window_;
};

}  // namespace veldar
