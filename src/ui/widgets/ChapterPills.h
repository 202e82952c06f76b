#pragma once
// What each pill of the chapter row says and how wide it is, for a position in
// the season. Kept apart from drawing so the row's texts are testable.

#include <string>

namespace veldar::chapter_pills {

enum class Look { Built, Played, Current, ToCome };

inline constexpr float PLAYED_WEIGHT = 0.75f;
inline constexpr float CURRENT_WEIGHT = 3.2f;
inline constexpr float TO_COME_WEIGHT = 0.75f;

Look look_of(int index, int active_idx);
float weight_of(Look look);

// "✓ II", "II", or for the current pill "II. 1. YARI & KUPA  (2/8)".
std::string text_of(Look look, const std::string& roman, const std::string& name, int step_num,
                    int step_total);

}  // namespace veldar::chapter_pills
