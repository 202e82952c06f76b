#pragma once
// The first screen of a new career: the coach's first and last name, one of
// the four tactics and the difficulty. Built once, hidden; the controller
// opens it with open_screen() and hides it. It only collects the values and
// announces them; creating the coach is the rules' work. The difficulty is
// read with selected_difficulty() when setup_completed arrives.
//
//   auto& setup = column.add<ManagerSetupScreen>(context);
//   setup.setup_completed.connect([&](std::string first, std::string last, std::string tactic) {
//       rules.create_manager(first, last, tactic, setup.selected_difficulty()); });
//   setup.back_requested.connect([&] { return_to_title(); });
//   setup.open_screen();
//
// Keys while it shows: the arrows and Tab walk the focus over the name
// fields, the tactic cards, the difficulty cards and Continue (Left / Right
// move the caret inside a name field); Enter presses the focused control
// (Continue at opening; on a card it selects it and goes back to Continue; in
// a name field it moves on to the next), Page Up / Page Down / Home / End
// scroll, Escape goes back. The back and dice buttons take no focus. Each
// difficulty card says in one line what the level means.

#include <map>
#include <string>
#include <vector>

#include "foundation/Signal.h"
#include "platform/Containers.h"
#include "platform/Widgets.h"
#include "ui/screens/ChoiceListScreen.h"

namespace veldar {

class SelectableCard;

class ManagerSetupScreen final : public ChoiceListScreen {
public:
    static constexpr int NAME_CHARS = 16;
    static constexpr const char* DEFAULT_TACTIC = "high_press";
    static constexpr const char* FALLBACK_FIRST = "Fatih";
    static constexpr const char* FALLBACK_LAST = "Kaya";

    explicit ManagerSetupScreen(const ScreenContext& context, std::string name = "ManagerSetupScreen");
    const char* kind() const override { return "manager_setup_screen"; }

    // Shows the screen, pre-fills it from the profile and plays the entrance.
    void open_screen();

    Signal<std::string, std::string, std::string> setup_completed;  // first name, last name, tactic id
    Signal<> back_requested;

    const std::string& selected_tactic() const { return selected_tactic_; }
    const std::string& selected_difficulty() const { return selected_difficulty_; }
    // The line under a difficulty card; empty for a level it does not know.
    static const char* difficulty_line(std::string_view id);

protected:
    // Escape goes back, as the back button does.
    bool on_escape() override;
    const std::string& selected_id() const override { return selected_tactic_; }
    void select(const std::string& id, bool animate) override { select_tactic(id, animate); }
    Control* focus_after_press() override { return continue_btn_; }
    Control* default_focus() override { return continue_btn_; }

private:
    void build();
    void build_tactic_card(VBox& list, const Tactic& tactic);
    void select_tactic(const std::string& tid, bool animate);
    void randomize_name(bool play_sound);
    void on_continue_pressed();
    void on_back_pressed();
    void build_difficulty_row(VBox& col);
    void select_difficulty(const std::string& id, bool animate);

    TextInput* first_input_ = nullptr;
    TextInput* last_input_ = nullptr;
    Button* continue_btn_ = nullptr;
    std::string selected_tactic_ = DEFAULT_TACTIC;
    std::string selected_difficulty_ = "normal";
    std::map<std::string, SelectableCard*> difficulty_cards_;
    std::vector<Connection> subs_;
};

}  // namespace veldar
