#pragma once
// A raised card of a choice list (the tactics of the setup screen, the clubs
// of the offer table): a press of the primary pointer button anywhere on it,
// or the accept key while it has the focus, announces `chosen`; nothing inside takes the pointer for itself, so callers
// add their rows with a mouse filter of Ignore. It draws its own box, which
// the selection restyles in place.
//
//   auto& card = list.add<SelectableCard>("TacticCard_counter", ThemeHelper::make_3d_panel(...));
//   card.chosen.connect([&] { select("counter"); });
//   card.set_look(true, fill, border);       // widths 3 / 9 when selected, 2 / 6 otherwise
//   card.pop();                              // 0.97 → 1 over 0.26 s, back ease-out
//   card.play_entrance(0.06 * i, 0.36);      // from alpha 0 and scale 0.88

#include <string>

#include "foundation/Signal.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"

namespace veldar {

class SelectableCard : public Panel {
public:
    static constexpr float POP_SCALE = 0.97f;
    static constexpr double POP_TIME = 0.26;
    static constexpr float ENTER_SCALE = 0.88f;
    static constexpr double ENTER_FADE = 0.24;

    SelectableCard(std::string name, BoxStyleRef style);
    const char* kind() const override { return "selectable_card"; }

    Signal<> chosen;

    // Recolours the box in place: the selected look has border widths 3 on
    // top, left and right and 9 at the bottom, the other 2 and 6.
    void set_look(bool selected, Color fill, Color border);
    bool looks_selected() const { return looks_selected_; }
    void pop();
    // Starts at alpha 0 and scale 0.88; after `delay` fades in over 0.24 s and
    // grows to 1 over `grow_time` with a back ease-out.
    void play_entrance(double delay, double grow_time);

    bool on_pointer(const PointerEvent& e) override;
    bool on_key(const KeyEvent& e) override;

private:
    bool looks_selected_ = false;
    TweenSlot pop_;
    TweenSlot entrance_;
};

}  // namespace veldar
