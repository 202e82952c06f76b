#pragma once
// Short full-window banners over the game: a flash, a ribbon that slams in
// with a big title and a subtitle, a seal with an icon and a turning
// starburst. One banner plays at a time; the newest replaces the one on
// screen and drops its completion callback. Never takes the pointer.
//
//   overlay.play_goal_cinematic(true, "45' GOL! Arda kafayı vurdu!");
//   overlay.play_contract_stamp(club.name, color_of(club.primary), icon_path(club.icon), [&] { sign(); });

#include <functional>
#include <string>

#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "ui/kit/Palette.h"

namespace veldar {

class CinematicOverlay : public Control {
public:
    static constexpr const char* STARBURST = "assets/particles/flare_01.png";
    static constexpr const char* GOAL_ICON = "assets/icons/soccer-ball.svg";
    static constexpr const char* CONCEDED_ICON = "assets/icons/flame.svg";

    explicit CinematicOverlay(std::string name = "CinematicOverlay");
    const char* kind() const override { return "cinematic_overlay"; }

    void play_goal_cinematic(bool is_our_goal, const std::string& subtitle);
    void play_contract_stamp(const std::string& club_name, Color club_color, const std::string& icon_path,
                             std::function<void()> on_done);

    bool is_playing() const { return active_tween_.is_running(); }
    Label& main_text() { return *main_; }
    Label& sub_text() { return *sub_; }
    Panel& ribbon() { return *ribbon_; }
    Control& group() { return *group_; }
    ColorRect& flash() { return *flash_; }
    ImageRect& seal_icon() { return *seal_icon_; }

private:
    void prepare_banner(const std::string& main_text, const std::string& subtitle, const std::string& icon,
                        Color ribbon_fill, Color text_color, Color flash_color, double hold,
                        std::function<void()> on_done);

    ColorRect* flash_ = nullptr;
    Control* group_ = nullptr;
    ImageRect* starburst_ = nullptr;
    Panel* ribbon_ = nullptr;
    Label* main_ = nullptr;
    Label* sub_ = nullptr;
    Panel* seal_ = nullptr;
    ImageRect* seal_icon_ = nullptr;
    TweenSlot active_tween_;
};

}  // namespace veldar
