/*
 * Runs the real play screen on an endless round of sample cards, with bursts, gauges and banners
 * set off by answers and keys. run_gallery starts the app, loads the content, settles the sounds
 * and builds a Gallery, which deals its first card after a short delay. From there signals drive
 * it: a drag previews the answer's deltas, and a commit applies them to the gauge values and deals
 * the next card. Dealing, dragging and keys set target values, and the frame handler eases the
 * backdrop's shader towards them. The gauge values and the deal counter live in the Gallery, with
 * no GameManager involved.
 */
#include "dev/Gallery.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/CardDatabase.h"
#include "platform/App.h"
#include "platform/ResourceFS.h"
#include "platform/Widgets.h"
#include "profile/SaveManager.h"
#include "ui/kit/CinematicOverlay.h"
#include "ui/kit/ParticleFX.h"
#include "ui/kit/PlayColumnLayout.h"
#include "ui/kit/WidgetSounds.h"
#include "ui/screens/PlayScreen.h"
#include "ui/screens/ScreenSounds.h"
#include "ui/widgets/PillarMeter.h"
#include "ui/widgets/SwipeCard.h"

#ifdef VELDAR_GALLERY_SOUND
#include "platform/audio/OpenALBackend.h"
#include "audio/AudioManager.h"
#endif

namespace veldar {

namespace {

// The tactic under which answers are weighed in deltas_on. The tactic name on the HUD is a
// separate literal in deal_next, so a change here does not show there.
constexpr const char* COACH_TACTIC = "high_press";
using Layout = PlayColumnLayout;
constexpr float COLUMN_W = Layout::COLUMN_MAX_WIDTH;

// The chapter counts from 0; it goes to the HUD and also helps choose the weather.
struct ShowCard {
    Card card;
    std::string caption;
    int chapter = 0;
};

// A position past the end appends, so short content still gives a valid list: asking for 9 among 8
// cards inserts at 8.
void put_at(std::vector<ShowCard>& cards, std::size_t at, ShowCard card) {
    cards.insert(cards.begin() + static_cast<std::ptrdiff_t>(std::min(at, cards.size())), std::move(card));
}

// The cards the gallery deals: deck cards of every chapter, an arc opener and
// a follow-up, a crisis, a peak and every kind of match card.
std::vector<ShowCard> gallery_cards(const CardDatabase& db, Random& random) {
    std::vector<ShowCard> out;
    for (int i = 0; i < 5; ++i) {
        const auto deck = db.get_deck(CardDatabase::CHAPTER_IDS[static_cast<std::size_t>(i)]);
        if (!deck.empty()) out.push_back({*deck[0], "DESTE KARTI", i});
        // The first chapter gives a second card, its fourth, when the deck is that long.
        if (i == 0 && deck.size() > 3) out.push_back({*deck[3], "DESTE KARTI", i});
    }
    const auto& arcs = db.get_arc_cards();
    for (const Card& c : arcs)
        if (c.is_arc_opener()) {
            put_at(out, 1, {c, "HİKAYE AÇILIŞI", 0});
            break;
        }
    for (const Card& c : arcs)
        if (!c.is_arc_opener()) {
            put_at(out, 3, {c, "HİKAYE DEVAMI", 1});
            break;
        }
    // Each insertion shifts the cards behind it, so a position holds for the moment of the call
    // and reordering these calls reorders the deal. With five full decks and both arc cards there
    // are 13: deck, opener, crisis, deck, league match, follow-up, peak, cup match, deck,
    // penalties, then three deck cards.
    put_at(out, 2, {db.build_crisis_rescue_card("budget"), "KRİZ KARTI", 1});
    put_at(out, 5, {db.build_peak_opportunity_card("fans"), "ZİRVE KARTI", 2});

    MatchState league;
    // Takes the third rival, or the last one when there are fewer. The check for an empty list
    // comes first because size() - 1 would wrap round at zero.
    if (!db.RIVAL_CLUBS().empty()) league.rival = db.RIVAL_CLUBS()[std::min<std::size_t>(2, db.RIVAL_CLUBS().size() - 1)];
    league.cup_code = "league_match";
    put_at(out, 4, {db.build_matchday_card(0, league, random), "MAÇ • 1. FAZ", 1});
    // The cup match starts as a copy of the league one and so keeps its rival. The phase set on
    // the state and the first argument of build_matchday_card must change together.
    MatchState cup = league;
    cup.is_cup = true;
    cup.cup_stage_label = "ÇEYREK FİNAL";
    cup.cup_code = "cup_qf";
    cup.our_goals = 1;
    cup.phase = 1;
    cup.minute = 84;
    put_at(out, 7, {db.build_matchday_card(1, cup, random), "KUPA • 2. FAZ", 3});
    cup.phase = 2;
    cup.minute = 120;
    put_at(out, 9, {db.build_matchday_card(2, cup, random), "PENALTILAR", 3});
    return out;
}

Color eased(Color c, Color target, float k) { return c.mixed(target, k); }

// The real play screen over the stadium, dealt the gallery's cards, with the
// game's own effects on every answer and a key for each effect besides.
class Gallery {
public:
    // context_ is built from profile_ and screen_sounds_, which works because they are declared
    // before it. The cards and the widgets must exist before the signals are connected, since the
    // handlers use both.
    Gallery(App& app, const CardDatabase& db, WidgetSounds& sounds)
        : tree_(app.tree()), db_(db), sounds_(sounds), context_{db, profile_, screen_sounds_, tree_.random()} {
        cards_ = gallery_cards(db_, tree_.random());
        build();
        subs_.push_back(tree_.frame.connect([this](double dt) { on_frame(dt); }));
        subs_.push_back(tree_.unhandled_key.connect([this](KeyAction a, Key key) { on_key(a, key); }));
        subs_.push_back(tree_.viewport_changed.connect([this](Vec2 size) { fx_->sync_viewport_center(size); }));
        // Shows the starting values with a change of 0, as no answer has moved them yet.
        for (std::size_t i = 0; i < PILLAR_COUNT; ++i) play_->meter(i).set_value_animated(values_[i], 0);
        // The first card is dealt once the scene has had its first layout.
        tree_.after(0.25, [this] { deal_next(); });
    }

