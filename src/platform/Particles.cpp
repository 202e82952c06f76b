/*
 * Simulates and draws a pool of short-lived image particles owned by one scene node. Each update
 * ages and moves the living, releases the births the cycle clock has come due for, and only then
 * checks whether a one-shot burst is over. The pool has one slot per birth of a cycle, so the
 * birth number is also the slot index and slots are reused cycle after cycle. The count of living
 * particles is kept by hand beside the per-slot flags, so code that changes one must change the
 * other.
 */
#include "platform/Particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Renderer.h"
#include "platform/SceneTree.h"

namespace veldar {

ParticleEmitter::ParticleEmitter(std::string name) : Node(std::move(name)) {}

Random& ParticleEmitter::rng() {
    if (random) return *random;
    if (tree()) return tree()->random();
    static Random fallback;
    return fallback;
}

// The warm-up runs once in the node's life: leaving and re-entering the tree does not repeat it,
// nor does restart() re-arm it. It calls simulate() rather than update(), so finished cannot fire
// during entry. A preprocess of 0.05 takes two steps, at t = 0 and t = 0.033.
void ParticleEmitter::on_enter_tree() {
    if (!preprocessed_ && params.preprocess > 0) {
        preprocessed_ = true;
        // Fixed small steps so a continuous layer starts full and settled.
        const double step = 1.0 / 30.0;
        for (double t = 0; t < params.preprocess; t += step) simulate(step);
    }
    preprocessed_ = true;
}

void ParticleEmitter::restart() {
    for (auto& p : particles_) p.alive = false;
    alive_ = 0;
    cycle_time_ = 0;
    born_in_cycle_ = 0;
    cycle_done_ = false;
    finished_sent_ = false;
    emitting = true;
}

// Stops must be in ascending offset order, as the first one at or past t ends the search. Outside
// the stops the end colours hold. With stops at 0.2 and 0.6, t = 0.3 gives k = 0.25.
Color ParticleEmitter::ramp_at(const std::vector<ColorStop>& ramp, float t) {
    if (ramp.empty()) return Color::white();
    if (t <= ramp.front().offset) return ramp.front().color;
    for (std::size_t i = 1; i < ramp.size(); ++i) {
        if (t <= ramp[i].offset) {
            const float span = ramp[i].offset - ramp[i - 1].offset;
            const float k = span > 0 ? (t - ramp[i - 1].offset) / span : 1.0f;
            return ramp[i - 1].color.mixed(ramp[i].color, k);
        }
    }
    return ramp.back().color;
}

// The slot must be dead on entry, because the living count goes up unconditionally.
void ParticleEmitter::spawn(std::size_t slot) {
    Random& r = rng();
    Particle& p = particles_[slot];
    const Vec2 he = params.emission_half_extents;
    const Vec2 offset{static_cast<float>((r.real() * 2 - 1) * he.x), static_cast<float>((r.real() * 2 - 1) * he.y)};
    p.pos = position + offset;
    const float spread = params.spread_degrees * std::numbers::pi_v<float> / 180.0f;
    const float angle = static_cast<float>((r.real() * 2 - 1) * spread);
    const Vec2 dir = params.direction.normalized().rotated(angle);
    const float speed = lerp(params.speed_min, params.speed_max, static_cast<float>(r.real()));
    p.vel = dir * speed;
    p.age = 0;
    // The floor keeps the age / life division in draw() finite when lifetime is zero.
    p.life = static_cast<float>(std::max(1e-3, params.lifetime));
    p.size = lerp(params.size_min, params.size_max, static_cast<float>(r.real()));
    p.spin = lerp(params.spin_min, params.spin_max, static_cast<float>(r.real())) * std::numbers::pi_v<float> / 180.0f;
    p.angle = 0;
    p.alive = true;
    ++alive_;
}

void ParticleEmitter::simulate(double dt) {
    const int amount = std::max(0, params.amount);
    // A changed amount drops all living particles, while the cycle clock and birth count carry on.
    if (particles_.size() != static_cast<std::size_t>(amount)) {
        particles_.assign(static_cast<std::size_t>(amount), Particle{});
        alive_ = 0;
    }
    // Age and move the living.
    const float fdt = static_cast<float>(dt);
    for (auto& p : particles_) {
        if (!p.alive) continue;
        p.age += fdt;
        if (p.age >= p.life) {
            p.alive = false;
            --alive_;
            continue;
        }
        p.vel += params.gravity * fdt;
        p.pos += p.vel * fdt;
        p.angle += p.spin * fdt;
    }
    // Births due in this slice of the cycle.
    if (emitting && !cycle_done_ && amount > 0) {
        cycle_time_ += dt;
        const double window = params.lifetime * (1.0 - std::clamp(static_cast<double>(params.explosiveness), 0.0, 1.0));
        int due = amount;
        // The + 1 releases the first particle at once. With amount 8 and a window of 1 s, a cycle
        // time of 0.25 gives floor(2) + 1 = 3 due.
        if (window > 1e-9) due = std::min(amount, static_cast<int>(std::floor(cycle_time_ / window * amount)) + 1);
        for (; born_in_cycle_ < due; ++born_in_cycle_) {
            // Slot of this birth order: the particle born a cycle ago has just died there.
            const auto slot = static_cast<std::size_t>(born_in_cycle_);
            if (particles_[slot].alive) {
                particles_[slot].alive = false;
                --alive_;
            }
            spawn(slot);
        }
        if (cycle_time_ >= params.lifetime) {
            if (params.one_shot) {
                cycle_done_ = true;
            } else {
                // Subtracting keeps the overshoot, so 1.02 s into a 1 s cycle starts the next at
                // 0.02.
                cycle_time_ -= params.lifetime;
                born_in_cycle_ = 0;
            }
        }
    }
}

void ParticleEmitter::update(double dt) {
    simulate(dt);
    if (params.one_shot && cycle_done_ && alive_ == 0 && !finished_sent_) {
        // Set before the signal, so a handler that calls restart() can clear it for the new cycle.
        finished_sent_ = true;
        finished.emit();
        if (free_when_finished) queue_free();
    }
}

void ParticleEmitter::draw(Renderer& r) {
    if (!params.image || alive_ == 0) return;
    if (params.additive) r.set_blend(1);
    const Vec2 isz = params.image->size();
    const Transform2D base = r.transform();
    const Color mod = r.modulate();
    // Particles live in the parent's space: undo the emitter's own placement.
    const Transform2D to_parent = base * local_transform().inverse();
    for (const auto& p : particles_) {
        if (!p.alive) continue;
        const Color c = ramp_at(params.ramp, p.age / p.life);
        if (c.a <= 0.002f) continue;
        r.set_transform(to_parent * Transform2D::local(p.pos, {0, 0}, {p.size, p.size}, p.angle));
        r.set_modulate(mod);
        // Centred on the origin, so the particle spins and scales about its middle.
        r.draw_image(*params.image, {isz * -0.5f, isz}, {0, 0, 1, 1}, c);
    }
    r.set_transform(base);
}

}  // namespace veldar
