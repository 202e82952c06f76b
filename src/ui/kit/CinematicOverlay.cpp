/*
 * Shows one animated banner at a time over the window. The constructor builds the nodes once and
 * leaves them hidden; the play methods only choose texts, colours, an icon and a hold time, and
 * hand them to prepare_banner. That resets what the animation moves, then starts a tween that
 * brings the banner in, holds it, takes it away, hides the overlay and runs the callback. The
 * tween is kept in active_tween_, through which the next banner stops this one.
 */
#include "ui/kit/CinematicOverlay.h"

#include "platform/Containers.h"
#include "platform/SceneTree.h"
#include "ui/kit/Accessibility.h"
#include "ui/kit/ThemeHelper.h"

namespace veldar {

namespace {

constexpr float GROUP_W = 640, GROUP_H = 280;
constexpr float SEAL = 92;

template <typename T>
T& quiet(T& control) {
    control.mouse_filter = MouseFilter::Ignore;
    return control;
}

}  // namespace

CinematicOverlay::CinematicOverlay(std::string name) : Control(std::move(name)) {
    mouse_filter = MouseFilter::Ignore;
    visible = false;
    set_anchors_preset(Preset::FullRect);

    flash_ = &quiet(add<ColorRect>("BannerFlash", Color::transparent()));
    flash_->set_anchors_preset(Preset::FullRect);

    group_ = &quiet(add<Control>("BannerGroup"));
    // All four anchors meet at one point, a little above the window's middle, so the group keeps
    // its 640x280 size in any window. The central pivot makes it zoom and tilt in place.
    group_->set_anchors(0.5f, 0.44f, 0.5f, 0.44f);
    group_->set_offsets(-GROUP_W / 2, -GROUP_H / 2, GROUP_W / 2, GROUP_H / 2);
    group_->pivot_at_center = true;

    starburst_ = &quiet(group_->add<ImageRect>("Starburst"));
    starburst_->set_path(STARBURST);
    starburst_->blend = BlendMode::Additive;
    starburst_->pivot_at_center = true;
    // Centred on the group but taller than it: at 50,-130 the square reaches 130 units past the
    // top and the bottom.
    starburst_->set_rect((GROUP_W - 540) / 2, (GROUP_H - 540) / 2, 540, 540);

    ribbon_ = &quiet(group_->add<Panel>("Ribbon", ThemeHelper::make_3d_panel(COL_PANEL_DARK, Color::hex("8F6012"), 22,
                                                                            10, 26)));
    // In group units the ribbon spans 4% to 96% of the width, 588.8 wide, and runs from 61.6 down
    // to 224. The seal's place and the subtitle's width are worked out from these same shares.
    ribbon_->set_anchors(0.04f, 0.22f, 0.96f, 0.80f);
    ribbon_->set_offsets(0, 0, 0, 0);
    ribbon_->style->content_margin = {18, 24, 24, 12};
    auto& lines = quiet(ribbon_->add<VBox>("RibbonLines"));
    lines.alignment = Anchor::Center;
    lines.separation = 0;
    lines.set_anchors_preset(Preset::FullRect);
    main_ = &quiet(lines.add<Label>("BannerMain"));
    main_->font = ThemeHelper::serif_bold();
    main_->font_size = 66;
    main_->h_align = HAlign::Center;
    main_->outline_color = {0.05f, 0.08f, 0.06f, 0.95f};
    main_->outline_size = 9;
    sub_ = &quiet(lines.add<Label>("BannerSub"));
    sub_->font = ThemeHelper::cond_bold();
    sub_->font_size = 24;
    sub_->color = COL_CREAM;
    sub_->h_align = HAlign::Center;
    sub_->autowrap = true;
    // The ribbon's 588.8 less 48 for its sides, so a long subtitle wraps at 540.8.
    sub_->custom_minimum_size = {GROUP_W * 0.92f - 48, 0};

    // A corner radius of half the side turns the square panel into a disc.
    seal_ = &quiet(group_->add<Panel>("Seal", ThemeHelper::make_3d_panel(Color::hex("D9A636"), Color::hex("754E0C"),
                                                                        SEAL / 2, 7, 16)));
    seal_->pivot_at_center = true;
    // Sits astride the ribbon's top edge with 62% of its height above it: 61.6 - 57.04 puts its
    // top at 4.56.
    seal_->set_rect((GROUP_W - SEAL) / 2, GROUP_H * 0.22f - SEAL * 0.62f, SEAL, SEAL);
    seal_icon_ = &quiet(seal_->add<ImageRect>("SealIcon"));
    seal_icon_->stretch = StretchMode::KeepCentered;
    seal_icon_->tint = Color::hex("1A1204");
    seal_icon_->set_rect(20, 18, SEAL - 40, SEAL - 40);
}

// Both goals hold for the same time and pass no callback, so nothing waits for these banners to
// end.
void CinematicOverlay::play_goal_cinematic(bool is_our_goal, const std::string& subtitle) {
    if (is_our_goal)
        prepare_banner("GOOOOL!", subtitle, GOAL_ICON, {0.08f, 0.3f, 0.18f, 0.96f}, COL_GOLD_BRIGHT,
                       {0.95f, 0.88f, 0.42f, 0.36f}, 0.88, nullptr);
    else
        prepare_banner("GOL YEDİK!", subtitle, CONCEDED_ICON, {0.4f, 0.08f, 0.1f, 0.96f}, Color::hex("FF9494"),
                       {0.9f, 0.16f, 0.16f, 0.32f}, 0.88, nullptr);
}

// on_done runs when the stamp has faded out, and not at all if another banner replaces it first,
// so a step that must happen should not rest on it alone.
void CinematicOverlay::play_contract_stamp(const std::string& club_name, Color club_color,
                                           const std::string& icon_path, std::function<void()> on_done) {
    prepare_banner("İMZALANDI!", club_name + " • HOŞ GELDİN HOCAM", icon_path, club_color.darkened(0.62f),
                   COL_GOLD_BRIGHT, club_color.with_alpha(0.34f), 0.72, std::move(on_done));
}

void CinematicOverlay::prepare_banner(const std::string& main_text, const std::string& subtitle,
                                      const std::string& icon, Color ribbon_fill, Color text_color,
                                      Color flash_color, double hold, std::function<void()> on_done) {
    // The banner on screen stops where it stands; its callback never runs.
    active_tween_.stop();

    // Whatever the tween moves is set back to its start here, since the last banner leaves the
    // group small and faded, and a stopped one leaves it anywhere between.
    visible = true;
    main_->set_text(main_text);
    main_->color = text_color;
    sub_->set_text(subtitle);
    seal_icon_->set_path(icon);
    ribbon_->style->bg = ribbon_fill;
    ribbon_->style->border_color = text_color.darkened(0.28f);
    starburst_->tint = text_color.with_alpha(0.65f);
    starburst_->rotation = 0;
    flash_->color = flash_color;
    flash_->set_opacity(1);
    group_->scale = {2.35f, 2.35f};
    group_->rotation = -0.1f;
    group_->set_opacity(0);
    seal_->scale = {0.2f, 0.2f};

    // Outside a scene tree there is no tween, so nothing moves and on_done is not called.
    if (!tree()) return;
    auto tw = tree()->create_tween(*this);
    tw->set_parallel();
    if (kit::reduced_motion()) {
        // A short fade with nothing flashing, turning or zooming, over the
        // same time, so what waits for the banner's end waits as long.
        flash_->set_opacity(0);
        group_->scale = {1, 1};
        group_->rotation = -0.025f;
        seal_->scale = {1, 1};
        tw->property(*group_, Prop::Opacity, 1.0f, kit::REDUCED_MOTION_FADE);
        tw->interval(hold + 0.55);
        // With a hold of 0.88 this path takes 1.43 + 0.88 + 0.22 = 2.53 seconds, the same as the
        // full animation below. Change the times in both or they drift apart.
        tw->chain().interval(hold);
        tw->chain().property(*group_, Prop::Opacity, 0.0f, 0.22).trans(Trans::Linear);
        tw->chain().callback([this, on_done = std::move(on_done)] {
            visible = false;
            if (on_done) on_done();
        });
        active_tween_ = tw;
        return;
    }
    tw->property(*flash_, Prop::Opacity, 0.0f, 0.42).trans(Trans::Quad).ease(EaseDir::Out);
    tw->property(*group_, Prop::Opacity, 1.0f, 0.14).trans(Trans::Linear);
    tw->property(*group_, Prop::Scale, Vec2{1, 1}, 0.34).trans(Trans::Back).ease(EaseDir::Out);
    tw->property(*group_, Prop::Rotation, -0.025f, 0.34).trans(Trans::Back).ease(EaseDir::Out);
    // Starts a moment after the group, so the seal lands last, at 0.5 seconds.
    tw->property(*seal_, Prop::Scale, Vec2{1, 1}, 0.4).trans(Trans::Elastic).ease(EaseDir::Out).delay(0.1);
    // The longest of the steps that run together, so it decides when the chained ones begin: for a
    // hold of 0.88 the starburst turns for 1.43 seconds, and only then does the hold itself start.
    tw->property(*starburst_, Prop::Rotation, 1.8f, hold + 0.55).trans(Trans::Linear);
    tw->chain().interval(hold);
    tw->chain().property(*group_, Prop::Scale, Vec2{0.75f, 0.75f}, 0.22).trans(Trans::Back).ease(EaseDir::In);
    tw->parallel().property(*group_, Prop::Opacity, 0.0f, 0.22).trans(Trans::Linear);
    tw->chain().callback([this, on_done = std::move(on_done)] {
        // Hidden before the callback runs, so a banner that on_done starts can show the overlay
        // again and stay on screen.
        visible = false;
        if (on_done) on_done();
    });
    active_tween_ = tw;
}

}  // namespace veldar
