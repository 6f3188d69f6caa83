#pragma once

#include <filesystem>

namespace platform {

// The folder of the built art, sounds and fonts: the build's own folder when the game runs
// from the build tree, else `assets` next to the executable.
std::filesystem::path asset_dir();

}  // namespace platform
