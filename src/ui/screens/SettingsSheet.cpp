/*
 * Shows a private copy of the settings and reports each edit as a complete set. open_sheet takes
 * the copy and fills the controls; from then on a control's handler writes its one field into the
 * copy and calls changed(), which redraws the controls and emits the copy. The constructor builds
 * the rows through two helpers and connects the handlers last, when the controls they use exist.
 * Closing by button or Escape goes through close_sheet, and nothing is rolled back, since edits
 * were announced as they happened.
 */
#include "ui/screens/SettingsSheet.h"

#include <string>

#include "ui/kit/Palette.h"
#include "ui/kit/Builders.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/kit/TypeScale.h"
#include "ui/screens/ModalParts.h"

namespace veldar {

namespace {

const Color DIM{0.01f, 0.02f, 0.03f, 0.8f};
const Color SHEET_FILL{0.05f, 0.08f, 0.1f, 0.98f};
const Color ROW_FILL{0.04f, 0.07f, 0.09f, 0.85f};

// Frame shared by the slider rows and the switch rows. The caller puts a single full-size box
// inside it.
Panel& add_row_panel(VBox& col, const std::string& name) {
    auto box = ThemeHelper::make_panel(ROW_FILL, COL_GOLD.with_alpha(0.18f), 14, 1);
    box->content_margin = {12, 16, 16, 12};
    auto& row = col.add<Panel>(name, box);
    row.mouse_filter = MouseFilter::Pass;
    return row;
}

}  // namespace

SettingsSheet::SettingsSheet(const ScreenContext& context, std::string name) : ModalBase(std::move(name), context) {
    runs_while_paused = true;
    mouse_filter = MouseFilter::Ignore;
    dimmer_ = &modal_parts::add_window_dimmer(*this, "SettingsDimmer", DIM);

    auto& holder = quiet(add<Control>("SettingsSheetHolder"));
    holder.set_anchors(0.05f, 0.06f, 0.95f, 0.94f);
    holder.set_offsets(0, 0, 0, 0);
    auto box = ThemeHelper::make_panel(SHEET_FILL, COL_GOLD, 24, 2, 24);
    box->content_margin = {24, 26, 26, 24};
    sheet_ = &holder.add<Panel>("SettingsSheetPanel", box);
    sheet_->set_anchors_preset(Preset::FullRect);
    // The entrance scales the sheet, and with the pivot in the middle it grows evenly on all
    // sides.
    sheet_->pivot_at_center = true;
    auto& col = sheet_->add<VBox>("SettingsColumn");
    col.set_anchors_preset(Preset::FullRect);
    col.separation = 12;
    col.mouse_filter = MouseFilter::Pass;

    modal_parts::add_label(col, "SettingsTitle", TITLE, ThemeHelper::serif_bold(), TEXT_DISPLAY, COL_GOLD_BRIGHT, true,
                           HAlign::Center);
    modal_parts::add_label(col, "SettingsSoundHeading", "SES", ThemeHelper::cond_bold(), TEXT_TAG, COL_GOLD, true);
    music_ = &add_volume_row(col, "MusicVolumeSlider", "Müzik", music_value_);
    effects_ = &add_volume_row(col, "EffectsVolumeSlider", "Efektler", effects_value_);
    modal_parts::add_label(col, "SettingsComfortHeading", "GÖRÜNÜM & RAHATLIK", ThemeHelper::cond_bold(), TEXT_TAG,
                           COL_GOLD, true);
    reduced_motion_ = &add_switch_row(col, "ReducedMotionSwitch", "Hareketi Azalt",
                                      "Sarsıntı ve parlama yok, efektler sade, kartlar yumuşak geçer.");
    high_contrast_ = &add_switch_row(col, "HighContrastSwitch", "Yüksek Kontrast", "Yazılar ve çerçeveler daha belirgin.");
    large_text_ = &add_switch_row(col, "LargeTextSwitch", "Büyük Yazı", "Metinler daha iri, okumak daha rahat.");
    fullscreen_ = &add_switch_row(col, "FullscreenSwitch", "Tam Ekran", "F11 ile de açılıp kapanır.");
    // Climbs from the switch to its line and from there to the row panel, so this depends on the
    // nesting in add_switch_row. Another container between them would make open_sheet hide the
    // wrong control.
    fullscreen_row_ = fullscreen_->parent()->parent()->as_control();
    modal_parts::add_label(col, "SettingsGameHeading", "GÜNCELLEME", ThemeHelper::cond_bold(), TEXT_TAG, COL_GOLD, true);
    update_check_ = &add_switch_row(col, "UpdateCheckSwitch", "Otomatik Güncelleme Denetimi",
                                    "Kapalıyken oyun, sen sormadan sunucuya bağlanmaz.");

    auto& space = quiet(col.add<Control>("SettingsSpace"));
    // The empty control takes the height left over, which pushes the close button to the bottom of
    // the sheet.
    space.v_flags.expand = true;
    close_btn_ = &col.add<Button>("SettingsCloseButton", "KAPAT");
    ThemeHelper::style_gold_button(*close_btn_, 22, 16);
    close_btn_->custom_minimum_size = {0, 64};
    links_.push_back(close_btn_->pressed.connect([this] { close_sheet(); }));

    // The field has to be written before changed(), because changed() refills the controls from
    // settings_ and would otherwise put the old value back.
    links_.push_back(music_->value_changed.connect([this](int v) {
        settings_.music_volume = v;
        changed();
    }));
    // The click follows changed() here, unlike in the switches below: whoever listens to
    // settings_changed must have the new level before the sample is played.
    links_.push_back(effects_->value_changed.connect([this](int v) {
        settings_.effects_volume = v;
        changed();
        // A sample at the new level, so the player hears where the slider is.
        this->context().sounds.play_ui_click();
    }));
    // Pairs each switch with the bool it edits, so one handler body serves them all. A new switch
    // needs a line here and one in show_values.
    const struct {
        ToggleSwitch* control;
        bool Settings::*field;
    } switches[] = {{reduced_motion_, &Settings::reduced_motion}, {high_contrast_, &Settings::high_contrast}, {large_text_, &Settings::large_text}, {fullscreen_, &Settings::fullscreen}, {update_check_, &Settings::auto_update_check}};
    for (const auto& s : switches) {
        // The member pointer is copied into the lambda, because the table and the loop variable
        // are gone once the constructor returns.
        links_.push_back(s.control->toggled.connect([this, field = s.field](bool on) {
            settings_.*field = on;
            this->context().sounds.play_ui_click();
            changed();
        }));
    }
}

// Returns the slider and hands the number's label back through value_label, a reference to the
// caller's own pointer, so music_value_ or effects_value_ is set by the call. The "100" is only a
// start text; show_values replaces it when the sheet is opened.
VolumeSlider& SettingsSheet::add_volume_row(VBox& col, const char* name, const char* label, Label*& value_label) {
    Panel& row = add_row_panel(col, std::string(name) + "Row");
    auto& lines = row.add<VBox>(std::string(name) + "Lines");
    lines.set_anchors_preset(Preset::FullRect);
    lines.separation = 6;
    lines.mouse_filter = MouseFilter::Pass;
    auto& head = quiet(lines.add<HBox>(std::string(name) + "Head"));
    // The expanding label takes the spare width and so pushes the value to the right end of the
    // head line.
    modal_parts::add_label(head, std::string(name) + "Label", label, ThemeHelper::sans_bold(), TEXT_LABEL, COL_CREAM)
        .h_flags.expand = true;
    value_label = &modal_parts::add_label(head, std::string(name) + "Value", "100", ThemeHelper::cond_bold(), TEXT_TAG,
                                          COL_GOLD_BRIGHT);
    return lines.add<VolumeSlider>(name);
}

// Lays the label and its note in a column on the left and the switch on the right. The control
// gets the bare name, the parts around it the same name with a suffix.
ToggleSwitch& SettingsSheet::add_switch_row(VBox& col, const char* name, const char* label, const char* note) {
    Panel& row = add_row_panel(col, std::string(name) + "Row");
    auto& line = row.add<HBox>(std::string(name) + "Line");
    line.set_anchors_preset(Preset::FullRect);
    line.separation = 14;
    line.mouse_filter = MouseFilter::Pass;
    auto& texts = quiet(line.add<VBox>(std::string(name) + "Texts"));
    texts.h_flags.expand = true;
    texts.separation = 2;
    modal_parts::add_label(texts, std::string(name) + "Label", label, ThemeHelper::sans_bold(), TEXT_LABEL, COL_CREAM, true);
    modal_parts::add_label(texts, std::string(name) + "Note", note, ThemeHelper::sans_med(), TEXT_CAPTION, COL_CREAM_MUTED, true);
    auto& sw = line.add<ToggleSwitch>(name);
    // Without this the switch would be stretched to the height of the two text lines; it keeps its
    // own height and sits in the middle.
    sw.v_flags.fill = false;
    sw.v_flags.align = Anchor::Center;
    return sw;
}

void SettingsSheet::open_sheet(const Settings& current, bool offers_fullscreen) {
    settings_ = current;
    // Hides the whole row with its texts. The fullscreen value stays in settings_ and is still
    // sent along, unchanged, with every other edit.
    fullscreen_row_->visible = offers_fullscreen;
    show_values();
    // A call while the sheet is open only refreshes the values, with no second entrance or sound.
    if (is_open()) return;
    open();
    context().sounds.play_sfx("ui_select", -5.0, 1.02);
}

// Writes settings_ into the sliders, their numbers and the switches, which keeps all of them in
// step with the copy whichever control was touched.
void SettingsSheet::show_values() {
    music_->set_value(settings_.music_volume);
    effects_->set_value(settings_.effects_volume);
    music_value_->set_text(std::to_string(settings_.music_volume));
    effects_value_->set_text(std::to_string(settings_.effects_volume));
    reduced_motion_->set_on(settings_.reduced_motion);
    high_contrast_->set_on(settings_.high_contrast);
    large_text_->set_on(settings_.large_text);
    fullscreen_->set_on(settings_.fullscreen);
    update_check_->set_on(settings_.auto_update_check);
}

void SettingsSheet::changed() {
    show_values();
    settings_changed.emit(settings_);
}

void SettingsSheet::close_sheet() {
    // Keeps the sound from playing again when the button or Escape comes after the sheet has
    // closed.
    if (!is_open()) return;
    context().sounds.play_ui_back();
    close();
}

// The key is consumed even when close_sheet finds nothing to close.
bool SettingsSheet::on_escape() {
    close_sheet();
    return true;
}

// The start values are set directly and the tweens lead from them to the resting state, so an
// earlier exit that left the opacity at 0 needs no clean-up.
void SettingsSheet::entrance(Tween& tw) {
    dimmer_->set_opacity(0);
    sheet_->set_opacity(0);
    sheet_->scale = {0.94f, 0.94f};
    tw.property(*dimmer_, Prop::Opacity, 1.0f, 0.2);
    tw.property(*sheet_, Prop::Opacity, 1.0f, 0.22);
    tw.property(*sheet_, Prop::Scale, Vec2{1, 1}, 0.3).trans(Trans::Back).ease(EaseDir::Out);
}

// The scale is left alone, since the next entrance sets it anew.
void SettingsSheet::exit(Tween& tw) {
    tw.property(*dimmer_, Prop::Opacity, 0.0f, 0.16);
    tw.property(*sheet_, Prop::Opacity, 0.0f, 0.16);
}

}  // namespace veldar
