#pragma once
// The game as the binary runs it: the window, the four services in start-up
// order, the content, the root screen controller (rebuilt after a content
// patch is mounted) and the development setup of the rules.
//
//   GameSession game(app_options, game_options);
//   if (!game.start()) return 1;
//   return game.run();
//
// Tests drive a headless session frame by frame (game.app().run_frame(dt))
// and look at its tree.

#include <memory>
#include <optional>

#include "app/GameOptions.h"
#include "app/RulesSetup.h"
#include "content/CardDatabase.h"
#include "foundation/Random.h"
#include "platform/App.h"
#include "platform/os/DataFolderLock.h"
#include "rules/GameManager.h"
#include "app/MediaServices.h"
#include "profile/RunStore.h"
#include "profile/SaveManager.h"
#include "profile/Settings.h"
#include "rules/RunKeeper.h"
#include "ui/Main.h"
#include "ui/PlayerSettings.h"

namespace veldar {

class GameSession {
public:
    // Said to a player who opens the game while it is already open on the
    // same data folder.
    static constexpr const char* ALREADY_OPEN_MESSAGE =
        "Veldar ve Zımral zaten açık. Oyun aynı anda tek bir pencerede oynanır; bu pencere hiçbir şey "
        "kaydetmeden kapanıyor.";

    GameSession(AppOptions options, GameOptions game);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Start-up: false (with the reason on stderr) when the window, the
    // content or the rules setup cannot be had.
    bool start();
    // Runs until quit, then waits for the last profile write; the exit code.
    int run();

    App& app() { return app_; }
    SceneTree& tree() { return app_.tree(); }
    GameManager& rules() { return *rules_; }
    SaveManager& profile() { return *profile_; }
    SettingsStore& settings() { return *settings_; }
    PlayerSettings& player_settings() { return *player_settings_; }
    // The saved run: offered by the title, kept up to date by every answer.
    RunKeeper& run_keeper() { return *run_keeper_; }
    MediaServices& media() { return *media_; }
    const CardDatabase& content() const { return *content_; }
    Main& main() { return *main_; }
    // What the update service's reload does: a new Main over the same run.
    void rebuild_main();

private:
    bool start_services(const std::filesystem::path& data_dir);
    // Takes the data folder's lock; false (said on stderr and, with a
    // window, in a screen of its own until the player closes it) when
    // another game or console holds it.
    bool take_data_folder(const std::filesystem::path& data_dir);
    void show_already_open();

    GameOptions game_;
    std::unique_ptr<DataFolderLock> lock_;
    Connection close_connection_;  // the already-open screen's button
    App app_;
    Random random_;
    // Declared before the profile and the run, so it outlives the stores that feed it.
    BackgroundWriter profile_writer_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<SaveManager> profile_;
    std::unique_ptr<MediaServices> media_;
    std::unique_ptr<PlayerSettings> player_settings_;
    std::optional<CardDatabase> content_;
    std::unique_ptr<GameManager> rules_;
    RunStore run_store_;
    std::unique_ptr<RunKeeper> run_keeper_;
    std::unique_ptr<MainServices> services_;
    MainMemory memory_;
    std::unique_ptr<Main> main_;
    ImageRef background_picture_;  // held from its early decode until the scene holds it
    std::unique_ptr<RulesConsole> console_;
    RulesSetup setup_;
};

int run_game(AppOptions options, const GameOptions& game);

}  // namespace veldar
