#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/sdl/gl_api.hpp"

// The world renderer's shaders are files of assets/shaders, compiled into the game by the
// build. A line `#include "NAME"` in one stands for the whole of the file NAME, so that
// what several shaders share (the shadow lookup) is written once.
namespace platform::world {

// One file of assets/shaders, as the build embedded it.
struct embedded_file {
  std::string_view name;  // the file name, e.g. "lit.frag"
  std::string_view text;
};

std::span<const embedded_file> embedded_files();

// The text of the file `name` among `files`, each of its include lines replaced by the file
// it names (those may include others in turn). A file missing, or an include that leads
// back to a file it is part of, gives nullopt with the reason in `error`.
std::optional<std::string> shader_source(std::string_view name,
                                         std::span<const embedded_file> files, std::string& error);

// Compiles and links the program of these two embedded files, each headed by the GLSL
// version and `defines`; 0 (logged) when a file is missing or the driver refuses it.
GLuint link_program(std::string_view vertex, std::string_view fragment,
                    const std::function<void(const std::string&)>& log,
                    const std::string& defines = {});

}  // namespace platform::world