    // Besides the three emitters, this sets the flag that makes on_frame fire a goal every second.
    void start_bench() {
        fx_->dust().emitting = true;
        fx_->snow().emitting = true;
        fx_->embers().emitting = true;
        bench_ = true;
    }

private:
    // Children are added from back to front: stadium, particles, column, banner overlay. The
    // handlers use the pointers kept here without null checks, so build() has to run before any of
    // them.
    void build() {
        Control& root = tree_.root();
        bg_ = &root.add<ImageRect>("StadiumBackground");
        bg_->set_path("assets/backgrounds/stadium_bg.jpg");
        bg_->stretch = StretchMode::Cover;
        bg_->set_anchors_preset(Preset::FullRect);
        bg_->mouse_filter = MouseFilter::Ignore;
        // When the shader does not load, the plain image stays and on_frame skips its parameters.
        if (auto fx = ShaderEffect::load("stadium_atmosphere"); fx && fx->is_loaded()) bg_->effect = std::move(fx);

        fx_ = &root.add<ParticleFX>("ParticleFX", tree_.viewport_size());

        auto& column = root.add<Control>("PortraitShell");
        column.set_anchors(0.5f, 0, 0.5f, 1);
        // The width is the fixed maximum here, so a viewport change needs no new offsets and just
        // recentres the particles.
        column.set_offsets(-COLUMN_W / 2, 0, COLUMN_W / 2, 0);
        column.mouse_filter = MouseFilter::Ignore;

        play_ = &column.add<PlayScreen>(context_, sounds_);
        play_->place_bands(COLUMN_W);
        play_->open_play();
        subs_.push_back(play_->answer_leaned.connect([this](std::optional<Side> side, float p) { on_drag(side, p); }));
        subs_.push_back(play_->answer_chosen.connect([this](Side side, Vec2 at) { on_commit(side, at); }));

        overlay_ = &root.add<CinematicOverlay>("CinematicOverlay");
    }

