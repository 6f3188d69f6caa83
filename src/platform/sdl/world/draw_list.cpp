#include "platform/sdl/world/draw_list.hpp"

#include <algorithm>
#include <cmath>

#include "platform/camera.hpp"
#include "platform/mesh.hpp"
#include "platform/object.hpp"
#include "platform/particles.hpp"
#include "platform/sdl/sprite_cache.hpp"
#include "platform/sdl/world/gpu_meshes.hpp"

namespace platform::world {

namespace {

// The six planes of a view-projection's clip box, each as (normal, offset) with the inside
// where dot(normal, p) + offset >= 0. The depth range is GL's -w to w.
struct clip_planes {
  glm::vec4 plane[6];
};

clip_planes planes_of(const glm::mat4& m) {
  const glm::vec4 row[4] = {
      glm::vec4(m[0][0], m[1][0], m[2][0], m[3][0]), glm::vec4(m[0][1], m[1][1], m[2][1], m[3][1]),
      glm::vec4(m[0][2], m[1][2], m[2][2], m[3][2]), glm::vec4(m[0][3], m[1][3], m[2][3], m[3][3])};
  return {{row[3] + row[0], row[3] - row[0], row[3] + row[1], row[3] - row[1], row[3] + row[2],
           row[3] - row[2]}};
}

// Whether a box (centre and half sizes in the mesh's space, placed by `model`) lies wholly
// outside one of the planes: then every triangle of it would be clipped away anyway.
bool outside(const clip_planes& c, const glm::mat4& model, const glm::vec3& centre,
             const glm::vec3& half) {
  const glm::vec3 mid = glm::vec3(model * glm::vec4(centre, 1.0f));
  const glm::vec3 ax = glm::vec3(model[0]) * half.x, ay = glm::vec3(model[1]) * half.y,
                  az = glm::vec3(model[2]) * half.z;
  for (const glm::vec4& p : c.plane) {
    const glm::vec3 n(p);
    const float reach =
        std::abs(glm::dot(n, ax)) + std::abs(glm::dot(n, ay)) + std::abs(glm::dot(n, az));
    if (glm::dot(n, mid) + p.w < -reach) return true;
  }
  return false;
}

glm::vec3 safe_normalise(const glm::vec3& v, const glm::vec3& fallback) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : fallback;
}

}  // namespace

void cull_back_faces(const draw_item& it) {
  if (it.two_sided) {
    gl::Disable(GL_CULL_FACE);
    return;
  }
  gl::Enable(GL_CULL_FACE);
  gl::FrontFace(glm::determinant(glm::mat3(it.model)) < 0.0f ? GL_CCW : GL_CW);
}

void draw_both_faces() {
  gl::Disable(GL_CULL_FACE);
  gl::FrontFace(GL_CCW);
}

bool overlaps(const glm::ivec4& a, const glm::ivec4& b) {
  return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

glm::ivec4 bounding(const glm::ivec4& a, const glm::ivec4& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

void join_overlapping(std::vector<glm::ivec4>& rects) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t a = 0; a < rects.size(); ++a)
      for (std::size_t b = a + 1; b < rects.size();) {
        if (overlaps(rects[a], rects[b])) {
          rects[a] = {std::min(rects[a].x, rects[b].x), std::min(rects[a].y, rects[b].y),
                      std::max(rects[a].z, rects[b].z), std::max(rects[a].w, rects[b].w)};
          rects[b] = rects.back();
          rects.pop_back();
          joined = true;
        } else {
          ++b;
        }
      }
  }
}

void box_corners(const glm::mat4& model, const glm::vec3& centre, const glm::vec3& half,
                 float margin, glm::vec3 out[8]) {
  const glm::vec3 h = half + glm::vec3(margin);
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 local =
        centre + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    out[i] = glm::vec3(model * glm::vec4(local, 1.0f));
  }
}

