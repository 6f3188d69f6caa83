/*
 * Copies SDL's preference path into a filesystem path and frees SDL's string.
 */
#include "platform/sdl/data_dir.hpp"

#include <SDL.h>

namespace platform {

std::filesystem::path default_data_dir() {
  char* p = SDL_GetPrefPath("ludo-offline", "ludo");
  if (!p) return {};
  std::filesystem::path dir(p);
  SDL_free(p);
  return dir;
}

}  // namespace platform
