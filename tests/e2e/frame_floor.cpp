// The floor of the 3D match's moving frames: the least program that draws what a walk frame
// or the winner stage's frame must draw on this GL, timed as scripts/measure-render times the
// game's (its frames taking turns with bare frames, each up to its end on the card).
//
// Both start from a kept picture of the board (colours and depth, drawn once by the game's
// own art, uploader and shaders, with a shadow map of the still world that is never drawn
// again) and draw over the window's last frame:
//   walk    where the moving character was and is, the picture put back (colours and depth),
//           its soft disc, the character lit and shadowed, the dice; only those rectangles go
//           to the screen, as the game's repaired frames do
//   winner  the picture's colours over the whole view, its depth where the character stood,
//           the turning sunburst, the winner lit and shadowed, the sparks, the winner panel's
//           quads; the whole view to the screen
//
//   frame_floor --case walk|winner [--frames N] [--without PART[,PART...]] [--shot FILE.png]
//               [--rects]
//
// Prints `floor: X ms/frame, bare Y ms/frame, ratio Z` on stdout. --without takes parts
// out one at a time to see what each costs at the least: restore, disc, character, dice,
// present, breathing (the yards' redraws) for a walk; restore, sunburst, character, sparks,
// ui for the winner. --shot writes the window's last frame, to look at what is drawn;
// --rects lists each walk frame's rectangles (x, y, width, height) on stderr, to set beside
// the game's.

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "art3d/art3d.hpp"
#include "art3d/board_art.hpp"
#include "art3d/mesh_shapes.hpp"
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
using platform::world::gpu_mesh;
using platform::world::link_program;

constexpr int width = 720, height = 1280;
constexpr int shadow_map_size = 1024;

struct placed {
  const gpu_mesh* mesh;
  glm::mat4 model;
  // Where the part's pivot sits in its model, its parents' pivots added up.
  glm::vec3 offset{0.0f};
};

// A rectangle in window pixels: x0, y0, x1, y1.
using rect = glm::ivec4;

// A character or a die: its meshes, where it stands, and where it was drawn last.
struct mover {
  std::vector<placed> parts;
  glm::vec3 at{0.0f};
  float facing = 0.0f, scale = 1.0f, lift = 0.0f;
  rect was{0, 0, 0, 0};
  void place() {
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), at + glm::vec3(0.0f, lift, 0.0f)) *
                        glm::rotate(glm::mat4(1.0f), glm::radians(facing), {0, 1, 0}) *
                        glm::scale(glm::mat4(1.0f), glm::vec3(scale));
    for (placed& p : parts) p.model = glm::translate(m, p.offset);
  }
};

bool empty(const rect& r) { return r.z <= r.x || r.w <= r.y; }
bool overlaps(const rect& a, const rect& b) {
  return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}
rect intersection(const rect& a, const rect& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

rect bounding(const rect& a, const rect& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

// Where a mesh's box falls in the window, a little wider for the soft disc under it.
rect screen_rect(const glm::mat4& view_proj, const placed& p, int view_height) {
  rect r{width, height, 0, 0};
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 h = p.mesh->half_extent * 1.3f;
    const glm::vec3 c = p.mesh->centre + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y * 2.0f,
                                                   i & 4 ? h.z : -h.z);
    const glm::vec4 s = view_proj * p.model * glm::vec4(c, 1.0f);
    const float x = (s.x / s.w * 0.5f + 0.5f) * width, y = (s.y / s.w * 0.5f + 0.5f) * view_height;
    r = {std::min(r.x, static_cast<int>(std::floor(x)) - 2),
         std::min(r.y, static_cast<int>(std::floor(y)) - 2),
         std::max(r.z, static_cast<int>(std::ceil(x)) + 2),
         std::max(r.w, static_cast<int>(std::ceil(y)) + 2)};
  }
  return {std::clamp(r.x, 0, width), std::clamp(r.y, 0, view_height), std::clamp(r.z, 0, width),
          std::clamp(r.w, 0, view_height)};
}

