#pragma once

#include <string>

#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace ludo {

// Loads a scene while a loading screen shows its progress: starts the load, shows the
// screen, then once a frame sets the bar to progress / 0.9 until the load is done. Start it
// on the component that owns the loading screen; the new scene replacing the old one ends it.
platform::sequence AsyncLoad(platform::component& owner, std::string sceneName,
                             platform::object* loadingScreen, platform::progress_bar* slider);

}  // namespace ludo
