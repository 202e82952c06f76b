/*
 * Runs the careers over worker threads, adds up what happened in them and writes the sums as a
 * text table or as JSON. simulate gives each worker a range of career numbers and a tally of its
 * own; play_career drives one game through its phases, and signal handlers and the loop itself
 * count into that tally. The tallies are merged only after every worker has been joined, so
 * counting needs no locks. The two writers work from the finished result and use the content
 * database for the names and order of trophies, endings and cards.
 */
#include "Simulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "foundation/Random.h"
#include "rules/GameManager.h"
#include "profile/SaveManager.h"
#include "rules/SoundCues.h"

namespace veldar {

namespace {

// Turns neighbouring career numbers into unrelated-looking seeds. The arithmetic wraps modulo 2^64
// on purpose, and each step can be undone (odd multipliers, xor with a right shift), so two
// careers of one run cannot get the same seed. Changing a constant changes the figures for every
// seed.
std::uint64_t career_seed(std::uint64_t seed, std::uint64_t career) {
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * (career + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// One worker's private counts. Its groups stand in the same order as in every other tally, because
// the merge pairs them by index.
struct Tally {
    std::vector<GroupStats> groups;
    std::unordered_map<std::string, std::uint64_t> cards_dealt;
    std::uint64_t stuck = 0;
};

bool playable(const CardChoice& c) { return !c.empty(); }

// The side whose real outcome leaves the lowest pillar highest, then the
// larger total, then the left.
Side careful_side(const GameManager& gm) {
    // The dereference relies on play_career having checked that there is a card and that at least
    // one side is playable.
    const Card& card = *gm.current_card();
    if (!playable(card.right)) return Side::left;
    if (!playable(card.left)) return Side::right;
    // Pairs compare by the lowest pillar first and by the sum only when those are equal: {30, 210}
    // beats {30, 200}, but {31, 150} beats both.
    const auto score = [&](Side side) {
        const PillarSet after = gm.preview_answer(side);
        int low = 100, sum = 0;
        for (int v : after.values) low = std::min(low, v), sum += v;
        return std::pair{low, sum};
    };
    // The strict comparison is what sends a full tie to the left.
    return score(Side::right) > score(Side::left) ? Side::right : Side::left;
}

// The side whose preview (effects plus the tactic's bonus) leaves the lowest
// pillar highest; ties go to the larger total, then to the left.
Side greedy_side(const GameManager& gm) {
    const Card& card = *gm.current_card();
    const auto score = [&](const CardChoice& c) {
        // This adds the deltas to a copy of the pillars, so trying a side does not change the
        // game.
        PillarSet after = gm.pillars() + c.deltas_for(gm.tactic_id());
        int low = 100, sum = 0;
        for (int& v : after.values) {
            // Clamping before scoring keeps a gain beyond the top from counting: 95 with +10
            // scores as 100, not 105, and 5 with -12 scores as 0.
            v = std::clamp(v, 0, 100);
            low = std::min(low, v);
            sum += v;
        }
        return std::pair{low, sum};
    };
    if (!playable(card.right)) return Side::left;
    if (!playable(card.left)) return Side::right;
    return score(card.right) > score(card.left) ? Side::right : Side::left;
}

// Plays career number index to its end and adds it to tally. All game state is local to the call,
// so nothing carries over from one career to the next, and the result depends on config and index,
// not on which worker runs it.
void play_career(const CardDatabase& db, const SimConfig& config, std::uint64_t index, Tally& tally) {
    // Careers go round the groups in turn. With 2 clubs and 3 tactics, career 7 falls to group 1,
    // the first club with the second tactic; group sizes differ by at most one.
    const std::size_t group_index = index % tally.groups.size();
    GroupStats& g = tally.groups[group_index];
    const std::uint64_t seed = career_seed(config.seed, index);
    Random chance(seed);
    // The random policy draws from its own generator, so its choices do not use up numbers from
    // the game's sequence.
    Random policy_chance(seed ^ 0xA5A5A5A5DEADBEEFull);
    SaveManager profile;
    SilentSoundCues sound;
    GameManager gm(db, profile, sound, chance);

    // The handlers are connected before the manager is created and a club signed, so that cards
    // presented during those calls are counted too.
    std::vector<Connection> links;
    std::optional<SeasonReport> report;
    bool rescue_this_season = false;
    links.push_back(gm.card_presented.connect([&](const Card& card) {
        ++tally.cards_dealt[card.id];
        // This stays set once a rescue card has come, so a season with several of them still
        // counts as one.
        rescue_this_season |= card.is_crisis;
    }));
    links.push_back(gm.matchday_finished.connect([&](MatchState, MatchResult, std::string) { ++g.matches; }));
    links.push_back(gm.season_summary_ready.connect([&](SeasonReport r) { report = std::move(r); }));
    links.push_back(gm.game_over.connect([&](Ending e, RunSummary, bool) { ++g.dismissals[e.id]; }));

    ++g.careers;
    gm.create_manager("Kaan", "Yücel", g.tactic, config.difficulty);
    gm.sign_club(g.club);
    ++g.seasons_started;
    int seasons_done = 0;
    for (;;) {
        const Phase phase = gm.phase();
        if (phase == Phase::dismissed) {
            // The season that ends in dismissal has no report, so its rescue flag is added here.
            // With seasons_done still 0 the career also counts as a first-season dismissal.
            g.seasons_with_rescue += rescue_this_season;
            g.first_season_dismissals += seasons_done == 0;
            break;
        }
        // The report arrives through the signal and the phase through the game; both are needed
        // here, as the figures below come from the report.
        if (phase == Phase::season_report && report) {
            g.seasons_with_rescue += rescue_this_season;
            rescue_this_season = false;
            const auto& p = gm.pillars().values;
            g.seasons_in_balance += std::all_of(p.begin(), p.end(), [](int v) { return v >= 35 && v <= 90; });
            ++g.seasons_survived;
            g.cup_titles += report->cup_won;
            g.league_titles += report->is_league_champ;
            // The board's answer is copied out because the next line empties the report, which
            // keeps one report from being counted for two seasons.
            const bool renew = report->board_offers_renewal;
            report.reset();
            // The limit is tested before another season is counted as started: with seasons at 3,
            // the third report leaves seasons_started at 3. A refusal after that last season is
            // therefore not added to renewals_refused.
            if (++seasons_done >= config.seasons) break;
            ++g.seasons_started;
            if (renew) {
                gm.continue_at_current_club();
            } else {
                ++g.renewals_refused;
                // A refused coach signs for the same club again, so the whole career stays within
                // its group.
                gm.sign_club(g.club);
            }
            continue;
        }
        if (phase == Phase::chapter_splash) {
            gm.proceed_after_chapter_splash();
            continue;
        }
        const Card* card = gm.current_card();
        // A career that cannot go on is counted as stuck and left, since the loop would otherwise
        // have no answer to commit. Past this point at least one side is playable.
        if (!card || (!playable(card->left) && !playable(card->right))) {
            ++tally.stuck;
            break;
        }
        Side side = Side::left;
        if (config.policy == Policy::greedy) {
            side = greedy_side(gm);
        } else if (config.policy == Policy::careful) {
            side = careful_side(gm);
        } else {
            // One number is drawn for each answer, even when only one side is playable. If the
            // draw lands on the empty side, the other is taken.
            side = policy_chance.real() < 0.5 ? Side::left : Side::right;
            if (!playable(side == Side::left ? card->left : card->right))
                side = side == Side::left ? Side::right : Side::left;
        }
        gm.commit_choice(side);
        ++g.answers;
    }
    // The profile was new for this career, so the trophies in it were won here.
    for (const auto& t : profile.data().unlocked_trophies) ++g.trophies[t];
}

}  // namespace

std::string_view policy_name(Policy policy) noexcept {
    switch (policy) {
        case Policy::greedy: return "greedy";
        case Policy::careful: return "careful";
        case Policy::random: break;
    }
    return "random";
}

// Adds the counters of the same club and tactic. The names are left alone, so the caller must pair
// the groups correctly.
void GroupStats::merge(const GroupStats& o) {
    careers += o.careers;
    seasons_started += o.seasons_started;
    seasons_survived += o.seasons_survived;
    for (const auto& [k, v] : o.dismissals) dismissals[k] += v;
    answers += o.answers;
    matches += o.matches;
    cup_titles += o.cup_titles;
    league_titles += o.league_titles;
    renewals_refused += o.renewals_refused;
    seasons_with_rescue += o.seasons_with_rescue;
    first_season_dismissals += o.first_season_dismissals;
    seasons_in_balance += o.seasons_in_balance;
    for (const auto& [k, v] : o.trophies) trophies[k] += v;
}

// Only the time taken and the threads setting in the copied config may differ between runs that
// vary just the number of threads: the counts are integer sums, and the maps are ordered by key.
SimResult simulate(const CardDatabase& db, const SimConfig& config) {
    const auto start = std::chrono::steady_clock::now();
    SimResult result;
    result.config = config;

    Tally blank;
    for (const auto& club : config.clubs)
        for (const auto& tactic : config.tactics) {
            GroupStats g;
            g.club = club;
            g.tactic = tactic;
            blank.groups.push_back(g);
        }
    // With no groups or no careers the result holds just the config. Going on would divide by
    // zero, in the group index or in the split over threads.
    if (blank.groups.empty() || config.careers == 0) return result;

    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of one.
    unsigned threads = config.threads ? config.threads : std::max(1u, std::thread::hardware_concurrency());
    // No more threads than careers, so every worker has something to play.
    threads = static_cast<unsigned>(std::min<std::uint64_t>(threads, config.careers));
    std::vector<Tally> tallies(threads, blank);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // Each range ends where the next begins, so no career is skipped or played twice. Ten
            // careers on four threads split into 0-2, 2-5, 5-7 and 7-10, the end being exclusive.
            const std::uint64_t begin = config.careers * t / threads;
            const std::uint64_t end = config.careers * (t + 1) / threads;
            for (std::uint64_t i = begin; i < end; ++i) play_career(db, config, i, tallies[t]);
        });
    }
    for (auto& w : workers) w.join();

