#pragma once
// The title card that opens every chapter: a dimmed column with a card of
// the chapter's emblem, the season and club, the title, the subtitle and one
// button. The rules hold the chapter's first card back until `dismissed`,
// which the controller forwards; the splash never closes by itself.
//
//   auto& splash = column.add<ChapterSplash>(context);
//   splash.dismissed.connect([&] { rules.proceed_after_chapter_splash(); });
//   splash.show_chapter(chapter, season, hud.club_full_name);
//   splash.close_splash();     // the accept key while it shows; no-op when closed
//
// One opening yields exactly one `dismissed`, however many of the button, the
// dimmer and the accept key close it: the first close clears the open flag at
// once and the splash hides 0.2 s later, when `dismissed` follows.

#include <string>

#include "core/Tables.h"
#include "foundation/Signal.h"
#include "platform/Containers.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "ui/screens/ScreenContext.h"

namespace veldar {

class ChapterSplash : public Control {
public:
    static constexpr const char* FLARE_IMAGE = "assets/particles/flare_01.png";
    static constexpr float FLARE_SPIN = 0.65f;  // radians per second
    static constexpr double CLOSE_TIME = 0.2;

    explicit ChapterSplash(const ScreenContext& context, std::string name = "ChapterSplash");
    const char* kind() const override { return "chapter_splash"; }

    void show_chapter(const Chapter& chapter_data, int season_num, const std::string& club_name);
    void close_splash();
    bool is_open() const { return is_open_; }

    Signal<> dismissed;

    void update(double dt) override;
    void layout_children() override;

private:
    void build();

    const ScreenContext& ctx_;
    bool is_open_ = false;
    ColorRect* dimmer_ = nullptr;
    Panel* card_ = nullptr;
    Control* emblem_ = nullptr;
    Panel* ring_ = nullptr;
    ImageRect* flare_ = nullptr;
    ImageRect* icon_ = nullptr;
    Label* season_line_ = nullptr;
    Label* title_ = nullptr;
    ColorRect* rule_ = nullptr;
    Label* subtitle_ = nullptr;
    Button* continue_btn_ = nullptr;
    TweenSlot motion_;
    TweenSlot ring_grow_;
    std::vector<Connection> subs_;
};

}  // namespace veldar
