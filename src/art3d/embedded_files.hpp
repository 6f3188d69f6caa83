#pragma once

#include <span>
#include <string_view>

namespace ludo::art3d {

// One text file of assets/models, compiled into the game by the build.
struct embedded_file {
  std::string_view name;  // the file name, e.g. "arthur.model"
  std::string_view text;
};

std::span<const embedded_file> embedded_files();

}  // namespace ludo::art3d