    Vec2 centre(float y) const { return {tree_.viewport_size().x * 0.5f, y}; }

    void deal_next() {
        if (cards_.empty()) return;
        // next_ counts deals and is never reset; the remainder wraps it round the list. It is
        // raised before the HUD is filled, so the lines below use next_ - 1 for the card on show:
        // with 13 cards, the 14th deal takes index 0, leaves next_ at 14 and shows 1/13.
        const ShowCard& show = cards_[next_ % cards_.size()];
        ++next_;
        const Card& c = show.card;
        const Character& who = db_.get_character(c.character);
        // These are targets, not current values, so the backdrop fades from one card's mood to the
        // next. They also override what the keys set.
        target_accent_ = color_of(who.bg);
        target_matchday_ = c.is_matchday ? 1.0f : 0.0f;
        target_danger_ = c.is_crisis ? 0.8f : 0.0f;
        // A match decides the weather before the chapter does; otherwise the chapter with index 2
        // has winter and the others summer.
        fx_->set_weather(c.is_matchday ? "matchday" : (show.chapter == 2 ? "winter" : "summer"));
        HudSnapshot hud;
        hud.manager_name = "T.D. Fatih Kaya";
        hud.tactic_name = "Önde Pres";
        hud.chapter_idx = show.chapter;
        hud.chapter_step = static_cast<int>(next_ % 6);
        hud.chapter_total = 6;
        play_->show_hud(hud, "NORMAL");
        play_->set_league_line("VİTRİN  •  " + std::to_string((next_ - 1) % cards_.size() + 1) + "/" +
                               std::to_string(cards_.size()) + "  •  " + show.caption);
        // The last argument is true for the first two deals of the run, not for the first two
        // cards of each round.
        play_->show_card(c, who, next_ <= 2);
        if (c.is_crisis) fx_->spawn_danger_sparks(centre(640));
        else if (c.is_peak) fx_->spawn_goal_celebration(centre(480));
    }

    // Asks the play screen for its card, because next_ already points past the one on show.
    PillarSet deltas_on(Side side) const {
        return answer_on(play_->card().card_data(), side).deltas_for(std::string_view(COACH_TACTIC));
    }

    void on_drag(std::optional<Side> side, float progress) {
        // A drag that has no side or has barely begun counts as rest, so the preview goes and the
        // backdrop swings back.
        if (!side || progress <= 0.01f) {
            target_bias_ = 0;
            play_->clear_preview();
            return;
        }
        // Left is negative: a drag 0.4 to the left gives a target of -0.4.
        target_bias_ = *side == Side::left ? -progress : progress;
        play_->preview_answer(deltas_on(*side), progress);
    }

    // Applies the answer to the gauges and deals on. Everything that needs the answered card must
    // come before deal_next, which puts another card on the screen.
    void on_commit(Side side, Vec2 exit) {
        target_bias_ = 0;
        play_->clear_preview();
        const Card& c = play_->card().card_data();
        const Character& who = db_.get_character(c.character);
        fx_->spawn_swipe_burst(exit, color_of(who.accent), c.is_matchday);
        const PillarSet d = deltas_on(side);
        int orbs = 0;
        int biggest = 0;
        for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
            const int before = values_[i];
            values_[i] = std::clamp(values_[i] + d[i], 0, 100);
            // The change is what the gauge really moved after clamping: 16 with a delta of -20
            // falls to 0 and counts as -16. A gauge at 100 that is given more has a change of 0
            // and sends no orb.
            const int change = values_[i] - before;
            PillarMeter* m = &play_->meter(i);
            m->set_value_animated(values_[i], change);
            if (change == 0) continue;
            const bool up = change > 0;
            // The step grows with the orbs sent, not with the gauge index: 0, 0.045, 0.09. Gauges
            // that did not move therefore leave no gap. The callback copies the pointer m, as the
            // loop variable is gone when it runs.
            fx_->spawn_pillar_orb(exit, m->get_medallion_global_center(), up, 0.045 * orbs++,
                                  [m, up] { m->play_orb_impact(up); });
            biggest = std::max(biggest, std::abs(change));
        }
        // One sound covers the whole answer. Its direction comes from the card's net deltas before
        // clamping, and a net of 0 counts as up.
        if (biggest > 0) sounds_.play_meter_ping(d.net() >= 0 ? 1 : -1);
        // A run that drained a pillar starts again from the middle.
        for (int& v : values_)
            if (v == 0) v = 50;
        deal_next();
    }

