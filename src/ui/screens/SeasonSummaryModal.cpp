/*
 * Builds the season report sheet once, in the constructor, and refills it for each report. Showing
 * a report writes the texts, verdict colours and button state first, then opens the modal, which
 * picks the focus and starts the entrance. A button press closes it, and the button's signal
 * travels as the close's follow-up, so listeners hear it only after the exit has ended and the
 * modal is hidden. Figures are formatted here, while the choice of verdict is kept apart from its
 * look.
 */
#include "ui/screens/SeasonSummaryModal.h"

#include "platform/SceneTree.h"
#include "ui/kit/Builders.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Theme.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/screens/CareerTexts.h"
#include "ui/screens/ModalParts.h"
#include "ui/widgets/ReputationStars.h"

namespace veldar {

namespace {

constexpr float LAUREL = 112;

const Color DIM{0.01f, 0.02f, 0.03f, 0.88f};
const Color SHEET_FILL{0.05f, 0.08f, 0.1f, 0.97f};
const Color ROW_FILL{0.04f, 0.07f, 0.09f, 0.85f};

// What changes with the verdict: the panel's fill and border, and the colour and words of the line
// inside it.
struct VerdictLook {
    Color bg, border, line;
    const char* text;
};

VerdictLook look_of(SeasonSummaryModal::Verdict v) {
    switch (v) {
    case SeasonSummaryModal::Verdict::Double:
        return {{0.28f, 0.22f, 0.06f, 0.95f}, COL_GOLD_BRIGHT, COL_GOLD_BRIGHT,
                "★ ÇİFTE KUPA ZAFERİ! KULÜP TARİHİNE ALTIN HARFLERLE GEÇTİN! ★"};
    case SeasonSummaryModal::Verdict::TargetMet:
        return {{0.08f, 0.25f, 0.16f, 0.92f}, COL_EMERALD, COL_SUCCESS_INK,
                "★ YÖNETİM HEDEFİ TUTTURULDU! SÖZLEŞME YENİLEME MASADA."};
    // Leaves the switch for the return below it, so the function has a result on every path.
    case SeasonSummaryModal::Verdict::TargetMissed: break;
    }
    return {{0.28f, 0.09f, 0.1f, 0.92f}, COL_CRIMSON, COL_FAILURE_INK,
            "HEDEF KAÇIRILDI — YÖNETİM SABIRLI AMA BASKI ARTIYOR."};
}


}  // namespace

// The order matters: league and cup together give Double even when met_target is false. A champion
// without the cup is judged by met_target alone.
SeasonSummaryModal::Verdict SeasonSummaryModal::verdict_of(const SeasonReport& r) {
    if (r.is_league_champ && r.cup_won) return Verdict::Double;
    if (r.met_target) return Verdict::TargetMet;
    return Verdict::TargetMissed;
}

SeasonSummaryModal::SeasonSummaryModal(const ScreenContext& context, std::string name)
    : ModalBase(std::move(name), context) {
    // The modal's own rectangle lets the pointer pass; stopping presses is left to the dimmer that
    // build() adds.
    mouse_filter = MouseFilter::Ignore;
    build();
}

void SeasonSummaryModal::build() {
    // Stops every press, so nothing on the play screen beneath answers.
    dimmer_ = &modal_parts::add_window_dimmer(*this, "ReportDimmer", DIM);

    sheet_holder_ = &quiet(add<Control>("ReportSheetHolder"));
    // With zero offsets the holder covers 90% of the parent's width and 82% of its height: 900 by
    // 1640 in a parent of 1000 by 2000.
    sheet_holder_->set_anchors(0.05f, 0.09f, 0.95f, 0.91f);
    sheet_holder_->set_offsets(0, 0, 0, 0);
    auto box = ThemeHelper::make_panel(SHEET_FILL, COL_GOLD, 24, 2, 24);
    box->content_margin = {26, 28, 28, 28};
    sheet_ = &sheet_holder_->add<Panel>("ReportSheet", box);
    sheet_->set_anchors_preset(Preset::FullRect);
    // The entrance scales the sheet, and this makes it grow from its middle rather than from a
    // corner.
    sheet_->pivot_at_center = true;

    auto& col = sheet_->add<VBox>("ReportColumn");
    col.separation = 16;
    col.set_anchors_preset(Preset::FullRect);
    col.mouse_filter = MouseFilter::Pass;

    auto& laurel = quiet(col.add<ImageRect>("ReportLaurel"));
    laurel.set_path(LAUREL_ICON);
    laurel.stretch = StretchMode::KeepCentered;
    laurel.tint = COL_GOLD_BRIGHT;
    laurel.custom_minimum_size = {LAUREL, LAUREL};
    laurel.h_flags.fill = false;
    laurel.h_flags.align = Anchor::Center;

    header_ = &add_text_slot(col, "ReportHeader", ThemeHelper::serif_bold(), TEXT_DISPLAY, COL_GOLD_BRIGHT);
    club_line_ = &add_text_slot(col, "ReportClubLine", ThemeHelper::cond_bold(), TEXT_SUBHEAD, COL_CREAM);
    club_line_->line_spacing = 2;

    // The colours are left empty because show_report() writes the verdict's fill and border into
    // this panel's style.
    auto verdict_box = ThemeHelper::make_panel({}, {}, 16, 2);
    verdict_box->content_margin = {14, 18, 18, 14};
    verdict_panel_ = &quiet(col.add<Panel>("ReportVerdict", verdict_box));
    verdict_line_ = &add_text_slot(*verdict_panel_, "ReportVerdictLine", ThemeHelper::sans_bold(), TEXT_LEAD, COL_CREAM);
    verdict_line_->line_spacing = 3;
    verdict_line_->set_anchors_preset(Preset::FullRect);

    rows_ = &quiet(col.add<VBox>("ReportRows"));
    rows_->separation = 10;

    // The contrast setting is read once, at build time. Afterwards a null reputation_stars_ marks
    // the plain layout, and show_report() tests that pointer, so the way it fills the line matches
    // what was built.
    if (theme::high_contrast()) {
        auto& row = quiet(col.add<HBox>("ReportReputationRow"));
        row.separation = 12;
        row.alignment = Anchor::Center;
        reputation_line_ = &add_label(row, "ReportReputation", "", ThemeHelper::cond_bold(), TEXT_HEADING_LARGE,
                                      COL_GOLD_BRIGHT);
        reputation_line_->v_flags.fill = false;
        reputation_line_->v_flags.align = Anchor::Center;
        reputation_stars_ = &row.add<ReputationStars>("ReportReputationStars", ThemeHelper::cond_bold(), TEXT_DISPLAY_SMALL);
    } else {
        reputation_line_ =
            &add_text_slot(col, "ReportReputation", ThemeHelper::cond_bold(), TEXT_HEADING_LARGE, COL_GOLD_BRIGHT);
    }

    // Takes up the spare height, which keeps the buttons at the foot of the sheet, and is at least
    // 8 high when there is none.
    auto& space = quiet(col.add<Control>("ReportSpace"));
    space.v_flags.expand = true;
    space.custom_minimum_size = {0, 8};

    stay_btn_ = &col.add<Button>("ReportStayButton", "KULÜPTE DEVAM ET");
    ThemeHelper::style_gold_button(*stay_btn_, TEXT_TAG, 16);
    stay_btn_->custom_minimum_size = {0, 68};
    subs_.push_back(stay_btn_->pressed.connect([this] {
        // close() would ignore a second press by itself, but the sound comes before it, so the
        // check has to be here too.
        if (!is_open()) return;
        context().sounds.play_sfx("ui_select", -3.0, 1.05);
        close([this] { continue_club_requested.emit(); });
    }));
    leave_btn_ = &col.add<Button>("ReportLeaveButton", "YENİ KULÜP TEKLİFLERİNE BAK");
    ThemeHelper::style_ghost_button(*leave_btn_, TEXT_BODY, 14);
    leave_btn_->custom_minimum_size = {0, 58};
    subs_.push_back(leave_btn_->pressed.connect([this] {
        // The same check covers both buttons: once either has begun the close, the other neither
        // sounds nor replaces the signal that is waiting.
        if (!is_open()) return;
        context().sounds.play_ui_click();
        close([this] { seek_new_club_requested.emit(); });
    }));
}

// open() asks for this, so the stay button's visibility must be settled before the modal opens.
Control* SeasonSummaryModal::default_focus() { return stay_btn_->visible ? stay_btn_ : leave_btn_; }

void SeasonSummaryModal::show_report(const SeasonReport& r) {

    header_->set_text("SEZON " + std::to_string(r.season) + " KARNESİ");
    club_line_->set_text(r.club_name + "  •  " + r.manager_name + " (" + r.tactic_name + ")");

    const VerdictLook look = look_of(verdict_of(r));
    // Changes the style of the panel made in build() in place, so every report must set both
    // colours or the last verdict's would remain.
    verdict_panel_->style->bg = look.bg;
    verdict_panel_->style->border_color = look.border;
    verdict_line_->color = look.line;
    verdict_line_->set_text(look.text);

    while (rows_->child_count() > 0) rows_->remove_child(*rows_->child(0));
    // The old rows are removed first, so a second report shows four rows and not eight. Rows
    // appear in the order they are added.
    add_row("Lig Sıralaması",
            std::to_string(r.league_pos) + ". SIRA  (" + std::to_string(r.points) + " Puan)");
    add_row("Kulüp Hedefi", r.target_text);
    add_row("Türkiye Kupası", r.cup_result);
    add_row("Sezon Maç Karnesi", std::to_string(r.wins) + "G  •  " + std::to_string(r.draws) + "B  •  " +
                                     std::to_string(r.losses) + "M");

    // With the star widget present the label holds only the caption and the widget gets the
    // number; otherwise the stars are text at the end of the label.
    if (reputation_stars_) {
        reputation_line_->set_text("GÜNCEL İTİBAR:");
        reputation_stars_->show(r.reputation);
    } else {
        reputation_line_->set_text("GÜNCEL İTİBAR:  " + reputation_stars(r.reputation));
    }

    stay_btn_->visible = r.board_offers_renewal;
    // Names the season to come: a report for season 3 offers season 4, while the header still says
    // 3. The text is set even when the button is hidden.
    stay_btn_->set_text("KULÜPTE DEVAM ET  (SEZON " + std::to_string(r.season + 1) + ")");

    open();
    // The default hold of 0.6 s outlasts the entrance, whose longest step takes 0.4 s.
    hold_input();
}

void SeasonSummaryModal::add_row(const std::string& label, const std::string& value) {
    // Each row gets a panel box of its own, made anew on every call.
    auto box = ThemeHelper::make_panel(ROW_FILL, COL_GOLD.with_alpha(0.2f), 12, 1);
    box->content_margin = {15, 18, 18, 15};
    auto& row = quiet(rows_->add<Panel>("ReportRow", box));
    auto& line = quiet(row.add<HBox>("ReportRowLine"));
    line.separation = 12;
    line.set_anchors_preset(Preset::FullRect);
    auto& l = add_text_slot(line, "ReportRowLabel", ThemeHelper::sans_med(), TEXT_BODY, COL_CREAM_MUTED, HAlign::Left);
    l.set_text(label);
    // The label takes the width left over, which pushes the value to the right edge; the value
    // does not wrap and stays on one line.
    l.h_flags.expand = true;
    l.v_flags.fill = false;
    l.v_flags.align = Anchor::Center;
    auto& v = add_text_slot(line, "ReportRowValue", ThemeHelper::cond_bold(), TEXT_SUBHEAD, COL_GOLD_BRIGHT, HAlign::Right);
    v.autowrap = false;
    v.set_text(value);
    v.v_flags.fill = false;
    v.v_flags.align = Anchor::Center;
}

void SeasonSummaryModal::entrance(Tween& tw) {
    // These starting values are needed at each opening: the last exit left both opacities at 0 but
    // the scale at 1, so without them the sheet would not grow again. The three steps run in
    // parallel, as open() sets the tween up that way.
    dimmer_->set_opacity(0);
    sheet_->set_opacity(0);
    sheet_->scale = {0.86f, 0.86f};
    tw.property(*dimmer_, Prop::Opacity, 1.0f, 0.28);
    tw.property(*sheet_, Prop::Opacity, 1.0f, 0.3);
    tw.property(*sheet_, Prop::Scale, Vec2{1, 1}, 0.4).trans(Trans::Back).ease(EaseDir::Out);
}

void SeasonSummaryModal::exit(Tween& tw) {
    // Both fades run together, so the exit lasts CLOSE_TIME once, not twice, and the waiting
    // signal follows it. The scale is left alone here.
    tw.property(*dimmer_, Prop::Opacity, 0.0f, CLOSE_TIME);
    tw.property(*sheet_, Prop::Opacity, 0.0f, CLOSE_TIME);
}

}  // namespace veldar
