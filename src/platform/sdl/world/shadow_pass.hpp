#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/gl_api.hpp"
#include "platform/sdl/world/draw_list.hpp"

namespace platform::world {

// The shadow of the scene's directional light: an orthographic box round the light's
// shadow centre, seen from the light, into which the shadow casters' depth is drawn. Every
// shadow receiver looks it up with the one filter and normal offset of
// assets/shaders/shadow.glsl; this pass gives those shaders the matrix, texel size and
// offset to do it with.
//
// It keeps two maps: the one with every caster, and the static casters' own (see
// static_layer.hpp), with which the static layer's picture is drawn, so that the shadows of
// dynamic objects can be laid over that picture later and taken off it again.
class shadow_pass {
 public:
  using log_fn = std::function<void(const std::string&)>;
  enum class map { all_casters, static_casters };

  shadow_pass() = default;
  shadow_pass(const shadow_pass&) = delete;
  shadow_pass& operator=(const shadow_pass&) = delete;
  ~shadow_pass();

  // Makes the maps and the casters' program; false (logged) when the GL cannot.
  bool build(const log_fn& log);
  // Aims the light's box for this frame's light (nothing changes without shadows).
  void aim(const light_state& l);
  // The light's view-projection of the box, and the same to the map's texture space.
  const glm::mat4& light_view_proj() const { return m_light_view_proj; }
  // The matrix the shaders take: the light's, or none without shadows.
  glm::mat4 shadow_matrix(const light_state& l) const {
    return l.shadows ? m_shadow_matrix : glm::mat4(1.0f);
  }
  // One texel of the map, in the map's texture space.
  float texel() const { return 1.0f / static_cast<float>(std::max(m_size, 1)); }
  // How far off the surface, along its normal, the shaders look the map up: two texels of
  // it, in world units.
  float normal_offset(const light_state& l) const { return l.shadow_extent * 4.0f * texel(); }
  // The texture the shaders look a map up in.
  GLuint texture(map which) const {
    return which == map::all_casters ? m_all.sampled : m_static.sampled;
  }

  // Brings the map of every caster up to date with this frame's casters: kept where they are
  // those it was drawn for, drawn again round the casters that moved where that is a small
  // part of it, or drawn whole.
  void update(const frame_state& frame);
  // Draws the static casters alone into their own map.
  void draw_static_casters(const frame_state& frame);
  // Both maps in one texture, for a renderer that never looks both up in one frame (frames
  // drawn straight into the window: the map of every caster for a frame drawn whole, the
  // static casters' for the static layer's picture and what is drawn over it). Each map
  // drawn then spoils the other: the map of every caster is drawn whole again when next
  // wanted, and the static casters' map is told not current.
  void share_maps();
  // Whether the static casters' map still holds what it was last drawn with.
  bool static_map_current() const { return m_static_current; }
  // The map of every caster is drawn again before it is next used.
  void forget() { m_valid = false; }

  // Triangles of the last redraw of a map, how many redraws there were, and how many of
  // those drew only the region round casters that moved.
  std::size_t triangles() const { return m_triangles; }
  long long redraws() const { return m_redraws; }
  long long partial_redraws() const { return m_partial_redraws; }

 private:
  // Each map is drawn into one texture and looked up in a copy of it. The software
  // rasteriser holds up the first draw of a frame that samples a texture once drawn into
  // until what was drawn before it is rasterised; a texture only ever copied into without
  // drawing is sampled at once.
  struct map_textures {
    GLuint drawn = 0, sampled = 0;
  };
  // Draws the casters into a map: all of it, or only the region (x0, y0, x1, y1 in texels)
  // given.
  void draw(const frame_state& frame, const map_textures& into, bool static_only,
            const glm::ivec4* region = nullptr);
  // Makes a map's two textures, of the map's size.
  void make_textures(map_textures& map) const;
  // Copies the region (x0, y0, x1, y1 in texels) of the map just drawn into the texture
  // that is looked up.
  void copy_to_sampled(const map_textures& map, const glm::ivec4& region);
  // The texels of the map a caster's box covers, with the filter's reach.
  glm::ivec4 light_rect(const draw_item& it) const;
  // Where the casters that moved further than the map shows have been and are, when the
  // rest are the ones the map was drawn for and that region is a small part of the map;
  // `drawn` then takes those casters as they are now.
  std::optional<glm::ivec4> moved_casters_region(const light_state& l,
                                                 const std::vector<draw_item>& now,
                                                 std::vector<draw_item>& drawn) const;
  // Whether the casters are those the map was drawn for, none of them moved by more than
  // the map can show.
  bool casters_close(const light_state& l, const std::vector<draw_item>& now,
                     const std::vector<draw_item>& drawn) const;
  // Whether a caster is the one drawn, moved by no more than the map can show.
  bool caster_close(const light_state& l, const draw_item& now, const draw_item& drawn) const;

  GLuint m_depth_program = 0;
  GLint m_depth_mvp = -1;
  GLuint m_fbo = 0, m_copy_fbo = 0;
  map_textures m_all, m_static;
  // The map the framebuffer draws into now.
  GLuint m_attached = 0;
  int m_size = 0;
  glm::mat4 m_light_view_proj{1.0f};
  glm::mat4 m_shadow_matrix{1.0f};
  // The casters and light the map of every caster was drawn for; a frame where only the
  // camera moved keeps the map.
  std::vector<draw_item> m_casters;
  light_state m_light;
  bool m_valid = false;
  bool m_shared = false;
  bool m_static_current = false;
  std::size_t m_triangles = 0;
  long long m_redraws = 0;
  long long m_partial_redraws = 0;
};

}  // namespace platform::world
