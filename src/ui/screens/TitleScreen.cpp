// The title. Sections: the button list, construction (crest, names,
// pillars, record, buttons), the record line, the intro and the sway.

#include "ui/screens/TitleScreen.h"

#include <cmath>

#include "platform/Tween.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/screens/ModalParts.h"
#include "ui/widgets/SwipeCard.h"

namespace veldar {

namespace {

using modal_parts::add_label;
using modal_parts::centre_in_cell;

// The lead button's size; the intro grows it from its centre.
constexpr Vec2 LEAD_BUTTON_SIZE{400, 72};

}  // namespace

// The list is built on the first call and shared afterwards. Each entry ties a name, a text and a
// look to the signal its press emits; the version line starts empty until set_version_text fills
// it.
const std::vector<TitleScreen::ButtonSpec>& TitleScreen::buttons() {
    static const std::vector<ButtonSpec> list{
        {"PlayButton", "KARİYERE BAŞLA", Look::lead, &TitleScreen::start_requested},
        {"MuseumButton", "KUPA & SONLAR DEFTERİ", Look::ghost, &TitleScreen::codex_requested},
        {"SettingsButton", "AYARLAR", Look::ghost, &TitleScreen::settings_requested},
        {"VersionCheckButton", "", Look::caption, &TitleScreen::update_check_requested},
    };
    return list;
}

TitleScreen::TitleScreen(const ScreenContext& context) : ScreenBase("TitleLayer", context) {
    mouse_filter = MouseFilter::Ignore;

    auto& col = add<VBox>("TitleColumn");
    col.set_anchors(0.08f, 0.06f, 0.92f, 0.94f);
    col.set_offsets(0, 0, 0, 0);
    col.separation = 18;
    col.alignment = Anchor::Center;
    col.mouse_filter = MouseFilter::Ignore;

    build_crest(col);
    auto& title = add_label(col, "GameTitle", "VELDAR VE ZIMRAL", ThemeHelper::serif_bold(), 54, COL_GOLD_BRIGHT);
    title.h_align = HAlign::Center;
    title.shadow_color = {0, 0, 0, 0.6f};
    title.shadow_offset = {0, 5};
    auto& tagline = add_label(col, "Tagline", "HER KARAR BİR KADER  •  FUTBOLUN VELDARI", ThemeHelper::cond_bold(), 22,
                              COL_CREAM_MUTED);
    tagline.h_align = HAlign::Center;
    build_pillars(col);

    stats_lbl_ = &add_label(col, "TitleStats", STATS_BEFORE_FIRST_REIGN, ThemeHelper::sans_med(), 16, COL_GOLD);
    stats_lbl_->h_align = HAlign::Center;

    // The member pointers in the list identify the two buttons needed later: the lead one for the
    // intro and the first focus, the version line for its text. Both entries must stay in
    // buttons(), as entrance and set_version_text use these pointers without a null test.
    for (const ButtonSpec& spec : buttons()) {
        Button& b = add_button(col, spec);
        if (spec.says == &TitleScreen::start_requested) start_btn_ = &b;
        if (spec.says == &TitleScreen::update_check_requested) version_btn_ = &b;
    }
    refresh_stats();
}

void TitleScreen::build_crest(VBox& col) {
    auto& stage = col.add<Control>("TitleCrestStage");
    stage.custom_minimum_size = {360, 440};
    stage.mouse_filter = MouseFilter::Ignore;
    centre_in_cell(stage);
    glow_ = &stage.add<ImageRect>("TitleGlow");
    glow_->set_path("assets/particles/flare_01.png");
    // A 520 square centred on the 360 by 440 stage starts at -80, -40, so the glow stands out 80
    // at each side and 40 above and below. It is added before the crest and lies behind it.
    glow_->set_rect((360 - 520) / 2.0f, (440 - 520) / 2.0f, 520, 520);
    glow_->pivot_at_center = true;
    glow_->blend = BlendMode::Additive;
    glow_->tint = COL_GOLD.with_alpha(0.32f);
    glow_->mouse_filter = MouseFilter::Ignore;

    auto crest_box = ThemeHelper::make_panel(COL_CARD_FRAME, COL_GOLD, 24, 3);
    crest_box->shadow_color = {0, 0, 0, 0.7f};
    crest_box->shadow_size = 26;
    crest_box->shadow_offset = {0, 14};
    crest_wrap_ = &stage.add<Panel>("TitleCrest", crest_box);
    // Leaves 22 at the sides and 14 above and below: 22 + 316 + 22 = 360 and 14 + 412 + 14 = 440.
    // sway() repeats this 22, 14 as its resting position, so the two must change together.
    crest_wrap_->set_rect(22, 14, 316, 412);
    crest_wrap_->pivot_at_center = true;
    crest_wrap_->mouse_filter = MouseFilter::Ignore;
    crest_art_ = &crest_wrap_->add<ImageRect>("TitleCrestArt");
    crest_art_->set_path(SwipeCard::CARD_BACK);
    crest_art_->stretch = StretchMode::Cover;
    crest_art_->set_anchors_preset(Preset::FullRect, 8);
    crest_art_->mouse_filter = MouseFilter::Ignore;
    // The shader is optional. If it fails to load, the art is drawn plain, and sway() skips its
    // shader part because the effect is null.
    if (auto effect = ShaderEffect::load("card_portrait"); effect && effect->is_loaded()) {
        effect->set("corner_radius", 0.045f);
        effect->set("sheen_strength", 0.38f);
        effect->set("bottom_fade", 0.05f);
        // The same position sway() gives at t = 0.
        effect->set("sheen_pos", -0.7f);
        effect->set("rim_strength", 0.0f);
        effect->set("parallax_offset", Vec2{0, 0});
        effect->set("tilt_3d", Vec2{0, 0});
        crest_art_->effect = std::move(effect);
    }
}

void TitleScreen::build_pillars(VBox& col) {
    auto& pillars = col.add<HBox>("TitlePillars");
    pillars.separation = 24;
    pillars.mouse_filter = MouseFilter::Ignore;
    centre_in_cell(pillars);
    // One cell per entry of the content, in its order. The id goes into each control's name, which
    // keeps the names apart.
    for (const PillarInfo& info : context().content.PILLAR_INFO()) {
        auto& cell = pillars.add<VBox>("TitlePillar_" + info.id);
        cell.separation = 4;
        cell.mouse_filter = MouseFilter::Ignore;
        auto& icon = cell.add<ImageRect>("TitlePillarIcon_" + info.id);
        icon.set_path(icon_path(info.icon));
        icon.custom_minimum_size = {36, 36};
        icon.tint = color_of(info.color);
        icon.mouse_filter = MouseFilter::Ignore;
        centre_in_cell(icon);
        auto& name = add_label(cell, "TitlePillarName_" + info.id, info.name, ThemeHelper::cond_bold(), 14,
                               Color::hex("A8A08E"));
        name.h_align = HAlign::Center;
    }
}

// Dresses the button by its look and wires its press to the signal named in the spec.
Button& TitleScreen::add_button(VBox& col, const ButtonSpec& spec) {
    auto& b = col.add<Button>(spec.name, spec.text);
    switch (spec.look) {
    case Look::lead:
        ThemeHelper::style_gold_button(b, 28, 18);
        b.custom_minimum_size = LEAD_BUTTON_SIZE;
        break;
    case Look::ghost:
        ThemeHelper::style_ghost_button(b, 17, 14);
        b.custom_minimum_size = {310, 52};
        break;
    case Look::caption: {
        // A line of text that lights up under the pointer, on no slab.
        b.font = ThemeHelper::sans_med();
        b.font_size = 14;
        // Keeps the keyboard focus off the version line; it answers to the pointer.
        b.focus_mode = FocusMode::None;
        b.label_normal = COL_GOLD.with_alpha(0.72f);
        b.label_focus = b.label_normal;
        b.label_hover = COL_GOLD_BRIGHT;
        b.label_pressed = COL_GOLD_BRIGHT;
        auto flat = make_box(Color::transparent());
        flat->content_margin = {6, 12, 12, 6};
        // One transparent box serves all five states, so only the text colour changes between
        // them.
        b.style_normal = b.style_hover = b.style_pressed = b.style_focus = b.style_disabled = flat;
        break;
    }
    }
    centre_in_cell(b);
    // The member pointer is resolved to this screen's own signal. Capturing that reference stays
    // valid after the method returns, because it refers to the member and not to a local or to the
    // spec.
    Signal<>& says = this->*spec.says;
    subscriptions_.push_back(b.pressed.connect([&says] { says.emit(); }));
    return b;
}

void TitleScreen::refresh_stats() {
    const ProfileData& p = context().profile.data();
    // The counts appear once a reign is on record. With 3 trophies, 2 cups and 5 endings the line
    // reads "3/8 Kupa  •  2 Türkiye Kupası  •  5/8 Son Keşfedildi"; both eights are fixed in the
    // text and do not follow the content.
    if (p.reign_count > 0) {
        stats_lbl_->set_text(std::to_string(p.unlocked_trophies.size()) + "/8 Kupa  •  " +
                             std::to_string(p.total_cups_won) + " Türkiye Kupası  •  " +
                             std::to_string(p.unlocked_endings.size()) + "/8 Son Keşfedildi");
    } else {
        stats_lbl_->set_text(STATS_BEFORE_FIRST_REIGN);
    }
}

void TitleScreen::set_version_text(const std::string& text) { version_btn_->set_text(text); }

void TitleScreen::show_title() {
    refresh_stats();
    open();
}

// The whole screen fades in while crest and lead button grow. The button starts 0.16 s late and
// ends last, at 0.72 s.
void TitleScreen::entrance(Tween& tw) {
    set_opacity(0);
    crest_wrap_->scale = {0.72f, 0.72f};
    // Half of 400 by 72 puts the pivot at 200, 36, the button's middle.
    start_btn_->pivot = LEAD_BUTTON_SIZE * 0.5f;
    start_btn_->scale = {0.8f, 0.8f};
    tw.property(*this, Prop::Opacity, 1.0f, 0.45);
    tw.property(*crest_wrap_, Prop::Scale, Vec2{1, 1}, 0.68).trans(Trans::Elastic).ease(EaseDir::Out);
    tw.property(*start_btn_, Prop::Scale, Vec2{1, 1}, 0.56).delay(0.16).trans(Trans::Back).ease(EaseDir::Out);
}

// Everything here is computed from t alone and nothing is accumulated, so skipped frames do no
// harm. It leaves the scale to the entrance, and both can run at once.
void TitleScreen::sway(float t) {
    // The crest's top moves between 4 and 24, once in about 3.3 s.
    crest_wrap_->move_to({22, 14 + 10 * std::sin(1.9f * t)});
    crest_wrap_->rotation = 0.036f * std::sin(1.15f * t);
    glow_->rotation = 0.22f * t;
    if (ShaderEffect* fx = crest_art_->effect.get()) {
        // The sheen runs from -0.7 to 2.1 and jumps back, which takes 2.8 / 0.55, about 5.1 s. At
        // t = 2 it stands at 1.1 - 0.7 = 0.4.
        fx->set("sheen_pos", std::fmod(0.55f * t, 2.8f) - 0.7f);
        // The two axes run at different rates, so the crest wanders instead of repeating one plain
        // swing. The tilt below is taken from the same two values, which keeps it in step with the
        // parallax.
        const float tx = 0.42f * std::sin(1.2f * t);
        const float ty = 0.28f * std::cos(0.9f * t);
        fx->set("parallax_offset", Vec2{tx, ty});
        fx->set("tilt_3d", Vec2{0.85f * tx, 0.7f * ty});
    }
}

}  // namespace veldar
