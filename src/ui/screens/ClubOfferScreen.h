#pragma once
// The offer table: the coach, without a club, compares an offer from each
// club of the content (difficulty, the board's target, a pitch, and the four
// pillar values the coach would start with under their tactic) and signs
// with one. Built once, hidden; the controller opens it with open_offers()
// and hides it. Signing is the rules' work: the screen only announces it.
//
//   auto& offers = column.add<ClubOfferScreen>(context);
//   offers.club_chosen.connect([&](std::string club_id) { on_club_chosen(club_id); });
//   offers.edit_manager_requested.connect([&] { open_manager_setup(); });
//   offers.open_offers(rules.get_manager_profile(), "Kulüpsüz olarak masadasın — 4 kulüpten resmi teklif var!");
//
// Keys while it shows: the arrows and Tab walk the focus over the club cards
// and the sign button, Enter presses the focused control (the sign button at
// opening; on a card it selects the club and goes back to the sign button),
// Page Up / Page Down / Home / End scroll, Escape asks to edit the coach (the
// edit button itself takes no focus).

#include <string>
#include <vector>

#include "foundation/Signal.h"
#include "platform/Containers.h"
#include "platform/Widgets.h"
#include "rules/RulesRecords.h"
#include "ui/screens/ChoiceListScreen.h"

namespace veldar {

class ReputationStars;

class ClubOfferScreen final : public ChoiceListScreen {
public:
    static constexpr const char* FIRST_CLUB = "anadolu_kartali";
    static constexpr int PREVIEW_MIN = 18;
    static constexpr int PREVIEW_MAX = 82;

    explicit ClubOfferScreen(const ScreenContext& context, std::string name = "ClubOfferScreen");
    const char* kind() const override { return "club_offer_screen"; }

    // Shows the screen for the coach; reason_hint ends the reputation line
    // (empty: the default line).
    void open_offers(const ManagerProfile& profile, const std::string& reason_hint = {});

    Signal<std::string> club_chosen;  // the selected club's id
    Signal<> edit_manager_requested;

    const std::string& selected_club() const { return selected_club_id_; }

    // A club's start value plus the tactic's modifier, held to 18..82.
    static int preview_value(const Club& club, const Tactic& tactic, std::size_t pillar);

protected:
    // Escape asks to edit the coach, as the edit button does.
    bool on_escape() override;
    const std::string& selected_id() const override { return selected_club_id_; }
    void select(const std::string& id, bool animate) override { select_club(id, animate); }
    Control* focus_after_press() override { return sign_btn_; }
    Control* default_focus() override { return sign_btn_; }

private:
    void build();
    void rebuild_club_cards(const Tactic& tactic);
    void build_club_card(const Club& club, const Tactic& tactic);
    void select_club(const std::string& cid, bool animate);
    void on_sign_pressed();
    void on_edit_pressed();

    Label* profile_label_ = nullptr;
    Label* sub_label_ = nullptr;
    // The stars apart from the line, in the high-contrast look only.
    ReputationStars* stars_ = nullptr;
    VBox* card_list_ = nullptr;
    Button* sign_btn_ = nullptr;
    std::string selected_club_id_ = FIRST_CLUB;
    std::vector<Connection> subs_;
};

}  // namespace veldar
