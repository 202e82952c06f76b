/*
 * Asks whether a saved career may be thrown away and reports the answer through one of two
 * signals. The constructor builds the dimmer, the sheet and its buttons once; ask() only fills in
 * the career line and opens the modal. Both buttons, a press on the dimmer and Escape lead to
 * answer(), which closes the modal and emits from the close callback.
 */
#include "ui/screens/DiscardRunModal.h"

#include "platform/Containers.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/kit/TypeScale.h"

namespace veldar {

using modal_parts::add_label;

DiscardRunModal::DiscardRunModal(const ScreenContext& context) : ModalBase("DiscardRunModal", context) {
    dimmer_ = &modal_parts::add_window_dimmer(*this, "DiscardRunDimmer", {0.02f, 0.04f, 0.06f, 0.84f});
    links_.push_back(dimmer_->pressed.connect([this] { answer(false); }));

    auto sheet_box = ThemeHelper::make_3d_panel(COL_SHEET_FILL, COL_GOLD_LIP, 24, 10, 26);
    sheet_box->content_margin = {24, 26, 26, 22};
    sheet_ = &add<Panel>("DiscardRunSheet", sheet_box);
    sheet_->set_anchors(0.08f, 0.385f, 0.92f, 0.595f);
    sheet_->set_offsets(0, 0, 0, 0);
    sheet_->pivot_at_center = true;

    auto& column = sheet_->add<VBox>("DiscardRunColumn");
    column.set_anchors_preset(Preset::FullRect);
    column.separation = 14;
    column.mouse_filter = MouseFilter::Ignore;
    add_label(column, "DiscardRunQuestion", QUESTION, ThemeHelper::serif_bold(), TEXT_TITLE, COL_GOLD_BRIGHT, true,
              HAlign::Center);
    run_line_ = &add_label(column, "DiscardRunLine", "", ThemeHelper::sans_bold(), TEXT_NOTE, COL_CREAM_MUTED, true,
                           HAlign::Center);
    // This empty control expands to take the spare height, which keeps the buttons at the foot of
    // the sheet.
    auto& gap = column.add<Control>("DiscardRunGap");
    gap.v_flags.expand = true;
    gap.mouse_filter = MouseFilter::Ignore;

    auto& row = column.add<HBox>("DiscardRunButtons");
    row.separation = 12;
    row.mouse_filter = MouseFilter::Ignore;
    cancel_ = &row.add<Button>("DiscardRunCancelButton", CANCEL);
    ThemeHelper::style_ghost_button(*cancel_, 18, 16);
    cancel_->custom_minimum_size = {150, 62};
    confirm_ = &row.add<Button>("DiscardRunConfirmButton", CONFIRM);
    ThemeHelper::style_crimson_button(*confirm_, 20, 16);
    confirm_->h_flags.expand = true;
    confirm_->custom_minimum_size = {0, 62};
    links_.push_back(cancel_->pressed.connect([this] { answer(false); }));
    links_.push_back(confirm_->pressed.connect([this] { answer(true); }));
}

// If the modal is already open, only the line changes and the entrance does not start again.
void DiscardRunModal::ask(const std::string& run_line) {
    run_line_->set_text(run_line);
    if (!is_open()) open();
}

// The is_open() check lets one answer through per opening: a second press or Escape while the exit
// plays finds the modal no longer open and returns before any sound or signal.
void DiscardRunModal::answer(bool discard) {
    if (!is_open()) return;
    if (discard) context().sounds.play_ui_click();
    else context().sounds.play_ui_back();
    close([this, discard] { (discard ? confirmed : cancelled).emit(); });
}

void DiscardRunModal::entrance(Tween& tw) {
    // The start values are set on every opening, because exit() leaves the dimmer and the sheet
    // transparent.
    dimmer_->set_opacity(0);
    sheet_->set_opacity(0);
    sheet_->scale = {0.84f, 0.84f};
    tw.property(*dimmer_, Prop::Opacity, 1.0f, 0.2);
    tw.property(*sheet_, Prop::Opacity, 1.0f, 0.22);
    tw.property(*sheet_, Prop::Scale, Vec2{1, 1}, 0.32).trans(Trans::Back).ease(EaseDir::Out);
}

void DiscardRunModal::exit(Tween& tw) {
    tw.property(*dimmer_, Prop::Opacity, 0.0f, 0.16);
    tw.property(*sheet_, Prop::Opacity, 0.0f, 0.16);
}

// Escape keeps the career, like the cancel button.
bool DiscardRunModal::on_escape() {
    answer(false);
    return true;
}

}  // namespace veldar