void draw_list::begin_frame() {
  std::swap(m_previous, m_frame);
  m_frame.items.clear();
  m_particles.clear();
  m_frame.has_camera = false;
  m_frame.look.light = {};
}

void draw_list::set_view(const camera& cam, const letterbox& box, int drawable_height) {
  m_frame.has_camera = true;
  // GL counts y upward from the bottom; the letterbox offset is from the top.
  const glm::vec2 origin{box.offset.x, drawable_height - box.offset.y - box.extent.y};
  m_frame.canvas = {static_cast<int>(origin.x), static_cast<int>(origin.y),
                    static_cast<int>(box.extent.x), static_cast<int>(box.extent.y)};
  const glm::vec4 v = glm::clamp(cam.viewport, 0.0f, 1.0f);
  const glm::vec2 lo = glm::round(origin + glm::vec2(v.x, v.y) * box.extent);
  const glm::vec2 hi =
      glm::round(origin + glm::min(glm::vec2(v.x + v.z, v.y + v.w), 1.0f) * box.extent);
  m_frame.look.viewport = {static_cast<int>(lo.x), static_cast<int>(lo.y),
                           static_cast<int>(hi.x - lo.x), static_cast<int>(hi.y - lo.y)};
  m_frame.look.clear_color = cam.clear_color;
  m_frame.look.view = cam.view_matrix();
  m_frame.look.projection = cam.projection_matrix();
  const glm::mat4 to_world = glm::inverse(m_frame.look.view);
  m_camera_right = glm::vec3(to_world[0]);
  m_camera_up = glm::vec3(to_world[1]);
  m_eye = glm::vec3(to_world[3]);
}

void draw_list::gather(const object& root, gpu_meshes& meshes, sprite_cache& sprites,
                       bool& light_found) {
  gather_object(root, glm::mat4(1.0f), meshes, sprites, light_found, nullptr);
}

void draw_list::use_default_light() {
  m_frame.look.light.direction = glm::normalize(glm::vec3(0.3f, -1.0f, 0.2f));
  m_frame.look.light.color = glm::vec3(0.8f);
  m_frame.look.light.shadows = false;
}

