// The play screen. Sections: construction (top bar, sub bar, chapter row,
// middle slot, dialogue, card row, footer), the bands' placement, what it
// shows (head-up labels, card, chips, gauges' preview) and the scoreboard.

#include "ui/screens/PlayScreen.h"

#include "content/Tables.h"
#include "platform/SceneTree.h"
#include "ui/kit/PlayColumnLayout.h"
#include "ui/kit/TextCase.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/screens/ModalParts.h"
#include "ui/widgets/ChapterProgressBar.h"
#include "ui/widgets/PillarMeter.h"
#include "ui/widgets/PillarTopBar.h"
#include "ui/widgets/SwipeCard.h"

namespace veldar {

namespace {

using Layout = PlayColumnLayout;
using modal_parts::add_label;
using modal_parts::centre_in_cell;

// Makes a 48 by 48 button that shows only an icon. It takes no keyboard focus, and the icon
// ignores the pointer so that a press on the picture still lands on the button.
Button& make_icon_button(Control& parent, const std::string& icon_path, const std::string& name) {
    auto& b = parent.add<Button>(name);
    ThemeHelper::style_ghost_button(b, TEXT_NOTE, 14);
    b.focus_mode = FocusMode::None;
    b.custom_minimum_size = {48, 48};
    ImageRect& icon = b.set_icon(icon_path, 11);
    icon.tint = COL_GOLD_BRIGHT;
    icon.mouse_filter = MouseFilter::Ignore;
    return b;
}

}  // namespace

// Creates the bands from back to front and keeps pointers to the parts that change later. No band
// gets its place here, so place_bands() has to run before the screen is laid out properly. The
// texts given to the labels are placeholders until show_hud(), show_card() and fill_scoreboard()
// replace them.
PlayScreen::PlayScreen(const ScreenContext& context, WidgetSounds& widget_sounds)
    : ScreenBase("GameLayer", context) {
    mouse_filter = MouseFilter::Ignore;
    const PillarTopBar top = build_pillar_top_bar(*this, context.content, TOP_BAR_OPACITY);
    top_bar_ = top.bar;
    // The gauges are kept in the order the top bar returns them; preview_answer() and meter()
    // index them by pillar and rely on that order.
    pillar_meters_ = top.meters;
    build_sub_bar(*this);
    chapter_bar_ = &add<ChapterProgressBar>("ChapterBar", context.content);
    build_middle_slot(*this);
    match_event_lbl_ = &add_label(*this, "MatchEventLine", "", ThemeHelper::sans_bold(), TEXT_CAPTION, COL_GOLD_BRIGHT);
    match_event_lbl_->h_align = HAlign::Center;
    match_event_lbl_->v_align = VAlign::Center;
    // The event line is hidden by opacity, not by its visible flag: update_match() raises it to 1
    // and show_between_matches() drops it back to 0.
    match_event_lbl_->set_opacity(0);
    build_dialogue(*this);
    build_card_row(*this, widget_sounds);
    build_footer(*this);
}

void PlayScreen::build_sub_bar(Control& layer) {
    auto& sub = layer.add<HBox>("SubBar");
    sub.separation = 8;
    sub.mouse_filter = MouseFilter::Ignore;
    sub_bar_ = &sub;
    auto pill_box = ThemeHelper::make_panel(COL_PANEL_DARK.with_alpha(0.86f), COL_GOLD_DIM, 14, 1);
    pill_box->content_margin = {4, 16, 16, 4};
    auto& pill = sub.add<Panel>("LeaguePill", pill_box);
    // The pill takes the width the two fixed icon buttons leave over. Inside it the club label
    // expands in the same way, which pushes the rank to the right end.
    pill.h_flags.expand = true;
    pill.mouse_filter = MouseFilter::Ignore;
    auto& pill_row = pill.add<HBox>("LeaguePillRow");
    pill_row.set_anchors_preset(Preset::FullRect);
    pill_row.separation = 10;
    pill_row.mouse_filter = MouseFilter::Ignore;
    club_season_lbl_ = &add_label(pill_row, "ClubSeasonLabel", "ANADOLU KARTALI  •  SEZON 1", ThemeHelper::cond_bold(),
                                  TEXT_LEAD, COL_CREAM);
    club_season_lbl_->h_flags.expand = true;
    club_season_lbl_->v_align = VAlign::Center;
    rank_lbl_ = &add_label(pill_row, "RankLabel", "5. SIRA • 0 P", ThemeHelper::cond_bold(), TEXT_LEAD, COL_GOLD_BRIGHT);
    rank_lbl_->v_align = VAlign::Center;
    Button& codex = make_icon_button(sub, "assets/icons/book-cover.svg", "CodexButton");
    subscriptions_.push_back(codex.pressed.connect([this] { codex_requested.emit(); }));
    // This button is kept in a member because set_sound_on() swaps its icon. A press only asks for
    // the change; the icon stays as it is until set_sound_on() is called.
    audio_btn_ = &make_icon_button(sub, "assets/icons/sound-on.svg", "AudioButton");
    subscriptions_.push_back(audio_btn_->pressed.connect([this] { sound_toggle_requested.emit(); }));
}

// The chips and the scoreboard share the middle slot; a match shows one, play the other.
void PlayScreen::build_middle_slot(Control& layer) {
    middle_slot_ = &layer.add<Control>("MiddleSlot");
    middle_slot_->mouse_filter = MouseFilter::Ignore;
    // Chips are added and removed by show_statuses(); the row starts empty and centres whatever it
    // holds.
    status_row_ = &middle_slot_->add<HBox>("StatusRow");
    status_row_->set_anchors_preset(Preset::FullRect);
    status_row_->separation = 8;
    status_row_->alignment = Anchor::Center;
    status_row_->mouse_filter = MouseFilter::Ignore;

    auto banner_box = ThemeHelper::make_panel(COL_SCOREBOARD_DEFAULT.mixed(COL_SCOREBOARD_SHADE, 0.3f), COL_GOLD, 14, 2);
    banner_box->content_margin = {2, 14, 14, 3};
    match_banner_ = &middle_slot_->add<Panel>("MatchBanner", banner_box);
    match_banner_->set_anchors_preset(Preset::FullRect);
    // start_match() scales the board up from 0.86, and the centred pivot makes it grow from its
    // middle instead of a corner.
    match_banner_->pivot_at_center = true;
    match_banner_->mouse_filter = MouseFilter::Ignore;
    // Starts hidden with the chip row visible, the same state show_between_matches() returns to.
    match_banner_->visible = false;
    auto& board = match_banner_->add<VBox>("ScoreboardColumn");
    board.set_anchors_preset(Preset::FullRect);
    board.alignment = Anchor::Center;
    board.separation = 0;
    board.mouse_filter = MouseFilter::Ignore;
    competition_lbl_ = &add_label(board, "CompetitionLabel", "SÜPER LİG", ThemeHelper::cond_bold(), TEXT_FINE, COL_GOLD);
    competition_lbl_->h_align = HAlign::Center;
    auto& score_row = board.add<HBox>("ScoreRow");
    score_row.separation = 12;
    score_row.mouse_filter = MouseFilter::Ignore;
    home_lbl_ = &add_label(score_row, "HomeName", "KULÜBÜMÜZ", ThemeHelper::cond_bold(), TEXT_LEAD, COL_CREAM);
    // Both club names expand and share the spare width. The home name is aligned right and the
    // away name keeps the default left alignment, so both sit close against the score between
    // them.
    home_lbl_->h_flags.expand = true;
    home_lbl_->h_align = HAlign::Right;
    home_lbl_->v_align = VAlign::Center;
    score_lbl_ = &add_label(score_row, "ScoreLabel", "0 - 0", ThemeHelper::cond_bold(), TEXT_SCORE, COL_GOLD_BRIGHT);
    score_lbl_->v_align = VAlign::Center;
    away_lbl_ = &add_label(score_row, "AwayName", "RAKİP", ThemeHelper::cond_bold(), TEXT_LEAD, COL_CREAM);
    away_lbl_->h_flags.expand = true;
    away_lbl_->v_align = VAlign::Center;
    minute_lbl_ = &add_label(score_row, "MinuteLabel", "24'", ThemeHelper::cond_bold(), TEXT_BODY_LARGE, COL_SCORE_US);
    minute_lbl_->v_align = VAlign::Center;
}

void PlayScreen::build_dialogue(Control& layer) {
    auto dialogue_box = ThemeHelper::make_panel({0.04f, 0.07f, 0.09f, 0.72f}, COL_GOLD.with_alpha(0.25f), 18, 1);
    // The two 22 margins add up to the 44 that place_bands() subtracts from the dialogue's width
    // for the wrapping text, so change them together.
    dialogue_box->content_margin = {12, 22, 22, 12};
    dialogue_panel_ = &layer.add<Panel>("DialoguePanel", dialogue_box);
    dialogue_panel_->mouse_filter = MouseFilter::Ignore;
    dialogue_label_ = &add_label(*dialogue_panel_, "DialogueText", "", ThemeHelper::sans_med(), TEXT_SUBHEAD, COL_CREAM);
    dialogue_label_->line_spacing = 4;
    dialogue_label_->autowrap = true;
    dialogue_label_->h_align = HAlign::Center;
    dialogue_label_->v_align = VAlign::Center;
    dialogue_label_->set_anchors_preset(Preset::FullRect);
}

// Builds the card first and the quick-answer row after it, because the row's buttons are wired to
// swipe_card_.
void PlayScreen::build_card_row(Control& layer, WidgetSounds& widget_sounds) {
    card_stage_ = &layer.add<Control>("CardStage");
    card_stage_->mouse_filter = MouseFilter::Ignore;
    swipe_card_ = &card_stage_->add<SwipeCard>("SwipeCard", context().content, widget_sounds);
    // The card has a fixed size and sits at its stage's origin; place_bands() moves the stage, and
    // passes the same CARD_SIZE to the layout.
    swipe_card_->set_rect(0, 0, SwipeCard::CARD_SIZE.x, SwipeCard::CARD_SIZE.y);
    // Leaning the card does not move the gauges by itself. The listener of answer_leaned has to
    // find the answer's deltas and call preview_answer(), or clear_preview() when the card is
    // upright and the side is empty.
    subscriptions_.push_back(swipe_card_->drag_updated.connect(
        [this](std::optional<Side> side, float progress) { answer_leaned.emit(side, progress); }));
    subscriptions_.push_back(
        swipe_card_->choice_committed.connect([this](Side side, Vec2 exit) { answer_chosen.emit(side, exit); }));

    lower_row_ = &layer.add<HBox>("LowerRow");
    lower_row_->separation = 12;
    lower_row_->mouse_filter = MouseFilter::Ignore;
    auto& left = lower_row_->add<Button>("LeftChoice3DBtn", "◄");
    ThemeHelper::style_gold_button(left, TEXT_SCORE, 18);
    auto& name_box = lower_row_->add<VBox>("NameBox");
    name_box.h_flags.expand = true;
    name_box.alignment = Anchor::Center;
    name_box.separation = 4;
    name_box.mouse_filter = MouseFilter::Ignore;
    accent_bar_ = &name_box.add<ColorRect>("AccentBar", COL_GOLD);
    accent_bar_->custom_minimum_size = {96, 3};
    accent_bar_->mouse_filter = MouseFilter::Ignore;
    centre_in_cell(*accent_bar_);
    name_lbl_ = &add_label(name_box, "CharacterName", "BAŞKAN DEMİR", ThemeHelper::serif_bold(), TEXT_NAME, COL_GOLD_BRIGHT);
    name_lbl_->h_align = HAlign::Center;
    role_lbl_ = &add_label(name_box, "CharacterRole", "Kulüp Başkanı", ThemeHelper::sans_med(), TEXT_NOTE, COL_CREAM_MUTED);
    role_lbl_->h_align = HAlign::Center;
    auto& right = lower_row_->add<Button>("RightChoice3DBtn", "►");
    ThemeHelper::style_emerald_button(right, TEXT_SCORE, 18);
    // Both arrows get the same size and wiring and differ only in style and side. They take no
    // focus, and they keep their 64 height centred in the row instead of stretching to the name
    // box.
    for (auto [btn, side] : {std::pair{&left, Side::left}, std::pair{&right, Side::right}}) {
        btn->custom_minimum_size = {82, 64};
        btn->focus_mode = FocusMode::None;
        btn->v_flags.fill = false;
        btn->v_flags.align = Anchor::Center;
        connect_quick_answer(*btn, side, swipe_card_, subscriptions_);
    }
}

// Two rows stacked in one panel: the manager's line expands and pushes the record to the right
// end, and the fixed swipe hint is centred below them.
void PlayScreen::build_footer(Control& layer) {
    footer_ = &layer.add<Panel>("Footer", ThemeHelper::make_footer_bar({16, 22, 22, 14}));
    footer_->mouse_filter = MouseFilter::Ignore;
    auto& footer_col = footer_->add<VBox>("FooterColumn");
    footer_col.set_anchors_preset(Preset::FullRect);
    footer_col.separation = 10;
    footer_col.mouse_filter = MouseFilter::Ignore;
    auto& footer_row = footer_col.add<HBox>("FooterRow");
    footer_row.separation = 12;
    footer_row.mouse_filter = MouseFilter::Ignore;
    manager_lbl_ = &add_label(footer_row, "ManagerLabel", "T.D. FATİH KAYA  •  ÖNDE PRES", ThemeHelper::cond_bold(),
                              TEXT_TAG, COL_CREAM);
    manager_lbl_->h_flags.expand = true;
    record_lbl_ = &add_label(footer_row, "RecordLabel", "0G • 0B • 0M", ThemeHelper::cond_bold(), TEXT_TAG, COL_GOLD);
    auto& hint = add_label(footer_col, "SwipeHint", "◄  KARTI SOLA VEYA SAĞA KAYDIR  ►", ThemeHelper::sans_bold(), TEXT_CAPTION,
                           COL_GOLD.with_alpha(0.65f));
    hint.h_align = HAlign::Center;
}

// Sets each band from the column's size alone, so it can be called again whenever that size
// changes. The bands down to the event line depend only on the width; the dialogue, card stage and
// lower row also use the height. It also resets the top bar's position, so a call after
// open_for_signing() undoes the raised start of the slide.
void PlayScreen::place_bands(float w, float h) {
    top_bar_->set_rect(Layout::top_bar(w));
    sub_bar_->set_rect(Layout::sub_bar(w));
    chapter_bar_->set_rect(Layout::chapter_row(w));
    middle_slot_->set_rect(Layout::middle_slot(w));
    match_event_lbl_->set_rect(Layout::event_line(w));
    dialogue_panel_->set_rect(Layout::dialogue(w, h));
    // A wrapping label needs its width before layout, or it wraps at every word.
    dialogue_label_->custom_minimum_size = {Layout::dialogue(w, h).size.x - 44, 0};
    card_stage_->set_rect(Layout::card_stage(w, SwipeCard::CARD_SIZE, h));
    lower_row_->set_rect(Layout::lower_row(w, h));
    // The footer is anchored instead of given a rectangle, which is why it takes no height.
    Layout::anchor_footer(*footer_, w);
}

void PlayScreen::open_play() {
    open();
    // open_for_signing() leaves the screen at opacity 0, so full opacity is set explicitly here.
    set_opacity(1);
}

// The screen is open but cannot be seen until reveal_after_signing() runs. The bar waits 160 above
// its place so that it can slide down.
void PlayScreen::open_for_signing() {
    open();
    set_opacity(0);
    top_bar_->move_to({0, -160});
}

// Runs the fade and the slide as two tweens, one bound to the screen and one to the bar, so they
// play side by side with their own lengths, 0.3 and 0.38. The slide ends at {0, 0}, so the layout
// must keep the bar at the column's top left corner.
void PlayScreen::reveal_after_signing() {
    SceneTree* t = tree();
    if (!t) return;
    if (auto tw = t->create_tween(*this)) {
        tw->property(*this, Prop::Opacity, 1.0f, 0.3);
        fade_in_ = tw;
    }
    if (auto tw = t->create_tween(*top_bar_)) {
        tw->property(*top_bar_, Prop::Position, Vec2{0, 0}, 0.38).trans(Trans::Back).ease(EaseDir::Out);
        top_bar_slide_ = tw;
    }
}

// The Pause key asks for a pause just as Escape does; other keys go on to the base class.
void PlayScreen::on_screen_key(KeyAction action, Key key) {
    if (key == Key::Pause) return pause_requested.emit();
    ScreenBase::on_screen_key(action, key);
}

bool PlayScreen::on_escape() {
    pause_requested.emit();
    return true;
}

// Rewrites the head-up texts from one snapshot. For example, 3 wins, 1 draw and 2 losses give "3G
// • 1B • 2M", and place 5 with 12 points gives "5. SIRA • 12 P". The manager and tactic names are
// upper-cased here, but the difficulty name is shown as passed in.
void PlayScreen::show_hud(const HudSnapshot& hud, const std::string& difficulty_name) {
    set_league_line(hud.club_name + "  •  SEZON " + std::to_string(hud.season));
    // Lightened so that a dark club colour can still be read on the dark pill.
    club_season_lbl_->color = color_of(hud.club_primary).lightened(0.3f);
    rank_lbl_->set_text(std::to_string(hud.league_pos) + ". SIRA • " + std::to_string(hud.points) + " P");
    chapter_bar_->update_progress(hud.chapter_idx, hud.chapter_step, hud.chapter_total);
    // The coach's line also names the difficulty he plays, which stays for the career.
    manager_lbl_->set_text(upper_case(hud.manager_name) + "  •  " + upper_case(hud.tactic_name) + "  •  " +
                           difficulty_name);
    record_lbl_->set_text(std::to_string(hud.wins) + "G • " + std::to_string(hud.draws) + "B • " +
                          std::to_string(hud.losses) + "M");
}

// Replaces the left text only until the next show_hud(), which writes the club and season through
// this same method.
void PlayScreen::set_league_line(const std::string& text) { club_season_lbl_->set_text(text); }

// Puts a new card and its speaker on screen. The text is made transparent before it is replaced,
// so the new line does not flash at full strength before its fade. The fade waits 0.08 and runs
// 0.28, so the text is fully shown 0.36 after the call.
void PlayScreen::show_card(const Card& card, const Character& speaker, bool show_hints) {
    dialogue_label_->set_opacity(0);
    dialogue_label_->set_text(card.text);
    if (SceneTree* t = tree())
        if (auto tw = t->create_tween(*dialogue_label_)) {
            tw->property(*dialogue_label_, Prop::Opacity, 1.0f, 0.28).delay(0.08);
            dialogue_fade_ = tw;
        }
    name_lbl_->set_text(speaker.name);
    role_lbl_->set_text(speaker.role);
    accent_bar_->color = color_of(speaker.accent);
    swipe_card_->show_card(card, show_hints);
}

// Rebuilds the chips from scratch: the old ones are removed from the last to the first, then one
// is added per known status. It does not touch the row's visibility, so calling it during a match
// prepares the chips without showing them over the scoreboard.
void PlayScreen::show_statuses(const StatusList& statuses) {
    while (status_row_->child_count() > 0) status_row_->remove_child(*status_row_->child(status_row_->child_count() - 1));
    for (const StatusEntry& entry : statuses) {
        const StatusDef* def = context().content.find_status(entry.id);
        // An id the content tables do not know gets no chip, so there can be fewer chips than
        // entries.
        if (!def) continue;
        const Color c = color_of(def->color);
        // One status colour serves the whole chip: darkened for the fill, plain for the border and
        // lightened for the icon.
        auto box = ThemeHelper::make_panel(c.scaled(0.22f, 0.9f), c, 14, 1);
        box->content_margin = {4, 10, 12, 4};
        auto& chip = status_row_->add<Panel>("StatusChip_" + entry.id, box);
        chip.v_flags.fill = false;
        chip.v_flags.align = Anchor::Center;
        chip.mouse_filter = MouseFilter::Ignore;
        auto& row = chip.add<HBox>("StatusChipRow");
        row.set_anchors_preset(Preset::FullRect);
        row.separation = 6;
        row.mouse_filter = MouseFilter::Ignore;
        auto& icon = row.add<ImageRect>("StatusChipIcon");
        icon.set_path(icon_path(def->icon));
        icon.custom_minimum_size = {18, 18};
        icon.tint = c.lightened(0.25f);
        icon.v_flags.fill = false;
        icon.v_flags.align = Anchor::Center;
        icon.mouse_filter = MouseFilter::Ignore;
        // The number in brackets is the entry's turns: a status with 3 turns reads as its name
        // followed by "(3)".
        auto& label = add_label(row, "StatusChipLabel", def->name + " (" + std::to_string(entry.turns) + ")",
                                ThemeHelper::sans_bold(), TEXT_MICRO, COL_CREAM);
        label.v_align = VAlign::Center;
    }
}

void PlayScreen::set_sound_on(bool on) {
    // A button without an icon is left alone.
    if (ImageRect* icon = audio_btn_->icon())
        icon->set_path(on ? "assets/icons/sound-on.svg" : "assets/icons/sound-off.svg");
}

// Updates each gauge on every call, including those with a delta of 0, so a preview left from the
// other side is overwritten when the card swings across.
void PlayScreen::preview_answer(const PillarSet& deltas, float progress) {
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) pillar_meters_[i]->set_preview(deltas[i], progress);
}

