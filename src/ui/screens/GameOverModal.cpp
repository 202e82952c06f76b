/*
 * Shows the end of a run as a newspaper page with a photo, a stamp, four figures and three
 * buttons. The constructor builds the whole tree once with empty or placeholder texts, and
 * show_ending() fills it from the ending and the run summary before opening it. Two of the buttons
 * close the paper and emit their signal from the close callback, while the codex button emits at
 * once and leaves the paper open. The paper's width follows the modal's own size through the
 * resized signal, so it is recomputed whenever the layout changes.
 */
#include "ui/screens/GameOverModal.h"

#include <algorithm>

#include "ui/kit/Theme.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/screens/ModalParts.h"

namespace veldar {

using modal_parts::add_label;

namespace {

// These are references, so they are second names for the palette's colours and not copies: a
// colour changed in the palette changes here too.
const Color& PAPER = COL_PAPER;
const Color& INK = COL_PAPER_INK;
const Color& RED_INK = COL_PAPER_RED_INK;
const Color& BROWN_INK = COL_PAPER_BROWN_INK;
const Color& STAMP_RED = COL_STAMP_RED;
const Color& PHOTO_FRAME = COL_PHOTO_FRAME;
constexpr float PAPER_MAX_WIDTH = 660;
constexpr float PAPER_SIDE_GAP = 14;
constexpr float PHOTO_HEIGHT = 262;
constexpr float STAMP_TILT = -0.11f;

// The order must match the values array in show_ending(), since label and value are paired only by
// index: 0 season, 1 cards played, 2 wins, 3 league position.
const char* const FIGURE_LABELS[4] = {"SEZON", "KARAR", "GALİBİYET", "LİG SIRASI"};

}  // namespace

GameOverModal::GameOverModal(const ScreenContext& context) : ModalBase("GameOverModal", context) { build(); }

void GameOverModal::build() {
    // Nothing is connected to the dimmer's press here, so a press beside the paper does not
    // dismiss it; the pointer is kept for the fades in entrance() and exit().
    dimmer_ = &modal_parts::add_window_dimmer(*this, "GameOverDimmer", {0.02f, 0.03f, 0.04f, 0.88f});

    auto& centre = add<CenterBox>("GameOverCentre");
    centre.set_anchors_preset(Preset::FullRect);
    centre.mouse_filter = MouseFilter::Ignore;

    auto paper_box = ThemeHelper::make_panel(PAPER, COL_GOLD_DIM, 10, 3, 28);
    paper_box->content_margin = {20, 26, 26, 22};
    paper_ = &centre.add<Panel>("GameOverPaper", paper_box);
    paper_->pivot_at_center = true;

    auto& page = paper_->add<VBox>("GameOverPage");
    page.set_anchors_preset(Preset::FullRect);
    page.separation = 10;
    page.mouse_filter = MouseFilter::Ignore;

    auto& masthead = page.add<HBox>("GameOverMasthead");
    masthead.alignment = Anchor::Center;
    masthead.separation = 2;
    masthead.mouse_filter = MouseFilter::Ignore;
    auto& icon = masthead.add<ImageRect>("GameOverMastheadIcon");
    icon.set_path("assets/icons/newspaper.svg");
    icon.stretch = StretchMode::KeepCentered;
    icon.tint = INK;
    icon.custom_minimum_size = {30, 30};
    icon.v_flags.fill = false;
    icon.v_flags.align = Anchor::Center;
    icon.mouse_filter = MouseFilter::Ignore;
    auto& title = add_label(masthead, "GameOverMastheadText", MASTHEAD, ThemeHelper::cond_bold(), TEXT_HEADING_LARGE, INK);
    title.v_flags.fill = false;
    title.v_flags.align = Anchor::Center;
    modal_parts::add_rule(page, "GameOverMastheadRule", INK, 5);

    subtitle_ = &add_label(page, "GameOverSubtitle", "", ThemeHelper::cond_bold(), TEXT_HEADING, RED_INK, true);
    headline_ = &add_label(page, "GameOverHeadline", "", ThemeHelper::serif_bold(), TEXT_HEADLINE, COL_PAPER_HEADLINE_INK, true);
    headline_->line_spacing = -2;

    // The photo frame and the stamp overlap, so they are anchored inside a plain control instead
    // of stacked by the page's column. The fixed minimum height reserves their room on the page,
    // whatever the size of the portrait.
    auto& photo_box = page.add<Control>("GameOverPhotoBox");
    photo_box.custom_minimum_size = {0, PHOTO_HEIGHT};
    photo_box.mouse_filter = MouseFilter::Ignore;
    auto frame_box = ThemeHelper::make_panel(PHOTO_FRAME, COL_PHOTO_FRAME_EDGE, 6, 3);
    frame_box->content_margin = {5, 5, 5, 5};
    auto& frame = photo_box.add<Panel>("GameOverPhotoFrame", frame_box);
    frame.set_anchors_preset(Preset::FullRect);
    frame.mouse_filter = MouseFilter::Ignore;
    photo_ = &frame.add<ImageRect>("GameOverPhoto");
    // Cover fills the whole frame and crops what does not fit, so a portrait of another shape
    // leaves no empty bands.
    photo_->stretch = StretchMode::Cover;
    photo_->set_anchors_preset(Preset::FullRect);
    photo_->mouse_filter = MouseFilter::Ignore;

    auto stamp_box = ThemeHelper::make_panel(STAMP_RED.with_alpha(0.93f), COL_STAMP_EDGE, 8, 3, 10);
    stamp_box->content_margin = {8, 18, 18, 8};
    stamp_ = &photo_box.add<Panel>("GameOverStamp", stamp_box);
    stamp_->pivot_at_center = true;
    // The tilt is set once and stays: entrance() animates the stamp's opacity and scale but not
    // its rotation.
    stamp_->rotation = STAMP_TILT;
    stamp_->mouse_filter = MouseFilter::Ignore;
    // The text is only a start value; show_ending() replaces it on every opening.
    stamp_text_ = &add_label(*stamp_, "GameOverStampText", STAMP_KNOWN, ThemeHelper::cond_bold(), TEXT_STAMP,
                             COL_STAMP_INK);
    stamp_text_->set_anchors_preset(Preset::FullRect);

    story_ = &add_label(page, "GameOverStory", "", ThemeHelper::sans_med(), TEXT_BODY_LARGE, COL_PAPER_STORY_INK, true);
    story_->line_spacing = 3;

    modal_parts::add_rule(page, "GameOverStoryRule", BROWN_INK.with_alpha(0.6f), 2);
    reign_ = &add_label(page, "GameOverReignLine", "", ThemeHelper::sans_bold(), TEXT_BODY, BROWN_INK, true, HAlign::Center);

    figures_ = &page.add<HBox>("GameOverFigures");
    figures_->separation = 10;
    figures_->mouse_filter = MouseFilter::Ignore;
    // Each cell gets the same expand flag, so the four share the row's width. The index becomes
    // part of every node name, which keeps the names distinct.
    for (int i = 0; i < 4; ++i) {
        auto box = ThemeHelper::make_panel(COL_FIGURE_FILL, COL_GOLD_DIM, 10, 2);
        box->content_margin = {8, 6, 6, 8};
        auto& cell = figures_->add<Panel>("GameOverFigure" + std::to_string(i), box);
        cell.h_flags.expand = true;
        cell.mouse_filter = MouseFilter::Ignore;
        auto& col = cell.add<VBox>("GameOverFigureColumn" + std::to_string(i));
        col.set_anchors_preset(Preset::FullRect);
        col.separation = 0;
        col.mouse_filter = MouseFilter::Ignore;
        // show_ending() finds this label again by its name, so the prefix and the index must stay
        // the same in both places. The "0" stands only until the first ending is shown.
        add_label(col, "GameOverFigureValue" + std::to_string(i), "0", ThemeHelper::cond_bold(), TEXT_TITLE, COL_GOLD_BRIGHT,
                  false, HAlign::Center);
        add_label(col, "GameOverFigureLabel" + std::to_string(i), FIGURE_LABELS[i], ThemeHelper::cond_semi(), TEXT_SMALL,
                  COL_CREAM_MUTED, false, HAlign::Center);
    }

    add_label(page, "GameOverClosingNote", CLOSING_NOTE, ThemeHelper::serif_bold(), TEXT_BODY_LARGE, INK, true, HAlign::Center);

    auto& free_agent = page.add<Button>("GameOverFreeAgentButton", "KULÜPSÜZ DEVAM ET (YENİ TEKLİFLER)");
    ThemeHelper::style_gold_button(free_agent, TEXT_LABEL, 16);
    free_agent.custom_minimum_size = {0, 62};
    auto& row = page.add<HBox>("GameOverSecondRow");
    row.separation = 12;
    row.mouse_filter = MouseFilter::Ignore;
    auto& new_manager = row.add<Button>("GameOverNewManagerButton", "YENİ HOCA OLUŞTUR");
    ThemeHelper::style_crimson_button(new_manager, TEXT_SMALL, 14);
    auto& codex = row.add<Button>("GameOverCodexButton", "SONLAR DEFTERİ");
    ThemeHelper::style_ghost_button(codex, TEXT_SMALL, 14);
    for (Button* b : {&new_manager, &codex}) {
        b->h_flags.expand = true;
        b->custom_minimum_size = {0, 54};
    }
    // The order matters: default_focus() returns buttons_[0], so the free agent button has the
    // focus when the paper opens.
    buttons_ = {&free_agent, &new_manager, &codex};
    links_.push_back(free_agent.pressed.connect([this] { on_free_agent_pressed(); }));
    links_.push_back(new_manager.pressed.connect([this] { on_new_manager_pressed(); }));
    links_.push_back(codex.pressed.connect([this] { on_codex_pressed(); }));

    // The connection handles later size changes; the direct call after it gives the paper a width
    // before the first resize arrives.
    links_.push_back(resized.connect([this] { fit_to_column(); }));
    fit_to_column();
}

// The paper keeps a gap to the column's sides and never grows wider than a page.
void GameOverModal::fit_to_column() {
    // Before the first layout the width can still be 0, and subtracting the gaps would give a
    // negative minimum, so 720 stands in. A width of 720 leaves 720 - 28 = 692 and is capped at
    // 660; a width of 600 gives 572. The cap takes hold from 688 upwards.
    const float column_w = size().x > 0 ? size().x : 720;
    paper_->custom_minimum_size.x = std::min(PAPER_MAX_WIDTH, column_w - 2 * PAPER_SIDE_GAP);
}

// It is static and reads only the summary and the text size setting, so the line can be made
// without a modal. An empty club name becomes "KULÜP".
std::string GameOverModal::reign_line(const RunSummary& summary) {
    const std::string club = summary.club_name.empty() ? "KULÜP" : summary.club_name;
    // Large text wraps this line: the count's spaces do not break there, so
    // "3 / 8" stays whole.
    const char* of = theme::large_text() ? "\u00A0/\u00A0" : " / ";
    // For season 2 with three endings found, the line ends in "Son: 3 / 8" and contains "SEZON 2"
    // followed by the chapter name in brackets. The total comes from ENDING_COUNT, which must grow
    // with the number of endings.
    return club + "  •  SEZON " + std::to_string(summary.season) + " (" + summary.chapter_name + ")  •  Son: " +
           std::to_string(summary.endings_found) + of + std::to_string(ENDING_COUNT);
}

// Every text and the photo are replaced before open(), so nothing from an earlier ending is
// visible when the entrance starts. The caller decides whether the ending is new; here that only
// chooses the stamp's words.
void GameOverModal::show_ending(const Ending& ending, const RunSummary& summary, bool is_new_ending) {
    subtitle_->set_text(ending.subtitle);
    headline_->set_text(ending.newspaper);
    story_->set_text(ending.body);
    reign_->set_text(reign_line(summary));
    // The ending names a character, not a picture, so the portrait is looked up through the
    // character table.
    photo_->set_path(portrait_path(context().content.get_character(ending.character).portrait));
    stamp_text_->set_text(is_new_ending ? STAMP_NEW : STAMP_KNOWN);
    // The stamp sits over the photo's lower left, sized to its text.
    stamp_->set_anchors_preset(Preset::BottomLeft, 18);

    // The league position gets a full stop because Turkish writes ordinals that way: position 3
    // reads "3.". The other three are plain numbers.
    const std::string values[4] = {std::to_string(summary.season), std::to_string(summary.cards_played),
                                   std::to_string(summary.wins), std::to_string(summary.league_pos) + "."};
    for (int i = 0; i < 4; ++i)
        if (auto* value = figures_->find_as<Label>("GameOverFigureValue" + std::to_string(i)))
            value->set_text(values[i]);
    open();
    // The paper opens without a press from the player, so input is held to keep a tap meant for
    // the game from choosing a button.
    hold_input();
}

void GameOverModal::entrance(Tween& tw) {
    dimmer_->set_opacity(0);
    paper_->set_opacity(0);
    paper_->scale = {0.55f, 0.55f};
    paper_->rotation = -0.18f;
    // The stamp is hidden and enlarged up front; otherwise it would already be seen in place while
    // the paper is still fading in.
    stamp_->set_opacity(0);
    stamp_->scale = {2.6f, 2.6f};
    tw.property(*dimmer_, Prop::Opacity, 1.0f, 0.35);
    tw.property(*paper_, Prop::Opacity, 1.0f, 0.32);
    tw.property(*paper_, Prop::Scale, Vec2{1, 1}, 0.48).trans(Trans::Back).ease(EaseDir::Out);
    tw.property(*paper_, Prop::Rotation, 0.0f, 0.46).trans(Trans::Cubic).ease(EaseDir::Out);
    // chain() begins a new step after the paper's tweens, and set_parallel(true) lets the stamp's
    // fade and its shrinking run together within that step.
    tw.chain().set_parallel(true);
    // The stamp lands like a rubber stamp once the paper has settled.
    tw.property(*stamp_, Prop::Opacity, 1.0f, 0.14);
    tw.property(*stamp_, Prop::Scale, Vec2{1, 1}, 0.22).trans(Trans::Cubic).ease(EaseDir::In);
    // A further step, so the gong sounds when the stamp has reached its final size and not when it
    // starts to fall.
    tw.chain();
    tw.callback([this] { context().sounds.play_sfx("match_gong", -6.0, 1.15); });
}

// The paper shrinks only to 0.9 and its rotation is left alone; entrance() sets all its start
// values again, so nothing needs resetting here.
void GameOverModal::exit(Tween& tw) {
    tw.property(*dimmer_, Prop::Opacity, 0.0f, 0.22);
    tw.property(*paper_, Prop::Opacity, 0.0f, 0.2);
    tw.property(*paper_, Prop::Scale, Vec2{0.9f, 0.9f}, 0.2);
}

// Ducking is lifted here and not in the button handlers, so both closing buttons share it. The
// codex button does not close the paper and so leaves the music ducked.
void GameOverModal::on_closed() { context().sounds.duck_music(false); }

// A press during the exit is ignored, so no event is raised twice.
void GameOverModal::on_free_agent_pressed() {
    if (!is_open()) return;
    context().sounds.play_sfx("ui_select", -3.0, 1.04);
    close([this] { continue_free_agent_requested.emit(); });
}

void GameOverModal::on_new_manager_pressed() {
    if (!is_open()) return;
    context().sounds.play_ui_click();
    close([this] { new_manager_requested.emit(); });
}

// There is no close() here, so the paper is still open when the codex goes away and this button
// can be pressed again.
void GameOverModal::on_codex_pressed() {
    if (!is_open()) return;
    context().sounds.play_ui_click();
    codex_requested.emit();
}

}  // namespace veldar
