/*
 * Checks how a chapter pill gets its text, its look and its share of the row, calling the free
 * functions directly without a widget tree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/widgets/ChapterPills.h"

namespace veldar::chapter_pills {
namespace {

TEST(ChapterPills, CurrentPillCountsItsSteps) {
    struct Case {
        int step;
        int total;
        const char* text;
    };
    // Steps count from zero and show as step + 1, held between 1 and the total: 12 of 8 reads 8/8.
    // A total of 0 reads 1/1.
    const std::vector<Case> cases = {
        {0, 8, "II. 1. YARI & KUPA  (1/8)"}, {1, 8, "II. 1. YARI & KUPA  (2/8)"},
        {8, 8, "II. 1. YARI & KUPA  (8/8)"}, {12, 8, "II. 1. YARI & KUPA  (8/8)"},
        {0, 0, "II. 1. YARI & KUPA  (1/1)"}, {-3, 5, "II. 1. YARI & KUPA  (1/5)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_of(Look::Current, "II", "1. YARI & KUPA", c.step, c.total), c.text) << c.step;
}

TEST(ChapterPills, PlayedAndComingPills) {
    EXPECT_EQ(text_of(Look::Played, "III", "ARA TRANSFER", 0, 5), "✓ III");
    EXPECT_EQ(text_of(Look::ToCome, "III", "ARA TRANSFER", 0, 5), "III");
    EXPECT_EQ(look_of(0, 0), Look::Current);
    EXPECT_EQ(look_of(3, 4), Look::Played);
    EXPECT_EQ(look_of(4, 9), Look::Played);
    EXPECT_EQ(look_of(0, -1), Look::ToCome);
    // Chapter 2 is current and weighs 3.2, leaving 3.0 for the other four pills.
    float total = 0;
    for (int i = 0; i < 5; ++i) total += weight_of(look_of(i, 2));
    EXPECT_FLOAT_EQ(total, 6.2f);
    EXPECT_FLOAT_EQ(weight_of(look_of(2, 2)), 3.2f);
}

}  // namespace
}  // namespace veldar::chapter_pills