void PlayScreen::clear_preview() {
    for (PillarMeter* m : pillar_meters_) m->set_preview(0, 0);
}

// Writes the whole board from the match state, and is shared by the restored, starting and running
// match. The style is changed in place, so both branches must set the fill, the border, and the
// competition's text and colour; a value set in one alone would carry over into the next match of
// the other kind.
void PlayScreen::fill_scoreboard(const MatchState& match, const Club* club) {
    BoxStyle& box = *match_banner_->style;
    // The cup is tested first, so a cup match against a derby rival shows the cup's look and no
    // derby mark. An empty stage label falls back to the cup's general name.
    if (match.is_cup) {
        box.bg = {0.36f, 0.08f, 0.14f, 0.96f};
        box.border_color = COL_GOLD_BRIGHT;
        competition_lbl_->set_text("★ " + (match.cup_stage_label.empty() ? std::string("TÜRKİYE KUPASI")
                                                                          : match.cup_stage_label));
        competition_lbl_->color = COL_GOLD_BRIGHT;
    } else {
        // Without a club the fill starts from the default scoreboard colour; either way it is
        // mixed with the shade by 0.3.
        const Color secondary = club ? color_of(club->secondary) : COL_SCOREBOARD_DEFAULT;
        box.bg = secondary.mixed(COL_SCOREBOARD_SHADE, 0.3f);
        box.border_color = COL_GOLD;
        competition_lbl_->set_text(match.is_derby ? "🔥 SÜPER LİG  •  DERBİ" : "SÜPER LİG");
        competition_lbl_->color = COL_GOLD;
    }
    // The general name stands in both when there is no club and when the club has no short name.
    home_lbl_->set_text(club && !club->short_name.empty() ? club->short_name : "KULÜBÜMÜZ");
    away_lbl_->set_text(upper_case(match.rival.name));
    score_lbl_->set_text(std::to_string(match.our_goals) + " - " + std::to_string(match.rival_goals));
    // Minute 119 shows as "119'", while 120 and anything above shows "PEN".
    minute_lbl_->set_text(match.minute >= 120 ? std::string("PEN") : std::to_string(match.minute) + "'");
}

