#pragma once
// What the setup and the offer screens share: a scrolling page holding a list
// of raised cards in table order, one of them selected. A press on a card, or
// Enter on a focused one, selects it (with the screen's sound and pop) and
// hands the focus to the screen's main button, so Enter goes on from there.
// The arrows and Tab walk the focus over the cards and buttons in the page's
// order and scroll the focused one into view; Page Up / Page Down / Home /
// End scroll the page. Keys reach the screen only while it is the topmost
// open screen showing.
//
//   class ClubOfferScreen final : public ChoiceListScreen {
//       ...
//       auto& card = add_card(list, "ClubOffer_" + club.id, club.id, ThemeHelper::make_3d_panel(...));
//       const std::string& selected_id() const override { return selected_club_id_; }
//       void select(const std::string& id, bool animate) override { select_club(id, animate); }
//       Control* focus_after_press() override { return sign_btn_; }
//       Control* default_focus() override { return sign_btn_; }
//   };
//
// The screen's main button ends the page; while large text is on or the
// column is taller than the canvas (a tall phone), it waits instead in a bar
// pinned under the page, so it shows without scrolling.

#include <string>
#include <utility>
#include <vector>

#include "platform/BoxStyle.h"
#include "platform/Containers.h"
#include "platform/Input.h"
#include "platform/Widgets.h"
#include "ui/kit/TypeScale.h"
#include "ui/screens/ScreenBase.h"

namespace veldar {

class ScrollPage;
class SelectableCard;

class ChoiceListScreen : public ScreenBase {
public:
    ChoiceListScreen(std::string name, const ScreenContext& context);

protected:
    ScrollPage& page() { return *page_; }
    // The button that ends the page (the last row of its column); see above.
    void set_main_button(Button& button);
    // Whether the main button waits in the pinned bar now.
    bool main_button_pinned() const { return pinned_; }

    // A card named `name` for `id` at the end of `list` (cards come in table
    // order); its presses select it.
    SelectableCard& add_card(Control& list, std::string name, const std::string& id, BoxStyleRef box);
    // The head every card of a list starts with: a round emblem holding a
    // tinted icon, beside a column whose first line has a wrapping title and,
    // at its right end, a tag. The caller adds its lines under `text`.
    struct CardHeadLook {
        std::string prefix;  // names the parts: prefix + "Emblem", "Icon", "Text", "Title"
        float emblem = 76;
        Color emblem_fill, emblem_border;
        float emblem_border_w = 2;
        std::string icon;
        Color icon_tint;
        float icon_inset = 17;
        std::string title;
        FontRef title_font;
        float title_size = TEXT_SUBHEAD;
        Color title_color;
        std::string tag_name, tag;
        float tag_size = TEXT_LABEL;
        Color tag_color;
    };
    struct CardHead {
        VBox& text;
        Label& tag;
    };
    static CardHead add_card_head(Control& parent, const CardHeadLook& look);
    // Removes every card at once, so a lookup by name finds only new ones.
    void remove_cards();
    SelectableCard* card(const std::string& id) const;
    // Starts card i's entrance after stagger × i seconds (see SelectableCard).
    void play_card_entrances(double stagger, double grow_time);
    // Selects the card `step` places along the list from the selected one
    // (the first or last when the selection names none), held at the ends.
    void move_selection(int step);

    virtual const std::string& selected_id() const = 0;
    virtual void select(const std::string& id, bool animate) = 0;
    virtual Control* focus_after_press() = 0;

    void entrance(Tween& tw) override;
    void on_screen_key(KeyAction action, Key key) override;
    void on_focus_moved(Control& control) override;
    void step(double dt) override;

private:
    // Moves the main button between the page's end and the pinned bar.
    void place_main_button();

    ScrollPage* page_ = nullptr;
    Button* main_button_ = nullptr;
    Panel* action_bar_ = nullptr;
    bool pinned_ = false;
    std::vector<std::pair<std::string, SelectableCard*>> cards_;
    std::vector<Connection> card_links_;
};

}  // namespace veldar
