#include "platform/sdl/world_renderer.hpp"

#include <algorithm>

#include "platform/camera.hpp"
#include "platform/engine.hpp"

namespace platform {

namespace {

// How often the uploaded meshes are looked through for dead ones.
constexpr int eviction_frames = 30;

}  // namespace

world_renderer::world_renderer(const std::filesystem::path& asset_dir, log_fn log)
    : m_log(std::move(log)),
      m_sprites(asset_dir, m_log),
      m_static(m_list, m_shadow, m_meshes, m_log) {
  // A world texture is seen at every distance, so it always gets mipmaps.
  m_sprites.set_minified(true);
  m_ready = m_meshes.build(m_log) && m_static.build(m_meshes.has_full_shadow_look()) &&
            m_shadow.build(m_log);
}

world_renderer::~world_renderer() = default;

void world_renderer::invalidate() {
  m_invalidated = true;
  m_shadow.forget();
  m_static.invalidate();
}

bool world_renderer::prepare(engine& e, const letterbox& box, int drawable_height) {
  m_list.begin_frame();
  // The meshes of destroyed objects give their buffers back within half a second: looking
  // through every uploaded mesh each frame for those cost a twentieth of a bare frame, and a
  // mesh made again at a dead one's address is uploaded afresh whenever it comes.
  if (++m_frames_since_eviction >= eviction_frames) {
    m_frames_since_eviction = 0;
    m_gpu_meshes.evict_dead();
  }
  m_gpu_meshes.begin_frame();
  world::frame_state& frame = m_list.frame();
  const camera* cam = ready() ? camera::main_camera(e) : nullptr;
  if (cam) {
    m_list.set_view(*cam, box, drawable_height);
    bool light_found = false;
    for (const object* root : e.current_scene().roots())
      m_list.gather(*root, m_gpu_meshes, m_sprites, light_found);
    for (const object* root : e.persistent_scene().roots())
      m_list.gather(*root, m_gpu_meshes, m_sprites, light_found);
    if (!light_found) m_list.use_default_light();
    m_shadow.aim(frame.look.light);
    m_list.cull(m_shadow.light_view_proj());
    m_static.track(frame);
  }
  // Live particles move every frame, so a frame with any is always new.
  const bool changed = m_invalidated || m_list.changed();
  m_invalidated = false;
  if (frame.has_camera && !frame.look.light.shadows) m_shadow.forget();
  return changed;
}

void world_renderer::submit(const std::vector<glm::ivec4>* repair) {
  using way = world::static_layer::way;
  m_meshes.reset_counts();
  const world::frame_state& frame = m_list.frame();
  if (!frame.has_camera) {
    m_static.release();
    return;
  }
  const world::light_state& l = frame.look.light;
  const way how = m_static.begin_frame();
  // The map is only drawn for a view that shows some of its box (the winner stage, far from
  // the board, does not); its casters are compared all the same when it comes back into
  // view. Drawn straight into the window over the cached picture, dynamic objects throw soft
  // discs instead: the map of every caster is only wanted by a frame drawn in full.
  if (l.shadows && frame.look.shadow_seen && (m_static.smoothed() || how == way::full))
    m_shadow.update(frame);
  if (!m_static.smoothed() && how != way::full) {
    m_static.draw_straight(how, repair);
    end_frame();
    return;
  }
  const bool transparent_seen =
      !m_list.particles().empty() ||
      std::any_of(frame.items.begin(), frame.items.end(),
                  [](const world::draw_item& it) { return it.transparent && it.in_view; });
  if (how == way::full) {
    m_static.begin_whole_frame();
    world::begin_view(frame.look, m_static.smoothed() ? m_static.multisampled_target() : 0, true);
    m_meshes.draw(m_list, m_shadow, world::part::all, {});
  } else {
    m_static.draw_over_picture(transparent_seen);
  }
  if (transparent_seen) {
    gl::DepthMask(GL_FALSE);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Over the kept picture the window's depth is the multisampled depth resolved: one
    // sample's, up to half a pixel off the pixel's centre, where the transparent surfaces are
    // tested. A glow laid a hair over the board would fail that test in streaks wherever the
    // sample lies nearer than the centre: it is brought nearer by a pixel's depth slope.
    const bool over_resolved_depth = how == way::over_picture;
    if (over_resolved_depth) {
      gl::Enable(GL_POLYGON_OFFSET_FILL);
      gl::PolygonOffset(-1.0f, -1.0f);
    }
    m_meshes.draw(m_list, m_shadow, world::part::all, {.transparent = true});
    m_meshes.draw_particles(m_list);
    if (over_resolved_depth) gl::Disable(GL_POLYGON_OFFSET_FILL);
  }
  if (how == way::full && m_static.smoothed()) m_static.lay_whole_frame();
  end_frame();
}

void world_renderer::end_frame() {
  // Back to what the UI expects: the window, the canvas rectangle, no depth, depth writes on
  // for the next frame's clear.
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::BindVertexArray(0);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_BLEND);
  const glm::ivec4& c = m_list.frame().canvas;
  gl::Viewport(c.x, c.y, c.z, c.w);
  gl::Scissor(c.x, c.y, c.z, c.w);
}

}  // namespace platform
