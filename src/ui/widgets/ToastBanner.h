#pragma once
// The banner that drops in from the top of the column with an icon, a title
// and a line under it, stays 2.7 s and leaves again: a match's result, a cup
// won, the answer of a manual update check. A new toast replaces the one
// showing.
//
//   auto& toast = shell.add<ToastBanner>();
//   toast.show_toast("2-1 Galibiyet", "+3 Puan! Şehir bayram ediyor!", "assets/icons/trophy-cup.svg");

#include <string>

#include "platform/Tween.h"
#include "platform/Widgets.h"

namespace veldar {

class ToastBanner final : public Panel {
public:
    // Its rest place, from the column's top, and where it waits above it.
    static constexpr float SHOWN_Y = 22;
    static constexpr float HIDDEN_Y = -120;

    ToastBanner();
    void show_toast(const std::string& title, const std::string& subtitle, const std::string& icon);

private:
    ImageRect* icon_ = nullptr;
    Label* title_ = nullptr;
    Label* subtitle_ = nullptr;
    TweenSlot anim_;
};

}  // namespace veldar
