/*
 * Keeps the cards with their ids and turns presses and selection moves into select() calls on the
 * derived screen, which holds the selection itself. The main button is a single element that moves
 * between the page's column and a bar at the bottom. place_main_button() decides where it belongs,
 * before the entrance and again on every step, and does nothing while the answer stays the same.
 */
#include "ui/screens/ChoiceListScreen.h"

#include <algorithm>
#include <memory>

#include "platform/SceneTree.h"
#include "ui/kit/PlayColumnLayout.h"
#include "ui/kit/Theme.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/screens/ModalParts.h"
#include "ui/screens/ScrollPage.h"
#include "ui/screens/SelectableCard.h"

namespace veldar {

namespace {
// The pinned bar: the page's side margins, a little room above and below.
constexpr Sides BAR_MARGIN{14, 28, 28, 20};
}  // namespace

ChoiceListScreen::ChoiceListScreen(std::string name, const ScreenContext& context)
    : ScreenBase(name, context) {
    page_ = &add<ScrollPage>(name + "Page");
    action_bar_ = &add<Panel>(name + "ActionBar", ThemeHelper::make_footer_bar(BAR_MARGIN));
    action_bar_->mouse_filter = MouseFilter::Stop;
    // Hidden to match pinned_, which starts false; place_main_button() changes the two together.
    action_bar_->visible = false;
}

// Only records the button; the derived screen puts it in the column itself, as the last row.
void ChoiceListScreen::set_main_button(Button& button) { main_button_ = &button; }

// Asked on every step, so a change of text size or window height takes effect while the screen is
// up.
void ChoiceListScreen::step(double /*dt*/) { place_main_button(); }

void ChoiceListScreen::place_main_button() {
    if (!main_button_ || !tree()) return;
    // The half pixel of slack keeps a column of exactly the canvas height from being pinned by a
    // rounding error.
    const bool pin = theme::large_text() || tree()->viewport_size().y > PlayColumnLayout::CANVAS_HEIGHT + 0.5f;
    if (pin == pinned_) return;
    pinned_ = pin;
    Node* from = main_button_->parent();
    if (!from) return;
    // Read before the button leaves its parent, so that the focus can be given back once it has
    // its new place.
    const bool focused = main_button_->has_focus();
    // `moved` owns the button between the two parents; it is the same object throughout, so
    // main_button_ stays valid.
    std::unique_ptr<Node> moved = from->remove_child(*main_button_);
    if (pin) {
        action_bar_->add_child(std::move(moved));
        main_button_->set_anchors_preset(Preset::FullRect);
        const float bar_h = BAR_MARGIN.top + main_button_->minimum_size().y + BAR_MARGIN.bottom;
        action_bar_->set_anchors(0, 1, 1, 1);
        action_bar_->set_offsets(0, -bar_h, 0, 0);
        // The page ends where the bar begins, so the bar covers none of its rows.
        page_->set_offsets(0, 0, 0, -bar_h);
    } else {
        // Goes in at the end of the column, which is why the main button has to be its last row.
        page_->column().add_child(std::move(moved));
        // Clears the full-rect anchors the bar needed, as the column now places the button.
        main_button_->set_anchors(0, 0, 0, 0);
        main_button_->set_offsets(0, 0, 0, 0);
        page_->set_offsets(0, 0, 0, 0);
    }
    action_bar_->visible = pin;
    if (focused) main_button_->grab_focus();
}

SelectableCard& ChoiceListScreen::add_card(Control& list, std::string name, const std::string& id, BoxStyleRef box) {
    auto& card = list.add<SelectableCard>(std::move(name), std::move(box));
    // The handler takes its own copy of `id`, because it is called long after the caller's string
    // may be gone.
    card_links_.push_back(card.chosen.connect([this, id] {
        select(id, true);
        // A press elsewhere drops the focus; Enter goes on from the card.
        if (Control* next = focus_after_press()) next->grab_focus();
    }));
    cards_.emplace_back(id, &card);
    return card;
}

// The parts ignore the mouse so that a press on them counts for the card. A radius of half the
// side makes the emblem round: 76 gives 38.
ChoiceListScreen::CardHead ChoiceListScreen::add_card_head(Control& parent, const CardHeadLook& look) {
    auto& emblem = parent.add<Panel>(
        look.prefix + "Emblem",
        ThemeHelper::make_panel(look.emblem_fill, look.emblem_border, look.emblem / 2, look.emblem_border_w));
    emblem.mouse_filter = MouseFilter::Ignore;
    emblem.custom_minimum_size = {look.emblem, look.emblem};
    emblem.v_flags.fill = false;
    emblem.v_flags.align = Anchor::Begin;
    auto& icon = emblem.add<ImageRect>(look.prefix + "Icon");
    icon.mouse_filter = MouseFilter::Ignore;
    icon.set_path(look.icon);
    icon.stretch = StretchMode::KeepCentered;
    icon.tint = look.icon_tint;
    icon.set_anchors_preset(Preset::FullRect, look.icon_inset);

    auto& text = parent.add<VBox>(look.prefix + "Text");
    text.mouse_filter = MouseFilter::Ignore;
    text.h_flags.expand = true;
    text.separation = 6;
    auto& line = text.add<HBox>(look.prefix + "TitleLine");
    line.mouse_filter = MouseFilter::Ignore;
    line.separation = 10;
    modal_parts::add_label(line, look.prefix + "Title", look.title, look.title_font, look.title_size, look.title_color,
                           true)
        .h_flags.expand = true;
    auto& tag = modal_parts::add_label(line, look.tag_name, look.tag, ThemeHelper::cond_bold(), look.tag_size,
                                       look.tag_color);
    // Keeps the tag level with the title's first line when the title wraps.
    tag.v_flags.fill = false;
    tag.v_flags.align = Anchor::Begin;
    return {text, tag};
}

void ChoiceListScreen::remove_cards() {
    // The links go first, so no handler can run for a card being removed. remove_child() hands
    // back ownership and the result is dropped, which destroys the card; the pointers in cards_
    // are then stale until the clear below.
    card_links_.clear();
    for (auto& [id, card] : cards_)
        if (Node* parent = card->parent()) parent->remove_child(*card);
    cards_.clear();
}

// Null when no card has the id; with duplicates the first one added wins.
SelectableCard* ChoiceListScreen::card(const std::string& id) const {
    for (const auto& [cid, c] : cards_)
        if (cid == id) return c;
    return nullptr;
}

void ChoiceListScreen::play_card_entrances(double stagger, double grow_time) {
    for (std::size_t i = 0; i < cards_.size(); ++i)
        cards_[i].second->play_entrance(stagger * static_cast<double>(i), grow_time);
}

void ChoiceListScreen::move_selection(int step) {
    if (cards_.empty()) return;
    const auto at = std::find_if(cards_.begin(), cards_.end(), [&](const auto& c) { return c.first == selected_id(); });
    // With four cards and no match, a step of 1 goes from −1 to 0, the first card, and a step of
    // −1 from 4 to 3, the last.
    int i = at == cards_.end() ? (step > 0 ? -1 : static_cast<int>(cards_.size()))
                               : static_cast<int>(at - cards_.begin());
    i = std::clamp(i + step, 0, static_cast<int>(cards_.size()) - 1);
    const auto& [id, card] = cards_[static_cast<std::size_t>(i)];
    // select() runs even when the clamp leaves the same card. It must not rebuild the list, since
    // `id` and `card` still refer into cards_.
    select(id, true);
    page_->ensure_visible(*card);
}

void ChoiceListScreen::entrance(Tween& tw) {
    // Placed before the fades are set up, so pinned_ is current when it decides whether the bar
    // fades in too.
    place_main_button();
    page_->add_entrance(tw);
    if (pinned_) {
        action_bar_->set_opacity(0);
        tw.property(*action_bar_, Prop::Opacity, 1.0f, ScrollPage::FADE_TIME);
    }
}

void ChoiceListScreen::on_screen_key(KeyAction action, Key key) {
    // The page has first claim on a key; only what it does not use for scrolling goes on to the
    // base screen.
    if (page_->scroll_by_key(key, false)) return;
    ScreenBase::on_screen_key(action, key);
}

void ChoiceListScreen::on_focus_moved(Control& control) {
    // The pinned bar's button is always in view.
    if (pinned_ && &control == main_button_) return;
    page_->ensure_visible(control);
}

}  // namespace veldar
