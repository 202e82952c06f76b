#pragma once
// A 2D particle emitter.
//
//   auto& sparks = layer.add<ParticleEmitter>("Sparks");
//   sparks.position = {360, 640};
//   sparks.params.image = Image::load("assets/particles/star_07.png");
//   sparks.params.amount = 30; sparks.params.lifetime = 0.85; sparks.params.one_shot = true;
//   sparks.params.explosiveness = 0.95; sparks.params.spread_degrees = 180;
//   sparks.params.ramp = {{0, Color::hex("FFB09E")}, {1, {0.6f, 0.05f, 0.05f, 0}}};
//   sparks.free_when_finished = true;   // a burst removes itself
//   sparks.restart();
//
// `amount` particles are born per cycle of `lifetime` seconds: births are
// spread evenly over the cycle's first (1 − explosiveness) part, so 1 releases
// them all at once. A continuous emitter starts a new cycle when one ends; a
// one-shot one stops after one. Switching `emitting` off stops births and lets
// the living particles finish. Sizes are factors of the image's own size.
// Particles live in the emitter's parent space at birth (they do not follow the
// emitter once born). Storage is reserved for `amount`, so a running emitter
// does not allocate.

#include <vector>

#include "foundation/Random.h"
#include "foundation/Signal.h"
#include "platform/Image.h"
#include "platform/Node.h"

namespace veldar {

struct ColorStop {
    float offset = 0;
    Color color;
};

struct EmitterParams {
    ImageRef image;
    int amount = 8;
    double lifetime = 1.0;
    bool one_shot = false;
    float explosiveness = 0;
    double preprocess = 0;
    Vec2 emission_half_extents;        // {0, 0}: a point
    Vec2 direction{1, 0};
    float spread_degrees = 45;         // half-angle around direction
    Vec2 gravity{0, 98};
    float speed_min = 0, speed_max = 0;
    float spin_min = 0, spin_max = 0;  // degrees per second
    float size_min = 1, size_max = 1;
    std::vector<ColorStop> ramp;       // over a particle's life; empty: white
    bool additive = true;
};

class ParticleEmitter : public Node {
public:
    explicit ParticleEmitter(std::string name = {});
    const char* kind() const override { return "particles"; }

    EmitterParams params;
    bool emitting = true;
    // Removes the emitter from the tree once a one-shot cycle has ended and
    // its last particle died.
    bool free_when_finished = false;
    // Source of chance for directions, speeds and sizes (the tree's by default).
    Random* random = nullptr;

    // Starts a fresh cycle (and emitting), dropping living particles.
    void restart();
    std::size_t alive_count() const { return alive_; }
    // Fires once when a one-shot emitter's cycle has ended and all its particles died.
    Signal<> finished;

    void update(double dt) override;
    void draw(Renderer& r) override;
    static Color ramp_at(const std::vector<ColorStop>& ramp, float t);

protected:
    void on_enter_tree() override;

private:
    struct Particle {
        Vec2 pos, vel;
        float age = 0, life = 1, size = 1, angle = 0, spin = 0;
        bool alive = false;
    };
    void simulate(double dt);
    void spawn(std::size_t slot);
    Random& rng();

    std::vector<Particle> particles_;
    std::size_t alive_ = 0;
    double cycle_time_ = 0;
    int born_in_cycle_ = 0;
    bool cycle_done_ = false;
    bool preprocessed_ = false;
    bool finished_sent_ = false;
};

}  // namespace veldar
