#pragma once
// The club museum and record book: the current coach's diary, the trophies,
// the eight endings, the characters met and the lifetime figures of the
// profile, on five tabs. Trophies, endings and characters not yet found show
// locked. It reads, and never writes: the diary through the source Main
// hands it, the profile and the tables through the screens' context.
//
//   auto& codex = column.add<CodexModal>(context);
//   codex.set_diary_source([&rules] { return rules.career_story_log().to_vector(); });
//   codex.open_modal(CodexModal::Tab::endings);
//
// Every switch of tab builds its rows afresh from the present data. The
// close button, Escape and a press on the dimmer beside the sheet close it;
// the arrows and Tab move between the tabs; the list scrolls by wheel, drag,
// the up and down arrows, Page Up and Page Down, Home and End.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Containers.h"
#include "platform/Widgets.h"
#include "rules/RulesRecords.h"
#include "ui/screens/ModalParts.h"
#include "ui/screens/ScreenBase.h"

namespace veldar {

class CodexModal final : public ModalBase {
public:
    static constexpr const char* TITLE = "KULÜP MÜZESİ & DEFTER";
    // The tabs in the order they stand, left to right.
    enum class Tab : std::uint8_t { diary, trophies, endings, chars, stats };
    struct TabInfo {
        Tab tab;
        const char* id;  // names its button, "CodexTab_<id>"
        const char* caption;
    };
    static constexpr std::array<TabInfo, 5> TABS{{{Tab::diary, "diary", "GÜNLÜK"},
                                                  {Tab::trophies, "trophies", "KUPALAR"},
                                                  {Tab::endings, "endings", "SONLAR"},
                                                  {Tab::chars, "chars", "KADRO"},
                                                  {Tab::stats, "stats", "KARİYER"}}};
    static constexpr int CHARACTER_COUNT = 10;

    using DiarySource = std::function<std::vector<StoryLogEntry>()>;

    explicit CodexModal(const ScreenContext& context);

    // Where the diary comes from; without a source the diary is empty.
    void set_diary_source(DiarySource source) { diary_source_ = std::move(source); }

    // The tab of that id (a scene or a script names one); the trophies for
    // an unknown id.
    static Tab tab_named(std::string_view id);

    void open_modal(Tab initial_tab = Tab::trophies);
    // Nothing when it is already closed.
    void hide_modal();

    Tab active_tab() const { return active_tab_; }
    ScrollArea& content_scroll() const { return *scroll_; }

private:
    void build();
    void build_tab_buttons(Control& parent);
    void switch_tab(Tab tab);
    void style_tab_buttons();
    void clear_rows();
    void build_diary();
    void build_trophies();
    void build_endings();
    void build_characters();
    void build_stats();
    Label& add_heading(std::string text);
    void add_item_row(const std::string& name, const std::string& icon, Color accent, bool unlocked,
                      const std::string& title, const std::string& description);
    void on_screen_key(KeyAction action, Key key) override;
    void move_tab(int by);
    void focus_active_tab();
    void scroll_by(float dy);
    void cull_rows();

    void entrance(Tween& tw) override;
    void exit(Tween& tw) override;
    void step(double dt) override;
    bool on_escape() override;

    PressableDimmer* dimmer_ = nullptr;
    Panel* sheet_ = nullptr;
    std::array<Button*, TABS.size()> tab_buttons_{};
    ScrollArea* scroll_ = nullptr;
    VBox* rows_ = nullptr;
    Tab active_tab_ = Tab::trophies;
    DiarySource diary_source_;
    std::vector<Connection> links_;
};

}  // namespace veldar
