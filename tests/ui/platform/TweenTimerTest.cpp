/*
 * Checks everything that moves with tree time: easing curves, tweens, timers, deferred calls,
 * pausing, and the holding back of input. The tests start work on a SceneTree, advance it by known
 * steps, and compare values with what the elapsed time should give. Tweens run their steps in
 * groups, one group after another, and the tree keeps them alive while they run, so a test may
 * drop its own handle. Several tests cover lifetime: nodes freed, or the whole tree cleared, while
 * work that refers to them is still waiting. Counters and logs captured by the callbacks show what
 * ran and in which order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/Ease.h"
#include "platform/SceneTree.h"
#include "platform/Widgets.h"

namespace veldar {
namespace {

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (Trans t : {Trans::Linear, Trans::Sine, Trans::Quad, Trans::Cubic, Trans::Back, Trans::Elastic})
        for (EaseDir d : {EaseDir::In, EaseDir::Out, EaseDir::InOut}) {
            EXPECT_NEAR(ease(t, d, 0), 0, 1e-6) << int(t) << "/" << int(d);
            EXPECT_NEAR(ease(t, d, 1), 1, 1e-6) << int(t) << "/" << int(d);
            // By symmetry the in-out form passes through the middle for each curve, so this check
            // does not depend on d.
            EXPECT_NEAR(ease(t, EaseDir::InOut, 0.5f), 0.5f, 1e-6);  // symmetric in the middle
        }
}

TEST(Ease, Midpoints) {
    // Back in at 0.5 is 0.25 * (1.35079 - 1.70158), about -0.0877. The out form is its mirror, 1
    // minus that value, about 1.0877.
    const float back_in_half = 0.25f * (2.70158f * 0.5f - 1.70158f);
    // 2^-5 is 0.03125 and the sine comes to 0.5, so the expected value is about 1.0156.
    const float elastic_out_half = 1.0f + std::pow(2.0f, -5.0f) * std::sin((0.5f - 0.075f) * 2 * std::numbers::pi_v<float> / 0.3f);
    const struct {
        Trans trans;
        EaseDir dir;
        float t, expected;
    } cases[] = {
        {Trans::Linear, EaseDir::In, 0.5f, 0.5f},
        {Trans::Quad, EaseDir::In, 0.5f, 0.25f},
        {Trans::Quad, EaseDir::Out, 0.5f, 0.75f},
        {Trans::Cubic, EaseDir::In, 0.5f, 0.125f},
        {Trans::Cubic, EaseDir::Out, 0.5f, 0.875f},
        {Trans::Sine, EaseDir::In, 0.5f, 1 - std::cos(std::numbers::pi_v<float> / 4)},
        {Trans::Sine, EaseDir::Out, 0.5f, std::sin(std::numbers::pi_v<float> / 4)},
        {Trans::Quad, EaseDir::InOut, 0.25f, 0.125f},
        {Trans::Back, EaseDir::In, 0.5f, back_in_half},
        {Trans::Back, EaseDir::Out, 0.5f, 1 - back_in_half},
        {Trans::Elastic, EaseDir::Out, 0.5f, elastic_out_half},
    };
    for (const auto& c : cases) EXPECT_NEAR(ease(c.trans, c.dir, c.t), c.expected, 1e-5) << int(c.trans) << "/" << int(c.dir);
    // Back undershoots on the way in and overshoots on the way out; elastic rings past 1.
    EXPECT_LT(ease(Trans::Back, EaseDir::In, 0.2f), 0);
    EXPECT_GT(ease(Trans::Back, EaseDir::Out, 0.8f), 1);
    float peak = 0;
    // Sampled in steps of 0.01 so that the test need not know where the highest swing lies.
    for (float t = 0; t <= 1; t += 0.01f) peak = std::max(peak, ease(Trans::Elastic, EaseDir::Out, t));
    EXPECT_GT(peak, 1.05f);
}

struct Tweens : ::testing::Test {
    SceneTree tree;
    Control& box = tree.root().add<Control>("Box");
    void run(double seconds, double dt = 0.01) {
        // Adding 0.01 repeatedly gathers rounding error, and the small margin keeps it from
        // causing one step too many.
        for (double t = 0; t < seconds - 1e-9; t += dt) tree.step(dt);
    }
};

TEST_F(Tweens, SequenceAndParallelTiming) {
    std::vector<std::pair<std::string, double>> log;
    auto tw = tree.create_tween();
    tw->property(box, Prop::Opacity, 0.0f, 0.5);
    tw->parallel().property(box, Prop::Rotation, 1.0f, 0.25);
    tw->callback([&] { log.emplace_back("group1", tree.time()); });
    tw->property(box, Prop::Scale, Vec2{2, 2}, 0.3).delay(0.2);
    tw->callback([&] { log.emplace_back("end", tree.time()); });
    // A group lasts as long as its longest step, delay included: 0.5 for opacity with rotation,
    // then 0.2 + 0.3 for scale. The callbacks add no time.
    EXPECT_NEAR(tw->total_duration(), 1.0, 1e-9);

    run(0.25);
    EXPECT_FLOAT_EQ(box.rotation, 1.0f);
    EXPECT_NEAR(box.opacity(), 0.5f, 1e-4);
    run(0.25);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NEAR(log[0].second, 0.5, 1e-6);
    run(0.2);  // the delay: scale not started yet
    EXPECT_EQ(box.scale, Vec2(1, 1));
    run(0.15);
    // At 0.85 s the scale step is 0.15 into its 0.3, halfway from 1 to 2.
    EXPECT_NEAR(box.scale.x, 1.5f, 1e-3);
    run(0.2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NEAR(log[1].second, 1.0, 1e-6);
    EXPECT_FALSE(tw->is_running());
    EXPECT_EQ(tree.running_tweens(), 0u);
}

TEST_F(Tweens, SetParallelGroupsUntilChain) {
    auto tw = tree.create_tween();
    tw->set_parallel();
    tw->property(box, Prop::Opacity, 0.0f, 0.4);
    tw->property(box, Prop::Rotation, 2.0f, 0.2);
    tw->chain().property(box, Prop::Rotation, 0.0f, 0.2);
    // The first two steps share a group of 0.4, and chain() opens the next one, which adds 0.2.
    EXPECT_NEAR(tw->total_duration(), 0.6, 1e-9);
    run(0.3);
    EXPECT_FLOAT_EQ(box.rotation, 2.0f);  // second group waits for the longest of the first
    run(0.2);
    // At 0.5 s the second group is 0.1 into its 0.2, so rotation is halfway from 2 back to 0.
    EXPECT_NEAR(box.rotation, 1.0f, 1e-3);
}

TEST_F(Tweens, KillStopsWhereItStandsAndTheNextStartsFromThere) {
    TweenSlot slot;
    slot = tree.create_tween();
    slot->property(box, Prop::PositionX, 100.0f, 1.0);
    bool finished = false;
    Connection c = slot->finished.connect([&] { finished = true; });
    run(0.4);
    const float stood = box.position.x;
    EXPECT_NEAR(stood, 40, 0.01);
    slot = tree.create_tween();  // the older one stops
    slot->property(box, Prop::PositionX, 0.0f, 0.5);
    // A step of zero time lets the new tween take its start value without moving, so any jump from
    // the old one's place would show here.
    tree.step(0);
    EXPECT_FLOAT_EQ(box.position.x, stood);
    run(0.25);
    EXPECT_NEAR(box.position.x, stood / 2, 0.01);
    // A tween that is stopped before its end does not emit finished.
    EXPECT_FALSE(finished);
}

TEST_F(Tweens, ValuesColoursLoopsAndFrom) {
    auto& label = box.add<Label>("L");
    auto tw = tree.create_tween();
    // from() replaces the current value as the start, so halfway between blue and red both
    // channels are 0.5.
    tw->property(label, Prop::SelfModulate, Color{1, 0, 0, 1}, 0.2).from(Color{0, 0, 1, 1});
    run(0.1);
    EXPECT_NEAR(label.self_modulate.r, 0.5f, 1e-3);
    EXPECT_NEAR(label.self_modulate.b, 0.5f, 1e-3);

    float v = 0;
    auto loop = tree.create_tween();
    loop->set_loops(3);
    loop->method([&](float x) { v = x; }, 0.0f, 1.0f, 0.1);
    int rounds = 0;
    Connection c = loop->finished.connect([&] { ++rounds; });
    run(0.25);
    EXPECT_TRUE(loop->is_running());
    // Three passes of 0.1 are set. At 0.25 s the third is half done, and the finished signal comes
    // once, after the last pass and not after each.
    EXPECT_NEAR(v, 0.5f, 1e-3);
    run(0.1);
    EXPECT_FALSE(loop->is_running());
    EXPECT_EQ(rounds, 1);
}

TEST_F(Tweens, ACallbackThatClearsTheTreeEndsItsOwnTweenSafely) {
    auto& other = tree.root().add<Control>("Other");
    auto tw = tree.create_tween();
    tw->callback([this] { tree.clear(); });
    // This step is in the same group as the callback and targets a node that the callback has just
    // freed, so the tween must not go on to it.
    tw->parallel().property(other, Prop::Opacity, 0.0f, 0.0);
    tw->interval(0.1);
    // With the handle dropped, clearing the tree from inside the callback could destroy the very
    // tween that is running it.
    tw.reset();  // only the tree holds it
    run(0.05);
    EXPECT_EQ(tree.root().child_count(), 0u);
    // The tree must take new work after being cleared in the middle of a step. Box is freed as
    // well, so this tween drives a local value instead.
    auto next = tree.create_tween();
    float v = 0;
    next->method([&](float x) { v = x; }, 0, 1, 0.1);
    run(0.2);
    EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST_F(Tweens, ATweenWhoseNodeDiedStopsQuietly) {
    auto& doomed = tree.root().add<Control>("Doomed");
    auto tw = tree.create_tween();
    tw->property(doomed, Prop::Opacity, 0.0f, 1.0);
    run(0.1);
    doomed.queue_free();
    run(0.2);
    EXPECT_FALSE(tw->is_running());
}

// Finished tweens are reused by the tree. A reused one starts clean (no old
// steps, handlers, loops or defaults), one still held elsewhere is never
// handed out again, and a finished tween lets go of what its callbacks hold.
TEST_F(Tweens, AReusedTweenStartsCleanAndAHeldOneIsLeftAlone) {
    int old_finished = 0;
    auto kept = std::make_shared<int>(0);
    const Tween* first = nullptr;
    Connection c;
    {
        auto tw = tree.create_tween();
        first = tw.get();
        tw->set_loops(3).set_trans(Trans::Quad).set_ease(EaseDir::In);
        tw->callback([kept] {});
        tw->property(box, Prop::PositionX, 50.0f, 0.1);
        c = tw->finished.connect([&] { ++old_finished; });
    }
    // Three passes of 0.1 end well within 0.5 s, so the tween is finished by now. A use count of 1
    // then shows that its callback, which held a copy of kept, was released.
    run(0.5);
    EXPECT_EQ(old_finished, 1);
    EXPECT_EQ(kept.use_count(), 1) << "a finished tween holds no callback";

    TweenSlot held;
    held = tree.create_tween();
    EXPECT_EQ(held.get().get(), first) << "the finished tween is reused";
    held->property(box, Prop::PositionX, 0.0f, 0.1);
    run(0.05);
    // Halfway from 50 to 0 is 25. Had the old Quad with ease-in remained, a quarter of the way
    // would be done and x would be 37.5.
    EXPECT_NEAR(box.position.x, 25, 0.01) << "linear in and out, as a new tween";
    run(0.07);
    // At 0.12 s one pass of 0.1 is over, whereas leftover loops would keep it running.
    EXPECT_FALSE(held.is_running()) << "one pass: the old loops are gone";
    EXPECT_FLOAT_EQ(box.position.x, 0);
    EXPECT_EQ(old_finished, 1) << "old handlers are gone";

    // The slot still holds its finished tween: new ones are others, and it stays finished.
    for (int i = 0; i < 3; ++i) {
        auto other = tree.create_tween();
        EXPECT_NE(other.get(), held.get().get());
        other->property(box, Prop::PositionX, 10.0f * (i + 1), 0.05);
        run(0.1);
    }
    EXPECT_FALSE(held.is_running());
    // The last target is 10 * 3 = 30. Had the held tween run again, it would have pulled x towards
    // 0.
    EXPECT_FLOAT_EQ(box.position.x, 30);
}

TEST(Timers, FireOnceCancelAndDefer) {
    SceneTree tree;
    std::vector<std::string> log;
    tree.after(0.05, [&] { log.push_back("timer"); });
    auto cancelled = tree.after(0.02, [&] { log.push_back("cancelled"); });
    cancelled->cancel();
    tree.defer([&] {
        log.push_back("deferred");
        // A call deferred from inside a deferred call waits for the end of the next step, so a
        // callback that defers itself cannot keep one frame going forever.
        tree.defer([&] { log.push_back("next frame"); });
    });
    EXPECT_TRUE(log.empty());  // deferral waits for the frame's end
    Connection c = tree.frame.connect([&](double) { log.push_back("frame"); });
    tree.step(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"frame", "deferred"}));
    tree.step(0.02);
    tree.step(0.02);
    // Within a step a due timer comes before the frame signal, and deferred calls come last. The
    // 0.05 timer passes its time in the third step, at 0.06.
    EXPECT_EQ(log, (std::vector<std::string>{"frame", "deferred", "frame", "next frame", "timer", "frame"}));
    tree.step(1.0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "timer"), 1);
    EXPECT_EQ(tree.timers().pending(), 0u);
}

// A screen that is rebuilt or cleared leaves behind no timer or tween that
// would reach its freed nodes: those started for a node die with it, and
// clear() drops everything.
TEST(Timers, WorkStartedForANodeDiesWithIt) {
    SceneTree tree;
    int fired = 0, stepped = 0;
    auto& screen = tree.root().add<Control>("Screen");
    auto timer = tree.after(screen, 0.1, [&] { ++fired; });
    auto tw = tree.create_tween(screen);
    // The interval and its callback show whether the tween got past its first 0.05 s, and the
    // method step would count on each later frame.
    tw->interval(0.05).callback([&] { ++stepped; });
    tw->method([&](float) { ++stepped; }, 0, 1, 1.0);
    tree.root().remove_child(screen);
    // 0.6 s in all, well past the timer's 0.1 and the tween's 0.05, so work that was still alive
    // would have shown itself.
    for (int i = 0; i < 30; ++i) tree.step(0.02);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(stepped, 0);
    // The handles outlive the node, and through them the cancelled work can still be asked for its
    // state.
    EXPECT_FALSE(timer->is_pending());
    EXPECT_FALSE(tw->is_running());

    // Unbound work survives node removal but not clear().
    auto& other = tree.root().add<Control>("Other");
    (void)other;
    tree.after(0.1, [&] { ++fired; });
    tree.defer([&] { ++fired; });
    auto loose = tree.create_tween();
    loose->interval(0.05).callback([&] { ++stepped; });
    tree.clear();
    for (int i = 0; i < 30; ++i) tree.step(0.02);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(stepped, 0);
    EXPECT_FALSE(loose->is_running());
    EXPECT_EQ(tree.timers().pending(), 0u);

    // The tree is still usable after clear().
    tree.after(0.01, [&] { ++fired; });
    tree.step(0.02);
    EXPECT_EQ(fired, 1);
}

// A paused tree holds every tween, timer and update but those of the nodes
// that run in the pause (the pause sheet), and takes up again where it stood.
TEST(TreePause, OnlyWhatRunsInThePauseMoves) {
    struct Counter : Node {
        using Node::Node;
        void update(double dt) override { seconds += dt; }
        double seconds = 0;
    };
    SceneTree tree;
    auto& game = tree.root().add<Counter>("Game");
    auto& sheet = tree.root().add<Counter>("Sheet");
    // The flag reaches the subtree: SheetChild does not set it, yet its updates, tween and timer
    // go on during the pause.
    sheet.runs_while_paused = true;
    auto& sheet_child = sheet.add<Counter>("SheetChild");
    auto game_tween = tree.create_tween();
    game_tween->property(game, Prop::PositionX, 100.0f, 1.0);
    // Not started for a node, so the node it moves, SheetChild, decides that it runs in the pause.
    // The fade below moves no node and has to ask with run_while_paused().
    auto sheet_tween = tree.create_tween();
    sheet_tween->property(sheet_child, Prop::PositionX, 100.0f, 1.0);
    auto fade = tree.create_tween();
    float volume = 0;
    fade->method([&](float v) { volume = v; }, 0.0f, 1.0f, 1.0);
    fade->run_while_paused();
    int game_timer = 0, sheet_timer = 0;
    tree.after(game, 0.5, [&] { ++game_timer; });
    tree.after(sheet_child, 0.5, [&] { ++sheet_timer; });
    tree.step(0.25);
    int heard = 0;
    Connection c = tree.paused_changed.connect([&](bool) { ++heard; });
    tree.set_paused(true);
    // Setting the same state again must not emit the signal, so heard stays at 1.
    tree.set_paused(true);
    for (int i = 0; i < 30; ++i) tree.step(0.1);
    EXPECT_EQ(heard, 1);
    EXPECT_NEAR(game.position.x, 25.0f, 0.01f);
    EXPECT_NEAR(game.seconds, 0.25, 1e-9);
    EXPECT_EQ(game_timer, 0);
    EXPECT_NEAR(sheet_child.position.x, 100.0f, 0.01f);
    // 0.25 s before the pause and 30 steps of 0.1 during it make 3.25, while Game stays at 0.25.
    EXPECT_NEAR(sheet_child.seconds, 3.25, 1e-6);
    EXPECT_EQ(sheet_timer, 1);
    EXPECT_FLOAT_EQ(volume, 1.0f);
    tree.set_paused(false);
    tree.step(0.25);
    // The paused time is not caught up: 0.25 s before and 0.25 s after make half of the 1 s tween.
    // The game timer likewise counts 0.5 s of unpaused time.
    EXPECT_NEAR(game.position.x, 50.0f, 0.01f);
    tree.step(0.25);
    EXPECT_EQ(game_timer, 1);
}

// A control that holds input drops presses on itself and keys while it has the focus.
TEST(TreeInput, AControlHoldingInputTakesNoPress) {
    SceneTree tree;
    auto& modal = tree.root().add<Control>("Modal");
    modal.set_rect(0, 0, 720, 1280);
    auto& ok = modal.add<Button>("Ok", "TAMAM");
    ok.set_rect(100, 100, 200, 60);
    int presses = 0, unhandled = 0;
    Connection a = ok.pressed.connect([&] { ++presses; });
    Connection b = tree.unhandled_key.connect([&](KeyAction, Key) { ++unhandled; });
    tree.step(0.01);
    ok.grab_focus();
    // Set on the parent, not on the button: the hold covers the focused child and presses that
    // land on it.
    modal.holds_input = true;
    tree.pointer_down({150, 120});
    tree.pointer_up({150, 120});
    tree.key(Key::Enter);
    tree.key(Key::Down);
    EXPECT_EQ(presses, 0);
    // Held keys are dropped altogether and are not passed on to unhandled_key either.
    EXPECT_EQ(unhandled, 0);
    modal.holds_input = false;
    tree.key(Key::Enter);
    // The button kept its focus during the hold, so Enter works again without another
    // grab_focus(), and pressing a key makes the focus look visible.
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(tree.focus_visible());
    tree.pointer_down({150, 120});
    tree.pointer_up({150, 120});
    EXPECT_EQ(presses, 2);
    EXPECT_FALSE(tree.focus_visible()) << "a pointer press hides the focus look";
}

}  // namespace
}  // namespace veldar
