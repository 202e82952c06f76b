/*
 * Gives widget tests a scene that moves only when they step it, a log of the sounds asked for and
 * one shared card database. A test derives from WidgetTest, adds widgets to the tree and calls
 * step or run before reading the result.
 */
#pragma once
// A headless scene with the real content, fixed frame steps and a sound
// recorder, for driving the widgets of play as a player would.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/CardDatabase.h"
#include "platform/ResourceFS.h"
#include "platform/SceneTree.h"
#include "ui/kit/WidgetSounds.h"

namespace veldar::testing {

class RecordingSounds final : public WidgetSounds {
public:
    std::vector<std::string> log;
    void play_card_flip() override { log.push_back("flip"); }
    void play_card_rustle() override { log.push_back("rustle"); }
    void play_card_tilt() override { log.push_back("tilt"); }
    void play_card_snap() override { log.push_back("snap"); }
    void play_swipe(int dir) override { log.push_back(dir < 0 ? "swipe-left" : "swipe-right"); }
    void play_meter_ping(int delta) override { log.push_back("ping" + std::to_string(delta)); }
    int count(const std::string& what) const {
        int n = 0;
        for (const auto& s : log) n += s == what;
        return n;
    }
};

inline const CardDatabase& content() {
    // Loaded once per process, at the first call. A failed load is kept as null, so it is not
    // tried again and each call throws.
    static const std::unique_ptr<CardDatabase> db = [] {
        std::vector<ContentError> errors;
        auto loaded = CardDatabase::load(ResourceFS::instance(), errors);
        if (!loaded) {
            for (const auto& e : errors) ADD_FAILURE() << e.text();
            return std::unique_ptr<CardDatabase>();
        }
        return std::make_unique<CardDatabase>(std::move(*loaded));
    }();
    if (!db) throw std::runtime_error("the packaged content did not load");
    return *db;
}

class WidgetTest : public ::testing::Test {
protected:
    static constexpr double DT = 1.0 / 120.0;
    SceneTree tree{{720, 1280}};
    RecordingSounds sounds;

    void step(double dt = DT) { tree.step(dt); }
    // Advances by `seconds` in fixed steps.
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a quotient just under 30 for 0.25 s still
        // gives 30 steps rather than 29.
        const int frames = static_cast<int>(seconds / DT + 0.5);
        for (int i = 0; i < frames; ++i) tree.step(DT);
    }
};

}  // namespace veldar::testing
