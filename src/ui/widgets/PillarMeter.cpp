/*
 * Builds and animates one pillar's gauge: a medallion with ring and liquid icon, a floating change
 * number, a preview dot with its glow, and a name. setup creates the parts once; until then the
 * other methods only store values or do nothing. set_value_animated, set_preview and
 * play_orb_impact record targets and start tweens, and update moves the fill, flash, heartbeat and
 * dot towards them each frame. The ring follows the target value at once, while the fill and
 * danger pulse follow the eased one.
 */
#include "ui/widgets/PillarMeter.h"

#include <algorithm>
#include <cmath>

#include "platform/SceneTree.h"
#include "ui/kit/Accessibility.h"
#include "ui/kit/Builders.h"
#include "ui/kit/Theme.h"
#include "ui/kit/ThemeHelper.h"

namespace veldar {

namespace {

constexpr float DOT = 14, GLOW = 34;
constexpr float NUMBER_W = 74, NUMBER_H = 30, NUMBER_TOP = 22;
constexpr float MEDALLION_TOP = 22;
constexpr float NAME_H = 20;
constexpr float NAME_GAP = 4;  // keeps the name inside the 128 px box
constexpr float BADGE = 32;

// Shared by setup and restyle_ring, so a ring returning from gold or crimson gets back the lip
// colour it was built with.
Color ring_lip_of(Color accent) { return accent.scaled(0.65f, 0.85f); }

}  // namespace

PillarMeter::PillarMeter(std::string name, const CardDatabase& db)
    : Control(std::move(name)), db_(db), accent_color_(COL_GOLD) {
    custom_minimum_size = MIN_SIZE;
    mouse_filter = MouseFilter::Ignore;
}

void PillarMeter::setup(const std::string& id) {
    // The medallion doubles as the built flag: a second call is ignored, even with another id, so
    // parts are not added twice.
    if (medallion_) return;
    pillar_id_ = id;
    const auto index = pillar_index(id);
    // An unknown id leaves info null: the gauge keeps the gold accent, has no icon image and shows
    // the id as its name.
    const PillarInfo* info = index ? &db_.get_pillar_info(static_cast<Pillar>(*index)) : nullptr;
    if (info) accent_color_ = color_of(info->color);

    glow_ = &quiet(add<ImageRect>("PreviewGlow"));
    glow_->set_path(GLOW_IMAGE);
    glow_->stretch = StretchMode::Stretch;
    glow_->tint = COL_PILLAR_GLOW;
    glow_->blend = BlendMode::Additive;
    glow_->set_opacity(0);
    glow_->pivot_at_center = true;

    dot_ = &quiet(add<Panel>("PreviewDot", ThemeHelper::make_panel(COL_PILLAR_PREVIEW_DOT, COL_GOLD, DOT / 2, 2)));
    dot_->set_opacity(0);
    dot_->pivot_at_center = true;
    dot_->scale = {0.1f, 0.1f};

    medallion_ = &quiet(add<Control>("Medallion"));
    medallion_->pivot_at_center = true;
    ring_ = &quiet(medallion_->add<Panel>(
        "Ring", ThemeHelper::make_3d_panel(COL_PILLAR_MEDALLION, ring_lip_of(accent_color_), MEDALLION / 2, 6, 10)));
    ring_->set_rect(0, 0, MEDALLION, MEDALLION);
    const Color tick = COL_GOLD_DIM;
    auto& tick_l = quiet(medallion_->add<ColorRect>("TickLeft", tick));
    // Each tick is 6 px wide and centred on the medallion's edge, half outside and half inside.
    tick_l.set_rect(-3, MEDALLION / 2 - 1, 6, 2);
    auto& tick_r = quiet(medallion_->add<ColorRect>("TickRight", tick));
    tick_r.set_rect(MEDALLION - 3, MEDALLION / 2 - 1, 6, 2);

    icon_ = &quiet(medallion_->add<ImageRect>("Icon"));
    if (info) icon_->set_path(icon_path(info->icon));
    icon_->stretch = StretchMode::KeepCentered;
    // An inset of 16 percent on each side leaves the icon 68 percent of the medallion's width.
    const float inset = MEDALLION * 0.16f;
    icon_->set_rect(inset, inset, MEDALLION - 2 * inset, MEDALLION - 2 * inset);
    // The shader is optional. If it does not load, the icon stays without an effect, which is why
    // later code tests icon_->effect before each use.
    if (auto fx = ShaderEffect::load("liquid_meter"); fx && fx->is_loaded()) {
        fx->set("fill_level", 0.5f);
        fx->set("accent_color", accent_color_);
        fx->set("fill_color", COL_PILLAR_GAUGE_FILL);
        fx->set("empty_color", Color{0.32f, 0.4f, 0.5f, 0.55f});
        fx->set("danger_level", 0.0f);
        fx->set("flash_amount", 0.0f);
        fx->set("flash_color", COL_EMERALD);
        icon_->effect = std::move(fx);
    }

    number_ = &medallion_->add<Label>("FloatNumber");
    number_->font = ThemeHelper::cond_bold();
    number_->font_size = TEXT_HEADING;
    number_->outline_color = {0.02f, 0.04f, 0.05f, 0.95f};
    number_->outline_size = 5;
    number_->h_align = HAlign::Center;
    number_->v_align = VAlign::Center;
    number_->pivot_at_center = true;
    number_->set_rect((MEDALLION - NUMBER_W) / 2, NUMBER_TOP, NUMBER_W, NUMBER_H);
    number_->set_opacity(0);

    name_ = &add<Label>("PillarName", info ? info->name : id);
    name_->font = ThemeHelper::cond_bold();
    name_->font_size = TEXT_SMALL;
    name_->color = COL_PILLAR_NAME;
    name_->h_align = HAlign::Center;

    // Danger must read without colour too: a badge on the medallion's corner.
    if (theme::high_contrast()) {
        // The badge is created only if high contrast is on during setup; otherwise the pointer
        // stays null and restyle_ring skips it.
        danger_badge_ = &medallion_->add<Label>("DangerBadge", "!");
        danger_badge_->font = ThemeHelper::cond_bold();
        // Large enough to read at the smallest window, on a thick dark-red edge.
        danger_badge_->font_size = TEXT_HEADING;
        danger_badge_->color = COL_CREAM;
        danger_badge_->h_align = HAlign::Center;
        danger_badge_->v_align = VAlign::Center;
        danger_badge_->outline_color = COL_CRIMSON_DEEP;
        danger_badge_->outline_size = 6;
        danger_badge_->set_rect(MEDALLION - BADGE + 8, -8, BADGE, BADGE);
        danger_badge_->visible = false;
    }

    // A value set before setup was only stored, so the ring picks it up here.
    restyle_ring();
    queue_layout();
}

void PillarMeter::layout_children() {
    // Layout can run before setup, when none of these parts exist.
    if (medallion_) {
        const float w = size().x;
        const float cx = w / 2;
        // Glow and dot share a centre 8 px below the top edge, above the medallion that starts at
        // 22.
        glow_->set_rect(cx - GLOW / 2, 8 - GLOW / 2, GLOW, GLOW);
        dot_->set_rect(cx - DOT / 2, 8 - DOT / 2, DOT, DOT);
        medallion_->set_rect(cx - MEDALLION / 2, MEDALLION_TOP, MEDALLION, MEDALLION);
        name_->set_rect(0, MEDALLION_TOP + MEDALLION + NAME_GAP, w, NAME_H);
    }
    Control::layout_children();
}

Vec2 PillarMeter::get_medallion_global_center() const {
    if (!medallion_) return global_rect().center();
    // Transforming the local centre takes in the ancestors' offsets and scales. The medallion
    // scales about its own centre, so a bounce or heartbeat does not shift the result.
    return medallion_->global_transform().apply(Vec2{MEDALLION, MEDALLION} * 0.5f);
}

// Jumps the medallion to from_scale and springs it back to 1. It uses medallion_ unchecked, so
// callers must first make sure setup has run.
void PillarMeter::bounce_from(float from_scale, double duration) {
    // The running bounce has to stop first, or two tweens would write the same scale.
    bounce_.stop();
    medallion_->scale = {from_scale, from_scale};
    if (!tree()) return;
    auto tw = tree()->create_tween(*this);
    tw->property(*medallion_, Prop::Scale, Vec2{1, 1}, duration).trans(Trans::Elastic).ease(EaseDir::Out);
    bounce_ = tw;
}

// Stores the new target and, for a nonzero delta, plays flash, bounce and floating number. The
// delta is shown as passed, not worked out from the old value, so the two need not agree when the
// value is clamped.
void PillarMeter::set_value_animated(int new_val, int delta) {
    current_value_ = static_cast<float>(std::clamp(new_val, 0, 100));
    if (!medallion_) return;
    if (delta != 0) {
        const bool rise = delta > 0;
        flash_ = kit::reduced_motion() ? 0.0f : 1.0f;  // no flashing light under reduced motion
        if (icon_->effect) icon_->effect->set("flash_color", rise ? COL_EMERALD : COL_CRIMSON);
        bounce_from(rise ? 1.26f : 0.82f, 0.44);

        // A quick second change reuses the one label, so the old tween is stopped and position,
        // scale and opacity are reset before the new one starts.
        number_anim_.stop();
        // to_string already writes the minus sign, so only a rise needs one added.
        number_->set_text(rise ? "+" + std::to_string(delta) : std::to_string(delta));
        number_->color = rise ? COL_PILLAR_RISE : COL_PILLAR_FALL;
        number_->move_to({(MEDALLION - NUMBER_W) / 2, NUMBER_TOP});
        number_->scale = {1.5f, 1.5f};
        number_->set_opacity(1);
        if (tree()) {
            auto tw = tree()->create_tween(*this);
            tw->set_parallel();
            tw->property(*number_, Prop::Scale, Vec2{1, 1}, 0.28).trans(Trans::Back).ease(EaseDir::Out);
            tw->property(*number_, Prop::PositionY, -24.0f, 0.92).trans(Trans::Cubic).ease(EaseDir::Out);
            // The delay keeps the number fully opaque for its first 0.24 s, while it shrinks from
            // 1.5 to normal size.
            tw->property(*number_, Prop::Opacity, 0.0f, 0.92).delay(0.24);
            number_anim_ = tw;
        }
    } else {
        // A zero delta places the fill on the value at once, without easing or effects.
        displayed_value_ = current_value_;
    }
    restyle_ring();
}

void PillarMeter::restyle_ring() {
    // Reads the target, not the eased value, so ring and badge change at once while the liquid is
    // still moving.
    const gauge::RingLook look = gauge::ring_for(current_value_);
    BoxStyle& box = *ring_->style;
    switch (look.ring) {
        case gauge::Ring::Crimson: box.border_color = COL_CRIMSON; break;
        case gauge::Ring::Gold: box.border_color = COL_GOLD; break;
        case gauge::Ring::Accent: box.border_color = ring_lip_of(accent_color_); break;
    }
    box.border.bottom = static_cast<float>(look.lip);
    if (danger_badge_) danger_badge_->visible = look.ring == gauge::Ring::Crimson;
}

void PillarMeter::set_preview(int effect_delta, float drag_progress) {
    // Only the target is stored; update eases the dot to it. The preview stays until another call
    // replaces it, and a zero effect clears it.
    preview_ = gauge::preview_for(effect_delta, drag_progress);
}

// Gives the flash and bounce of an arriving orb without touching the value or the number.
void PillarMeter::play_orb_impact(bool is_pos) {
    if (!medallion_) return;
    flash_ = kit::reduced_motion() ? 0.0f : 1.0f;  // no flashing light under reduced motion
    if (icon_->effect) icon_->effect->set("flash_color", is_pos ? COL_EMERALD : COL_CRIMSON);
    bounce_from(is_pos ? 1.32f : 0.78f, 0.46);
}

void PillarMeter::update(double dt) {
    // The clock runs even before setup; it drives both the heartbeat and the strong dot's pulse.
    pulse_ += dt;
    if (!medallion_) return;
    const float t = static_cast<float>(pulse_);
    const float fdt = static_cast<float>(dt);
    // Covers a share of the remaining distance each frame: from 50 towards 60, a frame of 1/60 s
    // covers 15 percent and shows 51.5.
    displayed_value_ += (current_value_ - displayed_value_) * gauge::ease_fraction(gauge::FILL_EASE_RATE, fdt);
    // The flash falls linearly, so a full one is gone after about 0.42 s.
    flash_ = std::max(0.0f, flash_ - gauge::FLASH_DECAY * fdt);
    const float danger = gauge::danger_of(displayed_value_);
    if (icon_->effect) {
        icon_->effect->set("fill_level", displayed_value_ / 100.0f);
        icon_->effect->set("danger_level", danger);
        icon_->effect->set("flash_amount", flash_);
    }
    // Bounce and heartbeat both write the medallion's scale, so the beat waits until the bounce
    // has finished.
    if (!bounce_.is_running()) {
        // Out of danger the beat settles at rest rather than freezing mid-beat.
        const float s = danger > gauge::IN_DANGER_ABOVE ? gauge::heartbeat_scale(danger, t) : 1.0f;
        medallion_->scale = {s, s};
    }

    const gauge::DotTarget target = gauge::dot_target(preview_, t);
    const float k = gauge::ease_fraction(gauge::DOT_EASE_RATE, fdt);
    // The dot's own opacity and scale hold the state of the ease, so nothing else should set them
    // between frames.
    float opacity = dot_->opacity() + (target.opacity - dot_->opacity()) * k;
    // The ease never quite lands; a cleared preview leaves the dot off, not faint.
    if (target.opacity == 0 && opacity < 0.002f) opacity = 0;
    dot_->set_opacity(opacity);
    const float s = dot_->scale.x + (target.scale - dot_->scale.x) * k;
    dot_->scale = {s, s};
    // The glow takes its opacity from the dot's eased value, so both fade together.
    glow_->set_opacity(dot_->opacity() * target.glow_share);
    // The glow never shrinks below 0.4, although the dot eases down to about 0.24 without a
    // preview.
    glow_->scale = {std::max(0.4f, s), std::max(0.4f, s)};
}

}  // namespace veldar
