/*
 * Finds the asset folder, preferring a compiled-in path that exists.
 */
#include "platform/sdl/asset_dir.hpp"

#include <SDL.h>

#include <system_error>

namespace platform {

std::filesystem::path asset_dir() {
  std::error_code ec;
#ifdef LUDO_ASSET_DIR
  const std::filesystem::path built(LUDO_ASSET_DIR);
  if (std::filesystem::is_directory(built, ec)) return built;
#endif
  std::filesystem::path dir;
  if (char* base = SDL_GetBasePath()) {
    dir = base;
    SDL_free(base);
  }
  // Without a base path this is the relative path `assets`.
  return dir / "assets";
}

}  // namespace platform
