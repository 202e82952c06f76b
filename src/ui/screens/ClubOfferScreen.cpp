/*
 * Builds a fixed frame once, made of a header, an empty card list and the sign button, and fills
 * it anew on each opening. open_offers writes the coach's lines, makes the cards for the coach's
 * tactic, selects a club and only then shows the page. selected_club_id_ ties the parts together:
 * select_club writes it and restyles the cards to match, and signing emits it through club_chosen.
 * The later methods use the widget pointers stored by build() without a check, except stars_,
 * which stays null in the normal look.
 */
#include "ui/screens/ClubOfferScreen.h"

#include <algorithm>

#include "platform/SceneTree.h"
#include "ui/kit/Builders.h"
#include "ui/kit/Palette.h"
#include "ui/kit/TextCase.h"
#include "ui/kit/Theme.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/screens/CareerTexts.h"
#include "ui/screens/ModalParts.h"
#include "ui/screens/ScrollPage.h"
#include "ui/screens/SelectableCard.h"
#include "ui/widgets/ReputationStars.h"

namespace veldar {

using modal_parts::add_label;

namespace {

constexpr float CREST = 84;
constexpr float BAR_H = 6;
constexpr double CARD_STAGGER = 0.065;
constexpr double CARD_GROW = 0.38;

const Color HEADER_FILL{0.05f, 0.09f, 0.12f, 0.92f};
const Color CARD_FILL{0.07f, 0.12f, 0.16f, 0.94f};
const Color CARD_FILL_IDLE{0.07f, 0.12f, 0.16f, 0.88f};
const Color& CARD_BORDER_SELECTED = COL_OFFER_SELECTED_BORDER;
const Color& SELECTED_MIX_TARGET = COL_BG_DARK;
const Color& CELL_LABEL = COL_OFFER_CELL_LABEL;
const Color BAR_TRACK{0.18f, 0.22f, 0.26f, 0.9f};

}  // namespace

ClubOfferScreen::ClubOfferScreen(const ScreenContext& context, std::string name)
    : ChoiceListScreen(std::move(name), context) {
    // The base is constructed first, so page() and context() can already be used in build().
    build();
}

int ClubOfferScreen::preview_value(const Club& club, const Tactic& tactic, std::size_t pillar) {
    // The index must be below PILLAR_COUNT, as nothing checks it here. A start of 50 with a
    // modifier of +10 gives 60, 78 with +10 is cut to 82, and 20 with -5 is raised to 18.
    return std::clamp(club.start_pillars[pillar] + tactic.pillar_mods[pillar], PREVIEW_MIN, PREVIEW_MAX);
}

void ClubOfferScreen::build() {
    VBox& col = page().column();

    auto header_box = ThemeHelper::make_panel(HEADER_FILL, COL_GOLD, 18, 2, 10);
    header_box->content_margin = {16, 20, 18, 18};
    auto& header = col.add<Panel>("OffersHeader", header_box);
    header.mouse_filter = MouseFilter::Pass;
    auto& header_row = header.add<HBox>("OffersHeaderRow");
    header_row.separation = 14;
    header_row.set_anchors_preset(Preset::FullRect);
    header_row.mouse_filter = MouseFilter::Pass;
    auto& lines = quiet(header_row.add<VBox>("OffersHeaderLines"));
    lines.h_flags.expand = true;
    lines.separation = 6;
    add_label(lines, "OffersTag", "KULÜPSÜZ TEKNİK DİREKTÖR  •  TEKLİF MASASI", ThemeHelper::cond_bold(), TEXT_BODY_LARGE, COL_GOLD,
              true);
    // Created without text, because the coach can differ from one opening to the next; open_offers
    // fills this line and the one below.
    profile_label_ = &add_label(lines, "OffersProfileLine", "", ThemeHelper::cond_bold(), TEXT_HEADING_LARGE, COL_CREAM, true);
    // The look is decided here once. open_offers tests stars_ rather than asking the theme again,
    // so its text fits the widgets that were really built.
    if (theme::high_contrast()) {
        auto& row = quiet(lines.add<HBox>("OffersReputationRow"));
        row.separation = 10;
        auto& caption = add_label(row, "OffersReputationCaption", "İtibar:", ThemeHelper::sans_bold(), TEXT_NOTE,
                                  COL_GOLD_BRIGHT);
        caption.v_flags.fill = false;
        caption.v_flags.align = Anchor::Center;
        stars_ = &row.add<ReputationStars>("OffersReputationStars", ThemeHelper::sans_bold(), TEXT_TITLE);
    }
    sub_label_ = &add_label(lines, "OffersReputationLine", "", ThemeHelper::sans_bold(), TEXT_NOTE, COL_GOLD_BRIGHT, true);
    sub_label_->line_spacing = 2;
    auto& edit = header_row.add<Button>("EditProfileButton", "DÜZENLE");
    ThemeHelper::style_ghost_button(edit, TEXT_SMALL, 12);
    edit.focus_mode = FocusMode::None;
    edit.v_flags.fill = false;
    edit.v_flags.align = Anchor::Begin;
    subs_.push_back(edit.pressed.connect([this] { on_edit_pressed(); }));

    card_list_ = &col.add<VBox>("ClubCards");
    card_list_->separation = 16;
    card_list_->mouse_filter = MouseFilter::Pass;

    sign_btn_ = &col.add<Button>("SignContractButton", "SÖZLEŞME İMZALA");
    ThemeHelper::style_emerald_button(*sign_btn_, TEXT_SUBHEAD, 16);
    sign_btn_->custom_minimum_size = {0, 76};
    subs_.push_back(sign_btn_->pressed.connect([this] { on_sign_pressed(); }));
    set_main_button(*sign_btn_);
}

// The order matters: select_club styles cards that already exist and skips missing ones, so the
// rebuild has to come before it.
void ClubOfferScreen::open_offers(const ManagerProfile& profile, const std::string& reason_hint) {
    profile_label_->set_text(upper_case(profile.full_name) + "  •  " + profile.tactic.name);
    const std::string stars = reputation_stars(profile.reputation);
    const std::string reason = reason_hint.empty() ? "4 kulüpten resmi teklif masada" : reason_hint;
    if (stars_) {
        stars_->show(profile.reputation);
        sub_label_->set_text(reason);
    } else {
        sub_label_->set_text("İtibar: " + stars + "  •  " + reason);
    }

    rebuild_club_cards(profile.tactic);
    // Each opening starts again from FIRST_CLUB, so an earlier choice is not kept. Its id has to
    // be in the content, since select_club looks up the club's short name. Passing false leaves
    // out the select sound and the pop while the entrances play.
    select_club(FIRST_CLUB, false);

    page().scroll_to_top();
    open();
    play_card_entrances(CARD_STAGGER, CARD_GROW);
    sign_btn_->grab_focus();
}

void ClubOfferScreen::rebuild_club_cards(const Tactic& tactic) {
    // The preview values depend on the tactic, so the cards are thrown away and made again even
    // when the clubs are the same.
    remove_cards();
    for (const Club& club : context().content.CLUBS()) build_club_card(club, tactic);
}

void ClubOfferScreen::build_club_card(const Club& club, const Tactic& tactic) {
    const Color primary = color_of(club.primary);
    // Only a starting look: open_offers calls select_club right after the rebuild, and that gives
    // each card its selected or idle colours.
    auto box = ThemeHelper::make_3d_panel(CARD_FILL, primary.scaled(0.55f, 0.88f), 18, 7, 12);
    box->content_margin = {16, 18, 18, 22};
    auto& card = add_card(*card_list_, "ClubOffer_" + club.id, club.id, box);

    auto& body = quiet(card.add<VBox>("ClubBody"));
    body.separation = 14;
    body.set_anchors_preset(Preset::FullRect);
    auto& top = quiet(body.add<HBox>("ClubTop"));
    top.separation = 16;
    // The braces fill the head's fields by position, so a value moved or left out lands in the
    // wrong field. The returned text column takes the two labels added below.
    VBox& text = add_card_head(top, {"Club", CREST, color_of(club.secondary), primary, 3, icon_path(club.icon),
                                     primary.lightened(0.32f), 19, club.name, ThemeHelper::serif_bold(), TEXT_HEADING,
                                     primary.lightened(0.3f), "ClubDifficulty", club.diff_label, TEXT_LABEL, COL_GOLD})
                     .text;
    add_label(text, "ClubTarget", club.tier + "  •  " + club.target_text, ThemeHelper::cond_bold(), TEXT_BODY_LARGE, COL_CREAM, true);
    add_label(text, "ClubPitch", club.pitch, ThemeHelper::sans_med(), TEXT_NOTE, COL_CREAM_MUTED, true).line_spacing = 2;

    auto& cells = quiet(body.add<HBox>("ClubPreview"));
    cells.separation = 12;
    for (std::size_t p = 0; p < PILLAR_COUNT; ++p) {
        // One index serves as the Pillar value, the place in PILLARS and the place in the club's
        // and tactic's pillar arrays, so they all have to keep the same order.
        const PillarInfo& info = context().content.get_pillar_info(static_cast<Pillar>(p));
        const int value = preview_value(club, tactic, p);
        const std::string pid(PILLARS[p]);
        auto& cell = quiet(cells.add<VBox>("PreviewCell_" + pid));
        cell.h_flags.expand = true;
        cell.separation = 6;
        // Wrapping labels ask for no width, so the four cells share the row equally.
        add_label(cell, "Preview_" + pid, info.name + " " + std::to_string(value), ThemeHelper::cond_bold(), TEXT_BODY,
                  CELL_LABEL, true);
        auto& track = quiet(cell.add<Panel>("PreviewTrack_" + pid, ThemeHelper::make_panel(BAR_TRACK, {}, 3, 0)));
        track.custom_minimum_size = {0, BAR_H};
        auto& fill = quiet(track.add<Panel>("PreviewFill_" + pid, ThemeHelper::make_panel(color_of(info.color), {}, 3, 0)));
        // The right edge sits at the value's share of the track: 57 gives 0.57 of its width.
        // preview_value holds the value to 18..82, so the bar is never empty or full. The zero
        // offsets keep the edges exactly on the anchors.
        fill.set_anchors(0, 0, static_cast<float>(value) / 100.0f, 1);
        fill.set_offsets(0, 0, 0, 0);
    }
}

void ClubOfferScreen::select_club(const std::string& cid, bool animate) {
    selected_club_id_ = cid;
    sign_btn_->set_text("SÖZLEŞME İMZALA  —  " + context().content.get_club(cid).short_name);
    if (animate) context().sounds.play_sfx("ui_select", -5.0, 1.05);
    // Every card is restyled, not just the old and the new choice, so this also works on freshly
    // made cards that have had no look yet.
    for (const Club& club : context().content.CLUBS()) {
        SelectableCard* c = card(club.id);
        if (!c) continue;
        if (club.id == cid)
            c->set_look(true, color_of(club.secondary).mixed(SELECTED_MIX_TARGET, 0.38f), CARD_BORDER_SELECTED);
        else
            c->set_look(false, CARD_FILL_IDLE, color_of(club.primary).scaled(0.45f, 0.65f));
    }
    if (SelectableCard* chosen = card(cid); chosen && animate) chosen->pop();
}

void ClubOfferScreen::on_sign_pressed() {
    context().sounds.play_trophy();
    // There is no confirming step: the id last set by select_club goes out at once.
    club_chosen.emit(selected_club_id_);
}

void ClubOfferScreen::on_edit_pressed() {
    context().sounds.play_ui_back();
    edit_manager_requested.emit();
}

bool ClubOfferScreen::on_escape() {
    // Runs the button's own handler, so the key gives the same sound and signal as a press.
    on_edit_pressed();
    return true;
}

}  // namespace veldar