    void on_key(KeyAction action, Key key) {
        if (action == KeyAction::Left) return play_->card().keyboard_swipe(Side::left);
        if (action == KeyAction::Right) return play_->card().keyboard_swipe(Side::right);
        // Accept skips the card: the next one is dealt and the gauges keep their values.
        if (action == KeyAction::Accept) return deal_next();
        // The effect layer lies under every element, so the showcase fires its
        // bursts in the open band between the chapter row and the dialogue.
        const Vec2 open = centre(280);
        switch (key) {
            case Key::Num1: fx_->spawn_swipe_burst(open - Vec2{180, 0}, COL_EMERALD); break;
            case Key::Num2: fx_->spawn_swipe_burst(open + Vec2{180, 0}, COL_GOLD_BRIGHT, true); break;
            case Key::Num3: fx_->spawn_goal_celebration(centre(320)); break;
            // The danger tint toggles. After a crisis card its target is 0.8, so the first press
            // turns it off and the next sets 0.9.
            case Key::Num4: fx_->spawn_danger_sparks(open); target_danger_ = target_danger_ > 0 ? 0 : 0.9f; break;
            case Key::Num5: fx_->spawn_confetti_cannon(open.x, tree_.viewport_size().y); break;
            case Key::Num6: fx_->spawn_ring_pulse(open, COL_GOLD_BRIGHT); break;
            case Key::Num7:
                for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
                    PillarMeter* m = &play_->meter(i);
                    // Gauges 0 and 2 get a rising orb, 1 and 3 a falling one. This is for show and
                    // leaves values_ alone.
                    const bool up = i % 2 == 0;
                    fx_->spawn_pillar_orb(open, m->get_medallion_global_center(), up, 0.045 * static_cast<double>(i),
                                          [m, up] { m->play_orb_impact(up); });
                }
                break;
            case Key::W: fx_->set_weather("winter"); break;
            // S and M move the match tint along with the weather, while W leaves it as it was. The
            // next deal sets both again.
            case Key::S: fx_->set_weather("summer"); target_matchday_ = 0; break;
            case Key::M: fx_->set_weather("matchday"); target_matchday_ = 1; break;
            case Key::G:
                fx_->spawn_goal_celebration(centre(320));
                overlay_->play_goal_cinematic(true, "67' Kaptan Arda ceza sahası dışından füzeyi ateşledi!");
                break;
            case Key::R:
                fx_->spawn_danger_sparks(centre(320));
                overlay_->play_goal_cinematic(false, "81' Rakip kontrada affetmedi, skor eşit.");
                break;
            // The braces end the scope of club; without them the jump to default would cross its
            // initialisation, which does not compile.
            case Key::C: {
                const Club& club = db_.get_club("ege_firtinasi");
                fx_->spawn_goal_celebration(centre(540));
                overlay_->play_contract_stamp(club.name, color_of(club.primary), icon_path(club.icon), nullptr);
                break;
            }
            default: break;
        }
    }

