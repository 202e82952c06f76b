/*
 * Pins down how Signal calls its subscribers, above all when a handler changes the subscriptions
 * while an emission is running. The tests connect lambdas that log or count their calls, emit, and
 * compare the result. The connections sit in locals because a subscription ends with its
 * Connection object.
 */
#include "foundation/Signal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldar {
namespace {

TEST(Signal, SubscribersRunInSubscriptionOrderWithCopies) {
    Signal<std::vector<int>> signal;
    std::vector<std::string> order;
    auto a = signal.connect([&](std::vector<int> v) {
        order.push_back("a");
        v.push_back(99);  // a copy: the next subscriber must not see this
    });
    auto b = signal.connect([&](std::vector<int> v) {
        // The size goes into the label: the untouched {1, 2} gives "b2", while a vector shared
        // with the first handler would give "b3".
        order.push_back("b" + std::to_string(v.size()));
    });
    signal.emit({1, 2});
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b2"}));
}

TEST(Signal, ConnectionScopeDisconnects) {
    Signal<int> signal;
    int calls = 0;
    {
        auto c = signal.connect([&](int) { ++calls; });
        signal.emit(1);
    }
    signal.emit(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(signal.empty());
}

TEST(Signal, HandlerMayDisconnectAnotherDuringEmit) {
    Signal<> signal;
    std::vector<int> seen;
    // Declared before the handler that captures it by reference, and filled in once the second
    // subscription exists.
    Connection second;
    auto first = signal.connect([&] {
        seen.push_back(1);
        second.reset();
    });
    second = signal.connect([&] { seen.push_back(2); });
    signal.emit();
    signal.emit();
    EXPECT_EQ(seen, (std::vector<int>{1, 1}));
}

TEST(Signal, HandlerAddedDuringEmitRunsFromNextEmit) {
    Signal<> signal;
    int late_calls = 0;
    bool added = false;
    Connection late;
    auto adder = signal.connect([&] {
        // Without this flag the second emission would connect a new handler and drop the one whose
        // call is being counted.
        if (added) return;
        added = true;
        late = signal.connect([&] { ++late_calls; });
    });
    signal.emit();
    EXPECT_EQ(late_calls, 0);
    signal.emit();
    EXPECT_EQ(late_calls, 1);
}

// A handler that disconnects another and raises the signal again: the inner
// emission must not shrink the list the outer one is still walking.
TEST(Signal, NestedEmissionAfterDisconnectIsSafe) {
    Signal<int> signal;
    std::vector<std::string> seen;
    Connection second, third;
    auto first = signal.connect([&](int depth) {
        seen.push_back("first" + std::to_string(depth));
        if (depth > 0) return;
        second.reset();
        signal.emit(depth + 1);
    });
    second = signal.connect([&](int depth) { seen.push_back("second" + std::to_string(depth)); });
    third = signal.connect([&](int depth) { seen.push_back("third" + std::to_string(depth)); });
    // The outer call logs first0, drops second and emits 1, which logs first1 and third1. Back
    // outside, second is passed over and third0 comes last.
    signal.emit(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"first0", "first1", "third1", "third0"}));

    seen.clear();
    signal.emit(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first1", "third1"}));
}

// Dropping every handler from inside an emission stops the rest of it.
TEST(Signal, DisconnectAllDuringEmitStopsTheRest) {
    Signal<> signal;
    int later = 0;
    auto first = signal.connect([&] { signal.disconnect_all(); });
    auto second = signal.connect([&] { ++later; });
    signal.emit();
    signal.emit();
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(signal.empty());
}

}  // namespace
}  // namespace veldar
