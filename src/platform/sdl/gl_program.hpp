#pragma once

#include <functional>
#include <string>

#include "platform/sdl/gl_api.hpp"

namespace platform {

// Compiles and links a shader program from its two sources. On failure it logs
// "<what> didn't compile: ..." or "<what> didn't link: ..." with the driver's words and
// returns 0, so a renderer without its program draws nothing instead of failing.
// `before_link` runs between attaching the shaders and linking, for attribute locations.
GLuint make_program(const std::string& vertex_source, const std::string& fragment_source,
                    const std::string& what, const std::function<void(const std::string&)>& log,
                    const std::function<void(GLuint)>& before_link = {});

}  // namespace platform