// Swaps the chips for the board without creating a tween, unlike start_match().
void PlayScreen::show_match_at_once(const MatchState& match, const Club* club) {
    status_row_->visible = false;
    match_banner_->visible = true;
    fill_scoreboard(match, club);
}

// Swaps the chips for the board and fills it while it is still transparent, so the entrance
// already shows this match's names and score.
void PlayScreen::start_match(const MatchState& match, const Club* club) {
    status_row_->visible = false;
    match_banner_->visible = true;
    match_banner_->set_opacity(0);
    match_banner_->scale = {0.86f, 0.86f};
    fill_scoreboard(match, club);
    SceneTree* t = tree();
    if (!t) return;
    if (auto tw = t->create_tween(*match_banner_)) {
        // Without this the steps would run one after the other. Together, the fade ends at 0.28
        // and the scale settles at 0.36.
        tw->set_parallel();
        tw->property(*match_banner_, Prop::Opacity, 1.0f, 0.28);
        tw->property(*match_banner_, Prop::Scale, Vec2{1, 1}, 0.36).trans(Trans::Back).ease(EaseDir::Out);
        scoreboard_anim_ = tw;
    }
}

void PlayScreen::update_match(const MatchState& match, const Club* club, const std::string& event_text,
                              Scorer scorer) {
    fill_scoreboard(match, club);
    // The score and minute are refreshed on each call, but an empty text returns here and leaves
    // the previous event line standing in its old colour.
    if (event_text.empty()) return;
    match_event_lbl_->set_text(event_text);
    match_event_lbl_->set_opacity(1);
    // The colour tells who scored: one for us, one for the rival, and gold for an event with
    // neither.
    match_event_lbl_->color = scorer == Scorer::us      ? COL_SCORE_US
                              : scorer == Scorer::rival ? COL_SCORE_RIVAL
                                                        : COL_GOLD_BRIGHT;
}

void PlayScreen::end_match() {
    // Stops an entrance that may still be running, so it does not go on animating a board that is
    // about to be hidden.
    scoreboard_anim_.stop();
    show_between_matches();
}

// Also serves as a plain reset when no match was running, since it only sets states. The event
// label keeps its text and is merely transparent until the next event replaces it.
void PlayScreen::show_between_matches() {
    match_banner_->visible = false;
    status_row_->visible = true;
    match_event_lbl_->set_opacity(0);
}

}  // namespace veldar
