#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.hpp"

namespace platform {

struct mesh_vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec4 color{1.0f};
  glm::vec2 uv{0.0f};
};

// Triangles in the object's local space. Shared between displays; the renderer uploads
// each mesh once (keyed by its address, kept alive by the shared pointer).
//
// Who reads the arrays: the mesh's maker while it builds them, then only the renderer, to
// upload them. A maker that can make the same arrays again says how (`remake`); the
// renderer then lets them go once they are on the card, and takes them back from `remake`
// when it has to upload the mesh again (a world renderer made anew on a new GL context).
// Anything else that wants a shown mesh's triangles asks their maker for them, not the mesh.
struct mesh_data {
  // Mutable only so that the renderer can let them go, and take them back, on the shared
  // const mesh; see above for who else may touch them.
  mutable std::vector<mesh_vertex> vertices;
  mutable std::vector<std::uint32_t> indices;
  // Makes this mesh again: the same vertices and indices, in the same order. Empty: the
  // arrays stay with the mesh as long as it lives.
  std::function<mesh_data()> remake;
  // Lowest and highest corner of the vertices, for colliders and culling.
  glm::vec3 bounds_min{0.0f};
  glm::vec3 bounds_max{0.0f};
  // A coarser stand-in drawn into the shadow map instead of these triangles: fewer of them,
  // lying within the same surface, so that the shadow keeps its shape and a lit face never
  // shadows itself. Null: the mesh casts its own shadow.
  std::shared_ptr<const mesh_data> shadow_proxy;
  // A coarser copy, the same colours over the same shape, drawn in its place where the mesh
  // is small on screen (a character seen across the board): there its facets are a pixel
  // or two and most of the triangles' cost buys nothing. Null: always these triangles.
  std::shared_ptr<const mesh_data> coarse_copy;
  void compute_bounds();
  // Vertices alike in every byte (the corners that the triangles of one flat face share)
  // merged into the first of them, in the order they first appear, the indices turned to
  // match (one out of range goes to the first vertex), and the storage trimmed to what it
  // holds. The triangles and their shading stay exactly as they were; the renderer uploads
  // the vertices as they are, so a mesh's maker does this once when it is built.
  void merge_identical_vertices();
  // How many indices the mesh has, whether its arrays are held or were let go.
  std::size_t index_count() const { return m_released ? m_released_indices : indices.size(); }
  // For the renderer, once the arrays are on the card: lets them go where `remake` can make
  // them again; false (the arrays kept) where it cannot.
  bool let_arrays_go() const;
  // For the renderer, before it uploads a mesh whose arrays were let go: takes them back
  // from `remake`. Nothing to do where they are held.
  void take_arrays_back() const;

 private:
  mutable bool m_released = false;
  mutable std::size_t m_released_indices = 0;
};

// How many pixels one unit of a mesh's own space spans on screen: at the point of the mesh
// `centre` (in its own space), placed by `world`, seen from `eye` through `projection` on a
// viewport `viewport_height` pixels high. The same for every part of a figure that stands at
// one distance, whatever each part's size.
float pixels_per_unit(const glm::mat4& world, glm::vec3 centre, glm::vec3 eye,
                      const glm::mat4& projection, int viewport_height);
// A mesh is drawn with its coarse copy where a unit of it spans fewer pixels than this: a
// character across the board (34 to 48 pixels), not one the camera has come close to in a
// capture (55 and more) nor one on the winner stage (over 180).
inline constexpr float coarse_copy_pixels_per_unit = 51.0f;
// Whether `m` is drawn with its coarse copy there (never when it has none).
bool draws_coarse_copy(const mesh_data& m, const glm::mat4& world, glm::vec3 eye,
                       const glm::mat4& projection, int viewport_height);

struct material {
  // Multiplies the vertex colours.
  glm::vec4 tint{1.0f};
  // A texture made at build time (a sprite name, as for UI images); empty for none.
  std::string texture;
  // Lit by the scene's light, or drawn in its own colours (glows, gems, sky).
  bool lit = true;
  bool casts_shadow = true;
  // Blended over what is behind it by its alpha (glows, shadows under markers).
  bool transparent = false;
  // Light that the surface gives off itself, added after lighting (0 = none).
  float emission = 0.0f;
  // A dark edge where the surface turns away from the eye, of this strength (0 = none), so
  // that a figure keeps its outline on a ground of its own colour.
  float rim = 0.0f;
  // Where an opaque mesh goes in the drawing order: by ascending key, then near to far. The
  // wide surfaces that others stand on or before (board, table, the stage's floor and
  // backdrop) take ground_sort_key, so that they are drawn after what stands there and the
  // depth test spares their shading under it.
  int sort_key = 0;
  // Seen from both sides (a flat cape, a plane the camera passes round): drawn with back
  // faces too. Every other mesh winds counter-clockwise seen from outside, by the right-hand
  // rule about its outward normal, and only its front faces are drawn.
  bool two_sided = false;
};

constexpr int ground_sort_key = 1;

// Draws a mesh with the object's world transform. Switched off through `enabled`, without
// touching the object's active flag.
class mesh_display : public component {
 public:
  static constexpr std::uint32_t kind = component_kind::mesh_display;
  mesh_display() : component(true) {}
  mesh_display(std::shared_ptr<const mesh_data> m, material mat)
      : component(true), mesh(std::move(m)), mat(std::move(mat)) {}
  std::shared_ptr<const mesh_data> mesh;
  material mat;
};

// Marks an object (a character, a die) whose meshes, while they move, throw a soft disc on
// the static layer under them, darker the closer they are, where the renderer draws dynamic
// objects without redrawing the light's shadow map for them.
class blob_shadow : public component {
 public:
  static constexpr std::uint32_t kind = component_kind::blob_shadow;
  blob_shadow() : component(true) {}
};

// The scene's one directional light, with a sky/ground ambient. Without one the renderer
// uses a soft light from above.
class directional_light : public component {
 public:
  static constexpr std::uint32_t kind = component_kind::directional_light;
  directional_light() : component(true) {}
  // The direction the light travels, in world space.
  glm::vec3 direction{-0.3f, -1.0f, 0.4f};
  glm::vec3 color{1.0f, 0.97f, 0.9f};
  float intensity = 1.0f;
  glm::vec3 sky_ambient{0.45f, 0.5f, 0.6f};
  glm::vec3 ground_ambient{0.25f, 0.22f, 0.2f};
  bool shadows = true;
  // The shadow map covers a box of this half size around `shadow_centre`.
  float shadow_extent = 30.0f;
  glm::vec3 shadow_centre{0.0f};
};

}  // namespace platform
