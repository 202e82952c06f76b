#pragma once
// What every screen and modal reads through: the content tables, the
// lifetime profile, the sounds and the one source of chance. Never the
// rules: a screen is opened with the records it shows and reports what the
// player wants through its own signals, and Main does the rest.
//
//   ScreenContext context{*content, profile, screen_sounds, random};
//   auto& setup = shell.add<ManagerSetupScreen>(context);
//
// Everything referred to outlives every screen (Main owns the screens and is
// torn down before the services).

#include "content/CardDatabase.h"
#include "foundation/Random.h"
#include "profile/SaveManager.h"
#include "ui/screens/ScreenSounds.h"

namespace veldar {

struct ScreenContext {
    const CardDatabase& content;
    const SaveManager& profile;
    ScreenSounds& sounds;
    Random& random;
};

}  // namespace veldar
