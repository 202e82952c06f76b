#include "app/Game.h"

#include <cstdio>
#include <cstring>
#include <iostream>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/PlayState.h"
#endif

#include "platform/FrameBench.h"
#include "platform/ResourceFS.h"
#include "platform/os/DataDirectory.h"
#include "platform/os/DataFolderLock.h"
#include "platform/Containers.h"
#include "platform/Widgets.h"

namespace veldar {

namespace {

void print_errors(const std::vector<ContentError>& errors) {
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.text().c_str());
}

// The content, read after the update service has mounted a stored patch. A
// patch whose content does not load is refused, and the packaged content
// stands; only broken packaged content stops the game.
std::optional<CardDatabase> load_content(UpdateManager& updates) {
    std::vector<ContentError> errors;
    auto db = CardDatabase::load(ResourceFS::instance(), errors);
    if (db) return db;
    if (!updates.is_patch_loaded()) {
        print_errors(errors);
        return db;
    }
    updates.refuse_patch(errors.empty() ? std::string("unreadable content") : errors.front().text());
    errors.clear();
    db = CardDatabase::load(ResourceFS::instance(), errors);
    if (!db) print_errors(errors);
    return db;
}

AppOptions for_the_game(AppOptions options) {
    options.bench_label = "game";
    return options;
}

#ifdef __EMSCRIPTEN__
// The session the page runs, for veldar_play_state.
GameSession* page_session = nullptr;
#endif

// Said once for each stretch of failures, as the store itself says it.
void report_profile_write_failure(const std::filesystem::path& path, int error_code) {
    std::fprintf(stderr, "SaveManager: the profile could not be written to %s (%s); play goes on and later changes will be tried again.\n",
                 path.c_str(), std::strerror(error_code));
}

}  // namespace

#ifdef __EMSCRIPTEN__
// The page's read-only view of the run (app/PlayState.h) as JSON text, or
// "null" before the game has started. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* veldar_play_state() {
    static std::string out;
    out = page_session ? play_state(*page_session).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : "null";
    return out.c_str();
}
#endif

GameSession::GameSession(AppOptions options, GameOptions game)
    : game_(std::move(game)), app_(for_the_game(std::move(options))),
      random_(game_.seed ? Random(*game_.seed) : Random()), profile_writer_(report_profile_write_failure) {}

int GameSession::run() {
    const int code = app_.run();
    if (profile_) profile_->wait_for_writes();
    return code;
}

GameSession::~GameSession() {
#ifdef __EMSCRIPTEN__
    if (page_session == this) page_session = nullptr;
#endif
    if (media_) media_->updates.set_reload_hook(nullptr);
    main_.reset();
}

bool GameSession::start() {
    std::string error;
    if (!game_.rules_setup.empty() && !setup_.load(game_.rules_setup, error)) {
        std::fprintf(stderr, "veldar: --rules-setup %s\n", error.c_str());
        return false;
    }
    // The data folder is made before anything is written to it, for its
    // owner alone; without it play goes on and nothing is kept.
    const std::filesystem::path data_dir = resolve_data_dir(game_);
    std::string problem;
    if (!prepare_data_dir(data_dir, problem)) std::fprintf(stderr, "veldar: %s\n", problem.c_str());
    if (!take_data_folder(data_dir)) return false;
    SceneTree& tree = app_.tree();
    tree.set_random(random_);
    // The services start on a worker while the window and GL open; the
    // window's parts (the display, the viewport, the title) come after.
    bool services_ready = false;
    if (!app_.start([&] { services_ready = start_services(data_dir); }) || !services_ready) return false;
    app_.on_focus_lost = [this] { profile_->wait_for_writes(); };
    // The stadium decodes on its worker while the title is built (the
    // decode's size follows the window, known only now).
    if (!app_.options().headless) background_picture_ = Image::load(Main::BACKGROUND_PICTURE);
    player_settings_ = std::make_unique<PlayerSettings>(*settings_, media_->audio, media_->updates,
                                                        app_.options().headless ? nullptr : &app_.display());
    player_settings_->apply_all();

    // The window rule is for a player's desktop window; a size asked for on
    // the command line (screenshots, benchmarks) stands as given.
    const AppOptions& o = app_.options();
    Display* display = o.window_given || o.headless ? nullptr : &app_.display();
    services_ = std::make_unique<MainServices>(
        MainServices{*content_, *rules_, *profile_, media_->audio, media_->updates, random_, *player_settings_, display,
                     run_keeper_.get()});
    main_ = std::make_unique<Main>(tree, *services_, memory_);
    background_picture_.reset();
    mark_startup("title built");
    // After a pack mount the faces and images are already dropped; the scene
    // is rebuilt at the end of the frame, outside the handler that asked.
    media_->updates.set_reload_hook([this] { app_.tree().defer([this] { rebuild_main(); }); });

    if (setup_.size() > 0) {
        console_ = std::make_unique<RulesConsole>(*rules_, *content_, *profile_, random_, std::cout);
        setup_.start(tree, *console_);
    }
#ifdef __EMSCRIPTEN__
    page_session = this;
#endif
    return true;
}

