// The widgets of play are built once: a steady frame (the card idling or held
// in a drag, the gauges beating, the ambient particles drifting) allocates
// nothing. This binary counts operator new, so it stands apart from the others.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "WidgetFixture.h"
#include "ui/kit/ParticleFX.h"
#include "ui/widgets/ChapterProgressBar.h"
#include "ui/widgets/PillarMeter.h"
#include "ui/widgets/SwipeCard.h"

namespace {
std::atomic<unsigned long> g_news{0};
}  // namespace

// The sanitizer replaces the allocator itself, so counting stays out of its builds.
#ifndef __SANITIZE_ADDRESS__
namespace {
void* counted(std::size_t size) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace veldar::testing {
namespace {

class SteadyFrameTest : public WidgetTest {
protected:
    SwipeCard* card = nullptr;
    std::vector<PillarMeter*> meters;

    void SetUp() override {
#ifdef __SANITIZE_ADDRESS__
        GTEST_SKIP() << "the sanitizer keeps its own allocator";
#endif
        tree.root().add<ParticleFX>("ParticleFX", tree.viewport_size());
        auto& bar = tree.root().add<ChapterProgressBar>("ChapterBar", content());
        bar.set_rect(22, 212, 676, 32);
        bar.update_progress(1, 2, 8);
        const int values[] = {52, 47, 90, 6};
        for (int i = 0; i < 4; ++i) {
            auto& m = tree.root().add<PillarMeter>("Meter" + std::to_string(i), content());
            m.set_rect(20 + 170.0f * static_cast<float>(i), 12, 150, 128);
            m.setup(std::string(PILLARS[static_cast<std::size_t>(i)]));
            m.set_value_animated(values[i], 0);
            meters.push_back(&m);
        }
        card = &tree.root().add<SwipeCard>("SwipeCard", content(), sounds);
        card->set_rect(126, 482, 468, 524);
        Card c;
        c.character = "kaptan_arda";
        c.left.label = "Yaylada kalalım, hava temiz ve sessiz!";
        c.right.label = "Deniz kenarında kampa girelim, moraller yükselsin!";
        card->show_card(c, true);
        run(1.5);
    }

    unsigned long news_during(int frames, const std::function<void(int)>& each_frame) {
        const unsigned long before = g_news.load();
        for (int i = 0; i < frames; ++i) {
            each_frame(i);
            step();
        }
        return g_news.load() - before;
    }
};

TEST_F(SteadyFrameTest, IdleCardGaugesAndAmbientLayersAllocateNothing) {
    ASSERT_TRUE(card->is_interactable);
    EXPECT_EQ(news_during(240, [](int) {}), 0u);
}

TEST_F(SteadyFrameTest, HeldDragAllocatesNothingFrameToFrame) {
    const Vec2 press{360, 744};
    tree.pointer_down(press);
    tree.pointer_move(press + Vec2{40, 0});
    step();
    run(0.3);  // the press lift ends
    // Leaning, then trembling past the threshold, with the gauges previewing.
    for (float reach : {60.0f, 130.0f}) {
        tree.pointer_move(press + Vec2{reach, 4});
        run(0.1);
        const unsigned long n = news_during(120, [&](int i) {
            tree.pointer_move(press + Vec2{reach + static_cast<float>(i % 3), 4});
            for (auto* m : meters) m->set_preview(i % 2 ? 12 : -4, card->drag_offset().x / 112.0f);
        });
        EXPECT_EQ(n, 0u) << reach;
    }
    EXPECT_TRUE(card->threshold_crossed());
    tree.pointer_up(press + Vec2{130, 4});
}

}  // namespace
}  // namespace veldar::testing
