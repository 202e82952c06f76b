#pragma once
// The sound and update services as the game builds them, in the order that
// matters: the update service first, so that a stored patch is mounted before
// anything (the sounds included) is read from the resources.
//
//   UpdateOverrides overrides = take_update_overrides(options.extra);
//   ...
//   MediaServices media(app.tree(), ResourceFS::instance(), profile, random,
//                       SaveManager::default_data_dir(), overrides);
//   media.updates.set_reload_hook([&] { rebuild_main(); });
//   media.audio.play_ui_click();
//
// The music starts at the end of the tree's first frame; the first update
// check runs 1.6 s after construction, on the tree's timers.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "foundation/Random.h"
#include "platform/ResourceFS.h"
#include "platform/SceneTree.h"
#include "platform/audio/OpenALBackend.h"
#ifdef __EMSCRIPTEN__
#include "platform/net/FetchHttpClient.h"
#else
#include "platform/net/CurlHttpClient.h"
#endif
#include "platform/os/SystemBrowser.h"
#include "audio/AudioManager.h"
#include "app/ProfileSoundSwitches.h"
#include "updates/ResourcePackMounter.h"
#include "profile/SaveManager.h"
#include "updates/UpdateManager.h"

namespace veldar {

struct MediaServices {
    // Everything passed by reference must outlive this.
    MediaServices(SceneTree& tree, ResourceFS& resources, SaveManager& profile, Random& random,
                  const std::filesystem::path& data_dir, UpdateOverrides update_overrides, bool auto_update_check = true)
        : overrides(std::move(update_overrides)),
          mounter(resources),
          updates(make_settings(data_dir, overrides, auto_update_check), mounter, browser),
          switches(profile),
          audio(tree, audio_output, resources, random, &switches) {
#ifdef __EMSCRIPTEN__
        // The browser verifies certificates against its own store.
        updates.start(tree, std::make_unique<FetchHttpClient>(), std::make_unique<FetchHttpClient>());
#else
        HttpSettings http;
        http.ca_file = overrides.ca_file;
        updates.start(tree, std::make_unique<CurlHttpClient>(http), std::make_unique<CurlHttpClient>(http));
#endif
    }
    MediaServices(const MediaServices&) = delete;
    MediaServices& operator=(const MediaServices&) = delete;

    UpdateOverrides overrides;
    ResourcePackMounter mounter;
    SystemBrowser system_browser;
    UrlOpenerOf<SystemBrowser> browser{system_browser};
    UpdateManager updates;
    OpenALBackend audio_output;
    ProfileSoundSwitches switches;
    AudioManager audio;

private:
    static UpdateSettings make_settings(const std::filesystem::path& data_dir, const UpdateOverrides& o,
                                        bool auto_check) {
        UpdateSettings s;
        s.data_dir = data_dir;
        s.server_url = o.server_url;
        s.auto_check = auto_check;
        return s;
    }
};

}  // namespace veldar
