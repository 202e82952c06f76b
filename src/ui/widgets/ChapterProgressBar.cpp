/*
 * Builds one pill with a label per chapter and restyles them all in place whenever the position
 * changes. The constructor gives each pill the neutral Built look; update_progress then asks
 * chapter_pills for each pill's look, and restyle applies colours, border, weight and text. The
 * pill and label vectors share the chapter index, so their order must match the database's
 * chapters.
 */
#include "ui/widgets/ChapterProgressBar.h"

#include "ui/kit/ThemeHelper.h"

namespace veldar {

// The database is kept by reference and read again on each restyle, so it must outlive the bar and
// keep at least as many chapters as there are pills.
ChapterProgressBar::ChapterProgressBar(std::string name, const CardDatabase& db) : HBox(std::move(name)), db_(db) {
    separation = 6;
    alignment = Anchor::Center;
    mouse_filter = MouseFilter::Ignore;
    const auto& chapters = db_.CHAPTERS();
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        auto& pill = add<Panel>("ChapterPill" + std::to_string(i), ThemeHelper::make_panel({}, {}, 10, 1));
        pill.mouse_filter = MouseFilter::Ignore;
        pill.style->content_margin = {4, 8, 8, 4};
        pill.h_flags.expand = true;
        auto& label = pill.add<Label>("ChapterPillLabel" + std::to_string(i));
        label.font = ThemeHelper::cond_bold();
        label.font_size = TEXT_SMALL;
        label.h_align = HAlign::Center;
        label.v_align = VAlign::Center;
        label.set_anchors_preset(Preset::FullRect);
        // Both pointers must be stored before restyle runs, because it looks the pill and label up
        // by index.
        pills_.push_back(&pill);
        labels_.push_back(&label);
        restyle(i, chapter_pills::Look::Built, 0, 0);
    }
}

// Every look sets the background, border colour, border width and text colour, so nothing of the
// previous look survives a change.
void ChapterProgressBar::restyle(std::size_t i, chapter_pills::Look look, int step_num, int step_total) {
    using chapter_pills::Look;
    const Chapter& ch = db_.CHAPTERS()[i];
    Panel& pill = *pills_[i];
    Label& label = *labels_[i];
    BoxStyle& box = *pill.style;
    float border = 1;
    switch (look) {
        case Look::Built:
            box.bg = {0.06f, 0.10f, 0.13f, 0.78f};
            box.border_color = {0.40f, 0.45f, 0.50f, 0.30f};
            label.color = COL_CHAPTER_BUILT_TEXT;
            break;
        case Look::Played:
            box.bg = {0.09f, 0.22f, 0.17f, 0.85f};
            box.border_color = COL_EMERALD;
            label.color = COL_CHAPTER_PLAYED_TEXT;
            break;
        case Look::Current:
            // Only the current pill takes its colour from the chapter's own accent, darkened so
            // the bright gold text stands out.
            box.bg = color_of(ch.accent).scaled(0.26f, 0.94f);
            box.border_color = COL_GOLD_BRIGHT;
            border = 2;
            label.color = COL_GOLD_BRIGHT;
            break;
        case Look::ToCome:
            box.bg = {0.05f, 0.08f, 0.11f, 0.65f};
            box.border_color = {0.35f, 0.42f, 0.48f, 0.25f};
            label.color = COL_CHAPTER_TO_COME_TEXT;
            break;
    }
    box.border = {border, border, border, border};
    // The ratio shares out the row's width: the current pill's 3.2 against 0.75 makes it a little
    // over four times as wide as its neighbours.
    pill.h_flags.stretch_ratio = chapter_pills::weight_of(look);
    label.set_text(chapter_pills::text_of(look, ch.roman, ch.name, step_num, step_total));
    // The weight has changed, so the row must be laid out again for the new widths to show.
    queue_layout();
}

void ChapterProgressBar::update_progress(int active_idx, int step_num, int step_total) {
    // An active index below 0 leaves every pill to come, and one past the last chapter marks all
    // of them played.
    for (std::size_t i = 0; i < pills_.size(); ++i)
        restyle(i, chapter_pills::look_of(static_cast<int>(i), active_idx), step_num, step_total);
}

}  // namespace veldar
