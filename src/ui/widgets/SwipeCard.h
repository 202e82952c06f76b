#pragma once
// The decision card in the middle of the play screen: built once, then handed
// every card with show_card. It flips face up, follows the player's drag with
// its banner, tilt, rim and sounds, and either snaps back or flies off and
// reports the side. It never calls the rules: Main forwards the side.
//
//   auto& card = stage.add<SwipeCard>("SwipeCard", db, sounds);
//   Connection c = card.choice_committed.connect([](Side side, Vec2 exit) { ... });
//   card.show_card(db.get_cards().front(), /*show_tutorial_hints=*/true);
//
// The widget's own rectangle (CARD_SIZE) takes the pointer; every part
// inside lets it through.

#include <optional>
#include <string>
#include <vector>

#include "content/Card.h"
#include "content/CardDatabase.h"
#include "foundation/Signal.h"
#include "platform/Containers.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "rules/RulesRecords.h"
#include "ui/kit/WidgetSounds.h"
#include "ui/widgets/CardDrag.h"

namespace veldar {

class SwipeCard : public Control {
public:
    static constexpr Vec2 CARD_SIZE{card_drag::CARD_WIDTH, card_drag::CARD_HEIGHT};
    static constexpr float COMMIT_THRESHOLD = card_drag::COMMIT_THRESHOLD;
    static constexpr float MAX_DRAG_X = card_drag::MAX_DRAG_X;
    static constexpr const char* CARD_BACK = "assets/cards/card_back.jpg";

    SwipeCard(std::string name, const CardDatabase& db, WidgetSounds& sounds = silent_widget_sounds());
    const char* kind() const override { return "swipe_card"; }

    void show_card(const Card& data, bool show_tutorial_hints = false);
    void keyboard_swipe(Side side);
    // The arrow keys' answer: a keyboard swipe on a card that takes input;
    // while the next card is on its way (from a fly-off to the end of the
    // next reveal) the side is kept, the last one pressed, and swiped as soon
    // as that card takes input. A fly-off that brings no new card (a splash,
    // the report) drops it.
    void key_swipe(Side side);
    const std::optional<Side>& kept_side() const { return kept_side_; }
    // Leans the card toward `side` as a hover of its quick button does; none
    // lets it settle back.
    void preview_hover_tilt(std::optional<Side> side);

    // The side leaned to (none while upright) and how far, 0..1.
    Signal<std::optional<Side>, float> drag_updated;
    // The side and the exit point in viewport coordinates.
    Signal<Side, Vec2> choice_committed;

    bool is_interactable = false;
    const Card& card_data() const { return card_data_; }
    bool is_dragging() const { return is_dragging_; }
    Vec2 drag_offset() const { return drag_offset_; }
    bool threshold_crossed() const { return gate_.threshold_crossed; }
    int last_tilt_side() const { return gate_.last_tilt_side; }
    bool shows_hints() const { return show_hints_; }

    // Parts that screens and tests look at.
    Control& wrapper() { return *wrapper_; }
    Panel& banner() { return *banner_; }
    Label& choice_label() { return *choice_label_; }
    Label& direction_badge() { return *direction_badge_; }
    Panel& tag() { return *tag_; }
    Label& tag_label() { return *tag_label_; }
    ImageRect& portrait() { return *portrait_; }
    Panel& under_card() { return *under_upper_; }
    Label& hint_left() { return *hint_left_; }
    Label& hint_right() { return *hint_right_; }

    void update(double dt) override;
    bool on_pointer(const PointerEvent& e) override;

private:
    void finish_reveal();

    void build();
    void dress_for(const Card& data);
    void start_sheen_sweep();
    void apply_drag_visuals();
    // Moves the leaned card back along x as far as its turned outline would
    // leave the viewport, so a narrow screen shows the whole card.
    void keep_wrapper_inside();
    void release();
    void snap_back();
    void fly_off(int dir);
    void set_portrait_param(const char* name, float v);
    void place_sheen(float pos);
    void set_portrait_param(const char* name, Vec2 v);
    void set_portrait_param(const char* name, Color v);
    TweenRef new_tween();
    bool hides_deck_art() const;

    const CardDatabase& db_;
    WidgetSounds& sounds_;
    Card card_data_;
    bool is_dragging_ = false;
    Vec2 drag_start_;
    Vec2 drag_offset_;
    bool commit_left_ = false;  // the side and exit point of the answer flying off
    Vec2 commit_exit_;
    bool card_on_its_way_ = false;  // from a fly-off or a show_card until the reveal ends
    bool shown_in_commit_ = false;  // show_card ran inside the commit's announcement
    std::optional<Side> kept_side_;
    card_drag::SoundGate gate_;
    double idle_time_ = 0;
    bool show_hints_ = false;

    TweenSlot reveal_;
    TweenSlot sheen_;
    TweenSlot keyboard_;
    TweenSlot motion_;  // press lift, snap back and fly-off of the wrapper

    Panel* under_lower_ = nullptr;
    Panel* under_upper_ = nullptr;
    ImageRect* under_art_ = nullptr;
    Label* hint_left_ = nullptr;
    Label* hint_right_ = nullptr;
    Control* wrapper_ = nullptr;
    Panel* shadow_ = nullptr;
    Panel* frame_ = nullptr;
    ImageRect* back_face_ = nullptr;
    Control* front_face_ = nullptr;
    ImageRect* portrait_ = nullptr;
    Panel* badge_ = nullptr;
    ImageRect* badge_icon_ = nullptr;
    Panel* tag_ = nullptr;
    Label* tag_label_ = nullptr;
    Panel* banner_ = nullptr;
    Label* direction_badge_ = nullptr;
    Label* choice_label_ = nullptr;
};

// Wires a quick-answer button beside the card: a press answers to `side`
// and hovering leans the card that way. `card` is the owner's pointer to the
// card now dealt, read at each event.
void connect_quick_answer(Button& button, Side side, SwipeCard* const& card, std::vector<Connection>& into);

// The answer of `card` on `side`.
inline const CardChoice& answer_on(const Card& card, Side side) {
    return side == Side::left ? card.left : card.right;
}

}  // namespace veldar
