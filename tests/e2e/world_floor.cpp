// The floor of the 3D match's memory: the least program that does the same work on this GL.
// A window like the game's (as bare_window opens it), the 3D match's meshes made by the
// game's own art code and put on the card by its own uploader, about as many texels of
// pictures as its screen holds, one shadow map drawn every frame, and the programs the 3D
// match makes; every frame the casters into the map and every mesh lit and shadowed straight
// into the window. No scene, no physics, no cached picture, no UI. scripts/measure-render
// sets its peak beside the game's.
//
//   world_floor [--seconds S]   (default 30; 60 frames a second)

#include <SDL.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "art3d/art3d.hpp"
#include "art3d/board_art.hpp"
#include "art3d/model_library.hpp"
#include "platform/mesh.hpp"
#include "platform/sdl/gl_api.hpp"
#include "platform/sdl/world/gpu_meshes.hpp"
#include "platform/sdl/world/shader_source.hpp"
#include "floor_shadow_map.hpp"
#include "yardstick_window.hpp"

namespace {

namespace gl = platform::gl;
namespace art = ludo::art3d;
using platform::world::link_program;

// What the shadow map and the 3D match's pictures take: a 1024 x 1024 map of 16-bit depth,
// and about 1.5 MiB of pictures (what the match's screen uploads, by heaptrack).
constexpr int shadow_map_size = 1024;
constexpr int picture_side = 640;

struct shown {
  std::shared_ptr<const platform::mesh_data> mesh;
  glm::mat4 model;
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 30;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else {
      std::fputs("usage: world_floor [--seconds S]\n", stderr);
      return 2;
    }
  }
  // One heap for every thread, as the game has: the rasteriser's threads would otherwise
  // each keep an arena of their own.
  mallopt(M_ARENA_MAX, 1);
  yardstick::window win;
  if (!yardstick::open(win, "world_floor", "floor", 720, 1280)) return 1;
  SDL_Window* const window = win.sdl;
  SDL_GL_SetSwapInterval(1);
  if (const std::string missing = gl::load(); !missing.empty()) {
    std::fprintf(stderr, "world_floor: the GL has no %s\n", missing.c_str());
    return 1;
  }
  const auto log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };

  // The programs the 3D match makes before its first frame.
  const GLuint lit = link_program("lit.vert", "lit.frag", log);
  const GLuint shadowed = link_program("lit.vert", "lit.frag", log, "#define SHADOWED 1\n");
  const GLuint in_full_shadow =
      link_program("lit.vert", "lit.frag", log, "#define SHADOWED 1\n#define IN_FULL_SHADOW 1\n");
  const GLuint depth = link_program("depth.vert", "depth.frag", log);
  const GLuint others[] = {link_program("particle.vert", "particle.frag", log),
                           link_program("full_view.vert", "copy.frag", log),
                           link_program("full_view.vert", "depth_copy.frag", log),
                           link_program("full_view.vert", "restore.frag", log),
                           link_program("full_view.vert", "blob.frag", log)};
  if (!lit || !shadowed || !in_full_shadow || !depth) return 1;
  for (GLuint p : others)
    if (!p) return 1;

  // The four characters of each seat, each seat's die, the board's top.
  std::vector<shown> meshes{{art::board_top_mesh(), glm::mat4(1.0f)}};
  int placed = 0;
  const auto place = [&](const art::model_desc& model, int seat) {
    const glm::mat4 at =
        glm::translate(glm::mat4(1.0f), {static_cast<float>(placed % 5) * 4.0f - 8.0f, 0.0f,
                                         static_cast<float>(placed / 5) * 4.0f - 8.0f});
    ++placed;
    for (const art::part_desc& p : model.parts)
      for (bool glow : {false, true})
        if (auto m = art::part_mesh(model, p, seat, glow)) meshes.push_back({m, at});
  };
  for (int seat = 0; seat < 4; ++seat) {
    const art::character_kind kind = art::kind_of_seat(seat);
    for (int copy = 0; copy < 4; ++copy)
      place(art::find_model(art::model_of(kind)), static_cast<int>(kind));
    place(art::find_model("die"), seat);
  }
  platform::world::gpu_meshes card;
  std::vector<const platform::world::gpu_mesh*> uploaded, casters;
  for (const shown& s : meshes) {
    uploaded.push_back(card.upload(s.mesh));
    casters.push_back(s.mesh->shadow_proxy ? card.upload(s.mesh->shadow_proxy) : uploaded.back());
  }

  std::vector<unsigned char> texels(static_cast<std::size_t>(picture_side) * picture_side * 4, 128);
  GLuint picture = 0;
  gl::GenTextures(1, &picture);
  gl::BindTexture(GL_TEXTURE_2D, picture);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture_side, picture_side, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texels.data());
  texels = {};

  const auto [map, map_fbo] = yardstick::make_shadow_map(shadow_map_size);

  // The board seen from above one side, the light from above as the match's.
  const glm::mat4 view_proj =
      glm::perspective(glm::radians(62.0f), 720.0f / 1280.0f, 1.0f, 200.0f) *
      glm::lookAt(glm::vec3(0.0f, 40.0f, -30.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
  const glm::mat4 light =
      glm::ortho(-16.0f, 16.0f, -16.0f, 16.0f, -30.0f, 30.0f) *
      glm::lookAt(glm::vec3(0.0f), glm::vec3(0.3f, -1.0f, 0.2f), glm::vec3(0.0f, 0.0f, 1.0f));
  const glm::mat4 to_map = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                           glm::scale(glm::mat4(1.0f), glm::vec3(0.5f)) * light;
  const GLint mvp = gl::GetUniformLocation(depth, "u_mvp");
  const auto u = [&](const char* name) { return gl::GetUniformLocation(shadowed, name); };
  const GLint model_at = u("u_model"), view_proj_at = u("u_view_proj");
  gl::UseProgram(shadowed);
  gl::Uniform1i(u("u_shadow_map"), 1);
  gl::UniformMatrix4fv(view_proj_at, 1, GL_FALSE, glm::value_ptr(view_proj));
  gl::UniformMatrix4fv(u("u_shadow_matrix"), 1, GL_FALSE, glm::value_ptr(to_map));
  const glm::mat3 upright(1.0f);
  gl::UniformMatrix3fv(u("u_normal_matrix"), 1, GL_FALSE, glm::value_ptr(upright));
  gl::Uniform4f(u("u_tint"), 1.0f, 1.0f, 1.0f, 1.0f);
  gl::Uniform1i(u("u_lit"), 1);
  gl::Uniform3f(u("u_light_dir"), 0.3f, -1.0f, 0.2f);
  gl::Uniform3f(u("u_light_color"), 1.0f, 1.0f, 1.0f);
  gl::Uniform3f(u("u_sky"), 0.45f, 0.5f, 0.6f);
  gl::Uniform3f(u("u_ground"), 0.25f, 0.22f, 0.2f);
  gl::Uniform2f(u("u_shadow_texel"), 1.0f / shadow_map_size, 1.0f / shadow_map_size);
  gl::Enable(GL_DEPTH_TEST);
  gl::Enable(GL_CULL_FACE);

  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) return 0;
    gl::BindFramebuffer(GL_FRAMEBUFFER, map_fbo);
    gl::Viewport(0, 0, shadow_map_size, shadow_map_size);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::UseProgram(depth);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
      const glm::mat4 m = light * meshes[i].model;
      gl::UniformMatrix4fv(mvp, 1, GL_FALSE, glm::value_ptr(m));
      gl::BindVertexArray(casters[i]->vao);
      gl::DrawElements(GL_TRIANGLES, casters[i]->index_count, casters[i]->index_type, nullptr);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, 720, 1280);
    gl::ClearColor(0.35f, 0.2f, 0.1f, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::UseProgram(shadowed);
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, map);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, picture);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
      gl::UniformMatrix4fv(model_at, 1, GL_FALSE, glm::value_ptr(meshes[i].model));
      gl::BindVertexArray(uploaded[i]->vao);
      gl::DrawElements(GL_TRIANGLES, uploaded[i]->index_count, uploaded[i]->index_type, nullptr);
    }
    SDL_GL_SwapWindow(window);
  }
  return 0;
}