void draw_list::gather_object(const object& o, const glm::mat4& parent, gpu_meshes& meshes,
                              sprite_cache& sprites, bool& light_found, const void* blob_owner) {
  namespace kind = component_kind;
  constexpr std::uint32_t drawn_kinds =
      kind::mesh_display | kind::particle_emitter | kind::directional_light | kind::blob_shadow;
  if (!o.active_self() || o.destroy_pending() || !o.subtree_holds_any(drawn_kinds)) return;
  // The same product as object::world_matrix, built once down the tree instead of once
  // per object up its chain of parents.
  const glm::mat4 world = parent * o.local_matrix();
  // One look at each component: a soft disc found after this object's meshes still stands
  // for their shadow, so those already listed take it afterwards.
  const std::size_t first_item = m_frame.items.size();
  bool has_blob = false;
  const bool looked_for = o.holds_any(drawn_kinds);
  for (const auto& c : o.components()) {
    if (!looked_for) break;
    if (!c->enabled) continue;
    // What each was added as tells these apart without a dynamic_cast for each.
    const std::uint32_t k = c->kind_added();
    if (const auto* d =
            k & kind::mesh_display ? static_cast<const mesh_display*>(c.get()) : nullptr) {
      if (!d->mesh || d->mesh->index_count() == 0) continue;
      const gpu_mesh* g =
          meshes.upload(use_coarser_copy(*d->mesh, world) ? d->mesh->coarse_copy : d->mesh);
      const auto& proxy = d->mesh->shadow_proxy;
      const gpu_mesh* caster =
          proxy && proxy->index_count() > 0 && d->mat.casts_shadow ? meshes.upload(proxy) : g;
      GLuint texture = 0;
      if (!d->mat.texture.empty())
        if (const gl_texture* t = sprites.get(d->mat.texture)) texture = t->id;
      m_frame.items.push_back({g, g->generation, caster, world, d->mat.tint, texture,
                               d->mat.emission, d->mat.lit, d->mat.casts_shadow,
                               d->mat.transparent});
      draw_item& it = m_frame.items.back();
      it.source = d;
      it.rim = d->mat.rim;
      it.sort_key = d->mat.sort_key;
      it.blob = blob_owner;
      it.two_sided = d->mat.two_sided;
    } else if (const auto* p = k & kind::particle_emitter
                                   ? static_cast<const particle_emitter*>(c.get())
                                   : nullptr) {
      for (const auto& q : p->particles()) {
        const glm::vec4 col = particle_emitter::color_of(q);
        if (col.a <= 0.0f || q.size <= 0.0f) continue;
        const glm::vec3 r = m_camera_right * q.size, u = m_camera_up * q.size;
        const auto corner = [&](float x, float y) {
          const glm::vec3 v = q.position + r * x + u * y;
          m_particles.push_back({v.x, v.y, v.z, col.r, col.g, col.b, col.a, x, y});
        };
        corner(-1, -1);
        corner(1, -1);
        corner(1, 1);
        corner(-1, -1);
        corner(1, 1);
        corner(-1, 1);
      }
    } else if (const auto* l = k & kind::directional_light
                                   ? static_cast<const directional_light*>(c.get())
                                   : nullptr;
               l && !light_found) {
      light_found = true;
      light_state& s = m_frame.look.light;
      s.direction = safe_normalise(l->direction, {0.0f, -1.0f, 0.0f});
      s.color = l->color * l->intensity;
      s.sky = l->sky_ambient;
      s.ground = l->ground_ambient;
      s.shadows = l->shadows && l->shadow_extent > 0.0f;
      s.shadow_extent = l->shadow_extent;
      s.shadow_centre = l->shadow_centre;
    } else if (!has_blob && (k & kind::blob_shadow)) {
      has_blob = true;
      blob_owner = &o;
      for (std::size_t i = first_item; i < m_frame.items.size(); ++i)
        m_frame.items[i].blob = blob_owner;
    }
  }
  for (const object* child : o.children())
    gather_object(*child, world, meshes, sprites, light_found, blob_owner);
}

bool draw_list::use_coarser_copy(const mesh_data& m, const glm::mat4& world) const {
  return draws_coarse_copy(m, world, m_eye, m_frame.look.projection, m_frame.look.viewport.w);
}

void draw_list::cull(const glm::mat4& light_view_proj) {
  const light_state& l = m_frame.look.light;
  // What lies wholly outside the view, and outside the shadow map's box, is left out before
  // the frames are compared: it changes nothing on screen, so its moving (the waiting
  // characters of the winner stage, say) neither costs its triangles nor forces a redraw.
  const clip_planes view = planes_of(m_frame.look.projection * m_frame.look.view);
  const clip_planes light = planes_of(light_view_proj);
  // The map's box may hold a piece of something in view and still not be in view itself
  // (the table under the board, from the winner stage): then nothing seen takes a shadow.
  bool box_seen = l.shadows;
  if (box_seen) {
    const glm::mat4 to_world = glm::inverse(light_view_proj);
    glm::vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
      const glm::vec4 c = to_world * glm::vec4(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f,
                                               i & 4 ? 1.0f : -1.0f, 1.0f);
      corners[i] = glm::vec3(c) / c.w;
    }
    for (const glm::vec4& p : view.plane)
      if (std::all_of(std::begin(corners), std::end(corners),
                      [&](const glm::vec3& c) { return glm::dot(glm::vec3(p), c) + p.w < 0.0f; }))
        box_seen = false;
  }
  m_frame.look.shadow_seen = false;
  std::erase_if(m_frame.items, [&](draw_item& it) {
    const gpu_mesh& g = *it.mesh;
    it.in_view = !outside(view, it.model, g.centre, g.half_extent);
    const bool in_box = l.shadows && !outside(light, it.model, g.centre, g.half_extent);
    it.in_shadow = in_box && it.casts_shadow && !it.transparent;
    // A surface wholly outside the box looks the shadow up only where the map says "sun",
    // so it is drawn without the lookups; unlit ones take no shadow at all.
    it.receives_shadow = box_seen && in_box && it.in_view && it.lit;
    m_frame.look.shadow_seen = m_frame.look.shadow_seen || it.receives_shadow;
    return !it.in_view && !it.in_shadow;
  });
}

