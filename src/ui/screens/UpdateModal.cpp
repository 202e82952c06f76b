/*
 * Leads the player from an update offer through the download to a restart or to the browser. mode_
 * decides what the one action button does, whether the dialog may close and whether an event from
 * the update service counts. show_update enters the prompt, a press starts the download, and the
 * service's signals then move it to a finished state or to the error state, from which a press
 * tries again. Alongside this, step() keeps fitting the sheet's height to its texts, using sizes
 * from the last layout.
 */
#include "ui/screens/UpdateModal.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/ThemeHelper.h"

namespace veldar {

using modal_parts::add_label;

namespace {

const Color& FAILURE_INK = COL_FAILURE_INK;
const Color& BROWSER_INK = COL_SUCCESS_INK;
const Color& LIP = COL_GOLD_LIP;
constexpr float RING = 84;
constexpr float NOTES_MIN_HEIGHT = 72;
// The sheet's band of the window, and the most of it a grown sheet takes.
constexpr float SHEET_TOP = 0.23f;
// The band is 0.77 - 0.23 = 0.54 of the window's height before any growth.
constexpr float SHEET_BOTTOM = 0.77f;
constexpr float SHEET_MAX_SHARE = 0.94f;

}  // namespace

UpdateModal::UpdateModal(const ScreenContext& context, UpdateManager& updates)
    : ModalBase("UpdateModal", context), updates_(updates) {
    // The widgets must exist before the service's signals are connected, because the handlers
    // write to them.
    build();
    links_.push_back(updates_.download_progress.connect(
        [this](std::int64_t received, std::int64_t total, double ratio) { on_download_progress(received, total, ratio); }));
    links_.push_back(updates_.download_complete.connect(
        [this](const std::string& kind, const std::string& version) { on_download_complete(kind, version); }));
    links_.push_back(updates_.download_failed.connect([this](const std::string& reason) { on_download_failed(reason); }));
}

void UpdateModal::build() {
    dimmer_ = &modal_parts::add_window_dimmer(*this, "UpdateDimmer", {0.02f, 0.04f, 0.06f, 0.84f});

    auto sheet_box = ThemeHelper::make_3d_panel(COL_SHEET_FILL, LIP, 24, 10, 26);
    sheet_box->content_margin = {24, 26, 26, 22};
    sheet_ = &add<Panel>("UpdateSheet", sheet_box);
    sheet_->set_anchors(0.07f, SHEET_TOP, 0.93f, SHEET_BOTTOM);
    sheet_->set_offsets(0, 0, 0, 0);
    sheet_->pivot_at_center = true;

    auto& column = sheet_->add<VBox>("UpdateColumn");
    // Kept for fit_sheet, which compares the column's minimum height with the height it was given.
    column_ = &column;
    column.set_anchors_preset(Preset::FullRect);
    column.separation = 10;
    column.mouse_filter = MouseFilter::Ignore;

    // A corner radius of half the side turns the square panel into a disc.
    auto& ring = column.add<Panel>("UpdateIconRing", ThemeHelper::make_3d_panel(COL_UPDATE_RING_FILL, LIP, RING / 2, 6, 12));
    ring.style->content_margin = {16, 18, 18, 20};
    ring.custom_minimum_size = {RING, RING};
    ring.h_flags.fill = false;
    ring.h_flags.align = Anchor::Center;
    ring.mouse_filter = MouseFilter::Ignore;
    auto& icon = ring.add<ImageRect>("UpdateIcon");
    icon.set_path("assets/icons/stars-stack.svg");
    icon.stretch = StretchMode::KeepCentered;
    icon.tint = COL_GOLD_BRIGHT;
    icon.set_anchors_preset(Preset::FullRect);
    icon.mouse_filter = MouseFilter::Ignore;

    badge_ = &add_label(column, "UpdateBadge", "", ThemeHelper::cond_bold(), TEXT_LABEL, COL_EMERALD, true, HAlign::Center);
    title_ = &add_label(column, "UpdateTitle", "", ThemeHelper::serif_bold(), TEXT_TITLE_LARGE, COL_GOLD_BRIGHT, true, HAlign::Center);
    comparison_ = &add_label(column, "UpdateComparison", "", ThemeHelper::sans_bold(), TEXT_SMALL, COL_CREAM_MUTED, true,
                             HAlign::Center);

    auto notes_box = ThemeHelper::make_panel({0.05f, 0.09f, 0.12f, 0.9f}, {0.9f, 0.75f, 0.35f, 0.3f}, 14, 1);
    notes_box->content_margin = {10, 14, 8, 10};
    notes_panel_ = &column.add<Panel>("UpdateNotesPanel", notes_box);
    notes_panel_->custom_minimum_size = {0, NOTES_MIN_HEIGHT};
    // The notes panel takes the spare height of the column, so a sheet that grows gives its new
    // height to the notes.
    notes_panel_->v_flags.expand = true;
    notes_panel_->mouse_filter = MouseFilter::Ignore;
    notes_scroll_ = &notes_panel_->add<ScrollArea>("UpdateNotesScroll");
    notes_scroll_->set_anchors_preset(Preset::FullRect);
    auto& notes_pad = notes_scroll_->add<MarginBox>("UpdateNotesPad");
    // fit_sheet reads the full height of the notes from this box, since the scroll area around it
    // only has the height of the visible part.
    notes_pad_ = &notes_pad;
    notes_pad.margin_right = 8;
    notes_pad.mouse_filter = MouseFilter::Pass;
    notes_ = &add_label(notes_pad, "UpdateNotes", "", ThemeHelper::sans_med(), TEXT_SMALL, COL_CREAM, true);
    notes_->line_spacing = 3;

    progress_ = &column.add<VBox>("UpdateProgress");
    progress_->separation = 6;
    progress_->mouse_filter = MouseFilter::Ignore;
    auto track_box = ThemeHelper::make_panel(COL_TRACK_FILL, LIP, 11, 2);
    track_box->content_margin = {3, 3, 3, 3};
    auto& track = progress_->add<Panel>("UpdateProgressTrack", track_box);
    track.custom_minimum_size = {0, 22};
    track.mouse_filter = MouseFilter::Ignore;
    fill_ = &track.add<Panel>("UpdateProgressFill", ThemeHelper::make_panel(COL_EMERALD, Color::transparent(), 8, 0));
    fill_->mouse_filter = MouseFilter::Ignore;
    progress_text_ = &add_label(*progress_, "UpdateProgressText", "", ThemeHelper::cond_bold(), TEXT_LABEL, COL_GOLD_BRIGHT,
                                false, HAlign::Center);
    progress_->visible = false;

    status_ = &add_label(column, "UpdateStatus", "", ThemeHelper::sans_bold(), TEXT_NOTE, FAILURE_INK, true, HAlign::Center);
    status_->visible = false;

    auto& row = column.add<HBox>("UpdateButtons");
    row.separation = 12;
    row.mouse_filter = MouseFilter::Ignore;
    later_ = &row.add<Button>("UpdateLaterButton", "SONRA");
    ThemeHelper::style_ghost_button(*later_, TEXT_BODY_LARGE, 16);
    later_->custom_minimum_size = {150, 62};
    action_ = &row.add<Button>("UpdateActionButton", "ŞİMDİ GÜNCELLE");
    ThemeHelper::style_emerald_button(*action_, TEXT_LEAD, 16);
    action_->h_flags.expand = true;
    action_->custom_minimum_size = {0, 62};
    links_.push_back(later_->pressed.connect([this] { hide_modal(); }));
    links_.push_back(action_->pressed.connect([this] { on_action_pressed(); }));
    // Gives the fill its anchors from the start; it has to come after fill_ is created.
    set_fill(MIN_FILL);
}

// Presenting ---------------------------------------------------------------------

void UpdateModal::show_update(const PendingUpdate& info) {
    // A running download keeps the dialog; the service checks nothing meanwhile.
    if (mode_ == Mode::downloading && is_open()) return;
    // Kept beyond this call because enter_error needs the force flag again.
    current_info_ = info;
    mode_ = Mode::prompt;
    // An offer without a kind is treated as a patch; any other kind than "pck" gets the texts of
    // the full package.
    const bool pck = info.kind.empty() || info.kind == "pck";

    badge_->set_text(pck ? "HIZLI OTA YAMA (YENİDEN KURULUM YOK)" : "TAM APK GÜNCELLEMESİ GEREKLİ");
    badge_->color = pck ? COL_EMERALD : COL_GOLD;
    title_->set_text("SÜRÜM v" + info.version + " HAZIR!");
    comparison_->set_text("Mevcut: " + updates_.get_display_version() + "  →  Yeni: v" + info.version +
                          "  •  Boyut: " + UpdateManager::format_bytes(info.size_bytes));
    notes_->set_text(info.notes.empty() ? "İyileştirmeler ve yeni içerikler." : info.notes);
    notes_scroll_->set_scroll(0);

    progress_->visible = false;
    status_->visible = false;
    // A forced offer has no later button, and on_escape looks at this same flag, so Escape cannot
    // dismiss it either.
    later_->visible = !info.force;
    action_->disabled = false;
    action_->set_text(pck ? "ŞİMDİ GÜNCELLE" : "YENİ APK'YI İNDİR");
    // A finished patch leaves the button gold, so a new offer has to restore the emerald style.
    ThemeHelper::style_emerald_button(*action_, TEXT_LEAD, 16);

    // A second offer while the dialog shows changes its texts in place.
    if (!is_open()) {
        open();
        hold_input();
    }
    context().sounds.play_sfx("badge", -4.0, 1.05);
}

// fit_sheet acts only when two calls in a row agree, so it has to be called repeatedly and not
// just when a text changes.
void UpdateModal::step(double /*dt*/) { fit_sheet(); }

void UpdateModal::fit_sheet() {
    // From the last layout: what the rows lack, and what the notes lack
    // (or leave over, down to the notes panel's own minimum).
    const float rows_short = std::max(0.0f, column_->minimum_size().y - column_->size().y);
    // Positive when the notes need more than the visible part, negative when they leave room.
    // Notes of 200 in a view of 150 give +50. Notes of 30 there give -120, but a panel of 170 with
    // a minimum of 72 can lose only 98, so the result is -98 and the sheet shrinks no further than
    // the panel allows.
    const float notes_short = std::max(notes_pad_->minimum_size().y - notes_scroll_->size().y,
                                       notes_panel_->minimum_size().y - notes_panel_->size().y);
    const float window_h = size().y;
    // What the band may gain: 0.94 - 0.54 = 0.40 of the window's height, so 512 in a window 1280
    // high.
    const float most = std::max(0.0f, window_h * (SHEET_MAX_SHARE - (SHEET_BOTTOM - SHEET_TOP)));
    // The shortages are measured on the sheet as already grown, so they are added to the present
    // growth: 40 in place and 50 short make 90. The lower bound of 0 keeps the sheet from falling
    // below its band.
    const float growth = std::clamp(sheet_growth_ + rows_short + notes_short, 0.0f, most);
    // A new height is taken only if the previous call asked for nearly the same one. A single
    // passing layout, such as the one just after a text change, therefore does not move the sheet.
    const bool asked_again = std::fabs(growth - asked_growth_) < 0.5f;
    asked_growth_ = growth;
    // Differences under half a unit are ignored, or rounding in the layout could keep the sheet
    // moving.
    if (std::fabs(growth - sheet_growth_) < 0.5f || !asked_again) return;
    sheet_growth_ = growth;
    // Half goes up and half down, so the sheet stays centred: a growth of 90 moves each edge by
    // 45.
    sheet_->set_offsets(0, -growth / 2, 0, growth / 2);
}

void UpdateModal::entrance(Tween& tw) {
    dimmer_->set_opacity(0);
    sheet_->set_opacity(0);
    sheet_->scale = {0.84f, 0.84f};
    tw.property(*dimmer_, Prop::Opacity, 1.0f, 0.24);
    tw.property(*sheet_, Prop::Opacity, 1.0f, 0.26);
    tw.property(*sheet_, Prop::Scale, Vec2{1, 1}, 0.36).trans(Trans::Back).ease(EaseDir::Out);
}

// Closing ------------------------------------------------------------------------

void UpdateModal::hide_modal() {
    // A running download cannot be dismissed, whoever asks.
    if (!is_open() || mode_ == Mode::downloading) return;
    context().sounds.play_ui_back();
    close();
}

void UpdateModal::exit(Tween& tw) {
    tw.property(*dimmer_, Prop::Opacity, 0.0f, 0.18);
    tw.property(*sheet_, Prop::Opacity, 0.0f, 0.18);
}

// Escape stands for the later button, and for "TAMAM" once the browser is open.
bool UpdateModal::on_escape() {
    // In the prompt and error modes Escape works only while the later button shows; downloading
    // and done_pck ignore it. The key is consumed in every case.
    if ((later_->visible && (mode_ == Mode::prompt || mode_ == Mode::error)) || mode_ == Mode::done_apk) hide_modal();
    return true;
}

// The action button ------------------------------------------------------------------

void UpdateModal::on_action_pressed() {
    // A press that arrives after closing does nothing. After that the finished modes are handled
    // first, and what remains, prompt and error, runs on into the start of a download, which makes
    // a retry the same path as a first try.
    if (!is_open()) return;
    if (mode_ == Mode::done_pck) {
        context().sounds.play_sfx("ui_select", -3.0, 1.08);
        updates_.apply_and_reload();
        return;
    }
    if (mode_ == Mode::done_apk) {
        hide_modal();
        return;
    }
    if (mode_ == Mode::downloading) return;

    // The mode has to change before start_update, because the handlers drop any event that comes
    // outside downloading, and the service may announce one during that call.
    mode_ = Mode::downloading;
    status_->visible = false;
    progress_->visible = true;
    set_fill(MIN_FILL);
    progress_text_->set_text("Bağlanıyor...");
    action_->disabled = true;
    action_->set_text("İNDİRİLİYOR...");
    later_->visible = false;
    context().sounds.play_ui_click();
    updates_.start_update();
    // The service answers a start it refuses with silence: with no offer left
    // (a later check emptied it) nothing runs and nothing will be announced.
    if (mode_ == Mode::downloading && !updates_.is_downloading()) enter_error(STALE_OFFER);
}

// The service's events -------------------------------------------------------------------

std::string UpdateModal::progress_text(std::int64_t received, std::int64_t total, double ratio) {
    // With no known total there is no percentage to give, so the text shows just the amount
    // received.
    if (total <= 0) return UpdateManager::format_bytes(received) + " indirildi...";
    // The ratio is held within 0 and 1 and rounded to the nearest whole: 0.426 gives 43, and 1.02
    // gives 100.
    const long percent = std::lround(std::clamp(ratio, 0.0, 1.0) * 100.0);
    return "%" + std::to_string(percent) + "  •  " + UpdateManager::format_bytes(received) + " / " +
           UpdateManager::format_bytes(total);
}

void UpdateModal::on_download_progress(std::int64_t received, std::int64_t total, double ratio) {
    // Progress arriving after the dialog has left this mode must not overwrite the finished or
    // error texts.
    if (mode_ != Mode::downloading) return;
    set_fill(static_cast<float>(std::clamp(ratio, 0.0, 1.0)));
    progress_text_->set_text(progress_text(received, total, ratio));
}

void UpdateModal::on_download_complete(const std::string& kind, const std::string& version) {
    if (mode_ != Mode::downloading) return;
    context().sounds.play_trophy();
    action_->disabled = false;
    // For the full package the work goes on in the browser, so the button only closes the dialog.
    // Every other kind takes the path below and ends in a restart.
    if (kind == "apk") {
        mode_ = Mode::done_apk;
        show_status("Tarayıcı açıldı. Yeni APK'yı indirip üstüne kurabilirsin.", BROWSER_INK);
        action_->set_text("TAMAM");
        return;
    }
    mode_ = Mode::done_pck;
    // The last progress event need not have reached the end, so bar and text are set to full here.
    set_fill(1.0f);
    progress_text_->set_text("%100  •  DOĞRULANDI!");
    title_->set_text("v" + version + " YÜKLENDİ!");
    action_->set_text("UYGULA & YENİDEN BAŞLAT");
    ThemeHelper::style_gold_button(*action_, TEXT_BODY_LARGE, 16);
}

void UpdateModal::on_download_failed(const std::string& reason) {
    if (mode_ != Mode::downloading) return;
    enter_error(reason);
}

// Shared by a failure the service reports and a start it silently refused. It unlocks the action
// button for another try and brings the later button back unless the offer is forced.
void UpdateModal::enter_error(const std::string& reason) {
    context().sounds.play_danger();
    mode_ = Mode::error;
    show_status(reason, FAILURE_INK);
    action_->disabled = false;
    action_->set_text("TEKRAR DENE");
    later_->visible = !current_info_.force;
}

void UpdateModal::show_status(const std::string& text, Color color) {
    status_->set_text(text);
    status_->color = color;
    status_->visible = true;
}

// The fill never drops below 3 % of the track.
void UpdateModal::set_fill(float fraction) {
    // The share becomes the right anchor, so 0.5 fills half the track and the bar follows when the
    // track changes width. With the offsets at zero nothing is added to that share.
    fill_fraction_ = std::max(MIN_FILL, std::clamp(fraction, 0.0f, 1.0f));
    fill_->set_anchors(0, 0, fill_fraction_, 1);
    fill_->set_offsets(0, 0, 0, 0);
}

}  // namespace veldar
