/*
 * Builds the icon and two text lines once and reuses them for each message. The constructor lays
 * out the row and keeps pointers to the parts that change; show_toast fills them, then slides the
 * panel down, waits and slides it back up. The running tween stays in anim_ so that the next call
 * can stop it.
 */
#include "ui/widgets/ToastBanner.h"

#include "platform/Containers.h"
#include "platform/SceneTree.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/screens/ModalParts.h"

namespace veldar {

ToastBanner::ToastBanner() : Panel("ToastBanner", ThemeHelper::make_panel(COL_PANEL_DEEP.with_alpha(0.96f), COL_GOLD_BRIGHT, 18, 2, 16)) {
    style->content_margin = {10, 18, 18, 10};
    set_anchors(0.08f, 0, 0.92f, 0);
    set_offsets(0, HIDDEN_Y, 0, -28);
    mouse_filter = MouseFilter::Ignore;
    auto& row = add<HBox>("ToastRow");
    row.set_anchors_preset(Preset::FullRect);
    row.separation = 14;
    row.mouse_filter = MouseFilter::Ignore;
    icon_ = &row.add<ImageRect>("ToastIcon");
    icon_->set_path("assets/icons/trophy-cup.svg");
    icon_->custom_minimum_size = {44, 44};
    icon_->tint = COL_GOLD_BRIGHT;
    icon_->v_flags.fill = false;
    icon_->v_flags.align = Anchor::Center;
    icon_->mouse_filter = MouseFilter::Ignore;
    auto& texts = row.add<VBox>("ToastTexts");
    texts.h_flags.expand = true;
    texts.alignment = Anchor::Center;
    texts.separation = 2;
    texts.mouse_filter = MouseFilter::Ignore;
    title_ = &modal_parts::add_label(texts, "ToastTitle", "", ThemeHelper::cond_bold(), 21, COL_GOLD_BRIGHT);
    subtitle_ = &modal_parts::add_label(texts, "ToastSubtitle", "", ThemeHelper::sans_med(), 15, COL_CREAM);
}

void ToastBanner::show_toast(const std::string& title, const std::string& subtitle, const std::string& icon) {
    title_->set_text(title);
    subtitle_->set_text(subtitle);
    icon_->set_path(icon);
    // The old tween is stopped before the jump to HIDDEN_Y; left running, it would go on moving
    // the panel along with the new one.
    anim_.stop();
    move_to({position.x, HIDDEN_Y});
    SceneTree* t = tree();
    // Without a tree there is nothing to animate with: the texts are set, but the banner stays at
    // HIDDEN_Y.
    if (!t) return;
    auto tw = t->create_tween(*this);
    if (!tw) return;
    tw->property(*this, Prop::PositionY, SHOWN_Y, 0.36).trans(Trans::Back).ease(EaseDir::Out);
    tw->interval(2.7);
    tw->property(*this, Prop::PositionY, HIDDEN_Y, 0.3).trans(Trans::Cubic).ease(EaseDir::In);
    anim_ = tw;
}

}  // namespace veldar
