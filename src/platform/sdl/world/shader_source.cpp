/*
 * Builds shader text by pasting included files into one string, then hands two such strings to
 * make_program. The recursive expand does the pasting depth first: one output string, one error
 * string and one stack of open names pass through every level, so text lands in reading order and
 * a failure at any depth ends the whole walk. shader_source starts each walk with an empty stack
 * and output, and drops the partial output on failure.
 */
#include "platform/sdl/world/shader_source.hpp"

#include <algorithm>
#include <vector>

#include "platform/sdl/gl_program.hpp"

namespace platform::world {

namespace {

constexpr std::string_view include_word = "#include";

const embedded_file* find(std::string_view name, std::span<const embedded_file> files) {
  const auto it = std::find_if(files.begin(), files.end(),
                               [&](const embedded_file& f) { return f.name == name; });
  return it == files.end() ? nullptr : &*it;
}

bool expand(std::string_view name, std::span<const embedded_file> files,
            std::vector<std::string_view>& open, std::string& out, std::string& error) {
  const embedded_file* file = find(name, files);
  if (!file) {
    error = "no shader file \"" + std::string(name) + "\"";
    if (!open.empty()) error += " (included by \"" + std::string(open.back()) + "\")";
    return false;
  }
  // The stack is empty only for the outermost file, so a match here means back() has a name to
  // give.
  if (std::find(open.begin(), open.end(), name) != open.end()) {
    error = "\"" + std::string(name) + "\" includes itself through \"" + std::string(open.back()) +
            "\"";
    return false;
  }
  open.push_back(name);
  std::string_view rest = file->text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // Without the npos case, end + 1 would wrap to 0 and the last line would be read for ever.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::size_t lead = line.find_first_not_of(" \t");
    if (lead != std::string_view::npos && line.substr(lead).starts_with(include_word)) {
      const std::string_view arg = line.substr(lead + include_word.size());
      const std::size_t open_quote = arg.find('"');
      const std::size_t close_quote =
          open_quote == std::string_view::npos ? open_quote : arg.find('"', open_quote + 1);
      if (close_quote == std::string_view::npos) {
        error = "\"" + std::string(name) + "\": an include without a quoted file name";
        return false;
      }
      // For an arg of ` "a.glsl"` the quotes are at 1 and 8, so substr(2, 6) gives a.glsl.
      if (!expand(arg.substr(open_quote + 1, close_quote - open_quote - 1), files, open, out,
                  error))
        return false;
      continue;
    }
    out.append(line);
    out.push_back('\n');
  }
  // Only files still being expanded stay on the stack, so two sibling includes of one file are
  // allowed and paste it twice.
  open.pop_back();
  return true;
}

}  // namespace

std::optional<std::string> shader_source(std::string_view name,
                                         std::span<const embedded_file> files, std::string& error) {
  std::vector<std::string_view> open;
  std::string out;
  if (!expand(name, files, open, out, error)) return std::nullopt;
  return out;
}

GLuint link_program(std::string_view vertex, std::string_view fragment,
                    const std::function<void(const std::string&)>& log,
                    const std::string& defines) {
  std::string error;
  const std::optional<std::string> v = shader_source(vertex, embedded_files(), error);
  // Skipped after a vertex failure, so error keeps that reason.
  const std::optional<std::string> f =
      v ? shader_source(fragment, embedded_files(), error) : std::nullopt;
  if (!v || !f) {
    log("A 3D shader couldn't be read: " + error);
    return 0;
  }
  // GLSL ES wants the version line first, and defines must end in a newline or the shader's first
  // line joins it.
  const std::string head = "#version 300 es\n" + defines;
  return make_program(head + *v, head + *f, "A 3D shader", log);
}

}  // namespace platform::world
