/*
 * Tests how a shader's text is put together from embedded files. Small made-up file lists pin the
 * exact expanded text and the errors, and then the game's own embedded files go through the same
 * call. A failed expansion yields no text and fills the caller's error string, so each call gets a
 * fresh one and prints it when a check fails.
 */
#include "platform/sdl/world/shader_source.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::world::embedded_file;
using platform::world::shader_source;

// The search resumes one character after each hit, not after the whole word, so overlapping
// matches count too.
std::size_t count(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(ShaderSource, IncludesAreReplacedByTheFilesTheyNameInPlace) {
  const std::vector<embedded_file> files = {
      {"main.frag", "first\n  #include \"mid.glsl\"\nlast\n"},
      {"mid.glsl", "mid\n#include \"leaf.glsl\"\n"},
      {"leaf.glsl", "leaf\n"},
  };
  std::string error;
  const auto text = shader_source("main.frag", files, error);
  ASSERT_TRUE(text) << error;
  // The indent before the include is gone, and a file ending in a newline leaves no blank line
  // where its include stood.
  EXPECT_EQ(*text, "first\nmid\nleaf\nlast\n");
}

TEST(ShaderSource, AMissingFileOrAnIncludeLoopIsAnErrorThatNamesIt) {
  struct case_ {
    std::vector<embedded_file> files;
    const char* name;
    const char* error_names;
  };
  const case_ cases[] = {
      {{{"a.frag", "x\n"}}, "b.frag", "b.frag"},
      {{{"a.frag", "#include \"gone.glsl\"\n"}}, "a.frag", "gone.glsl"},
      {{{"a.frag", "#include \"b.glsl\"\n"}, {"b.glsl", "#include \"a.frag\"\n"}},
       "a.frag",
       "a.frag"},
      {{{"a.frag", "#include gone.glsl\n"}}, "a.frag", "quoted"},
  };
  for (const case_& c : cases) {
    std::string error;
    EXPECT_FALSE(shader_source(c.name, c.files, error)) << c.name;
    // In the loop case a.frag includes b.glsl, which includes a.frag again, so the error has to
    // name a.frag.
    EXPECT_NE(error.find(c.error_names), std::string::npos) << error;
  }
}

// The shadow lookup is written once, in shadow.glsl, and every shader that takes shadows
// has it exactly once after the includes are replaced.
TEST(ShaderSource, EveryShaderOfTheGameReadsAndTheShadowCodeComesFromOneFile) {
  const auto files = platform::world::embedded_files();
  ASSERT_FALSE(files.empty());
  for (const embedded_file& f : files) {
    std::string error;
    const auto text = shader_source(f.name, files, error);
    ASSERT_TRUE(text) << f.name << ": " << error;
    EXPECT_EQ(count(*text, "#include"), 0u) << f.name;
    const bool own = f.name == "shadow.glsl";
    // This looks at the file's raw text, before expansion; the expanded text would show the lookup
    // in each shader that includes shadow.glsl.
    EXPECT_EQ(count(std::string(f.text), "texture(map") > 0, own) << f.name;
  }
  for (const char* name : {"lit.vert", "lit.frag", "dynamic_shadows.frag"}) {
    std::string error;
    const auto text = shader_source(name, files, error);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(count(*text, "float shadow_filter("), 1u) << name;
    EXPECT_EQ(count(*text, "vec3 shadow_coord("), 1u) << name;
  }
}

}  // namespace
