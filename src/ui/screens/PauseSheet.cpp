/*
 * Builds the pause modal, a window dimmer under a centred panel with a title and four buttons, and
 * turns each button into one of its signals. Resume and main menu pass their signal to close() as
 * a callback, while settings and codex emit at once and leave the sheet open. The button handlers,
 * open_sheet() and resume() test is_open() first, so a repeated press or call has no second
 * effect. The entrance and exit hooks only fill in the tween they are given, using the dimmer and
 * panel pointers kept by the constructor.
 */
#include "ui/screens/PauseSheet.h"

#include "ui/kit/Palette.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/kit/TypeScale.h"
#include "ui/screens/ModalParts.h"

namespace veldar {

namespace {

const Color DIM{0.01f, 0.02f, 0.03f, 0.72f};
const Color SHEET_FILL{0.05f, 0.08f, 0.1f, 0.97f};
constexpr float BUTTON_H = 66;

}  // namespace

PauseSheet::PauseSheet(const ScreenContext& context, std::string name) : ModalBase(std::move(name), context) {
    runs_while_paused = true;
    mouse_filter = MouseFilter::Ignore;
    // Nothing here connects to the dimmer's pressed signal, so a touch beside the sheet is held
    // back from the play screen but does not resume the game.
    dimmer_ = &modal_parts::add_window_dimmer(*this, "PauseDimmer", DIM);

    auto& centre = add<CenterBox>("PauseCentre");
    centre.set_anchors_preset(Preset::FullRect);
    // This box fills the whole modal, so it must ignore the pointer for presses beside the panel
    // to reach the dimmer.
    centre.mouse_filter = MouseFilter::Ignore;
    auto box = ThemeHelper::make_panel(SHEET_FILL, COL_GOLD, 24, 2, 24);
    box->content_margin = {30, 32, 32, 30};
    sheet_ = &centre.add<Panel>("PauseSheetPanel", box);
    // The width is at least 520; the zero height leaves the panel as tall as its column needs.
    sheet_->custom_minimum_size = {520, 0};
    sheet_->pivot_at_center = true;
    auto& col = sheet_->add<VBox>("PauseColumn");
    col.set_anchors_preset(Preset::FullRect);
    col.separation = 16;
    col.mouse_filter = MouseFilter::Pass;

    modal_parts::add_label(col, "PauseTitle", TITLE, ThemeHelper::serif_bold(), TEXT_DISPLAY, COL_GOLD_BRIGHT, true,
                           HAlign::Center);
    modal_parts::add_label(col, "PauseSubtitle", SUBTITLE, ThemeHelper::sans_med(), TEXT_BODY, COL_CREAM_MUTED, true,
                           HAlign::Center);
    modal_parts::add_rule(col, "PauseRule", COL_GOLD.with_alpha(0.4f), 2);

    // The order matters: row i becomes buttons_[i], the connections below pick their button by
    // index, and default_focus() returns index 0. A new row also needs a larger buttons_ array,
    // since the loop counts that array and not the rows.
    const struct {
        const char* name;
        const char* text;
        ThemeHelper::ButtonStyle style;
        float size;
    } rows[] = {
        {"PauseResumeButton", "DEVAM ET", ThemeHelper::ButtonStyle::Gold, TEXT_HEADING},
        {"PauseSettingsButton", "AYARLAR", ThemeHelper::ButtonStyle::Ghost, TEXT_LABEL},
        {"PauseCodexButton", "KUPA & SONLAR DEFTERİ", ThemeHelper::ButtonStyle::Ghost, TEXT_LABEL},
        {"PauseMainMenuButton", "ANA MENÜ", ThemeHelper::ButtonStyle::Crimson, TEXT_LABEL},
    };
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto& b = col.add<Button>(rows[i].name, rows[i].text);
        ThemeHelper::style_button(b, rows[i].style, rows[i].size, 16);
        b.custom_minimum_size = {0, BUTTON_H};
        buttons_[i] = &b;
    }
    links_.push_back(buttons_[0]->pressed.connect([this] { resume(); }));
    links_.push_back(buttons_[1]->pressed.connect([this] {
        if (!is_open()) return;
        this->context().sounds.play_ui_click();
        settings_requested.emit();
    }));
    links_.push_back(buttons_[2]->pressed.connect([this] {
        if (!is_open()) return;
        this->context().sounds.play_ui_click();
        codex_requested.emit();
    }));
    // The signal is emitted from close()'s callback, so a listener that switches to the title does
    // not act while this handler is still asking the sheet to close.
    links_.push_back(buttons_[3]->pressed.connect([this] {
        if (!is_open()) return;
        this->context().sounds.play_ui_back();
        close([this] { main_menu_requested.emit(); });
    }));
}

void PauseSheet::open_sheet() {
    if (is_open()) return;
    open();
    context().sounds.play_sfx("ui_select", -5.0, 0.96);
}

// The button, Escape and the Pause key all end here, so the open check keeps two of them in quick
// succession from raising resume_requested twice.
void PauseSheet::resume() {
    if (!is_open()) return;
    context().sounds.play_ui_click();
    close([this] { resume_requested.emit(); });
}

bool PauseSheet::on_escape() {
    resume();
    return true;
}

// Start (the Pause key) closes the pause it opened.
void PauseSheet::on_screen_key(KeyAction action, Key key) {
    if (key == Key::Pause) return resume();
    ModalBase::on_screen_key(action, key);
}

// The start values are set before the tween steps, so each opening begins from the same state,
// whatever the last exit left. The panel grows from 0.92 of its size about its centre, and the
// Back curve carries it slightly past full size before it settles.
void PauseSheet::entrance(Tween& tw) {
    dimmer_->set_opacity(0);
    sheet_->set_opacity(0);
    sheet_->scale = {0.92f, 0.92f};
    tw.property(*dimmer_, Prop::Opacity, 1.0f, 0.2);
    tw.property(*sheet_, Prop::Opacity, 1.0f, 0.2);
    tw.property(*sheet_, Prop::Scale, Vec2{1, 1}, 0.28).trans(Trans::Back).ease(EaseDir::Out);
}

void PauseSheet::exit(Tween& tw) {
    tw.property(*dimmer_, Prop::Opacity, 0.0f, 0.16);
    tw.property(*sheet_, Prop::Opacity, 0.0f, 0.16);
}

}  // namespace veldar
