/*
 * Builds the card once, in the constructor, and refills the same elements each time a chapter is
 * shown. show_chapter() sets the texts and colours before it opens the splash, so the entrance
 * starts with the new chapter. The button, the dimmer and Escape all lead to close_splash(), which
 * runs the exit and then emits `dismissed`. Each step turns the flare behind the emblem a little
 * further.
 */
#include "ui/screens/ChapterSplash.h"

#include <cmath>

#include "platform/SceneTree.h"
#include "ui/kit/Builders.h"
#include "ui/kit/Palette.h"
#include "ui/kit/TextCase.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/screens/ModalParts.h"

namespace veldar {

namespace {

constexpr float EMBLEM = 156;
constexpr float RING = 118;
constexpr float FLARE = 250;
constexpr float ICON_INSET = 30;

const Color DIM{0.02f, 0.04f, 0.06f, 0.86f};
// References, not copies: build() reads the colours as they are when the splash is made.
const Color& CARD_FILL = COL_SPLASH_CARD_FILL;
const Color& CARD_LIP = COL_GOLD_LIP;
const Color RING_FILL{0.07f, 0.14f, 0.16f, 0.96f};


}  // namespace

ChapterSplash::ChapterSplash(const ScreenContext& context, std::string name) : ModalBase(std::move(name), context) {
    mouse_filter = MouseFilter::Ignore;
    build();
}

void ChapterSplash::build() {
    dimmer_ = &modal_parts::add_window_dimmer(*this, "ChapterSplashDimmer", DIM);
    subs_.push_back(dimmer_->pressed.connect([this] { close_splash(); }));

    auto box = ThemeHelper::make_3d_panel(CARD_FILL, CARD_LIP, 26, 10, 28);
    box->content_margin = {28, 34, 34, 38};
    card_ = &add<Panel>("ChapterSplashCard", box);
    card_->set_anchors(0.08f, 0.24f, 0.92f, 0.75f);
    card_->set_offsets(0, 0, 0, 0);
    card_->pivot_at_center = true;
    // Presses on the card end here; if they reached the dimmer behind it, they would close the
    // splash.
    card_->mouse_filter = MouseFilter::Stop;

    auto& col = card_->add<VBox>("ChapterSplashColumn");
    col.alignment = Anchor::Center;
    col.set_anchors_preset(Preset::FullRect);
    col.separation = 16;
    col.mouse_filter = MouseFilter::Pass;

    emblem_ = &quiet(col.add<Control>("ChapterEmblem"));
    emblem_->custom_minimum_size = {EMBLEM, EMBLEM};
    emblem_->h_flags.fill = false;
    emblem_->h_flags.align = Anchor::Center;
    flare_ = &quiet(emblem_->add<ImageRect>("ChapterFlare"));
    flare_->set_path(FLARE_IMAGE);
    flare_->blend = BlendMode::Additive;
    // Centres the flare on the smaller emblem: (156 − 250) / 2 = −47, so it reaches 47 px past
    // each side.
    flare_->set_rect((EMBLEM - FLARE) / 2, (EMBLEM - FLARE) / 2, FLARE, FLARE);
    // The pivot is the middle, so step() spins the flare in place instead of swinging it round a
    // corner.
    flare_->pivot = {FLARE / 2, FLARE / 2};
    ring_ = &quiet(emblem_->add<Panel>("ChapterRing", ThemeHelper::make_3d_panel(RING_FILL, CARD_LIP, RING / 2, 7, 16)));
    // The ring starts at (156 − 118) / 2 = 19 across, and 4 px higher, at 15, down.
    ring_->set_rect((EMBLEM - RING) / 2, (EMBLEM - RING) / 2 - 4, RING, RING);
    ring_->pivot = {RING / 2, RING / 2};
    icon_ = &quiet(ring_->add<ImageRect>("ChapterIcon"));
    icon_->stretch = StretchMode::KeepCentered;
    icon_->set_anchors(0, 0, 1, 1);
    // Insets of 30 at the sides, 28 above and 32 below leave a square of 58 px, set 2 px above the
    // ring's middle.
    icon_->set_offsets(ICON_INSET, ICON_INSET - 2, -ICON_INSET, -ICON_INSET - 2);

    season_line_ = &add_text_slot(col, "ChapterSeasonLine", ThemeHelper::cond_bold(), TEXT_SUBHEAD, COL_GOLD);
    title_ = &add_text_slot(col, "ChapterTitle", ThemeHelper::serif_bold(), TEXT_DISPLAY_SMALL, COL_CREAM);
    title_->line_spacing = 2;
    rule_ = &quiet(col.add<ColorRect>("ChapterRule", COL_GOLD));
    rule_->custom_minimum_size = {120, 3};
    rule_->h_flags.fill = false;
    rule_->h_flags.align = Anchor::Center;
    subtitle_ = &add_text_slot(col, "ChapterSubtitle", ThemeHelper::sans_med(), TEXT_BODY_LARGE, COL_CREAM_MUTED);
    subtitle_->line_spacing = 3;

    auto& gap = quiet(col.add<Control>("ChapterButtonGap"));
    gap.custom_minimum_size = {0, 4};
    continue_btn_ = &col.add<Button>("ChapterContinueButton", "BÖLÜME BAŞLA  ►");
    ThemeHelper::style_gold_button(*continue_btn_, TEXT_HEADING, 18);
    continue_btn_->custom_minimum_size = {330, 72};
    continue_btn_->h_flags.fill = false;
    continue_btn_->h_flags.align = Anchor::Center;
    subs_.push_back(continue_btn_->pressed.connect([this] { close_splash(); }));
}

void ChapterSplash::show_chapter(const Chapter& chapter_data, int season_num, const std::string& club_name) {
    const Color accent = color_of(chapter_data.accent);
    icon_->set_path(icon_path(chapter_data.icon));
    icon_->tint = accent.lightened(0.28f);
    rule_->color = accent;
    // Recolours this card's own box in place, replacing the lip colour it was built with; the
    // ring's box is changed the same way.
    card_->style->border_color = accent.darkened(0.25f);
    ring_->style->border_color = accent.darkened(0.25f);
    ring_->style->bg = accent.scaled(0.24f, 0.96f);
    flare_->tint = accent.with_alpha(0.55f);

    season_line_->set_text("SEZON " + std::to_string(season_num) + "  •  " + upper_case(club_name));
    title_->set_text(chapter_data.full_title);
    subtitle_->set_text(chapter_data.subtitle);

    open();
    context().sounds.play_match_gong();
    continue_btn_->grab_focus();
}

// The start values are set on every opening, because the last exit left the dimmer and card at
// opacity 0 and the card at scale 1.06. The ring starts 0.1 s late and settles last, at 0.62 s.
void ChapterSplash::entrance(Tween& tw) {
    dimmer_->set_opacity(0);
    card_->set_opacity(0);
    card_->scale = {0.76f, 0.76f};
    ring_->scale = {0.25f, 0.25f};
    tw.property(*dimmer_, Prop::Opacity, 1.0f, 0.24);
    tw.property(*card_, Prop::Opacity, 1.0f, 0.28);
    tw.property(*card_, Prop::Scale, Vec2{1, 1}, 0.42).trans(Trans::Back).ease(EaseDir::Out);
    tw.property(*ring_, Prop::Scale, Vec2{1, 1}, 0.52).delay(0.1).trans(Trans::Elastic).ease(EaseDir::Out);
}

void ChapterSplash::close_splash() {
    // Stops a second close before the click sound as well as before the signal.
    if (!is_open()) return;
    context().sounds.play_ui_click();
    close([this] { dismissed.emit(); });
}

// The ring needs no tween of its own, since it sits inside the card and fades with it.
void ChapterSplash::exit(Tween& tw) {
    tw.property(*dimmer_, Prop::Opacity, 0.0f, CLOSE_TIME);
    tw.property(*card_, Prop::Opacity, 0.0f, CLOSE_TIME);
    tw.property(*card_, Prop::Scale, Vec2{1.06f, 1.06f}, CLOSE_TIME);
}

// Answers true even when close_splash() had nothing left to do.
bool ChapterSplash::on_escape() {
    close_splash();
    return true;
}

void ChapterSplash::step(double dt) {
    // The angle wraps at 2π, so it stays small and keeps its float precision however long the
    // splash waits; at 0.65 radians per second a turn takes about 9.7 s.
    flare_->rotation = std::fmod(flare_->rotation + FLARE_SPIN * static_cast<float>(dt), 6.2831853f);
}

}  // namespace veldar