    result.groups = blank.groups;
    for (const auto& tally : tallies) {
        for (std::size_t i = 0; i < tally.groups.size(); ++i) result.groups[i].merge(tally.groups[i]);
        for (const auto& [k, v] : tally.cards_dealt) result.cards_dealt[k] += v;
        result.stuck_careers += tally.stuck;
    }
    // Generated cards are not found in the content and many cards have no arc, so both are passed
    // over. Cards that share an arc and step add up under one key.
    for (const auto& [id, n] : result.cards_dealt)
        if (const Card* card = db.find_card(id); card && card->arc_id)
            result.arc_stages[*card->arc_id + " " + card->arc_step] += n;
    for (const Card& card : db.get_cards())
        if (!result.cards_dealt.count(card.id)) result.never_dealt.push_back(card.id);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

namespace {

// An empty whole gives 0 instead of NaN. This happens with fewer careers than groups, where the
// last groups have none.
double share(std::uint64_t part, std::uint64_t whole) { return whole ? static_cast<double>(part) / whole : 0.0; }

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string pad(std::string text, std::size_t width, bool right = false) {
    // Widths count code points, so Turkish letters line up.
    std::size_t shown = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "Yücel" is six bytes
    // but five columns. Text wider than its column is returned uncut.
    for (unsigned char c : text) shown += (c & 0xC0) != 0x80;
    if (shown >= width) return text;
    const std::string fill(width - shown, ' ');
    return right ? fill + text : text + fill;
}

}  // namespace

std::string result_table(const CardDatabase& db, const SimResult& r) {
    std::ostringstream o;
    o << "veldar-sim: " << r.config.careers << " careers, seed " << r.config.seed << ", policy "
      << policy_name(r.config.policy) << ", difficulty " << r.config.difficulty << ", up to " << r.config.seasons
      << " seasons, " << fixed(r.seconds, 2) << " s\n\n";

    o << pad("club", 16) << pad("tactic", 12) << pad("careers", 9, true) << pad("seasons", 9, true)
      << pad("survived", 10, true) << pad("fans", 7, true) << pad("budget", 7, true) << pad("squad", 7, true)
      << pad("board", 7, true) << pad("cards/ssn", 10, true) << pad("match/ssn", 10, true) << pad("cups", 7, true)
      << pad("titles", 7, true) << pad("1st-out", 8, true) << pad("rescue", 8, true) << pad("balance", 8, true)
      << "\n";
    for (const auto& g : r.groups) {
        // The group is const, so the lookup uses find; an ending that never occurred prints as 0.
        auto dismissed = [&](const char* id) {
            const auto it = g.dismissals.find(id);
            return std::to_string(it == g.dismissals.end() ? 0 : it->second);
        };
        o << pad(g.club, 16) << pad(g.tactic, 12) << pad(std::to_string(g.careers), 9, true)
          << pad(std::to_string(g.seasons_started), 9, true)
          << pad(fixed(100.0 * share(g.seasons_survived, g.seasons_started), 1) + "%", 10, true)
          << pad(dismissed("fans_low"), 7, true) << pad(dismissed("budget_low"), 7, true)
          << pad(dismissed("squad_low"), 7, true) << pad(dismissed("board_low"), 7, true)
          << pad(fixed(share(g.answers, g.seasons_started), 1), 10, true)
          << pad(fixed(share(g.matches, g.seasons_started), 2), 10, true) << pad(std::to_string(g.cup_titles), 7, true)
          << pad(std::to_string(g.league_titles), 7, true)
          << pad(fixed(100.0 * share(g.first_season_dismissals, g.careers), 1) + "%", 8, true)
          << pad(fixed(100.0 * share(g.seasons_with_rescue, g.seasons_started), 1) + "%", 8, true)
          << pad(fixed(100.0 * share(g.seasons_in_balance, g.seasons_started), 1) + "%", 8, true) << "\n";
    }
    o << "(fans/budget/squad/board: dismissals by that pillar; cards/ssn and match/ssn: answers and matches per season "
         "started; 1st-out: careers dismissed in their first season; rescue: seasons that dealt a rescue card; "
         "balance: seasons ended with every pillar 35..90)\n\n";

    o << "trophy rates (share of careers)\n" << pad("club", 16) << pad("tactic", 12);
    // Ids are cut to nine bytes so that a ten-wide column keeps a space between headings.
    for (const auto& t : db.TROPHIES()) o << pad(t.id.substr(0, 9), 10, true);
    o << "\n";
    for (const auto& g : r.groups) {
        o << pad(g.club, 16) << pad(g.tactic, 12);
        for (const auto& t : db.TROPHIES()) {
            const auto it = g.trophies.find(t.id);
            o << pad(fixed(100.0 * share(it == g.trophies.end() ? 0 : it->second, g.careers), 1) + "%", 10, true);
        }
        o << "\n";
    }

    o << "\narc stages dealt\n";
    for (const auto& [stage, n] : r.arc_stages) o << "  " << pad(stage, 24) << pad(std::to_string(n), 10, true) << "\n";

    std::vector<std::pair<std::uint64_t, std::string>> cards;
    for (const Card& card : db.get_cards()) {
        const auto it = r.cards_dealt.find(card.id);
        cards.push_back({it == r.cards_dealt.end() ? 0 : it->second, card.id});
    }
    // Stable, so cards dealt equally often stay in content order.
    std::stable_sort(cards.begin(), cards.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    o << "\ncontent cards dealt, most to least\n";
    for (const auto& [n, id] : cards) o << "  " << pad(id, 24) << pad(std::to_string(n), 10, true) << "\n";
    o << "\ngenerated cards dealt\n";
    // An id that was dealt but is not in the content belongs to a generated card.
    for (const auto& [id, n] : r.cards_dealt)
        if (!db.find_card(id)) o << "  " << pad(id, 24) << pad(std::to_string(n), 10, true) << "\n";

    o << "\nnever dealt (" << r.never_dealt.size() << "):";
    for (const auto& id : r.never_dealt) o << " " << id;
    o << "\n";
    if (r.stuck_careers) o << "careers stopped with no playable answer: " << r.stuck_careers << "\n";
    return o.str();
}

// Shares are fractions from 0 to 1 here, where the table prints percentages. Within a group
// "seasons" is the number started; at the top level it is the limit per career.
nlohmann::json result_json(const CardDatabase& db, const SimResult& r) {
    using nlohmann::json;
    json groups = json::array();
    for (const auto& g : r.groups) {
        json trophy_rates = json::object();
        for (const auto& t : db.TROPHIES()) {
            const auto it = g.trophies.find(t.id);
            trophy_rates[t.id] = share(it == g.trophies.end() ? 0 : it->second, g.careers);
        }
        json dismissals = json::object();
        for (const auto& e : db.ENDINGS()) {
            const auto it = g.dismissals.find(e.id);
            // Zeros are written as well, so every group has the same keys. Endings whose id lacks
            // the "_low" suffix are left out.
            if (e.id.ends_with("_low")) dismissals[e.id] = it == g.dismissals.end() ? 0 : it->second;
        }
        groups.push_back({{"club", g.club},
                          {"tactic", g.tactic},
                          {"careers", g.careers},
                          {"seasons", g.seasons_started},
                          {"seasons_survived", g.seasons_survived},
                          {"survived_share", share(g.seasons_survived, g.seasons_started)},
                          {"dismissals", dismissals},
                          {"mean_cards_per_season", share(g.answers, g.seasons_started)},
                          {"mean_matches_per_season", share(g.matches, g.seasons_started)},
                          {"cup_titles", g.cup_titles},
                          {"league_titles", g.league_titles},
                          {"renewals_refused", g.renewals_refused},
                          {"seasons_with_rescue", g.seasons_with_rescue},
                          {"first_season_dismissals", g.first_season_dismissals},
                          {"seasons_in_balance", g.seasons_in_balance},
                          {"trophy_rates", trophy_rates}});
    }
    return {{"careers", r.config.careers},
            {"seed", r.config.seed},
            {"policy", policy_name(r.config.policy)},
            {"difficulty", r.config.difficulty},
            {"seasons", r.config.seasons},
            {"seconds", r.seconds},
            {"groups", groups},
            {"cards_dealt", r.cards_dealt},
            {"arc_stages_dealt", r.arc_stages},
            {"never_dealt", r.never_dealt},
            {"stuck_careers", r.stuck_careers}};
}

}  // namespace veldar
