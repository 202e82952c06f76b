#pragma once
// The body of a full-column career screen: a page that fills its parent and
// holds one vertical scroll area around a padded column of rows. The wheel
// and a drag scroll it (the scroll area's own), and so do the keys a player
// reaches for: Page Up / Page Down, Home / End, and Up / Down when the screen
// does not use them for a selection.
//
//   auto& page = add<ScrollPage>("SetupPage");
//   page.column().add<Label>("Title", "TEKNİK DİREKTÖR PROFİLİ");
//   void entrance(Tween& tw) override { page.add_entrance(tw); }   // in the screen
//   page.ensure_visible(card);             // scrolls a row into view
//
// Entrance: opacity 0 → 1 over 0.28 s while the page rises from 26 px below
// its place over 0.34 s with a back ease-out.

#include <string>

#include "platform/Containers.h"
#include "platform/Input.h"
#include "platform/Tween.h"

namespace veldar {

class ScrollPage : public Control {
public:
    static constexpr float RISE = 26;
    static constexpr double FADE_TIME = 0.28;
    static constexpr double RISE_TIME = 0.34;

    explicit ScrollPage(std::string name, float side_margin = 28, float top_margin = 26, float bottom_margin = 36);

    VBox& column() { return *column_; }
    ScrollArea& scroll_area() { return *scroll_; }

    // Puts the page at the entrance's start and adds its two steps to `tw`.
    void add_entrance(Tween& tw);
    // Back to the top, at once (each opening of a screen starts there).
    void scroll_to_top();
    // Scrolls the least distance that brings `row` (a descendant of the
    // column) wholly into view, or its top when it is taller than the view.
    void ensure_visible(const Control& row);
    // Page Up/Down, Home/End, and Up/Down when `arrows` is true; false for
    // any other key.
    bool scroll_by_key(Key key, bool arrows);

private:
    ScrollArea* scroll_ = nullptr;
    VBox* column_ = nullptr;
};

}  // namespace veldar
