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
// dimmer, the accept key and Escape close it: the first close clears the open
// flag at once and the splash hides 0.2 s later, when `dismissed` follows.

#include <string>

#include "content/Tables.h"
#include "foundation/Signal.h"
#include "platform/Containers.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "ui/screens/ScreenBase.h"

namespace veldar {

class PressableDimmer;

class ChapterSplash final : public ModalBase {
public:
    static constexpr const char* FLARE_IMAGE = "assets/particles/flare_01.png";
    static constexpr float FLARE_SPIN = 0.65f;  // radians per second
    static constexpr double CLOSE_TIME = 0.2;

    explicit ChapterSplash(const ScreenContext& context, std::string name = "ChapterSplash");
    const char* kind() const override { return "chapter_splash"; }

    void show_chapter(const Chapter& chapter_data, int season_num, const std::string& club_name);
    void close_splash();

    Signal<> dismissed;

protected:
    void entrance(Tween& tw) override;
    void exit(Tween& tw) override;
    void step(double dt) override;
    // Escape closes it like the accept key.
    bool on_escape() override;

private:
    void build();

    PressableDimmer* dimmer_ = nullptr;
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
    std::vector<Connection> subs_;
};

}  // namespace veldar