// The game's repaired frames go to the screen rectangle by rectangle where GLX copies part of
// the back buffer; elsewhere the whole window is swapped.
using copy_sub_buffer_fn = void (*)(void*, unsigned long, int, int, int, int);
struct sub_buffer {
  copy_sub_buffer_fn copy = nullptr;
  void* display = nullptr;
  unsigned long drawable = 0;
};
sub_buffer find_sub_buffer() {
  sub_buffer out;
  void* library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return out;
  using current_fn = void* (*)();
  using drawable_fn = unsigned long (*)();
  using proc_fn = void* (*)(const unsigned char*);
  const auto display = reinterpret_cast<current_fn>(dlsym(library, "glXGetCurrentDisplay"));
  const auto drawable = reinterpret_cast<drawable_fn>(dlsym(library, "glXGetCurrentDrawable"));
  const auto proc = reinterpret_cast<proc_fn>(dlsym(library, "glXGetProcAddressARB"));
  dlclose(library);
  if (!display || !drawable || !proc) return out;
  out.copy = reinterpret_cast<copy_sub_buffer_fn>(
      proc(reinterpret_cast<const unsigned char*>("glXCopySubBufferMESA")));
  out.display = display();
  out.drawable = drawable();
  return out;
}

// The winner panel's quads: a picture drawn texel for texel over its rectangle, blended.
const char* quad_vertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
out vec2 v_uv;
void main() {
  v_uv = a_uv;
  gl_Position = vec4(a_position, 0.0, 1.0);
})";
const char* quad_fragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_picture;
in vec2 v_uv;
out vec4 o_color;
void main() { o_color = texture(u_picture, v_uv); })";

GLuint program_of(const char* vertex, const char* fragment) {
  const GLuint p = gl::CreateProgram();
  for (const auto& [kind, text] :
       {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
    const GLuint s = gl::CreateShader(kind);
    gl::ShaderSource(s, 1, &text, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) return 0;
    gl::AttachShader(p, s);
  }
  gl::LinkProgram(p);
  GLint ok = 0;
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
  return ok ? p : 0;
}

struct spark_vertex {
  glm::vec3 position;
  glm::vec4 color;
  glm::vec2 corner;
};

}  // namespace

