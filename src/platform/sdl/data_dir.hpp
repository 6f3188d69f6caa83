#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The folder where the game keeps its settings: SDL's per-user preference folder for this
// game, or an empty path when the system has none.
std::filesystem::path default_data_dir();

}  // namespace platform
