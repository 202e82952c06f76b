/*
 * Opens one named scene over the stadium and turns the run into an exit code. The registry fills
 * itself on first use; run_dev_scene looks the name up there, takes its own flags out of the extra
 * arguments, then starts the app and builds the services and the column. The scene's open function
 * receives all of these as references in a SceneEnv, puts its screens into the column, and reports
 * signals as JSON lines through announce. Order matters at the end: the connections go first, then
 * the tree, then the services as the locals unwind.
 */
#include "dev/DevScenes.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/ResourceFS.h"
#include "platform/Widgets.h"
#include "platform/audio/OpenALBackend.h"
#include "audio/AudioManager.h"
#include "app/ProfileSoundSwitches.h"
#include "ui/kit/ParticleFX.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlayColumnLayout.h"

namespace veldar {

namespace {

// Takes "--flag VALUE" out of args; false when the flag is absent, and
// `error` set when its value is missing.
bool take_value(std::vector<std::string>& args, const std::string& flag, std::string& value, std::string& error) {
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it != flag) continue;
        if (it + 1 == args.end()) {
            error = flag + " needs a value";
            return false;
        }
        value = *(it + 1);
        // Erasing invalidates the iterators, so the value is copied before and the loop is left at
        // once. A second use of the flag stays in args.
        args.erase(it, it + 2);
        return true;
    }
    return false;
}

// The stadium behind every scene, dressed like the career screens' moment.
void build_backdrop(SceneTree& tree, ParticleFX*& fx) {
    Control& root = tree.root();
    auto& bg = root.add<ImageRect>("StadiumBackground");
    bg.set_path("assets/backgrounds/stadium_bg.jpg");
    bg.stretch = StretchMode::Cover;
    bg.set_anchors_preset(Preset::FullRect);
    bg.mouse_filter = MouseFilter::Ignore;
    if (auto effect = ShaderEffect::load("stadium_atmosphere"); effect && effect->is_loaded()) {
        effect->set("accent_tint", Color::hex("163932"));
        effect->set("matchday_mix", 0.0f);
        effect->set("danger_mix", 0.0f);
        effect->set("swipe_bias", 0.0f);
        bg.effect = std::move(effect);
    }
    fx = &root.add<ParticleFX>("ParticleFX", tree.viewport_size());
}

void place_column(Control& column, Vec2 viewport) {
    // Both side anchors sit at the middle, so a column 720 wide runs from -360 to 360 around it.
    const float w = PlayColumnLayout::column_width(viewport.x);
    column.set_anchors(0.5f, 0, 0.5f, 1);
    column.set_offsets(-w / 2, 0, w / 2, 0);
}

// Gives 64 for a bad command line, apart from the 1 that a failed start or content load returns.
int fail(const std::string& problem) {
    std::fprintf(stderr, "veldar-dev --screen: %s\n", problem.c_str());
    return 64;
}

}  // namespace

void SceneEnv::announce(std::string_view event, const nlohmann::json& args) {
    // The ordered type keeps "event" ahead of "args"; the plain json type would sort the keys.
    nlohmann::ordered_json line;
    line["event"] = event;
    line["args"] = args;
    std::printf("%s\n", line.dump().c_str());
    // Output to a pipe is buffered, so without the flush a waiting script would see the line late.
    std::fflush(stdout);
}

// The pointer leads into the vector, so a later add() may leave it dangling.
const DevScene* DevSceneRegistry::find(std::string_view name) const {
    for (const DevScene& s : scenes_)
        if (s.name == name) return &s;
    return nullptr;
}

const DevSceneRegistry& dev_scenes() {
    static const DevSceneRegistry registry = [] {
        DevSceneRegistry r;
        register_career_scenes(r);
#ifndef VELDAR_NO_MODAL_SCENES
        register_modal_scenes(r);
#endif
        return r;
    }();
    return registry;
}

int run_dev_scene(AppOptions options, const std::string& name) {
    const DevSceneRegistry& scenes = dev_scenes();
    if (name == "list") {
        for (const DevScene& s : scenes.all()) std::printf("%s\n", s.name.c_str());
        return 0;
    }
    const DevScene* scene = scenes.find(name);
    if (!scene) return fail("no scene named \"" + name + "\" (veldar-dev --screen list names them)");

    std::string error, data_dir, seed_text;
    take_value(options.extra, "--data-dir", data_dir, error);
    take_value(options.extra, "--seed", seed_text, error);
    if (!error.empty()) return fail(error);
    if (!options.extra.empty()) return fail("unknown argument: " + options.extra.front());
    std::uint64_t seed = 1;
    if (!seed_text.empty()) {
        // Rejects "12x" because parsing stops before the end, "-1" because the type is unsigned,
        // and numbers past 64 bits through ec.
        const auto [end, ec] = std::from_chars(seed_text.data(), seed_text.data() + seed_text.size(), seed);
        if (ec != std::errc() || end != seed_text.data() + seed_text.size()) return fail("--seed needs a whole number");
    }

    options.bench_label = "screen " + name;
    App app(options);
    if (!app.start()) return 1;
    std::vector<ContentError> errors;
    auto db = CardDatabase::load(ResourceFS::instance(), errors);
    if (!db) {
        for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.text().c_str());
        return 1;
    }

    Random random(seed);
    SaveManager profile = data_dir.empty() ? SaveManager() : SaveManager(data_dir);
    profile.load_save();
    ProfileSoundSwitches switches(profile);
    OpenALBackend output;
    AudioManager audio(app.tree(), output, ResourceFS::instance(), random, &switches);
    ScreenSoundsOf<AudioManager> screen_sounds(audio);
    ScreenContext screens{*db, profile, screen_sounds, random};
    GameManager rules(*db, profile, audio, random);

    SceneTree& tree = app.tree();
    ParticleFX* fx = nullptr;
    build_backdrop(tree, fx);
    auto& column = tree.root().add<Control>("PortraitShell");
    column.mouse_filter = MouseFilter::Ignore;
    place_column(column, tree.viewport_size());

    SceneEnv env{tree, column, *db, profile, rules, random, screens, {}, {}};
    // Captures env, column and fx by reference, which is why these connections are cleared before
    // the tree.
    env.connections.push_back(tree.viewport_changed.connect([&](Vec2 size) {
        place_column(column, size);
        fx->sync_viewport_center(size);
    }));
    env.connections.push_back(tree.unhandled_key.connect([&](KeyAction action, Key) {
        // on_accept is looked up at each key press, so the scene may set or replace it at any
        // time.
        if (action == KeyAction::Accept && env.on_accept) env.on_accept();
    }));
    scene->open(env);
    const int code = app.run();
    env.connections.clear();
    // The screens go while the services they were built with still exist.
    tree.clear();
    return code;
}

}  // namespace veldar
