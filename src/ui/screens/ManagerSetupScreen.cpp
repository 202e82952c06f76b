/*
 * Collects a coach's name, tactic and difficulty and hands them on when the player continues. The
 * constructor builds all the controls once from the content tables, and open_screen() fills them
 * from the profile before each showing. Tactic cards go through the base class's card list, while
 * difficulty cards are kept in a map of their own; in both cases a select method stores the id and
 * repaints every card. Continuing emits the two names and the tactic, but not the difficulty,
 * which the receiver must read from the screen. The screen does not hide itself: both signals
 * leave that to whoever listens.
 */
#include "ui/screens/ManagerSetupScreen.h"

#include <algorithm>

#include "platform/SceneTree.h"
#include "ui/kit/Builders.h"
#include "ui/kit/Palette.h"
#include "ui/kit/TextCase.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/screens/CareerTexts.h"
#include "ui/screens/ModalParts.h"
#include "ui/screens/ScrollPage.h"
#include "ui/screens/SelectableCard.h"

namespace veldar {

using modal_parts::add_label;

namespace {

constexpr float MEDALLION = 76;
constexpr double CARD_STAGGER = 0.06;
constexpr double CARD_GROW = 0.36;

const Color& INPUT_FILL = COL_INPUT_FILL;
const Color INPUT_BORDER{0.9f, 0.75f, 0.35f, 0.35f};
const Color& INPUT_FOCUS_FILL = COL_INPUT_FOCUS_FILL;
const Color& PLACEHOLDER = COL_PLACEHOLDER;
const Color CARD_FILL_IDLE{0.07f, 0.12f, 0.16f, 0.88f};
const Color& CARD_BORDER_SELECTED = COL_SETUP_SELECTED_BORDER;

// The game as designed reads gold; the hard level reads as danger.
Color difficulty_accent(std::string_view id) { return id == "normal" ? COL_GOLD : COL_CRIMSON; }

// Both name fields are made here, so they share one look and the same length limit.
TextInput& add_name_input(Control& parent, std::string name, std::string placeholder) {
    auto& input = parent.add<TextInput>(std::move(name));
    input.max_length = ManagerSetupScreen::NAME_CHARS;
    input.placeholder = std::move(placeholder);
    input.placeholder_color = PLACEHOLDER;
    input.color = COL_CREAM;
    input.caret_color = COL_GOLD_BRIGHT;
    input.font = ThemeHelper::sans_bold();
    input.font_size = TEXT_TAG;
    input.style_normal = ThemeHelper::make_panel(INPUT_FILL, INPUT_BORDER, 12, 2);
    input.style_focus = ThemeHelper::make_panel(INPUT_FOCUS_FILL, COL_GOLD_BRIGHT, 12, 2);
    // The two boxes get equal margins; with different ones the text would shift when the field
    // gains or loses the focus.
    for (auto* box : {input.style_normal.get(), input.style_focus.get()}) box->content_margin = {14, 14, 14, 14};
    input.custom_minimum_size = {0, 56};
    input.h_flags.expand = true;
    return input;
}

}  // namespace

// The base class is constructed before build() runs, so page() and context() can already be used
// there.
ManagerSetupScreen::ManagerSetupScreen(const ScreenContext& context, std::string name)
    : ChoiceListScreen(std::move(name), context) {
    build();
}

void ManagerSetupScreen::build() {
    VBox& col = page().column();

    // Back button and the title block.
    auto& head = col.add<HBox>("SetupHeader");
    head.separation = 16;
    head.mouse_filter = MouseFilter::Pass;
    auto& back = head.add<Button>("SetupBackButton", "◄");
    ThemeHelper::style_ghost_button(back, TEXT_LEAD, 14);
    // Without focus the arrow keys pass this button by; Escape does the same work from the
    // keyboard.
    back.focus_mode = FocusMode::None;
    back.custom_minimum_size = {58, 58};
    back.v_flags.fill = false;
    back.v_flags.align = Anchor::Begin;
    subs_.push_back(back.pressed.connect([this] { on_back_pressed(); }));
    auto& titles = quiet(head.add<VBox>("SetupTitles"));
    titles.h_flags.expand = true;
    titles.separation = 4;
    add_label(titles, "SetupTitle", "TEKNİK DİREKTÖR PROFİLİ", ThemeHelper::serif_bold(), TEXT_TITLE_LARGE, COL_GOLD_BRIGHT, true);
    add_label(titles, "SetupSubtitle", "Kimliğini oluştur, taktik ekolünü seç — kulüpsüz başla!",
              ThemeHelper::sans_med(), TEXT_BODY, COL_CREAM_MUTED, true);

    // Name panel.
    auto name_box = ThemeHelper::make_panel(COL_PANEL_DARK.with_alpha(0.9f), COL_GOLD.with_alpha(0.3f), 18, 2, 10);
    name_box->content_margin = {16, 18, 18, 18};
    auto& name_panel = col.add<Panel>("NamePanel", name_box);
    name_panel.mouse_filter = MouseFilter::Pass;
    auto& name_col = name_panel.add<VBox>("NameColumn");
    name_col.separation = 14;
    name_col.set_anchors_preset(Preset::FullRect);
    name_col.mouse_filter = MouseFilter::Pass;
    auto& name_head = name_col.add<HBox>("NameHeading");
    name_head.separation = 12;
    name_head.mouse_filter = MouseFilter::Pass;
    auto& heading = add_label(name_head, "NameHeadingLabel", "TEKNİK DİREKTÖR ADI & SOYADI", ThemeHelper::cond_bold(),
                              TEXT_TAG, COL_GOLD, true);
    heading.h_flags.expand = true;
    heading.v_align = VAlign::Center;
    auto& dice = name_head.add<Button>("RandomNameButton", "RASTGELE");
    ThemeHelper::style_ghost_button(dice, TEXT_SMALL, 12);
    dice.focus_mode = FocusMode::None;
    dice.v_flags.fill = false;
    dice.v_flags.align = Anchor::Center;
    subs_.push_back(dice.pressed.connect([this] { randomize_name(true); }));
    auto& inputs = name_col.add<HBox>("NameInputs");
    inputs.separation = 12;
    inputs.mouse_filter = MouseFilter::Pass;
    first_input_ = &add_name_input(inputs, "FirstNameInput", "Ad (örn. Fatih)");
    last_input_ = &add_name_input(inputs, "LastNameInput", "Soyad (örn. Kaya)");
    subs_.push_back(first_input_->text_submitted.connect([this](std::string) { last_input_->grab_focus(); }));
    // continue_btn_ is still null when this is connected. The lambda captures this and reads the
    // member only when Enter is pressed, by which time the button below exists. Capturing the
    // pointer itself would keep the null.
    subs_.push_back(last_input_->text_submitted.connect([this](std::string) { continue_btn_->grab_focus(); }));

    add_label(col, "TacticHeading", "TAKTİK ANLAYIŞINI SEÇ", ThemeHelper::cond_bold(), TEXT_SUBHEAD, COL_GOLD, true);

    auto& list = col.add<VBox>("TacticCards");
    list.separation = 14;
    list.mouse_filter = MouseFilter::Pass;
    // One card is made for each row of the table, in table order, so a new tactic needs no change
    // here.
    for (const Tactic& t : context().content.TACTICS()) build_tactic_card(list, t);
    build_difficulty_row(col);

    continue_btn_ = &col.add<Button>("ContinueToOffersButton", "KULÜP TEKLİFLERİNİ GÖR  ►");
    ThemeHelper::style_gold_button(*continue_btn_, TEXT_HEADING, 18);
    continue_btn_->custom_minimum_size = {0, 76};
    subs_.push_back(continue_btn_->pressed.connect([this] { on_continue_pressed(); }));
    // This must come after the button is created, since it dereferences the pointer.
    set_main_button(*continue_btn_);
}

// The card is registered under the tactic's id, which is how select_tactic() finds it again
// through card(). The accent colour comes from the table and tints the border, the medallion and
// the bonus line.
void ManagerSetupScreen::build_tactic_card(VBox& list, const Tactic& t) {
    const Color accent = color_of(t.color);
    auto box = ThemeHelper::make_3d_panel(CARD_FILL_IDLE, accent.scaled(0.45f, 0.65f), 18, 6, 12);
    box->content_margin = {16, 18, 18, 22};
    auto& card = add_card(list, "TacticCard_" + t.id, t.id, box);

    auto& row = quiet(card.add<HBox>("TacticRow"));
    row.separation = 16;
    row.set_anchors_preset(Preset::FullRect);
    const CardHead head = add_card_head(
        row, {"Tactic", MEDALLION, accent.scaled(0.22f, 0.95f), accent, 2, icon_path(t.icon), accent.lightened(0.28f), 17,
              upper_case(t.name) + "  •  " + t.short_name, ThemeHelper::cond_bold(), TEXT_SUBHEAD, COL_CREAM, "SelectedBadge",
              "★ SEÇİLİ", TEXT_LABEL, COL_GOLD_BRIGHT});
    // The badge starts hidden and select_tactic() shows it on the chosen card. It is looked up
    // there by the name "SelectedBadge", so the two strings must agree.
    head.tag.visible = false;
    VBox& text = head.text;
    add_label(text, "TacticDesc", t.desc, ThemeHelper::sans_med(), TEXT_NOTE, COL_CREAM_MUTED, true).line_spacing = 2;
    add_label(text, "TacticBonus", t.bonus_text, ThemeHelper::sans_bold(), TEXT_SMALL, accent.lightened(0.32f), true)
        .line_spacing = 2;
}

void ManagerSetupScreen::build_difficulty_row(VBox& col) {
    add_label(col, "DifficultyHeading", "ZORLUK", ThemeHelper::cond_bold(), TEXT_SUBHEAD, COL_GOLD, true);
    auto& row = col.add<HBox>("DifficultyChoices");
    row.separation = 14;
    row.mouse_filter = MouseFilter::Pass;
    for (const Difficulty& level : context().content.DIFFICULTIES()) {
        const Color accent = difficulty_accent(level.id);
        auto box = ThemeHelper::make_3d_panel(CARD_FILL_IDLE, accent.scaled(0.45f, 0.65f), 16, 6, 10);
        box->content_margin = {14, 14, 14, 18};
        // These cards are added to the row directly and not through add_card(), which keeps them
        // apart from the tactic cards: selected_id() and select() deal with tactics only.
        auto& card = row.add<SelectableCard>("DifficultyCard_" + level.id, box);
        card.h_flags.expand = true;
        card.custom_minimum_size = {0, 64};
        // The lambda keeps its own copy of the id and so does not depend on the loop's reference
        // after build() has returned.
        const std::string id = level.id;
        subs_.push_back(card.chosen.connect([this, id] {
            select_difficulty(id, true);
            // The focus returns to Continue after a choice, as focus_after_press() arranges for
            // the tactic cards, so a second Enter moves on.
            continue_btn_->grab_focus();
        }));
        auto& lines = quiet(card.add<VBox>("DifficultyLines"));
        lines.set_anchors_preset(Preset::FullRect);
        lines.separation = 4;
        auto& label = add_label(lines, "DifficultyName", level.name, ThemeHelper::cond_bold(), TEXT_SUBHEAD, COL_CREAM);
        label.h_align = HAlign::Center;
        auto& line = add_label(lines, "DifficultyLine_" + level.id, difficulty_line(level.id), ThemeHelper::sans_med(),
                               TEXT_SMALL, COL_CREAM_MUTED, true);
        line.h_align = HAlign::Center;
        // A level without a description gets an empty string from difficulty_line(), and its label
        // is hidden so that it takes no room in the card.
        line.visible = !line.text().empty();
        // select_difficulty() accepts only ids found in this map, so a card left out here could
        // never be selected.
        difficulty_cards_[level.id] = &card;
    }
}

void ManagerSetupScreen::open_screen() {
    const ProfileData& p = context().profile.data();
    // Only the first name decides: if it is empty, both fields get random names, otherwise both
    // are taken from the profile. A saved last name that is empty leaves its field blank, and
    // on_continue_pressed() then supplies the fallback.
    if (p.last_manager_first.empty()) {
        randomize_name(false);
    } else {
        first_input_->set_text(p.last_manager_first);
        last_input_->set_text(p.last_manager_last);
    }
    // With animate false both calls set the state and the colours without a sound or a pop, since
    // the player has not pressed anything.
    select_tactic(p.last_tactic_id, false);
    select_difficulty(p.last_difficulty, false);

    page().scroll_to_top();
    open();
    play_card_entrances(CARD_STAGGER, CARD_GROW);
    // The focus is taken last, once the screen is open, so that Enter continues straight away with
    // the pre-filled values.
    continue_btn_->grab_focus();
}

void ManagerSetupScreen::select_tactic(const std::string& tid, bool animate) {
    selected_tactic_ = tid;
    if (animate) context().sounds.play_sfx("ui_select", -5.0, 1.06);
    // Every card is repainted, not just the new one, so the earlier choice loses its border and
    // badge without having to be remembered.
    for (const Tactic& t : context().content.TACTICS()) {
        SelectableCard* c = card(t.id);
        if (!c) continue;
        const Color accent = color_of(t.color);
        const bool on = t.id == tid;
        if (on) c->set_look(true, accent.scaled(0.26f, 0.96f), CARD_BORDER_SELECTED);
        else c->set_look(false, CARD_FILL_IDLE, accent.scaled(0.45f, 0.65f));
        if (Node* badge = c->find("SelectedBadge")) badge->visible = on;
    }
    if (SelectableCard* chosen = card(tid); chosen && animate) chosen->pop();
}

// An id the table lacks (an old or patched profile) falls back to normal, as
// the rules would play it.
void ManagerSetupScreen::select_difficulty(const std::string& id, bool animate) {
    // The check is against the cards that were built: "zor" is kept if it has a card, while an id
    // without one becomes the normal level.
    selected_difficulty_ = difficulty_cards_.count(id) ? id : std::string(NORMAL_DIFFICULTY);
    if (animate) context().sounds.play_sfx("ui_select", -5.0, 1.06);
    for (const auto& [level, card] : difficulty_cards_) {
        const Color accent = difficulty_accent(level);
        if (level == selected_difficulty_) card->set_look(true, accent.scaled(0.26f, 0.96f), accent);
        else card->set_look(false, CARD_FILL_IDLE, accent.scaled(0.45f, 0.65f));
    }
    // The fallback level may itself have no card. Indexing the map with a missing key would insert
    // a null pointer and then call pop() on it, so the key is checked first.
    if (animate && difficulty_cards_.count(selected_difficulty_)) difficulty_cards_[selected_difficulty_]->pop();
}

// The ids are compared exactly, and one that matches neither gives an empty string, never null, so
// the result can go straight into a label.
const char* ManagerSetupScreen::difficulty_line(std::string_view id) {
    if (id == "normal") return "Hikâyenin tadını çıkar: yönetim sana sabırlı.";
    if (id == "zor") return "Kayıplar ağır basar: tek yanlış karar koltuğuna mal olabilir.";
    return "";
}

// First and last name are picked independently, so any pairing of the two lists can come up. An
// empty list leaves its field as it was. The click is played for the dice button but not when
// open_screen() fills the fields.
void ManagerSetupScreen::randomize_name(bool play_sound) {
    const auto& firsts = context().content.RANDOM_FIRST_NAMES();
    const auto& lasts = context().content.RANDOM_LAST_NAMES();
    if (!firsts.empty()) first_input_->set_text(context().random.pick(firsts));
    if (!lasts.empty()) last_input_->set_text(context().random.pick(lasts));
    if (play_sound) context().sounds.play_ui_click();
}

void ManagerSetupScreen::on_continue_pressed() {
    context().sounds.play_sfx("ui_select", -3.0, 1.05);
    std::string first = trim_blanks(first_input_->text());
    std::string last = trim_blanks(last_input_->text());
    // The names are trimmed first, so a field holding only blanks counts as empty. Each field
    // falls back by itself: a typed first name with a blank last name keeps the first and gets
    // "Kaya".
    if (first.empty()) first = FALLBACK_FIRST;
    if (last.empty()) last = FALLBACK_LAST;
    // The local names are moved out and must not be used after this line. The chosen tactic stays
    // stored in the screen.
    setup_completed.emit(std::move(first), std::move(last), selected_tactic_);
}

// The back button and Escape both end here, so they sound and act alike. Nothing typed or chosen
// is written to the profile; open_screen() fills the fields afresh next time.
void ManagerSetupScreen::on_back_pressed() {
    context().sounds.play_ui_back();
    back_requested.emit();
}

bool ManagerSetupScreen::on_escape() {
    on_back_pressed();
    return true;
}

}  // namespace veldar
