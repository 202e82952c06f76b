#pragma once
// The title: the swaying crest over its glow, the game's name and tagline,
// the four pillars, the lifetime record from the profile and a column of
// buttons, each saying what the player wants through its own signal.
//
//   auto& title = shell.add<TitleScreen>(context);
//   title.start_requested.connect([&] { open_manager_setup(); });
//   title.set_version_text("v1.0.0  •  Güncellemeleri Kontrol Et");
//   title.show_title();                 // the record afresh, then the intro
//   title.sway(seconds);                // every frame while it shows
//
// The buttons come from one ordered list (buttons()), top to bottom, so a
// new one is a line there and a signal here. Like the play screen it lets
// the pointer through where it has no button.

#include <string>
#include <vector>

#include "foundation/Signal.h"
#include "platform/Containers.h"
#include "platform/Widgets.h"
#include "ui/screens/ScreenBase.h"

namespace veldar {

class TitleScreen final : public ScreenBase {
public:
    static constexpr const char* STATS_BEFORE_FIRST_REIGN = "Hocanı Yarat  •  Takımını Seç  •  Sezonu Yönet";

    explicit TitleScreen(const ScreenContext& context);

    // Refreshes the record line and plays the intro.
    void show_title();
    // The record line from the profile (after a dismissal, while hidden too).
    void refresh_stats();
    void set_version_text(const std::string& text);
    // The crest's idle motion at `seconds` of the game's clock, so it carries
    // on where it would be after the title was away.
    void sway(float seconds);

    Signal<> start_requested;         // "KARİYERE BAŞLA"
    Signal<> codex_requested;         // the trophies and endings book
    Signal<> settings_requested;      // "AYARLAR"
    Signal<> update_check_requested;  // the version line

private:
    enum class Look { lead, ghost, caption };
    struct ButtonSpec {
        const char* name;
        const char* text;
        Look look;
        Signal<> TitleScreen::* says;
    };
    // The buttons under the record line, top to bottom.
    static const std::vector<ButtonSpec>& buttons();

    void build_crest(VBox& column);
    void build_pillars(VBox& column);
    Button& add_button(VBox& column, const ButtonSpec& spec);
    void entrance(Tween& tw) override;
    // The keys start on the lead button.
    Control* default_focus() override { return start_btn_; }

    Panel* crest_wrap_ = nullptr;
    ImageRect* glow_ = nullptr;
    ImageRect* crest_art_ = nullptr;
    Label* stats_lbl_ = nullptr;
    Button* start_btn_ = nullptr;
    Button* version_btn_ = nullptr;
    std::vector<Connection> subscriptions_;
};

}  // namespace veldar