// The settings, the profile, sound and updates, the content and the rules:
// everything start-up builds that needs neither the window nor the tree's
// viewport. False when the content cannot be played.
bool GameSession::start_services(const std::filesystem::path& data_dir) {
    SceneTree& tree = app_.tree();
    settings_ = std::make_unique<SettingsStore>(resolve_config_dir(game_), data_dir);
    settings_->load();
    for (const auto& w : settings_->warnings()) std::fprintf(stderr, "veldar: %s\n", w.c_str());
    UpdateOverrides updates = game_.updates;
    updates.server_url = resolve_update_server(game_, settings_->settings());
    profile_ = std::make_unique<SaveManager>(data_dir);
    profile_->load_save();
    // Answers save the profile; the disk is waited for off the frame, and
    // when the player leaves the window or the game.
    profile_->write_in_background(&profile_writer_);
    mark_startup("profile loaded");
    // The update service comes first inside: a stored patch is mounted before
    // anything else is read from the resources.
    media_ = std::make_unique<MediaServices>(tree, ResourceFS::instance(), *profile_, random_, data_dir, updates,
                                             settings_->settings().auto_update_check);
    mark_startup("sound and updates ready");
    content_ = load_content(media_->updates);
    if (!content_) return false;
    rules_ = std::make_unique<GameManager>(*content_, *profile_, media_->audio, random_);
    // The run is checked against the content just loaded (a patch may have
    // taken a card away) before the title offers it.
    run_store_ = RunStore(data_dir);
    // Through the profile's writer: the run, which copies the profile, is
    // written after it, and off the frame too.
    run_store_.write_in_background(&profile_writer_);
    run_keeper_ = std::make_unique<RunKeeper>(*rules_, *profile_, run_store_, media_->updates.active_version());
    run_keeper_->look_for_run();
    mark_startup("content and rules ready");
    return true;
}

bool GameSession::take_data_folder(const std::filesystem::path& data_dir) {
    if (data_dir.empty()) return true;
    lock_ = std::make_unique<DataFolderLock>(data_dir);
    if (!lock_->taken_by_another()) {
        if (!lock_->problem().empty()) std::fprintf(stderr, "veldar: %s; going on without the lock\n", lock_->problem().c_str());
        return true;
    }
    std::fprintf(stderr,
                 "veldar: the data folder %s is in use by another copy of the game or a rules console; "
                 "this one closes and writes nothing.\n",
                 data_dir.string().c_str());
    show_already_open();
    return false;
}

// The whole of a second game: the message in the game's own face and a
// button that closes the window. Nothing of the game is started behind it.
void GameSession::show_already_open() {
    if (app_.options().headless || !app_.start()) return;
    SceneTree& tree = app_.tree();
    auto& backdrop = tree.root().add<ColorRect>("AlreadyOpen", Color::hex("0B1A14"));
    backdrop.set_anchors_preset(Preset::FullRect);
    auto& centre = backdrop.add<CenterBox>("AlreadyOpenCentre");
    centre.set_anchors_preset(Preset::FullRect);
    auto& column = centre.add<VBox>("AlreadyOpenColumn");
    column.separation = 36;
    column.alignment = Anchor::Center;
    auto& text = column.add<Label>("AlreadyOpenText", ALREADY_OPEN_MESSAGE);
    text.font = Font::load("assets/fonts/PlusJakartaSans.ttf", 600);
    text.font_size = 30;
    text.line_spacing = 6;
    text.color = Color::hex("F5EFE0");
    text.autowrap = true;
    text.h_align = HAlign::Center;
    text.custom_minimum_size = {520, 0};
    auto& close = column.add<Button>("AlreadyOpenClose", "KAPAT");
    close.font = Font::load("assets/fonts/BarlowCondensed-Bold.ttf");
    close.font_size = 30;
    close.custom_minimum_size = {260, 76};
    close.style_normal = make_box(Color::hex("E6B846"), 16);
    close.style_hover = make_box(Color::hex("FFE285"), 16);
    close.style_pressed = make_box(Color::hex("C99A2E"), 16);
    close.style_focus = close.style_hover;
    for (Color* label : {&close.label_normal, &close.label_hover, &close.label_pressed, &close.label_focus})
        *label = Color::hex("111A21");
    close_connection_ = close.pressed.connect([this] { app_.quit(0); });
    tree.layout();
    app_.run();
}

void GameSession::rebuild_main() {
    main_.reset();
    main_ = std::make_unique<Main>(app_.tree(), *services_, memory_);
}

int run_game(AppOptions options, const GameOptions& game) {
    GameSession session(std::move(options), game);
    if (!session.start()) return 1;
    return session.run();
}

}  // namespace veldar
