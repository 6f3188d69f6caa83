#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/letterbox.hpp"
#include "platform/sdl/sprite_cache.hpp"
#include "platform/sdl/world/draw_list.hpp"
#include "platform/sdl/world/gpu_meshes.hpp"
#include "platform/sdl/world/mesh_pass.hpp"
#include "platform/sdl/world/shadow_pass.hpp"
#include "platform/sdl/world/static_layer.hpp"

namespace platform {

class engine;

// Draws the 3D world of the current scene through its main camera, as a short list of
// passes (src/platform/sdl/world/): the draw list gathers and culls the frame on the CPU,
// so that the caller can skip a frame that would show the same picture; the shadow pass
// draws the light's shadow map; the static layer keeps a cached picture of what stands
// still and draws only what moves over it; the mesh pass draws the opaque meshes lit by the
// light and a sky/ground ambient, the transparent ones back to front over them, then the
// particles as glowing billboards.
class world_renderer {
 public:
  using log_fn = std::function<void(const std::string&)>;

  world_renderer(const std::filesystem::path& asset_dir, log_fn log);
  world_renderer(const world_renderer&) = delete;
  world_renderer& operator=(const world_renderer&) = delete;
  ~world_renderer();

  // Whether the shaders and the shadow map were made (false means nothing can be drawn).
  bool ready() const { return m_ready; }
  // Gathers the frame of the current scene for a drawable of this height with the canvas
  // at `box`. Returns whether the picture differs from the previous frame's.
  bool prepare(engine& e, const letterbox& box, int drawable_height);
  // The gathered frame's viewport in the window (x, y from the bottom left, width, height).
  glm::ivec4 viewport() const { return m_list.frame().look.viewport; }
  // Whether the gathered frame has a camera, i.e. whether submit draws anything.
  bool has_world() const { return m_list.frame().has_camera; }
  // Whether the world's picture fills the whole canvas: every pixel of it is then drawn,
  // and what was there before needs no clearing.
  bool fills_canvas() const {
    return m_list.frame().has_camera && m_list.frame().look.viewport == m_list.frame().canvas;
  }
  // Whether edges are smoothed by multisampling; chosen once, before the first frame.
  void set_multisampling(bool on) { m_static.set_multisampling(on); }
  // For a window whose back buffer still holds the previous frame drawn: the dirty
  // rectangles of the window (x0, y0, x1, y1, none overlapping) this frame must draw again,
  // those in `also` (the UI's changes) among them; nullopt when the whole view must be drawn.
  std::optional<std::vector<glm::ivec4>> damage(const std::vector<glm::ivec4>& also) const {
    return m_static.damage(also);
  }
  // Draws the gathered frame into the camera's viewport inside the canvas: all of it, or,
  // with `repair` (what damage gave), only those rectangles over what the window holds.
  // Leaves the viewport and scissor on the canvas rectangle, as the UI expects them.
  void submit(const std::vector<glm::ivec4>* repair = nullptr);
  // The next frame is drawn in full, the shadow map included, whatever it shows, and the
  // static layer's picture is made again.
  void invalidate();
  // The window was presented; `depth_kept`: its depth buffer still holds what the frame
  // left there.
  void window_presented(bool depth_kept) { m_static.window_presented(depth_kept); }
  // For the timing loop, whose bare frames clear the window: lays the window's depth again
  // as the last frame drawn over the cached picture left it.
  void lay_window_depth() { m_static.lay_window_depth(); }

  // Figures of the last gathered frame, for measurements.
  std::size_t drawn_meshes() const { return m_meshes.drawn_meshes(); }
  std::size_t drawn_triangles() const { return m_meshes.drawn_triangles(); }
  // Triangles of the last redraw of the shadow map, and how many redraws there were.
  std::size_t shadow_triangles() const { return m_shadow.triangles(); }
  long long shadow_redraws() const { return m_shadow.redraws(); }
  // Of those, how many drew only the region round casters that moved.
  long long shadow_partial_redraws() const { return m_shadow.partial_redraws(); }
  // How many times the static layer's picture was made, and how many frames were drawn
  // over it.
  long long static_layer_builds() const { return m_static.builds(); }
  long long static_layer_frames() const { return m_static.frames(); }
  // How many of the dynamic objects' rectangles were shown as drawn in an earlier frame.
  long long cached_dynamic_rects() const { return m_static.cached_dynamic_rects(); }
  std::size_t drawn_particles() const { return m_list.particles().size(); }
  // How many frames repaired rectangles of the window rather than drawing the whole view.
  long long repaired_frames() const { return m_static.repaired_frames(); }
  // Pixels of the view drawn again, summed over the frames drawn: what a repaired frame
  // costs follows its rectangles' area far more than its triangles.
  long long redrawn_pixels() const { return m_static.redrawn_pixels(); }

 private:
  // Leaves the GL as the UI expects it after the world.
  void end_frame();

  log_fn m_log;
  sprite_cache m_sprites;
  world::gpu_meshes m_gpu_meshes;
  world::draw_list m_list;
  world::shadow_pass m_shadow;
  world::mesh_pass m_meshes;
  world::static_layer m_static;
  bool m_ready = false;
  bool m_invalidated = true;
  // Frames since the uploaded meshes were last looked through for those that died.
  int m_frames_since_eviction = 0;
};

}  // namespace platform