    // Each value covers a share of its remaining distance, rate times dt. At 60 frames a second
    // the bias closes about 13% per frame and the match tint 5%, so the tilt follows the finger
    // while moods drift. The cap at 1 makes a long frame land on the target instead of
    // overshooting: 8 times 0.5 s would be 4.
    void on_frame(double dt) {
        const float f = static_cast<float>(dt);
        accent_ = eased(accent_, target_accent_, std::min(1.0f, 3.5f * f));
        matchday_ += (target_matchday_ - matchday_) * std::min(1.0f, 3.0f * f);
        danger_ += (target_danger_ - danger_) * std::min(1.0f, 3.0f * f);
        bias_ += (target_bias_ - bias_) * std::min(1.0f, 8.0f * f);
        if (bg_->effect) {
            bg_->effect->set("accent_tint", accent_);
            bg_->effect->set("matchday_mix", matchday_);
            bg_->effect->set("danger_mix", danger_);
            bg_->effect->set("swipe_bias", bias_);
        }
        if (bench_) {
            bench_clock_ += dt;
            if (bench_clock_ >= 1.0) {
                // Starts again from 0 and drops the remainder, so one long frame fires one
                // celebration and not several.
                bench_clock_ = 0;
                fx_->spawn_goal_celebration(centre(320));
                overlay_->play_goal_cinematic(true, "GOOOOL!");
            }
        }
    }

    SceneTree& tree_;
    const CardDatabase& db_;
    WidgetSounds& sounds_;
    SaveManager profile_;  // the play screen reads no profile; an empty one
    SilentScreenSounds screen_sounds_;
    // Must stay below profile_ and screen_sounds_, because members are initialised in the order
    // they are declared.
    ScreenContext context_;
    std::vector<ShowCard> cards_;
    std::size_t next_ = 0;
    std::array<int, PILLAR_COUNT> values_{52, 47, 58, 16};
    std::vector<Connection> subs_;

    ImageRect* bg_ = nullptr;
    ParticleFX* fx_ = nullptr;
    PlayScreen* play_ = nullptr;
    CinematicOverlay* overlay_ = nullptr;

    Color accent_ = Color::hex("1B4D36");
    Color target_accent_ = Color::hex("1B4D36");
    // Each pair holds the value now on the shader and the one it is easing towards; handlers write
    // the second, on_frame the first.
    float matchday_ = 0, target_matchday_ = 0;
    float danger_ = 0, target_danger_ = 0;
    float bias_ = 0, target_bias_ = 0;
    bool bench_ = false;
    double bench_clock_ = 0;
};

}  // namespace

int run_gallery(AppOptions options, WidgetSounds* sounds) {
    options.bench_label = "gallery";
    App app(options);
    if (!app.start()) return 1;
    // --seed N makes the deal and the particles repeat run to run, so two
    // builds can be benchmarked and their pictures compared on the same frames.
    for (std::size_t i = 0; i + 1 < options.extra.size(); ++i)
        if (options.extra[i] == "--seed") app.tree().random().reseed(std::strtoull(options.extra[i + 1].c_str(), nullptr, 10));
    std::vector<ContentError> errors;
    auto db = CardDatabase::load(ResourceFS::instance(), errors);
    if (!db) {
        for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.text().c_str());
        return 1;
    }
#ifdef VELDAR_GALLERY_SOUND
    // The real sound service unless the caller brought its own sounds.
    std::unique_ptr<OpenALBackend> backend;
    // Declared outside the if so that they last through app.run(). They are destroyed in reverse,
    // so the sounds go before the audio manager and the manager before its backend.
    std::unique_ptr<AudioManager> audio;
    std::unique_ptr<WidgetSounds> audio_sounds;
    if (!sounds) {
        backend = std::make_unique<OpenALBackend>();
        audio = std::make_unique<AudioManager>(app.tree(), *backend, ResourceFS::instance(), app.tree().random(),
                                               nullptr);
        audio_sounds = std::make_unique<SoundsOf<AudioManager>>(*audio);
        sounds = audio_sounds.get();
    }
#endif
    // Built after the reseeding above, because the constructor already draws from the tree's
    // generator for the match cards.
    Gallery gallery(app, *db, sounds ? *sounds : silent_widget_sounds());

    // The bench runs every ambient layer at once and a goal celebration with
    // its confetti every second: the heaviest the play screen gets.
    if (options.bench_frames > 0) gallery.start_bench();
    return app.run();
}

}  // namespace veldar
