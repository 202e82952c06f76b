#pragma once
// The row of chapter pills under the top bar: played chapters ticked, the
// current one wide with its name and step, the ones to come dim.
//
//   auto& row = parent.add<ChapterProgressBar>("ChapterBar", db);
//   row.update_progress(hud.chapter_idx, hud.chapter_step, hud.chapter_total);

#include <vector>

#include "content/CardDatabase.h"
#include "platform/Containers.h"
#include "platform/Widgets.h"
#include "ui/widgets/ChapterPills.h"

namespace veldar {

class ChapterProgressBar : public HBox {
public:
    ChapterProgressBar(std::string name, const CardDatabase& db);
    const char* kind() const override { return "chapter_bar"; }

    void update_progress(int active_idx, int step_num, int step_total);

    const std::vector<Panel*>& pills() const { return pills_; }
    const std::vector<Label*>& labels() const { return labels_; }

private:
    void restyle(std::size_t i, chapter_pills::Look look, int step_num, int step_total);

    const CardDatabase& db_;
    std::vector<Panel*> pills_;
    std::vector<Label*> labels_;
};

}  // namespace veldar
