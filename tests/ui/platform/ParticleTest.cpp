/*
 * Counts the particles a ParticleEmitter has alive as a SceneTree is stepped, for continuous,
 * burst, partly explosive and preprocessed births, and checks the colour ramp. The fixture adds an
 * emitter with a seeded generator and advances the tree in fixed steps. Expected counts follow
 * from amount, lifetime and elapsed time.
 */
#include <gtest/gtest.h>

#include "platform/Particles.h"
#include "platform/SceneTree.h"

namespace veldar {
namespace {

struct Particles : ::testing::Test {
    SceneTree tree;
    Random seeded{42};
    ParticleEmitter& make(int amount, double lifetime, float explosiveness, bool one_shot) {
        auto& e = tree.root().add<ParticleEmitter>("E");
        e.random = &seeded;
        e.params.amount = amount;
        e.params.lifetime = lifetime;
        e.params.explosiveness = explosiveness;
        e.params.one_shot = one_shot;
        e.params.speed_min = 10, e.params.speed_max = 20;
        return e;
    }
    void run(double seconds) {
        // 1/64 is exact in binary, so the sum gathers no error. A span that ends between steps
        // rounds up: 0.4 s makes 26 steps.
        const double dt = 1.0 / 64;
        for (double t = 0; t < seconds - 1e-9; t += dt) tree.step(dt);
    }
};

TEST_F(Particles, ContinuousBirthsSpreadOverTheLifetimeThenHoldTheAmount) {
    auto& e = make(20, 1.0, 0.0f, false);
    run(0.5);
    EXPECT_NEAR(static_cast<double>(e.alive_count()), 10.0, 1.0);
    run(0.5);
    EXPECT_EQ(e.alive_count(), 20u);
    run(3.0);
    EXPECT_EQ(e.alive_count(), 20u);  // the dead are replaced, never more than the amount

    e.emitting = false;  // the living finish their lives
    // Ages are spread evenly, so half a lifetime ends about half of the 20.
    run(0.5);
    EXPECT_NEAR(static_cast<double>(e.alive_count()), 10.0, 1.0);
    run(0.6);
    EXPECT_EQ(e.alive_count(), 0u);
}

TEST_F(Particles, AnExplosiveOneShotBurstsOnceAndRemovesItself) {
    auto& e = make(30, 0.8, 1.0f, true);
    e.free_when_finished = true;
    int finished = 0;
    Connection c = e.finished.connect([&] { ++finished; });
    tree.step(1.0 / 64);
    EXPECT_EQ(e.alive_count(), 30u);
    run(0.5);
    EXPECT_EQ(e.alive_count(), 30u);
    run(0.4);
    // After 59 steps, about 0.92 s, the 0.8 s lifetime is over and e is freed, so the node is
    // looked up by name.
    EXPECT_EQ(tree.root().find("E"), nullptr);
    EXPECT_EQ(finished, 1);
}

TEST_F(Particles, PartlyExplosiveBirthsFillTheFirstPartOfTheCycle) {
    auto& e = make(10, 1.0, 0.5f, true);
    // Explosiveness 0.5 packs the 10 births into the first 0.5 s: about 5 by 0.25 s, and 10 by
    // 0.56 s, before the first can die at 1 s.
    run(0.25);
    EXPECT_NEAR(static_cast<double>(e.alive_count()), 5.0, 1.0);
    run(0.3);
    EXPECT_EQ(e.alive_count(), 10u);
}

TEST_F(Particles, PreprocessStartsAContinuousLayerFull) {
    auto owned = std::make_unique<ParticleEmitter>("Dust");
    owned->random = &seeded;
    owned->params.amount = 16;
    owned->params.lifetime = 2.0;
    owned->params.preprocess = 3.0;
    // The parameters are set before add_child because no step follows: joining the tree must
    // itself simulate the 3 s.
    auto& e = static_cast<ParticleEmitter&>(tree.root().add_child(std::move(owned)));
    EXPECT_EQ(e.alive_count(), 16u);
}

TEST(ParticleRamp, InterpolatesBetweenStops) {
    const std::vector<ColorStop> ramp{{0, {1, 0, 0, 0}}, {0.5f, {0, 1, 0, 1}}, {1, {0, 0, 1, 0}}};
    EXPECT_EQ(ParticleEmitter::ramp_at(ramp, 0.25f), Color(0.5f, 0.5f, 0, 0.5f));
    EXPECT_EQ(ParticleEmitter::ramp_at(ramp, 0.75f), Color(0, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(ParticleEmitter::ramp_at(ramp, 2.0f), Color(0, 0, 1, 0));
    EXPECT_EQ(ParticleEmitter::ramp_at({}, 0.5f), Color::white());
}

}  // namespace
}  // namespace veldar
