#pragma once
// Keeps the run in the run file while a career is under way, and offers it
// again at the next start. It saves at the end of every call the rules took
// (every answer, every phase change) while a season runs, and removes the
// file once the career has ended and the profile has recorded that end.
//
//   RunKeeper keeper(rules, profile, store, updates.active_version());
//   keeper.look_for_run();                  // at start-up, before the title
//   if (const auto* offer = keeper.offer()) ... "DEVAM ET", offer->line()
//   keeper.continue_run();                  // the rules stand where the run was
//   keeper.discard_run();                   // a new career instead
//
// Everything referred to must outlive the keeper.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Signal.h"
#include "profile/RunStore.h"
#include "profile/SaveManager.h"
#include "rules/GameManager.h"

namespace veldar {

class RunKeeper {
public:
    // What the title says of a run it offers.
    struct Offer {
        std::string manager_name;  // "T.D. Kaan Yücel"
        std::string club_name;     // the club's full name
        int season = 1;
        Phase phase = Phase::card;
        // «T.D. Kaan Yücel • Toros Demirspor • SEZON 2»
        std::string line() const;
    };

    RunKeeper(GameManager& rules, SaveManager& profile, RunStore& store, std::string content_version);
    RunKeeper(const RunKeeper&) = delete;
    RunKeeper& operator=(const RunKeeper&) = delete;

    // Reads the run file once. A run these rules can take is offered; one that
    // does not parse or that they refuse is set aside to a dated backup (one
    // line on standard error), the profile untouched; one of a newer format
    // is left where it is, not offered, and this process then keeps no run
    // so that it is never overwritten.
    void look_for_run();
    const Offer* offer() const { return offer_ ? &*offer_ : nullptr; }

    // Puts the offered run into the rules; false (and the offer gone) when
    // there is none or it no longer loads.
    bool continue_run();
    // The player starts anew: the saved run is removed and no longer offered.
    void discard_run();
    // The career has ended outside the rules' calls (the coach leaves his
    // club after a report): the saved run is removed.
    void end_career();

    bool is_keeping() const { return keeping_; }

private:
    void on_run_changed();

    GameManager& rules_;
    SaveManager& profile_;
    RunStore& store_;
    std::string content_version_;
    std::optional<Offer> offer_;
    std::optional<nlohmann::json> offered_run_;
    bool keeping_ = true;
    Connection subscription_;
};

}  // namespace veldar