int main(int argc, char** argv) {
  std::string which = "walk", without, shot;
  bool list_rects = false;
  int frames = 300;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--case" && i + 1 < argc) {
      which = argv[++i];
    } else if (a == "--frames" && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--rects") {
      list_rects = true;
    } else if (a == "--shot" && i + 1 < argc) {
      shot = argv[++i];
    } else if (a == "--without" && i + 1 < argc) {
      without = std::string(",") + argv[++i] + ",";
    } else {
      which.clear();
      break;
    }
  }
  if (which != "walk" && which != "winner") {
    std::fputs(
        "usage: frame_floor --case walk|winner [--frames N] [--without PART,...] "
        "[--shot FILE.png] [--rects]\n",
        stderr);
    return 2;
  }
  const bool winner = which == "winner";
  const auto with = [&](const char* part) {
    return without.find(std::string(",") + part + ",") == std::string::npos;
  };

  yardstick::window win;
  if (!yardstick::open(win, "frame_floor", "floor", width, height)) return 1;
  SDL_Window* const window = win.sdl;
  SDL_GL_SetSwapInterval(0);
  if (const std::string missing = gl::load(); !missing.empty()) {
    std::fprintf(stderr, "frame_floor: the GL has no %s\n", missing.c_str());
    return 1;
  }
  const sub_buffer sub = find_sub_buffer();
  const auto log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };

  const GLuint lit = link_program("lit.vert", "lit.frag", log);
  const GLuint shadowed = link_program("lit.vert", "lit.frag", log, "#define SHADOWED 1\n");
  const GLuint depth = link_program("depth.vert", "depth.frag", log);
  const GLuint copy = link_program("full_view.vert", "copy.frag", log);
  const GLuint restore = link_program("full_view.vert", "restore.frag", log);
  const GLuint blob = link_program("full_view.vert", "blob.frag", log);
  const GLuint sparks_program = link_program("particle.vert", "particle.frag", log);
  const GLuint quads = program_of(quad_vertex, quad_fragment);
  for (GLuint p : {lit, shadowed, depth, copy, restore, blob, sparks_program, quads})
    if (!p) return 1;

  // The still world is the board; what moves are the characters (all sixteen breathe, one
  // walks), each seat's die and, on the winner stage, the sunburst.
  platform::world::gpu_meshes card;
  std::vector<placed> still, burst;
  std::vector<mover> movers;
  still.push_back({card.upload(art::board_top_mesh()), glm::mat4(1.0f)});
  const auto make_mover = [&](const art::model_desc& model, int seat, glm::vec3 at, float facing,
                              float scale) {
    mover m;
    m.at = at;
    m.facing = facing;
    m.scale = scale;
    std::vector<std::pair<std::string, glm::vec3>> pivots;
    for (const art::part_desc& p : model.parts) {
      glm::vec3 offset = p.pivot;
      for (const auto& [name, at] : pivots)
        if (name == p.parent) offset += at;
      pivots.emplace_back(p.name, offset);
      for (bool glow : {false, true})
        if (auto mesh = art::part_mesh(model, p, seat, glow))
          m.parts.push_back({card.upload(mesh), glm::mat4(1.0f), offset});
    }
    movers.push_back(std::move(m));
  };
  // The yards' characters at the spots the board gives them, as large as the game shows them.
  constexpr float yard[4][2] = {{-17.5f, -9.5f}, {-9.5f, -9.5f}, {-17.5f, -17.5f}, {-9.5f, -17.5f}};
  constexpr float character_scale = 2.9f;
  for (int seat = 0; seat < 4; ++seat) {
    const art::character_kind kind = art::kind_of_seat(seat);
    const float sx = seat == 0 || seat == 1 ? 1.0f : -1.0f,
                sz = seat == 0 || seat == 3 ? 1.0f : -1.0f;
    for (const auto& spot : yard)
      make_mover(art::find_model(art::model_of(kind)), static_cast<int>(kind),
                 {spot[0] * sx, 0.0f, spot[1] * sz}, 90.0f * seat, character_scale);
  }
  const std::size_t walker = 1;
  const std::size_t first_die = movers.size();
  for (int seat = 0; seat < 4; ++seat)
    make_mover(
        art::find_model("die"), seat,
        {seat == 0 || seat == 1 ? -10.7f : 10.7f, 0.0f, seat == 0 || seat == 3 ? -28.0f : 28.0f},
        0.0f, character_scale);
  {
    // The stage's sunburst as the game's art builds it: 18 rays and the two discs at their
    // heart, drawn unlit.
    platform::mesh_data m;
    constexpr int rays = 18;
    const float pi = glm::pi<float>();
    for (int i = 0; i < rays; ++i) {
      const float a = 2 * pi * static_cast<float>(i) / rays, w = pi / rays * 0.55f;
      art::add_triangle(m, {std::cos(a) * 0.6f, std::sin(a) * 0.6f, 0},
                        {std::cos(a - w) * 16.0f, std::sin(a - w) * 16.0f, 0},
                        {std::cos(a + w) * 16.0f, std::sin(a + w) * 16.0f, 0},
                        {0.9f, 0.7f, 0.2f, 0.85f}, {0, 0, -1});
    }
    const glm::mat4 facing = glm::rotate(glm::mat4(1.0f), -pi / 2, {1, 0, 0});
    art::add_disc(m, glm::translate(glm::mat4(1.0f), {0, 0, -0.02f}) * facing, 3.0f, 0.0f, 40,
                  {0.3f, 0.1f, 0.4f, 1.0f});
    art::add_disc(m, glm::translate(glm::mat4(1.0f), {0, 0, -0.01f}) * facing, 3.25f, 3.0f, 40,
                  {1.0f, 0.9f, 0.5f, 1.0f});
    art::finish_mesh(m);
    burst.push_back(
        {card.upload(std::make_shared<const platform::mesh_data>(std::move(m))), glm::mat4(1.0f)});
  }
  if (burst.empty() || movers[walker].parts.empty()) return 1;

  // The match camera, under the banner strip at the top; the winner stage's camera in front
  // of the stage.
  constexpr int view_height = height - 100;
  const glm::mat4 view_proj =
      winner ? glm::perspective(glm::radians(50.0f), float(width) / view_height, 1.0f, 200.0f) *
                   glm::lookAt(glm::vec3(0.0f, 7.0f, -13.0f), glm::vec3(0.0f, 6.0f, 0.0f),
                               glm::vec3(0.0f, 1.0f, 0.0f))
             : glm::perspective(glm::radians(55.0f), float(width) / view_height, 1.0f, 400.0f) *
                   glm::lookAt(glm::vec3(0.0f, 70.0f, -47.0f), glm::vec3(0.0f, 0.0f, -1.5f),
                               glm::vec3(0.0f, 1.0f, 0.0f));
  const glm::mat4 light =
      glm::ortho(-16.0f, 16.0f, -16.0f, 16.0f, -30.0f, 30.0f) *
      glm::lookAt(glm::vec3(0.0f), glm::vec3(0.3f, -1.0f, 0.2f), glm::vec3(0.0f, 0.0f, 1.0f));
  const glm::mat4 to_map = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                           glm::scale(glm::mat4(1.0f), glm::vec3(0.5f)) * light;

  // The still world's shadow map, drawn once: the movers take only its shadows.
  const auto [map, map_fbo] = yardstick::make_shadow_map(shadow_map_size);
  gl::Viewport(0, 0, shadow_map_size, shadow_map_size);
  gl::Enable(GL_DEPTH_TEST);
  gl::Enable(GL_CULL_FACE);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  gl::UseProgram(depth);
  const GLint mvp = gl::GetUniformLocation(depth, "u_mvp");
  for (const placed& p : still) {
    const glm::mat4 m = light * p.model;
    gl::UniformMatrix4fv(mvp, 1, GL_FALSE, glm::value_ptr(m));
    gl::BindVertexArray(p.mesh->vao);
    gl::DrawElements(GL_TRIANGLES, p.mesh->index_count, p.mesh->index_type, nullptr);
  }

  for (GLuint p : {lit, shadowed}) {
    const auto u = [&](const char* name) { return gl::GetUniformLocation(p, name); };
    gl::UseProgram(p);
    gl::Uniform1i(u("u_shadow_map"), 1);
    gl::UniformMatrix4fv(u("u_view_proj"), 1, GL_FALSE, glm::value_ptr(view_proj));
    gl::UniformMatrix4fv(u("u_shadow_matrix"), 1, GL_FALSE, glm::value_ptr(to_map));
    const glm::mat3 upright(1.0f);
    gl::UniformMatrix3fv(u("u_normal_matrix"), 1, GL_FALSE, glm::value_ptr(upright));
    gl::Uniform4f(u("u_tint"), 1.0f, 1.0f, 1.0f, 1.0f);
    gl::Uniform1i(u("u_lit"), p == shadowed ? 1 : 0);
    gl::Uniform3f(u("u_light_dir"), 0.3f, -1.0f, 0.2f);
    gl::Uniform3f(u("u_light_color"), 1.0f, 1.0f, 1.0f);
    gl::Uniform3f(u("u_sky"), 0.45f, 0.5f, 0.6f);
    gl::Uniform3f(u("u_ground"), 0.25f, 0.22f, 0.2f);
    gl::Uniform2f(u("u_shadow_texel"), 1.0f / shadow_map_size, 1.0f / shadow_map_size);
  }
  const GLint shadowed_model = gl::GetUniformLocation(shadowed, "u_model");
  const GLint lit_model = gl::GetUniformLocation(lit, "u_model");
  long long draws = 0, triangles = 0;
  const auto draw_meshes = [&](const std::vector<placed>& meshes, GLuint program, GLint at) {
    gl::UseProgram(program);
    for (const placed& p : meshes) {
      ++draws;
      triangles += p.mesh->index_count / 3;
      gl::UniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(p.model));
      gl::BindVertexArray(p.mesh->vao);
      gl::DrawElements(GL_TRIANGLES, p.mesh->index_count, p.mesh->index_type, nullptr);
    }
  };

  // The kept picture: the still world drawn once into a colour and a depth texture.
  GLuint picture = 0, picture_depth = 0, picture_fbo = 0;
  gl::GenTextures(1, &picture);
  gl::BindTexture(GL_TEXTURE_2D, picture);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl::GenTextures(1, &picture_depth);
  gl::BindTexture(GL_TEXTURE_2D, picture_depth);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl::GenFramebuffers(1, &picture_fbo);
  gl::BindFramebuffer(GL_FRAMEBUFFER, picture_fbo);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture, 0);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, picture_depth, 0);
  if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    std::fputs("frame_floor: the kept picture's target cannot be made\n", stderr);
    return 1;
  }
  gl::Viewport(0, 0, width, height);
  gl::ClearColor(0.1f, 0.12f, 0.25f, 1.0f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl::Viewport(0, 0, width, view_height);
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, map);
  gl::ActiveTexture(GL_TEXTURE0);
  // The stage's still parts stand behind the sunburst's rays: its picture there is the
  // clear colour.
  if (!winner) draw_meshes(still, shadowed, shadowed_model);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);

  for (GLuint p : {copy, restore, blob}) {
    gl::UseProgram(p);
    gl::Uniform1i(gl::GetUniformLocation(p, "u_picture"), 0);
    gl::Uniform1i(gl::GetUniformLocation(p, "u_depth"), 1);
    gl::Uniform1i(gl::GetUniformLocation(p, "u_in_shadow"), 0);
  }
  const glm::mat4 to_world = glm::inverse(view_proj);
  gl::UniformMatrix4fv(gl::GetUniformLocation(blob, "u_to_world"), 1, GL_FALSE,
                       glm::value_ptr(to_world));
  gl::Uniform4f(gl::GetUniformLocation(blob, "u_viewport"), 0, 0, width, height);
  const GLint blob_at = gl::GetUniformLocation(blob, "u_blob");
  GLuint full_view_vao = 0;
  gl::GenVertexArrays(1, &full_view_vao);

  // The sparks: about as many as the stage's fireworks keep alive (56 a burst, a burst every
  // 0.6 s, each living 0.9 to 1.6 s), six corners each, sent to the card every frame.
  constexpr int spark_count = 120;
  GLuint spark_vao = 0, spark_vbo = 0;
  gl::GenVertexArrays(1, &spark_vao);
  gl::GenBuffers(1, &spark_vbo);
  gl::BindVertexArray(spark_vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, spark_vbo);
  gl::EnableVertexAttribArray(0);
  gl::EnableVertexAttribArray(1);
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(spark_vertex), nullptr);
  gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(spark_vertex),
                          reinterpret_cast<void*>(offsetof(spark_vertex, color)));
  gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(spark_vertex),
                          reinterpret_cast<void*>(offsetof(spark_vertex, corner)));
  std::vector<spark_vertex> sparks(spark_count * 6);
  gl::UseProgram(sparks_program);
  gl::UniformMatrix4fv(gl::GetUniformLocation(sparks_program, "u_view_proj"), 1, GL_FALSE,
                       glm::value_ptr(view_proj));

  // The winner panel as the game lays it out: the standings, the two round buttons and
  // their names, the winner's line; x0, y0, x1, y1 from the window's bottom left.
  const std::vector<rect> panel{{185, 60, 535, 240},  {40, 90, 160, 210}, {560, 90, 680, 210},
                                {50, 50, 150, 84},    {555, 50, 685, 84}, {205, 720, 515, 780},
                                {200, 200, 520, 230}, {200, 70, 520, 100}};
  std::vector<float> quad_data;
  for (const rect& r : panel) {
    const float x0 = r.x * 2.0f / width - 1, y0 = r.y * 2.0f / height - 1;
    const float x1 = r.z * 2.0f / width - 1, y1 = r.w * 2.0f / height - 1;
    for (const float v : {x0, y0, 0.f, 0.f, x1, y0, 1.f, 0.f, x1, y1, 1.f, 1.f,  //
                          x0, y0, 0.f, 0.f, x1, y1, 1.f, 1.f, x0, y1, 0.f, 1.f})
      quad_data.push_back(v);
  }
  GLuint quad_vao = 0, quad_vbo = 0, quad_picture = 0;
  gl::GenVertexArrays(1, &quad_vao);
  gl::GenBuffers(1, &quad_vbo);
  gl::BindVertexArray(quad_vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, quad_vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quad_data.size() * sizeof(float)),
                 quad_data.data(), GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<void*>(2 * sizeof(float)));
  // A panel's picture: a light body inside a darker rim, a little see-through.
  std::vector<unsigned char> texels(256 * 256 * 4);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const bool rim = x < 12 || y < 12 || x >= 244 || y >= 244;
      unsigned char* t = &texels[static_cast<std::size_t>(y * 256 + x) * 4];
      t[0] = rim ? 40 : 230;
      t[1] = rim ? 60 : 225;
      t[2] = rim ? 140 : 245;
      t[3] = rim ? 255 : 200;
    }
  gl::GenTextures(1, &quad_picture);
  gl::BindTexture(GL_TEXTURE_2D, quad_picture);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::UseProgram(quads);
  gl::Uniform1i(gl::GetUniformLocation(quads, "u_picture"), 0);

  // One character walks out of its yard and back, a little each frame; every seventh frame
  // all sixteen breathe (the game's walk frames redraw the four yards that often); the
  // winner stands on the stage and the sunburst turns behind it.
  int step = 0;
  const auto rect_of = [&](const mover& m) {
    rect r = screen_rect(view_proj, m.parts.front(), view_height);
    for (const placed& p : m.parts) r = bounding(r, screen_rect(view_proj, p, view_height));
    return r;
  };
  mover& hero = movers[walker];
  const glm::vec3 hero_home = hero.at;
  if (winner) {
    hero.at = {0.0f, 2.0f, 0.0f};
    hero.facing = 180.0f;
    hero.scale = 1.6f * character_scale / 2.0f;
  }
  for (mover& m : movers) {
    m.place();
    m.was = rect_of(m);
  }
  const auto scissor = [](const rect& r) { gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y); };
  const auto full_view_in = [&](GLuint program, const rect& r) {
    gl::UseProgram(program);
    gl::BindVertexArray(full_view_vao);
    scissor(r);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
  };
  const auto bind_picture = [&] {
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, picture_depth);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, picture);
  };
  const auto bind_map = [&] {
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, map);
    gl::ActiveTexture(GL_TEXTURE0);
  };
  long long pixels = 0;
  int rect_count = 0;

  const auto walk_frame = [&] {
    ++step;
    const float t = static_cast<float>(step % 240) / 240.0f;
    hero.at = hero_home + glm::vec3(9.0f * (t < 0.5f ? 2 * t : 2 - 2 * t), 0.0f, 0.0f);
    hero.facing = t < 0.5f ? 90.0f : -90.0f;
    const bool breathe = step % 7 == 0 && with("breathing");
    if (list_rects) std::fprintf(stderr, "frame %d\n", step);
    // Where each mover that changed was and is, joined where they overlap, as the game
    // joins its dirty rectangles.
    std::vector<rect> rects;
    for (std::size_t i = 0; i < movers.size(); ++i) {
      mover& m = movers[i];
      if (i != walker && !(breathe && i < first_die)) continue;
      if (i != walker) m.lift = 0.03f * std::sin(static_cast<float>(step));
      m.place();
      const rect now = rect_of(m);
      rects.push_back(m.was);
      rects.push_back(now);
      m.was = now;
    }
    std::erase_if(rects, empty);
    // Past four, the pair that costs the least area to join is joined.
    const auto area = [](const rect& r) { return static_cast<long long>(r.z - r.x) * (r.w - r.y); };
    for (bool joined = true; joined;) {
      joined = false;
      std::size_t best_a = 0, best_b = 0;
      long long best = std::numeric_limits<long long>::max();
      for (std::size_t a = 0; a < rects.size(); ++a)
        for (std::size_t b = a + 1; b < rects.size(); ++b) {
          const long long extra =
              overlaps(rects[a], rects[b])
                  ? std::numeric_limits<long long>::min()
                  : area(bounding(rects[a], rects[b])) - area(rects[a]) - area(rects[b]);
          if (extra < best) {
            best = extra;
            best_a = a;
            best_b = b;
          }
        }
      if (best_b > 0 && (best == std::numeric_limits<long long>::min() || rects.size() > 4)) {
        rects[best_a] = bounding(rects[best_a], rects[best_b]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(best_b));
        joined = true;
      }
    }
    gl::Viewport(0, 0, width, view_height);
    gl::Enable(GL_SCISSOR_TEST);
    if (with("restore")) {
      bind_picture();
      gl::DepthFunc(GL_ALWAYS);
      for (const rect& r : rects) full_view_in(restore, r);
      gl::DepthFunc(GL_LEQUAL);
    }
    if (with("disc")) {
      bind_picture();
      gl::Enable(GL_BLEND);
      gl::BlendFunc(GL_ONE, GL_SRC_ALPHA);
      gl::DepthMask(GL_FALSE);
      gl::UseProgram(blob);
      for (const rect& r : rects)
        for (const mover& m : movers)
          if (overlaps(m.was, r)) {
            gl::Uniform4f(blob_at, m.at.x, m.at.y, m.at.z, 1.2f * m.scale);
            full_view_in(blob, intersection(m.was, r));
          }
      gl::DepthMask(GL_TRUE);
      gl::Disable(GL_BLEND);
    }
    bind_map();
    for (const rect& r : rects) {
      scissor(r);
      for (std::size_t i = 0; i < movers.size(); ++i)
        if (overlaps(movers[i].was, r) && (i < first_die ? with("character") : with("dice")))
          draw_meshes(movers[i].parts, shadowed, shadowed_model);
    }
    gl::Disable(GL_SCISSOR_TEST);
    for (const rect& r : rects) {
      if (list_rects) std::fprintf(stderr, "rect %d %d %d %d\n", r.x, r.y, r.z - r.x, r.w - r.y);
      pixels += static_cast<long long>(r.z - r.x) * (r.w - r.y);
      ++rect_count;
      if (with("present") && sub.copy)
        sub.copy(sub.display, sub.drawable, r.x, r.y, r.z - r.x, r.w - r.y);
    }
    if (with("present") && !sub.copy) SDL_GL_SwapWindow(window);
  };

  const auto winner_frame = [&] {
    ++step;
    burst.front().model = glm::translate(glm::mat4(1.0f), {0.0f, 6.0f, 6.0f}) *
                          glm::rotate(glm::mat4(1.0f), static_cast<float>(step) * 0.01f, {0, 0, 1});
    hero.lift = 0.03f * std::sin(static_cast<float>(step) * 0.1f);
    hero.place();
    const rect stood = bounding(hero.was, rect_of(hero));
    hero.was = rect_of(hero);
    const rect view{0, 0, width, view_height};
    gl::Viewport(0, 0, width, view_height);
    gl::Enable(GL_SCISSOR_TEST);
    if (with("restore")) {
      bind_picture();
      gl::DepthMask(GL_FALSE);
      full_view_in(copy, view);
      gl::DepthMask(GL_TRUE);
      gl::DepthFunc(GL_ALWAYS);
      full_view_in(restore, stood);
      gl::DepthFunc(GL_LEQUAL);
    }
    scissor(view);
    bind_map();
    if (with("character")) draw_meshes(hero.parts, shadowed, shadowed_model);
    // The rays are see-through: blended behind the winner, writing no depth.
    gl::DepthMask(GL_FALSE);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (with("sunburst")) draw_meshes(burst, lit, lit_model);
    if (with("sparks")) {
      for (int i = 0; i < spark_count; ++i) {
        const float a = static_cast<float>(i) * 2.39996f + step * 0.02f;
        const float d = 2.0f + std::fmod(static_cast<float>(i) * 0.37f + step * 0.05f, 5.0f);
        const glm::vec3 c(std::cos(a) * d, 9.0f + std::sin(a) * d * 0.6f, 2.0f);
        const glm::vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 6; ++k)
          sparks[static_cast<std::size_t>(i * 6 + k)] = {
              c + glm::vec3(corners[k] * 0.1f, 0.0f), {1.0f, 0.2f, 0.75f, 1.0f}, corners[k]};
      }
      gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      gl::UseProgram(sparks_program);
      gl::BindVertexArray(spark_vao);
      gl::BindBuffer(GL_ARRAY_BUFFER, spark_vbo);
      gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sparks.size() * sizeof(spark_vertex)),
                     sparks.data(), GL_STREAM_DRAW);
      // A spark faces whichever way its corners were laid: none is culled.
      gl::Disable(GL_CULL_FACE);
      gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sparks.size()));
      gl::Enable(GL_CULL_FACE);
    }
    gl::DepthMask(GL_TRUE);
    if (with("ui")) {
      gl::Viewport(0, 0, width, height);
      gl::Disable(GL_DEPTH_TEST);
      gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      gl::UseProgram(quads);
      gl::BindTexture(GL_TEXTURE_2D, quad_picture);
      gl::BindVertexArray(quad_vao);
      gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(panel.size() * 6));
      gl::Enable(GL_DEPTH_TEST);
    }
    gl::Disable(GL_BLEND);
    gl::Disable(GL_SCISSOR_TEST);
    pixels += static_cast<long long>(width) * view_height;
    ++rect_count;
    if (sub.copy)
      sub.copy(sub.display, sub.drawable, 0, 0, width, view_height);
    else
      SDL_GL_SwapWindow(window);
  };

  // As the game's figures: a bare frame clears and presents; after it, outside the timing,
  // the last frame is put back (the picture's colours and depth over the whole window, what
  // moves drawn over it).
  const auto bare = [&] {
    gl::Viewport(0, 0, width, height);
    gl::ClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    gl::Finish();
  };
  const auto put_back = [&] {
    gl::Enable(GL_SCISSOR_TEST);
    bind_picture();
    gl::DepthFunc(GL_ALWAYS);
    full_view_in(restore, {0, 0, width, height});
    gl::DepthFunc(GL_LEQUAL);
    gl::Viewport(0, 0, width, view_height);
    bind_map();
    if (winner) {
      draw_meshes(hero.parts, shadowed, shadowed_model);
      gl::DepthMask(GL_FALSE);
      gl::Enable(GL_BLEND);
      gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      draw_meshes(burst, lit, lit_model);
      gl::Disable(GL_BLEND);
      gl::DepthMask(GL_TRUE);
    } else {
      for (const mover& m : movers) draw_meshes(m.parts, shadowed, shadowed_model);
    }
    gl::Disable(GL_SCISSOR_TEST);
    gl::Finish();
  };
  const auto floor_frame = [&] {
    if (winner)
      winner_frame();
    else
      walk_frame();
    gl::Finish();
  };
  const double to_ms = 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
  const auto timed = [&](const auto& frame) {
    const Uint64 start = SDL_GetPerformanceCounter();
    frame();
    return static_cast<double>(SDL_GetPerformanceCounter() - start) * to_ms;
  };
  for (int i = 0; i < 10; ++i) {
    bare();
    put_back();
    floor_frame();
  }
  pixels = 0;
  rect_count = 0;
  long long frame_draws = 0, frame_triangles = 0;
  double bare_ms = 0, floor_ms = 0;
  for (int i = 0; i < frames; ++i) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) return 0;
    bare_ms += timed(bare);
    put_back();
    const long long d = draws, t = triangles;
    floor_ms += timed(floor_frame);
    frame_draws += draws - d;
    frame_triangles += triangles - t;
  }
  bare_ms /= frames;
  floor_ms /= frames;
  if (!shot.empty()) {
    std::vector<unsigned char> rows(static_cast<std::size_t>(width) * height * 4);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    for (int y = 0; out && y < height; ++y)
      std::copy_n(
          rows.data() + static_cast<std::size_t>(height - 1 - y) * width * 4, width * 4,
          static_cast<unsigned char*>(out->pixels) + static_cast<std::ptrdiff_t>(y) * out->pitch);
    if (!out || IMG_SavePNG(out, shot.c_str()) != 0) {
      std::fprintf(stderr, "frame_floor: cannot write %s\n", shot.c_str());
      return 1;
    }
    SDL_FreeSurface(out);
  }
  const GLenum error = gl::GetError();
  std::printf(
      "floor: %.3f ms/frame, bare %.3f ms/frame, ratio %.2f (%s; %.1f rectangles, %lld "
      "pixels, %lld mesh draws, %lld triangles a frame%s)\n",
      floor_ms, bare_ms, floor_ms / bare_ms, which.c_str(),
      static_cast<double>(rect_count) / frames, pixels / frames, frame_draws / frames,
      frame_triangles / frames, sub.copy ? ", presented by rectangle" : ", presented whole");
  if (error != GL_NO_ERROR) {
    std::fprintf(stderr, "frame_floor: GL error 0x%x\n", error);
    return 1;
  }
  return 0;
}
