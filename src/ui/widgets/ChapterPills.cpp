/*
 * Maps a pill's index against the active chapter to a look, and that look to a stretch weight and
 * a text. The functions hold no state, so the same position gives the same row.
 */
#include "ui/widgets/ChapterPills.h"

#include <algorithm>

namespace veldar::chapter_pills {

Look look_of(int index, int active_idx) {
    if (index < active_idx) return Look::Played;
    if (index == active_idx) return Look::Current;
    return Look::ToCome;
}

float weight_of(Look look) {
    switch (look) {
        case Look::Played: return PLAYED_WEIGHT;
        case Look::Current: return CURRENT_WEIGHT;
        case Look::ToCome: return TO_COME_WEIGHT;
        case Look::Built: break;
    }
    // Built gets a neutral weight, so pills share the width evenly until a position is known.
    return 1.0f;
}

std::string text_of(Look look, const std::string& roman, const std::string& name, int step_num,
                    int step_total) {
    switch (look) {
        case Look::Played: return "✓ " + roman;
        case Look::Current: {
            // Raising the total to 1 keeps clamp's bounds in order. Steps count from 0: step 1 of
            // 8 reads (2/8), step 8 of 8 stays (8/8), and a total of 0 reads (1/1).
            const int total = std::max(1, step_total);
            const int shown = std::clamp(step_num + 1, 1, total);
            return roman + ". " + name + "  (" + std::to_string(shown) + "/" + std::to_string(total) + ")";
        }
        case Look::Built:
        case Look::ToCome: break;
    }
    return roman;
}

}  // namespace veldar::chapter_pills
