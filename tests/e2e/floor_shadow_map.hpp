#pragma once

// The shadow map both floor programs draw into: a square depth texture of 16 bits, filtered
// and compared as the game's shadow pass makes it, with a framebuffer of its own (left bound).

#include "platform/sdl/gl_api.hpp"

namespace yardstick {

struct shadow_map {
  GLuint texture = 0;
  GLuint framebuffer = 0;
};

inline shadow_map make_shadow_map(int size) {
  namespace gl = platform::gl;
  shadow_map m;
  gl::GenTextures(1, &m.texture);
  gl::BindTexture(GL_TEXTURE_2D, m.texture);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl::GenFramebuffers(1, &m.framebuffer);
  gl::BindFramebuffer(GL_FRAMEBUFFER, m.framebuffer);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.texture, 0);
  return m;
}

}  // namespace yardstick
