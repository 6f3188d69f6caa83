#include "platform/sdl/gl_api.hpp"

#include <SDL.h>

namespace platform::gl {

#define LUDO_GL_DEFINE(type, name) type name = nullptr;
LUDO_GL_FUNCTIONS(LUDO_GL_DEFINE)
#undef LUDO_GL_DEFINE

std::string load() {
#define LUDO_GL_LOAD(type, name)                                    \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
  if (!name) return "gl" #name;
  LUDO_GL_FUNCTIONS(LUDO_GL_LOAD)
#undef LUDO_GL_LOAD
  return {};
}

}  // namespace platform::gl
