/*
 * Runs three long-lived ambient emitters and adds short-lived sprites and emitters as children for
 * single effects. The ambient layers are built once, placed from the window size and switched by
 * weather; larger effects are put together from ring pulses and bursts, and an orb sets off both
 * when it lands. Tweens and removal timers come from the scene tree, so the node must be in a tree
 * before an effect is spawned: otherwise no tween runs and no removal is scheduled.
 */
#include "ui/kit/ParticleFX.h"

#include <algorithm>
#include <cmath>

#include "platform/SceneTree.h"
#include "ui/kit/Accessibility.h"

namespace veldar {

namespace {

Vec2 toward(float x, float y) { return Vec2{x, y}.normalized(); }

// Sets the look and motion of a layer but not where it emits, which place_ambient works out. A
// single spin value becomes a symmetric range, so 180 gives -180 to 180. The amount is used as
// given, without the reduced-motion share that bursts get.
void dress_ambient(ParticleEmitter& e, const ImageRef& image, int amount, double lifetime, double preprocess,
                   Vec2 direction, float spread, Vec2 gravity, float speed_min, float speed_max, float spin,
                   float size_min, float size_max, std::vector<ColorStop> ramp) {
    EmitterParams& p = e.params;
    p.image = image;
    p.amount = amount;
    p.lifetime = lifetime;
    p.preprocess = preprocess;
    p.direction = direction;
    p.spread_degrees = spread;
    p.gravity = gravity;
    p.speed_min = speed_min;
    p.speed_max = speed_max;
    p.spin_min = -spin;
    p.spin_max = spin;
    p.size_min = size_min;
    p.size_max = size_max;
    p.ramp = std::move(ramp);
    p.additive = true;
}

}  // namespace

// The three emitters added here are the fixed children that transient_count subtracts, so another
// permanent child would need that count changed too.
ParticleFX::ParticleFX(std::string name, Vec2 window_size) : Node(std::move(name)), window_(window_size) {
    star_ = Image::load(STAR);
    spark_ = Image::load(SPARK);
    light_ = Image::load(LIGHT);
    ring_ = Image::load(RING);
    streak_ = Image::load(STREAK);

    dust_ = &add<ParticleEmitter>("AmbientDust");
    dress_ambient(*dust_, light_, 36, 8.0, 4.0, toward(0.14f, -1), 32, {0, -6}, 10, 26, 0, 0.016f, 0.048f,
                  {{0, {0.98f, 0.85f, 0.44f, 0}},
                   {0.28f, {0.98f, 0.85f, 0.44f, 0.3f}},
                   {0.72f, {0.48f, 0.92f, 0.7f, 0.2f}},
                   {1, {0.98f, 0.85f, 0.44f, 0}}});
    snow_ = &add<ParticleEmitter>("AmbientSnow");
    dress_ambient(*snow_, light_, 52, 7.5, 3.0, toward(-0.22f, 1), 22, {-12, 26}, 65, 135, 0, 0.015f, 0.046f,
                  {{0, {0.84f, 0.93f, 1.0f, 0}},
                   {0.15f, {0.86f, 0.94f, 1.0f, 0.55f}},
                   {0.85f, {0.75f, 0.88f, 1.0f, 0.4f}},
                   {1, {0.8f, 0.9f, 1.0f, 0}}});
    snow_->emitting = false;
    embers_ = &add<ParticleEmitter>("AmbientEmbers");
    dress_ambient(*embers_, spark_, 42, 4.2, 0.0, toward(0, -1), 24, {18, -55}, 120, 260, 180, 0.025f, 0.085f,
                  {{0, {1.0f, 0.72f, 0.25f, 0}},
                   {0.18f, {1.0f, 0.55f, 0.18f, 0.72f}},
                   {0.7f, {1.0f, 0.86f, 0.36f, 0.48f}},
                   {1, {1.0f, 0.3f, 0.12f, 0}}});
    embers_->emitting = false;
    // Has to come after all three layers exist, since place_ambient dereferences them without a
    // check.
    place_ambient();
}

// Sizes grow with the window but keep a floor: at 720 wide, snow's 0.58 share is 417.6, so 420 is
// used. Snow's band is centred at -30 with a half height of 20, so it spans -50 to -10 and flakes
// start above the top edge; embers start around the bottom edge.
void ParticleFX::place_ambient() {
    const float w = window_.x, h = window_.y;
    dust_->position = {w / 2, h / 2};
    dust_->params.emission_half_extents = {std::max(400.0f, 0.55f * w), std::max(660.0f, 0.55f * h)};
    snow_->position = {w / 2, -30};
    snow_->params.emission_half_extents = {std::max(420.0f, 0.58f * w), 20};
    embers_->position = {w / 2, h + 20};
    embers_->params.emission_half_extents = {std::max(400.0f, 0.55f * w), 24};
}

void ParticleFX::sync_viewport_center(Vec2 vp_size) {
    window_ = vp_size;
    place_ambient();
}

// Winter shows snow alone, matchday adds embers to the dust, and any other string leaves dust
// alone.
void ParticleFX::set_weather(const std::string& mode) {
    if (!snow_ || !embers_) return;
    const bool winter = mode == "winter";
    const bool matchday = mode == "matchday";
    switch_layer(*dust_, !winter);
    switch_layer(*snow_, winter);
    switch_layer(*embers_, matchday);
}

void ParticleFX::switch_layer(ParticleEmitter& layer, bool on) {
    // Read before emitting is overwritten, or a fresh start could not be told from a layer already
    // running. Particles left from an earlier spell also rule out the head start, so they are not
    // jumped forward.
    const bool starting = on && !layer.emitting && layer.alive_count() == 0;
    layer.emitting = on;
    // A layer's head start is simulated when it starts from empty, not only
    // at creation: snow is off then, and would otherwise drift in from the top.
    if (!starting || layer.params.preprocess <= 0 || !tree()) return;
    // Small fixed steps, about 90 of them for snow's 3 seconds. Embers have a preprocess of 0 and
    // never get here.
    constexpr double STEP = 1.0 / 30.0;
    for (double t = 0; t < layer.params.preprocess; t += STEP) layer.update(STEP);
}

// An explicitly set source wins, then the tree's; the static fallback is shared by all instances
// that have neither.
Random& ParticleFX::rng() {
    if (random) return *random;
    if (tree()) return tree()->random();
    static Random fallback;
    return fallback;
}

// Counts direct children only, so an orb and its glow count as one.
std::size_t ParticleFX::transient_count() const { return child_count() - 3; }

void ParticleFX::remove_later(Node& node, double seconds) {
    if (!tree()) return;
    // The node may be gone before the timer fires, so the raw pointer is used only while the
    // lifetime token is still held.
    std::weak_ptr<void> alive = node.lifetime();
    Node* target = &node;
    tree()->after(seconds, [alive, target] {
        if (!alive.expired()) target->queue_free();
    });
}

void ParticleFX::spawn_ring_pulse(Vec2 pos, Color col, float max_scale) {
    auto& ring = add<Sprite>("RingPulse", ring_);
    ring.blend = BlendMode::Additive;
    ring.position = pos;
    ring.tint = col.with_alpha(0.92f);
    ring.scale = {0.06f, 0.06f};
    if (!tree()) return;
    auto tw = tree()->create_tween(ring);
    // Growth, turn and fade run together for 0.42 seconds; chain() puts the removal after them
    // instead of alongside.
    tw->set_parallel();
    tw->property(ring, Prop::Scale, Vec2{max_scale, max_scale}, 0.42).trans(Trans::Cubic).ease(EaseDir::Out);
    tw->property(ring, Prop::Rotation, ring.rotation + 0.55f, 0.42).trans(Trans::Linear);
    tw->property(ring, Prop::Opacity, 0.0f, 0.42).trans(Trans::Quad).ease(EaseDir::In);
    tw->chain().callback([&ring] { ring.queue_free(); });
}

// on_hit runs only when the flight ends, so without a tree it is never called. Progress that
// depends on it must not be spawned outside one.
void ParticleFX::spawn_pillar_orb(Vec2 from_pos, Vec2 to_pos, bool is_positive, double delay,
                                  std::function<void()> on_hit) {
    const Color c = is_positive ? Color::hex("54F5A2") : Color::hex("FF5E5E");
    auto& orb = add<Sprite>("PillarOrb", is_positive ? star_ : light_);
    orb.blend = BlendMode::Additive;
    orb.tint = c;
    orb.position = from_pos;
    orb.scale = {0.01f, 0.01f};
    auto& glow = orb.add<Sprite>("PillarOrbGlow", light_);
    glow.blend = BlendMode::Additive;
    glow.tint = c.with_alpha(0.55f);
    glow.scale = {1.45f, 1.45f};

    // The control point bends a quadratic curve: a draw of 0.5 gives no sideways shift, 0 gives
    // -130. Its weight at t = 0.5 is one half, so the -40 lifts the path 20 above the midpoint.
    const Vec2 mid = (from_pos + to_pos) * 0.5f;
    const float sideways = -130.0f + 260.0f * static_cast<float>(rng().real());
    const Vec2 control = mid + Vec2{sideways, -40};
    if (!tree()) return;
    auto tw = tree()->create_tween(orb);
    tw->method(
          [&orb, from_pos, to_pos, control](float t) {
              const float u = 1 - t;
              orb.position = from_pos * (u * u) + control * (2 * u * t) + to_pos * (t * t);
              orb.rotation = 7.5f * t;
              const float s = 0.14f - 0.05f * t;
              orb.scale = {s, s};
          },
          0.0f, 1.0f, 0.34)
        .trans(Trans::Cubic)
        .ease(EaseDir::In);
    if (delay > 0) tw->delay(delay);
    // The captured orb reference names the child node itself, so it outlives this function. The
    // orb is queued for removal last, after the caller's optional hook.
    tw->callback([this, &orb, to_pos, c, on_hit = std::move(on_hit)] {
        spawn_ring_pulse(to_pos, c, 0.32f);
        spawn_burst(to_pos, {spark_, 10, 0.45, 0.96f, {}, {0, -1}, 180, {0, 120}, 75, 185, 0, 0, 0.035f, 0.085f,
                             {{0, Color::white()}, {0.35f, c}, {1, c.with_alpha(0)}}, 0.7});
        if (on_hit) on_hit();
        orb.queue_free();
    });
}

// Takes the description by value so its ramp can be moved out. remove_after should exceed
// lifetime, as in 0.78 against 1.1 for a swipe, or particles are cut off mid-fade. The returned
// emitter is valid only until that removal.
ParticleEmitter& ParticleFX::spawn_burst(Vec2 pos, Burst b) {
    auto& e = add<ParticleEmitter>("Burst");
    e.position = pos;
    EmitterParams& p = e.params;
    p.image = b.image;
    // Reduced motion leaves a quarter of every burst and of the confetti.
    p.amount = kit::motion_share(b.amount);
    p.lifetime = b.lifetime;
    p.one_shot = true;
    p.explosiveness = b.explosiveness;
    p.emission_half_extents = b.half_extents;
    p.direction = b.direction.normalized();
    p.spread_degrees = b.spread;
    p.gravity = b.gravity;
    p.speed_min = b.speed_min;
    p.speed_max = b.speed_max;
    p.spin_min = b.spin_min;
    p.spin_max = b.spin_max;
    p.size_min = b.size_min;
    p.size_max = b.size_max;
    p.ramp = std::move(b.ramp);
    p.additive = true;
    // Restarted once the parameters are complete, so the one-shot emission uses them.
    e.restart();
    remove_later(e, b.remove_after);
    return e;
}

void ParticleFX::spawn_swipe_burst(Vec2 pos, Color accent, bool is_big) {
    spawn_ring_pulse(pos, accent.mixed(COL_GOLD_BRIGHT, 0.45f), is_big ? 0.52f : 0.36f);
    spawn_burst(pos, {is_big ? star_ : spark_, is_big ? 26 : 18, 0.78, 0.92f, {}, {0, -1}, 180, {0, 240}, 130, 350,
                      -220, 220, 0.055f, 0.16f,
                      {{0, Color::white()},
                       {0.25f, accent.lightened(0.25f)},
                       {0.65f, COL_GOLD_BRIGHT},
                       {1, accent.with_alpha(0)}},
                      1.1});
}

void ParticleFX::spawn_confetti_cannon(float center_x, float vp_h) {
    const std::vector<ColorStop> ramp = {{0, Color::hex("FFF7C2")},
                                         {0.32f, COL_GOLD_BRIGHT},
                                         {0.68f, COL_EMERALD},
                                         {1, {0.25f, 0.95f, 0.65f, 0}}};
    // The direction's x opposes the side, so both cannons fire inward: with a centre of 360 they
    // stand at 40 and 680, aiming right and left. The ramp is copied into each burst, which leaves
    // it intact for the second.
    for (float side : {-1.0f, 1.0f}) {
        spawn_burst({center_x + 320 * side, vp_h - 80}, {star_, 34, 1.75, 0.9f, {}, {-0.62f * side, -1}, 32,
                                                         {0, 520}, 620, 1040, -320, 320, 0.06f, 0.18f, ramp, 2.1});
    }
}

void ParticleFX::spawn_goal_celebration(Vec2 pos) {
    spawn_ring_pulse(pos, COL_GOLD_BRIGHT, 0.85f);
    // Only x follows the goal position; the cannons stand near the bottom of the current window,
    // so its size must be kept up to date through sync_viewport_center.
    spawn_confetti_cannon(pos.x, window_.y);
    spawn_burst(pos, {star_, 46, 1.45, 0.88f, {260, 24}, {0, -1}, 75, {0, 340}, 220, 480, -260, 260, 0.08f, 0.22f,
                      {{0, Color::hex("FFF4B8")},
                       {0.35f, COL_GOLD},
                       {0.7f, COL_EMERALD},
                       {1, {0.2f, 0.9f, 0.6f, 0}}},
                      1.8});
}

void ParticleFX::spawn_danger_sparks(Vec2 pos) {
    spawn_ring_pulse(pos, COL_CRIMSON, 0.65f);
    // The last ramp stop has zero alpha, so the streaks fade out before the emitter is removed.
    spawn_burst(pos, {streak_, 30, 0.85, 0.95f, {}, {0, -1}, 180, {0, 200}, 160, 390, 0, 0, 0.05f, 0.14f,
                      {{0, Color::hex("FFB09E")}, {0.42f, Color::hex("E83232")}, {1, {0.6f, 0.05f, 0.05f, 0}}},
                      1.2});
}

}  // namespace veldar