std::vector<std::size_t> draw_list::order(bool transparent, part which,
                                          const glm::ivec4* within) const {
  std::vector<std::size_t> order;
  std::vector<float> depth(m_frame.items.size());
  for (std::size_t i = 0; i < m_frame.items.size(); ++i) {
    const draw_item& it = m_frame.items[i];
    if (it.transparent != transparent || !it.in_view) continue;
    if ((which == part::static_only && !it.is_static) ||
        (which == part::dynamic_only && it.is_static))
      continue;
    if (within && !overlaps(item_rect(it), *within)) continue;
    order.push_back(i);
    depth[i] = (m_frame.look.view * it.model[3]).z;
  }
  // The art raises the key of the wide surfaces (board, frame, table) so that they go after
  // everything that stands on them, and the depth test spares their shading under the
  // characters and the dice. Blending needs depth order alone.
  const auto key = [&](std::size_t i) { return transparent ? 0 : m_frame.items[i].sort_key; };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (key(a) != key(b)) return key(a) < key(b);
    return transparent ? depth[a] > depth[b] : depth[a] < depth[b];
  });
  return order;
}

glm::ivec4 draw_list::whole_view() const {
  const glm::ivec4& v = m_frame.look.viewport;
  return {v.x, v.y, v.x + v.z, v.y + v.w};
}

glm::ivec4 draw_list::screen_rect(const glm::vec3* points, int count) const {
  const glm::mat4 view_proj = this->view_proj();
  const glm::ivec4& v = m_frame.look.viewport;
  const glm::ivec4 whole = whole_view();
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < count; ++i) {
    const glm::vec4 c = view_proj * glm::vec4(points[i], 1.0f);
    if (c.w <= 1e-4f) return whole;
    const glm::vec2 ndc = glm::vec2(c) / c.w;
    lo = glm::min(lo, ndc);
    hi = glm::max(hi, ndc);
  }
  // Two pixels more each way for the edge samples.
  const auto to_x = [&](float n) { return v.x + (n * 0.5f + 0.5f) * static_cast<float>(v.z); };
  const auto to_y = [&](float n) { return v.y + (n * 0.5f + 0.5f) * static_cast<float>(v.w); };
  const glm::ivec4 r{
      static_cast<int>(std::floor(to_x(lo.x))) - 2, static_cast<int>(std::floor(to_y(lo.y))) - 2,
      static_cast<int>(std::ceil(to_x(hi.x))) + 2, static_cast<int>(std::ceil(to_y(hi.y))) + 2};
  return {std::max(r.x, whole.x), std::max(r.y, whole.y), std::min(r.z, whole.z),
          std::min(r.w, whole.w)};
}

glm::ivec4 draw_list::item_rect(const draw_item& it) const {
  glm::vec3 corners[8];
  box_corners(it.model, it.mesh->centre, it.mesh->half_extent, 0.0f, corners);
  return screen_rect(corners, 8);
}

glm::ivec4 draw_list::particles_rect() const {
  if (m_particles.empty()) return {0, 0, 0, 0};
  std::vector<glm::vec3> sparks;
  sparks.reserve(m_particles.size());
  for (const particle_vertex& p : m_particles) sparks.emplace_back(p.x, p.y, p.z);
  return screen_rect(sparks.data(), static_cast<int>(sparks.size()));
}

}  // namespace platform::world
