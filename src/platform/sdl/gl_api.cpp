/*
 * Defines the GL function pointers as null globals and fills them from the current context through
 * SDL. The mandatory ones come first; the optional texture copy is settled last, because deciding
 * on it already calls the loaded GetString.
 */
#include "platform/sdl/gl_api.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace platform::gl {

#define LUDO_GL_DEFINE(type, name) type name = nullptr;
LUDO_GL_FUNCTIONS(LUDO_GL_DEFINE)
#undef LUDO_GL_DEFINE
copy_image_sub_data_fn CopyImageSubData = nullptr;

namespace {

// Whether the context offers the copy between textures: a look-up by name alone can hand
// back an entry point the context does not support.
bool has_copy_image() {
  const auto* version = reinterpret_cast<const char*>(GetString(GL_VERSION));
  int major = 0, minor = 0;
  // "OpenGL ES 3.2 ..." gives 3 and 2 and passes; 3.1, or text in another form, falls through to
  // the extension list.
  if (version && std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2 &&
      (major > 3 || (major == 3 && minor >= 2)))
    return true;
  const auto* extensions = reinterpret_cast<const char*>(GetString(GL_EXTENSIONS));
  if (!extensions) return false;
  for (const char* name : {"GL_EXT_copy_image", "GL_OES_copy_image"}) {
    const std::size_t n = std::strlen(name);
    // Only a whole word counts: in "GL_EXT_copy_image2" the character after the match is '2', so
    // the search goes on one character later.
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name))
      if ((at == extensions || at[-1] == ' ') && (at[n] == ' ' || at[n] == '\0')) return true;
  }
  return false;
}

}  // namespace

std::string load() {
// Returns from load at the first name not found, leaving the pointers after it untouched.
#define LUDO_GL_LOAD(type, name)                                    \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
  if (!name) return "gl" #name;
  LUDO_GL_FUNCTIONS(LUDO_GL_LOAD)
#undef LUDO_GL_LOAD
  CopyImageSubData = nullptr;
  if (has_copy_image())
    for (const char* name :
         {"glCopyImageSubData", "glCopyImageSubDataEXT", "glCopyImageSubDataOES"})
      if (!CopyImageSubData)
        CopyImageSubData = reinterpret_cast<copy_image_sub_data_fn>(SDL_GL_GetProcAddress(name));
  return {};
}

}  // namespace platform::gl
