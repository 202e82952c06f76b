#pragma once
// The dismissal screen: a sports paper's front page announcing that the coach
// has been let go. It shows the ending's subtitle, headline, photo and story,
// stamps the photo (a new ending or a known one), sums up the season and
// offers the three ways on. Main opens it 0.45 s after `game_over`.
//
//   auto& paper = column.add<GameOverModal>(context);
//   paper.show_ending(content.get_ending("squad_low"), summary, /*is_new_ending=*/true);
//   auto c = paper.codex_requested.connect([&] { codex.open_modal(CodexModal::Tab::endings); });
//
// The two closing buttons play the exit, lift the music's ducking and then
// raise their event; the book of endings is asked for at once, with the
// paper left open beneath the codex. Escape does nothing: the paper has no
// close button, the player has to choose a way on. The paper opens by itself,
// so it takes no press for its first 0.6 s; then the arrows walk its three
// buttons (the first has the focus at opening) and Enter presses one.

#include <array>
#include <string>

#include "content/Tables.h"
#include "platform/Containers.h"
#include "platform/Widgets.h"
#include "rules/RulesRecords.h"
#include "ui/screens/ScreenBase.h"

namespace veldar {

class GameOverModal final : public ModalBase {
public:
    static constexpr const char* MASTHEAD = "  VELDAR SPOR GAZETESİ  •  SON DAKİKA";
    static constexpr const char* STAMP_NEW = "★ YENİ SON KEŞFEDİLDİ!";
    static constexpr const char* STAMP_KNOWN = "GÖREV SONA ERDİ";
    static constexpr const char* CLOSING_NOTE = "“Kulüp yönetimi yeni bir dönem için acil toplantı kararı aldı.”";
    static constexpr int ENDING_COUNT = 8;

    explicit GameOverModal(const ScreenContext& context);

    void show_ending(const Ending& ending, const RunSummary& summary, bool is_new_ending);

    Signal<> continue_free_agent_requested;
    Signal<> new_manager_requested;
    Signal<> codex_requested;

    // "%s  •  SEZON %d (%s)  •  Son: %d / 8" for a summary.
    static std::string reign_line(const RunSummary& summary);

private:
    void build();
    void fit_to_column();
    void on_free_agent_pressed();
    void on_new_manager_pressed();
    void on_codex_pressed();

    void entrance(Tween& tw) override;
    void exit(Tween& tw) override;
    void on_closed() override;
    bool on_escape() override { return true; }
    Control* default_focus() override { return buttons_[0]; }

    ColorRect* dimmer_ = nullptr;
    Panel* paper_ = nullptr;
    Label* subtitle_ = nullptr;
    Label* headline_ = nullptr;
    ImageRect* photo_ = nullptr;
    Panel* stamp_ = nullptr;
    Label* stamp_text_ = nullptr;
    Label* story_ = nullptr;
    Label* reign_ = nullptr;
    HBox* figures_ = nullptr;
    std::array<Button*, 3> buttons_{};
    std::vector<Connection> links_;
};

}  // namespace veldar
